#include "PngReducer.h"

#include "ImagingPlatform.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Source {
    const QByteArray &bytes;
    qsizetype offset = 0;
};

void ReadFromBytes(png_structp png, png_bytep data, size_t length)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (length > size_t(source->bytes.size() - source->offset))
        png_error(png, "truncated");
    std::memcpy(data, source->bytes.constData() + source->offset, length);
    source->offset += qsizetype(length);
}

[[noreturn]] void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Everything written after setjmp lives here, on the heap, where a longjmp leaves it intact.
struct Reduction {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> row;     // one decoded row, B, G, R, A
    std::vector<uint64_t> sums;   // per result pixel: premultiplied B, G, R and A summed over the block
    QImage picture;

    ~Reduction() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Adds one decoded row to the block sums; factor columns go into each result pixel.
void AddRow(const uint8_t *row, png_uint_32 width, png_uint_32 factor, uint64_t *sums)
{
    png_uint_32 column = 0;
    for (png_uint_32 x = 0; x < width; ++x, row += 4) {
        const uint32_t alpha = row[3];
        sums[0] += row[0] * alpha;
        sums[1] += row[1] * alpha;
        sums[2] += row[2] * alpha;
        sums[3] += alpha;
        if (++column == factor) {
            column = 0;
            sums += 4;
        }
    }
}

// Writes the means of the block sums as one result row and clears the sums. A block at the right
// or bottom edge may hold fewer pixels than factor x factor.
void EmitRow(uint64_t *sums, png_uint_32 width, png_uint_32 factor, png_uint_32 rows, uchar *target)
{
    const int resultWidth = int((width + factor - 1) / factor);
    for (int x = 0; x < resultWidth; ++x, sums += 4, target += 4) {
        const uint64_t columns = std::min<uint64_t>(factor, width - uint64_t(x) * factor);
        const uint64_t pixels = columns * rows;
        const uint64_t colourScale = pixels * 255;
        for (int c = 0; c < 3; ++c)
            target[c] = uchar((sums[c] + colourScale / 2) / colourScale);
        target[3] = uchar((sums[3] + pixels / 2) / pixels);
        std::fill(sums, sums + 4, 0);
    }
}

} // namespace

bool IsPng(const QByteArray &bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) == 0;
}

QImage DecodePngReduced(const QByteArray &bytes, QSize atLeast)
{
    if (!IsPng(bytes) || atLeast.isEmpty())
        return QImage();
    Source source{bytes};
    const auto state = std::make_unique<Reduction>();
    Reduction &r = *state;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!r.png)
        return QImage();
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return QImage();
    if (setjmp(png_jmpbuf(r.png)))
        return QImage();
    png_set_read_fn(r.png, &source, ReadFromBytes);
    png_read_info(r.png, r.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE || !PictureSizeAllowed(width, height))
        return QImage();
    const bool transparent = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);

    // Every kind of PNG arrives as 8-bit B, G, R, A.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    if (!transparent)
        png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != size_t(width) * 4)
        return QImage();

    const png_uint_32 factor =
        std::max<png_uint_32>(1, std::min(width / png_uint_32(atLeast.width()), height / png_uint_32(atLeast.height())));
    r.picture = QImage(int((width + factor - 1) / factor), int((height + factor - 1) / factor),
                       transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (r.picture.isNull())
        return QImage();
    r.row.resize(size_t(width) * 4);
    r.sums.assign(size_t(r.picture.width()) * 4, 0);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(r.png, r.row.data(), nullptr);
        AddRow(r.row.data(), width, factor, r.sums.data());
        const png_uint_32 rowsInBlock = y % factor + 1;
        if (rowsInBlock == factor || y + 1 == height)
            EmitRow(r.sums.data(), width, factor, rowsInBlock, r.picture.scanLine(int(y / factor)));
    }
    return std::move(r.picture);
}
