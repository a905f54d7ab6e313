/*
 * Implements the image interface over a single QImage, m_bitmap, which every method reads, paints
 * or replaces. Drawing runs through QPainter on that picture, except bicubic scaled draws, which
 * are resampled with Lanczos into a layer that is then blended in. Flip and Rotate move 4-byte
 * pixels by hand, either into a result image that PrepareResult sizes and locks, or into the
 * picture itself. LockBits and UnlockBits must be paired. While the picture is locked, every draw,
 * flip, rotate and save is refused, and a 24-bit picture is edited through a 32-bit copy that
 * unlock writes back.
 */
#include "CQtImageImp.h"

#include "ImagingPlatform.h"
#include "PictureFile.h"
#include "Resampler.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace {

// An output type: the MIME type used to find an image writer, and the extension put on the saved
// file's name.
struct OutputType {
    const char *mime;
    const char *extension;
};
// Indexed by the output type code of Save and SavedFilePath, so 0 is BMP, 1 is JPEG and 2 is PNG;
// the entries must stay in this order.
constexpr OutputType kOutputTypes[] = {
    {"image/bmp", ".bmp"},
    {"image/jpeg", ".jpeg"},
    {"image/png", ".png"},
};

// Large enough that text laid out from a point is never wrapped or clipped.
constexpr qreal kLayoutExtent = 1e6;
// Top-left alignment with no wrap flag, so lines break only where the text itself has line breaks.
// DrawText and MeasureText share it, so their sizes agree.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop;
constexpr QRgb kFrameColor = 0xFF0000FFu;

// Maps a pixel format code to its QImage format; any other code gives Format_Invalid, which Create
// and CreateFromBuffer reject. RGB24 becomes BGR888, so memory holds B, G, R as the format enum
// documents.
QImage::Format QtFormat(int format)
{
    switch (format) {
    case kPixelFormatARGB32: return QImage::Format_ARGB32;
    case kPixelFormatRGB24: return QImage::Format_BGR888;
    case kPixelFormatRGB32: return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
    }
}

// Depth 32 covers ARGB32, RGB32 and the premultiplied form, whose pixels can all be read as one
// 32-bit word. A BGR888 picture has depth 24 and must be converted first.
bool IsFourByte(const QImage &image)
{
    return image.depth() == 32;
}

