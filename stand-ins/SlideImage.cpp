/*
 * Decodes JPEG photos with libjpeg, straight from memory, and prepares the frames the screen saver
 * shows. DecodeJpeg lets libjpeg shrink the photo by 1/2, 1/4 or 1/8 when the smaller picture
 * still covers the box it will be fitted to. FitInto then scales that picture with bilinear
 * sampling into a black frame of the window's size. Blend mixes two such frames for the
 * cross-fade, and DarkenRows dims the band behind a caption. libjpeg's fatal errors are turned
 * into a longjmp back into DecodeJpeg, which then returns false. Every picture holds 0x00RRGGBB
 * words, row after row.
 */
#include "SlideImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace saver {

namespace {

// Manager comes first, so the jpeg_error_mgr pointer that libjpeg keeps in info->err is also the
// address of the whole JpegError, as LeaveDecoding assumes.
struct JpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Escape;
};

// Replaces libjpeg's default error_exit, which would end the process. This jumps back to the
// setjmp in DecodeJpeg instead.
[[noreturn]] void LeaveDecoding(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->Escape, 1);
}

// Keeps libjpeg's warnings off standard error.
void IgnoreMessage(j_common_ptr) {}

// The sample of `source` at (x, y) in 1/256 pixel units, mixed from its four neighbours.
uint32_t Bilinear(const Picture &source, int x256, int y256)
{
    // The shift floors the position, and clamping keeps it inside the picture. At the right and
    // bottom edges x1 equals x0, so the edge pixel repeats.
    const int x0 = std::clamp(x256 >> 8, 0, source.Width - 1), y0 = std::clamp(y256 >> 8, 0, source.Height - 1);
    const int x1 = std::min(x0 + 1, source.Width - 1), y1 = std::min(y0 + 1, source.Height - 1);
    // fx and fy are the fractions in 256ths. x256 = 384 gives x0 = 1 and fx = 128, an even mix of
    // columns 1 and 2.
    const uint32_t fx = uint32_t(std::clamp(x256 - (x0 << 8), 0, 255)), fy = uint32_t(std::clamp(y256 - (y0 << 8), 0, 255));
    const uint32_t *row0 = &source.Pixels[size_t(y0) * size_t(source.Width)];
    const uint32_t *row1 = &source.Pixels[size_t(y1) * size_t(source.Width)];
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const auto at = [shift](uint32_t p) { return (p >> shift) & 0xFF; };
        const uint32_t top = at(row0[x0]) * (256 - fx) + at(row0[x1]) * fx;
        const uint32_t bottom = at(row1[x0]) * (256 - fx) + at(row1[x1]) * fx;
        // Each weighted sum carries a factor of 256 twice, so >>16 brings it back to 0..255. The
        // largest value, 255·256·256, fits in 32 bits. Shifts 0, 8 and 16 cover blue, green and
        // red, and the top byte stays zero.
        result |= (((top * (256 - fy) + bottom * fy) >> 16) & 0xFF) << shift;
    }
    return result;
}

} // namespace