// The picture as 4-byte B, G, R, A pixels, shared when it already is.
QImage FourByteView(const QImage &image)
{
    return IsFourByte(image) ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// The file name's extension (from its last ".", a leading "." not counting) becomes extension.
QString WithExtension(const QString &path, const char *extension)
{
    // Only '/' separates directories. For "shots/pic.bmp" and ".png", nameStart is 6 and dot is 9,
    // giving "shots/pic.png". For "dir/.hidden" the dot sits at nameStart, so the whole path is
    // kept and "dir/.hidden.png" results; a dot inside a directory name likewise lies before
    // nameStart.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > nameStart ? path.left(dot) : path;
    return stem + QLatin1String(extension);
}

QString FromUtf16(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A 1-pixel-wide pen in the ARGB colour; any style code outside the three patterned ones draws
// solid.
QPen OutlinePen(QRgb color, int style)
{
    QPen pen(QColor::fromRgba(color), 1.0);
    switch (style) {
    case kOutlineDotted: pen.setStyle(Qt::DotLine); break;
    case kOutlineDashed: pen.setStyle(Qt::DashLine); break;
    case kOutlineDashDot: pen.setStyle(Qt::DashDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
}

} // namespace

QFont MakeQtFont(const FontInfo &info)
{
    // faceName is a fixed array. The name ends at the first zero, or fills the whole array when
    // there is none.
    const char16_t *end = std::find(std::begin(info.faceName), std::end(info.faceName), u'\0');
    const QString face = QString::fromUtf16(info.faceName, end - info.faceName);
    QFont font;
    // The face is matched case-insensitively against the installed families; an empty or unknown
    // face gets the generic sans-serif fallback.
    if (!face.isEmpty() && QFontDatabase::families().contains(face, Qt::CaseInsensitive)) {
        font.setFamily(face);
    } else {
        font.setStyleHint(QFont::SansSerif);
        font.setFamily(QStringLiteral("Sans Serif"));
    }
    font.setPointSizeF(info.size);
    // Each style bit maps to one QFont attribute on its own, so bold, italic, underline and
    // strike-out can combine.
    font.setBold(info.style & VEXA_FONT_BOLD);
    font.setItalic(info.style & VEXA_FONT_ITALIC);
    font.setUnderline(info.style & VEXA_FONT_UNDERLINE);
    font.setStrikeOut(info.style & VEXA_FONT_STRIKEOUT);
    return font;
}

CQtImageImp::CQtImageImp()
{
    StartImagingPlatform();
}

// Adopts the given picture in whatever format it already has.
CQtImageImp::CQtImageImp(QImage picture) : m_bitmap(std::move(picture))
{
    StartImagingPlatform();
}

// Wraps the caller's buffer without copying it, with rows packed at width times bytes per pixel:
// width 10 in RGB24 gives 30-byte rows. Rejected arguments return before the assignment, so the
// previous picture stays.
bool CQtImageImp::CreateFromBuffer(int width, int height, void *pixels, int format)
{
    const QImage::Format qtFormat = QtFormat(format);
    if (!pixels || qtFormat == QImage::Format_Invalid || !PictureSizeAllowed(width, height))
        return false;
    const int bytesPerPixel = format == kPixelFormatRGB24 ? 3 : 4;
    m_bitmap = QImage(static_cast<uchar *>(pixels), width, height, width * bytesPerPixel, qtFormat);
    return !m_bitmap.isNull();
}

bool CQtImageImp::Create(int width, int height, int format)
{
    // Cleared first, so every failure below leaves an empty picture.
    m_bitmap = QImage();
    const QImage::Format qtFormat = QtFormat(format);
    if (qtFormat == QImage::Format_Invalid || !PictureSizeAllowed(width, height))
        return false;
    m_bitmap = QImage(width, height, qtFormat);
    if (m_bitmap.isNull())
        return false;
    // Formats with alpha start transparent; BGR888 and RGB32 have no alpha channel and start
    // opaque black.
    m_bitmap.fill(m_bitmap.hasAlphaChannel() ? QColor(Qt::transparent) : QColor(Qt::black));
    return true;
}

bool CQtImageImp::LoadFromFile(const char16_t *path)
{
    // A null path leaves an empty picture; the decoding itself is done by CPictureFile.
    m_bitmap = path ? CPictureFile(FromUtf16(path)).Read() : QImage();
    return !m_bitmap.isNull();
}

bool CQtImageImp::GetSize(int *width, int *height)
{
    // The outputs are zeroed first, so a failed call leaves zeros; either pointer may be null.
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (m_bitmap.isNull())
        return false;
    if (width)
        *width = m_bitmap.width();
    if (height)
        *height = m_bitmap.height();
    return true;
}

int CQtImageImp::GetWidth()
{
    return m_bitmap.width();
}

int CQtImageImp::GetHeight()
{
    return m_bitmap.height();
}

const QImage *CQtImageImp::DrawablePicture(CVexaImageImp *source)
{
    // Only pictures of this class can be drawn here. Another implementation, or an empty picture,
    // yields null and the draw fails.
    const auto *imp = dynamic_cast<CQtImageImp *>(source);
    return imp && !imp->m_bitmap.isNull() ? &imp->m_bitmap : nullptr;
}

void CQtImageImp::TakeResolution(const QImage &source)
{
    // The target's dots per metre are replaced by the source's before anything is painted.
    m_bitmap.setDotsPerMeterX(source.dotsPerMeterX());
    m_bitmap.setDotsPerMeterY(source.dotsPerMeterY());
}

// Draws unscaled at (x, y); the result is whether the painter began and ended on the picture.
bool CQtImageImp::DrawImage(CVexaImageImp *source, int x, int y)
{
    const QImage *picture = DrawablePicture(source);
    if (!picture || m_bitmap.isNull() || m_locked)
        return false;
    TakeResolution(*picture);
    QPainter painter;
    if (!painter.begin(&m_bitmap))
        return false;
    painter.drawImage(QPoint(x, y), *picture);
    return painter.end();
}

bool CQtImageImp::DrawRectangle(VexaRectF rect, int outlineStyle, uint32_t argb)
{
    if (m_bitmap.isNull() || m_locked)
        return false;
    QPainter painter;
    if (!painter.begin(&m_bitmap))
        return false;
    painter.setPen(OutlinePen(argb, outlineStyle));
    // Outline only: with no brush, the pixels inside keep their values.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect.x, rect.y, rect.width, rect.height));
    return painter.end();
}

bool CQtImageImp::DrawImageRect(CVexaImageImp *source, VexaRectF dest, VexaRectF src,
                                int interpolation)
{
    const QImage *picture = DrawablePicture(source);
    if (!picture || m_bitmap.isNull() || m_locked)
        return false;
    TakeResolution(*picture);
    // The Lanczos path needs every size to be positive; an empty or inverted rectangle falls
    // through to QPainter.
    const bool positive = dest.width > 0 && dest.height > 0 && src.width > 0 && src.height > 0;
    if (positive && (interpolation == kInterpolationBicubic ||
                     interpolation == kInterpolationHighQualityBicubic)) {
        // Lanczos in premultiplied space, then blended like any other draw.
        const QImage premultiplied = picture->hasAlphaChannel()
            ? picture->convertToFormat(QImage::Format_ARGB32_Premultiplied)
            : IsFourByte(*picture) ? *picture : picture->convertToFormat(QImage::Format_RGB32);
        // The resampler gets premultiplied pixels when the source has alpha, 32-bit opaque pixels
        // as they are, and a 24-bit source converted to RGB32. This picture's size is passed so
        // that dest can be clipped to it.
        const ResampledLayer layer = ResampleLanczos(premultiplied, src, dest, m_bitmap.size());
        if (layer.image.isNull()) // nothing of dest lies on this image
            return true;
        // When BlendLayer reports false, the layer is painted with QPainter's ordinary source-over
        // draw instead.
        if (BlendLayer(layer, m_bitmap))
            return true;
        QPainter painter;
        if (!painter.begin(&m_bitmap))
            return false;
        painter.drawImage(layer.origin, layer.image);
        return painter.end();
    }
    QPainter painter;
    if (!painter.begin(&m_bitmap))
        return false;
    // Smooth sampling for every mode except nearest, including bicubic requests that reached here
    // with a non-positive size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          interpolation != kInterpolationNearest);
    painter.drawImage(QRectF(dest.x, dest.y, dest.width, dest.height), *picture,
                      QRectF(src.x, src.y, src.width, src.height));
    return painter.end();
}

// Scales the whole source. A 200 by 100 source drawn to (10, 20, 50, 25) uses src (0, 0, 200,
// 100), halving it. The source is looked up here only to read its size; DrawImageRect repeats all
// the checks.
bool CQtImageImp::DrawImageRectI(CVexaImageImp *source, int x, int y, int width, int height,
                                 int interpolation)
{
    const QImage *picture = DrawablePicture(source);
    if (!picture)
        return false;
    return DrawImageRect(source, VexaRectF{double(x), double(y), double(width), double(height)},
                         VexaRectF{0, 0, double(picture->width()), double(picture->height())},
                         interpolation);
}

bool CQtImageImp::DrawText(const char16_t *text, const FontInfo &font, float x, float y,
                           bool frame)
{
    // The negated test also rejects a NaN size. Text also needs StartTextPlatform to succeed.
    if (!text || m_bitmap.isNull() || m_locked || !(font.size > 0) || !StartTextPlatform())
        return false;
    QPainter painter;
    if (!painter.begin(&m_bitmap))
        return false;
    const QString content = FromUtf16(text);
    painter.setFont(MakeQtFont(font));
    // The colour channels come from font.color, and opacity only from the low byte of font.alpha;
    // the colour's own alpha byte is ignored.
    painter.setPen(QColor(qRed(font.color), qGreen(font.color), qBlue(font.color),
                          font.alpha & 0xFF));
    const QRectF layout(x, y, kLayoutExtent, kLayoutExtent);
    QRectF box;
    // box receives the rectangle that the laid-out text occupies.
    painter.drawText(layout, kTextFlags, content, &box);
    if (frame) {
        painter.setPen(OutlinePen(kFrameColor, kOutlineDotted));
        painter.setBrush(Qt::NoBrush);
        // The frame starts at (x, y) and takes only box's width and height.
        painter.drawRect(QRectF(x, y, box.width(), box.height()));
    }
    return painter.end();
}

bool CQtImageImp::MeasureText(const char16_t *text, const FontInfo &font, float *width,
                              float *height)
{
    if (!text || !width || !height || m_bitmap.isNull() || !(font.size > 0) ||
        !StartTextPlatform())
        return false;
    // Metrics built on this picture as paint device use its resolution, matching what DrawText
    // lays out on the same picture.
    const QFontMetricsF metrics(MakeQtFont(font), &m_bitmap);
    const QRectF box =
        metrics.boundingRect(QRectF(0, 0, kLayoutExtent, kLayoutExtent), kTextFlags, FromUtf16(text));
    *width = float(box.width());
    *height = float(box.height());
    return true;
}

// Only the size is compared, so a result of the right size keeps its format, and LockBits still
// hands out 32-bit pixels. On success the result is left locked, and the caller must call
// UnlockBits on it.
bool CQtImageImp::PrepareResult(CVexaImageImp *result, int width, int height, BitsInfo *bits)
{
    if (!result)
        return false;
    if (result->GetWidth() != width || result->GetHeight() != height) {
        if (!result->Create(width, height, kPixelFormatARGB32))
            return false;
    }
    return result->LockBits(bits);
}

bool CQtImageImp::Flip(int flags, CVexaImageImp *result)
{
    if (m_bitmap.isNull() || m_locked || result == this)
        return false;
    // Unknown bits are dropped: flags 7 becomes 3, which is both flips.
    flags &= kFlipHorizontal | kFlipVertical;
    if (!result) {
        // Without a result, the picture flips itself.
        FlipInPlace(flags);
        return true;
    }
    const QImage source = FourByteView(m_bitmap);
    const int width = source.width(), height = source.height();
    BitsInfo bits{};
    if (!PrepareResult(result, width, height, &bits))
        return false;
    // Row copies stop at the shorter of the two row lengths, so neither row is overrun.
    const size_t rowBytes = std::min<size_t>(size_t(bits.stride), size_t(source.bytesPerLine()));
    for (int y = 0; y < height; ++y) {
        // With height 4 and a vertical flip, source row 0 lands in row 3; a horizontal flip sends
        // pixel x to width - 1 - x.
        const int targetRow = flags & kFlipVertical ? height - 1 - y : y;
        const auto *from = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
        uint8_t *to = bits.scan0 + size_t(targetRow) * bits.stride;
        if (flags & kFlipHorizontal) {
            auto *target = reinterpret_cast<uint32_t *>(to);
            for (int x = 0; x < width; ++x)
                target[width - 1 - x] = from[x];
        } else {
            std::memcpy(to, from, rowBytes);
        }
    }
    return result->UnlockBits(&bits);
}

// Works on the locked pixels, so a 24-bit picture is flipped in its 32-bit copy and written back
// on unlock. Flags 0 changes nothing.
void CQtImageImp::FlipInPlace(int flags)
{
    if (flags == 0)
        return;
    BitsInfo bits{};
    LockBits(&bits);
    // Only width times 4 bytes move per row, which leaves any padding past the pixels alone.
    const size_t rowBytes = size_t(bits.width) * 4;
    if (flags & kFlipHorizontal) {
        for (int y = 0; y < bits.height; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits.scan0 + size_t(y) * bits.stride);
            std::reverse(row, row + bits.width);
        }
    }
    if (flags & kFlipVertical) {
        if (m_rowBuffer.size() < rowBytes)
            m_rowBuffer.resize(rowBytes);
        // Rows swap in pairs from the outside in: height 5 swaps row 0 with 4 and row 1 with 3,
        // leaving the middle row 2 in place.
        for (int y = 0; y < bits.height / 2; ++y) {
            uint8_t *top = bits.scan0 + size_t(y) * bits.stride;
            uint8_t *bottom = bits.scan0 + size_t(bits.height - 1 - y) * bits.stride;
            std::memcpy(m_rowBuffer.data(), top, rowBytes);
            std::memcpy(top, bottom, rowBytes);
            std::memcpy(bottom, m_rowBuffer.data(), rowBytes);
        }
    }
    UnlockBits(&bits);
}

// Quarter turns are done here; every other code is passed on to Flip.
bool CQtImageImp::Rotate(int code, CVexaImageImp *result)
{
    if (m_bitmap.isNull() || m_locked || !result || result == this)
        return false;
    // No rotation is a plain copy into result. Any code other than the two quarter turns,
    // kRotateHalf included, is a half turn: both flips together.
    if (code == kRotateNone)
        return Flip(0, result);
    if (code != kRotateCounterClockwise && code != kRotateClockwise)
        return Flip(kFlipHorizontal | kFlipVertical, result);
    const QImage source = FourByteView(m_bitmap);
    const int width = source.width(), height = source.height();
    BitsInfo bits{};
    // The result swaps width and height: a 4 by 3 picture becomes 3 by 4.
    if (!PrepareResult(result, height, width, &bits))
        return false;
    // Counter-clockwise: (x, y) goes to (y, W-1-x); clockwise: to (H-1-y, x). Done in square
    // tiles, so that both pictures' rows stay in the cache while a tile is turned.
    constexpr int kTile = 64;
    // Edge tiles are cut short by std::min: width 130 gives tiles at 0, 64 and 128, and the last
    // one is 2 columns wide.
    for (int tileY = 0; tileY < height; tileY += kTile) {
        const int endY = std::min(height, tileY + kTile);
        for (int tileX = 0; tileX < width; tileX += kTile) {
            const int endX = std::min(width, tileX + kTile);
            for (int y = tileY; y < endY; ++y) {
                const auto *from = reinterpret_cast<const uint32_t *>(source.constScanLine(y));
                // For W 4 and H 3, counter-clockwise sends (0, 0) to column 0, row 3, the
                // bottom-left; clockwise sends it to column 2, row 0, the top-right.
                const int tx = code == kRotateCounterClockwise ? y : height - 1 - y;
                for (int x = tileX; x < endX; ++x) {
                    const int ty = code == kRotateCounterClockwise ? width - 1 - x : x;
                    reinterpret_cast<uint32_t *>(bits.scan0 + size_t(ty) * bits.stride)[tx] = from[x];
                }
            }
        }
    }
    return result->UnlockBits(&bits);
}

bool CQtImageImp::LockBits(BitsInfo *bits)
{
    // A second LockBits before UnlockBits fails.
    if (!bits || m_bitmap.isNull() || m_locked)
        return false;
    // A 32-bit picture hands out its own pixels. A 24-bit one is converted into m_lockedCopy, and
    // the descriptor points into that copy.
    QImage &pixels = IsFourByte(m_bitmap) ? m_bitmap
                                          : (m_lockedCopy = m_bitmap.convertToFormat(QImage::Format_ARGB32));
    if (pixels.isNull())
        return false;
    *bits = BitsInfo{pixels.bits(), int32_t(pixels.bytesPerLine()), pixels.width(), pixels.height(), 0, 0};
    m_locked = true;
    return true;
}

bool CQtImageImp::UnlockBits(BitsInfo *bits)
{
    if (!m_locked)
        return false;
    // Only a 24-bit picture has a copy to write back; 32-bit pixels were edited in place.
    if (!m_lockedCopy.isNull()) {
        // Back into the 24-bit picture's own buffer, which may be the caller's.
        for (int y = 0; y < m_bitmap.height(); ++y) {
            const uchar *from = m_lockedCopy.constScanLine(y);
            uchar *to = m_bitmap.scanLine(y);
            // Each 4-byte B, G, R, A pixel gives its first three bytes to a 3-byte pixel, so alpha
            // is dropped.
            for (int x = 0; x < m_bitmap.width(); ++x, from += 4, to += 3)
                std::memcpy(to, from, 3);
        }
        m_lockedCopy = QImage();
    }
    m_locked = false;
    // bits may be null. An unlock without a matching lock returns false above.
    if (bits)
        *bits = BitsInfo{};
    return true;
}

QString CQtImageImp::SavedFilePath(const char16_t *path, int outType)
{
    // A null or empty path, or a type outside 0 to 2, gives an empty string, which Save treats as
    // failure.
    if (!path || !*path || outType < 0 || outType >= int(std::size(kOutputTypes)))
        return {};
    return WithExtension(FromUtf16(path), kOutputTypes[outType].extension);
}

bool CQtImageImp::Save(const char16_t *path, int outType, int quality)
{
    const QString target = SavedFilePath(path, outType);
    if (target.isEmpty() || m_bitmap.isNull() || m_locked)
        return false;
    // Empty when no image writer plugin handles the type's MIME type.
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(kOutputTypes[outType].mime);
    if (formats.isEmpty())
        return false;
    // Written to a temporary file beside the target and renamed over it only when complete.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, formats.first());
    // quality goes to the writer unchanged; what it means is up to the format plugin.
    writer.setQuality(quality);
    if (!writer.write(m_bitmap)) {
        // After cancelWriting, file does not replace the target.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