bool DecodeJpeg(std::string_view data, int boxWidth, int boxHeight, Picture &picture)
{
    jpeg_decompress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = LeaveDecoding;
    error.Manager.output_message = IgnoreMessage;
    // setjmp returns 0 when first called and 1 when LeaveDecoding jumps back, and in that case the
    // decoder is freed and false is returned.
    if (setjmp(error.Escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.data()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The size it will be shown at; decoding smaller than that would lose detail.
    const double shown = std::min(double(boxWidth) / info.image_width, double(boxHeight) / info.image_height);
    info.scale_num = 1;
    info.scale_denom = 1;
    // This picks the largest denominator whose decoded size still reaches the fitted size. An
    // 800×600 photo into a 400×300 box gives shown 0.5, and 2·0.5 ≤ 1 chooses 1/2 (400 wide). Into
    // 90×60, shown is 0.1, and 8·0.1 ≤ 1 chooses 1/8 (100 wide). With shown above 1 the scale
    // stays 1/1.
    for (unsigned denominator : {8u, 4u, 2u})
        if (shown * denominator <= 1.0) {
            info.scale_denom = denominator;
            break;
        }
    info.out_color_space = JCS_EXT_BGRX; // 0x??RRGGBB words on a little-endian machine
    jpeg_start_decompress(&info);
    // output_width and output_height are known only after jpeg_start_decompress, with the scaling
    // applied.
    picture.Width = int(info.output_width);
    picture.Height = int(info.output_height);
    picture.Pixels.assign(size_t(picture.Width) * size_t(picture.Height), 0);
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded straight into its own row of Pixels.
        auto *row = reinterpret_cast<JSAMPROW>(&picture.Pixels[size_t(info.output_scanline) * size_t(picture.Width)]);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The BGRX filler byte is cleared so that every pixel is 0x00RRGGBB.
    for (uint32_t &pixel : picture.Pixels)
        pixel &= 0xFFFFFF;
    return true;
}

Picture FitInto(const Picture &source, int width, int height)
{
    // The frame is black even when there is nothing to draw. A negative width or height gives an
    // empty pixel vector.
    Picture frame{width, height, std::vector<uint32_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0)};
    if (source.Width <= 0 || source.Height <= 0 || width <= 0 || height <= 0)
        return frame;
    // For 400×300 into 200×100, scale = min(0.5, 0.333) = 1/3. That gives 133×100 at left
    // (200−133)/2 = 33, top 0.
    const double scale = std::min(double(width) / source.Width, double(height) / source.Height);
    // The minimum of one keeps very thin sources visible.
    const int shownWidth = std::max(1, int(source.Width * scale + 0.5));
    const int shownHeight = std::max(1, int(source.Height * scale + 0.5));
    const int left = (width - shownWidth) / 2, top = (height - shownHeight) / 2;
    // Source position of a frame pixel's centre, in 1/256 pixel units.
    const double step = 256.0 / scale;
    for (int y = 0; y < shownHeight; ++y) {
        // (y + 0.5)·step is the source position of a frame pixel's centre. Subtracting 128 (half a
        // source pixel) turns it into the sample index Bilinear expects. With step 768, row 0 maps
        // to 384 − 128 = 256, exactly source row 1.
        const int sy = int((y + 0.5) * step - 128);
        uint32_t *row = &frame.Pixels[size_t(top + y) * size_t(width) + size_t(left)];
        for (int x = 0; x < shownWidth; ++x)
            row[x] = Bilinear(source, int((x + 0.5) * step - 128), sy);
    }
    return frame;
}

void Blend(const Picture &from, const Picture &to, int weight, Picture &out)
{
    const uint32_t w = uint32_t(std::clamp(weight, 0, 256)), rest = 256 - w;
    for (size_t i = 0; i < out.Pixels.size(); ++i) {
        const uint32_t a = from.Pixels[i], b = to.Pixels[i];
        // Red and blue, then green, each multiplied in its own lane.
        const uint32_t redBlue = (((a & 0xFF00FF) * rest + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
        const uint32_t green = (((a & 0x00FF00) * rest + (b & 0x00FF00) * w) >> 8) & 0x00FF00;
        // The loop follows out's size, so from and to need at least that many pixels.
        out.Pixels[i] = redBlue | green;
    }
}

void DarkenRows(Picture &picture, int top, int bottom)
{
    // Rows are clamped to the picture, and top ≥ bottom changes nothing.
    top = std::max(top, 0);
    bottom = std::min(bottom, picture.Height);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            uint32_t &pixel = picture.Pixels[size_t(y) * size_t(picture.Width) + size_t(x)];
            // The mask drops the bit each channel shifts into its neighbour: 0xFF8001 becomes
            // 0x7F4000.
            pixel = (pixel >> 1) & 0x7F7F7F;
        }
}

} // namespace saver
