/*
 * Loads one picture file in full and decodes it upright, at a reduced size where the caller asks
 * and the format allows. The constructor reads the bytes, refuses a BMP whose rows lie beyond its
 * end, and chooses a decoder. JPEG goes to CJpegDecoder; every other format goes to a QImageReader
 * reading from m_bytes through a QBuffer. The upright size is known before any pixels are decoded.
 * Read wraps Decode and logs why a failure happened, preferring a reason Decode recorded in m_why,
 * then the reader's own error text, then a general message.
 */
#include "PictureFile.h"

#include "FileAccess.h"
#include "ImagingPlatform.h"
#include "ImageLog.h"
#include "JpegDecoder.h"
#include "PngReducer.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstdlib>
#include <optional>

namespace {

// Data that fails this test goes to Qt's reader, even when it is JPEG data with other leading
// bytes.
bool IsJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

// Qt's BMP reader stops at the end of the data and hands back the rows it did not reach as they
// happened to be in memory, so an uncompressed BMP whose rows lie beyond the end is refused.
bool BmpRowsMissing(const QByteArray &bytes)
{
    // Every field is read little-endian through at; a header too short for the fields it needs
    // counts as rows missing.
    if (!bytes.startsWith("BM"))
        return false;
    const auto at = [&](qsizetype offset, int size) {
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | uchar(bytes[offset + i]);
        return value;
    };
    if (bytes.size() < 26)
        return true;
    const qint64 dataOffset = at(10, 4);
    const quint32 headerSize = at(14, 4);
    qint64 width, height, bits;
    quint32 compression = 0;
    // A 12-byte header stores width, height and bit depth in 16 bits and has no compression field;
    // larger headers hold signed 32-bit values, since height may be negative.
    if (headerSize == 12) {
        width = at(18, 2);
        height = at(20, 2);
        bits = at(24, 2);
    } else {
        if (bytes.size() < 34)
            return true;
        width = qint32(at(18, 4));
        height = qint32(at(22, 4));
        bits = at(28, 2);
        compression = at(30, 4);
    }
    constexpr quint32 kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    // Only uncompressed layouts have a predictable size; compressed ones are not checked here.
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return false;
    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes per row.
    const qint64 rowBytes = (std::llabs(width) * bits + 31) / 32 * 4;
    qint64 pixelBytes;
    return __builtin_mul_overflow(rowBytes, std::llabs(height), &pixelBytes) ||
           dataOffset + pixelBytes > bytes.size();
}

QSize Upright(QSize stored, bool transposed)
{
    return transposed ? stored.transposed() : stored;
}

QImage InLibraryFormat(QImage picture)
{
    if (picture.isNull())
        return picture;
    // Any format with alpha becomes Format_ARGB32 (the reduced PNG's premultiplied result too);
    // all other formats become Format_RGB32.
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return picture.format() == format ? picture : picture.convertToFormat(format);
}

} // namespace

CPictureFile::CPictureFile(const QString &path) : m_path(path)
{
    StartImagingPlatform();
    std::string why;
    // The read is capped at the library's picture limit.
    std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxPictureBytes, why);
    if (!bytes) {
        ImageLog("cannot read %s: %s", NameBytes(path).c_str(), why.c_str());
        return;
    }
    if (BmpRowsMissing(*bytes)) {
        ImageLog("cannot read %s: the picture's rows go beyond the end of the file", NameBytes(path).c_str());
        return;
    }
    // m_read is set only here, so Read logs decode failures only for files that were read and
    // passed the BMP check; earlier failures were logged above.
    m_bytes = std::move(*bytes);
    m_read = true;
    if (IsJpeg(m_bytes)) {
        m_jpeg = std::make_unique<CJpegDecoder>(reinterpret_cast<const uchar *>(m_bytes.constData()),
                                                size_t(m_bytes.size()));
        // An invalid header leaves m_size empty, and the decoder's Decode then returns null.
        if (m_jpeg->IsValid())
            m_size = Upright(m_jpeg->StoredSize(), m_jpeg->Orientation() >= 5);
        return;
    }
    // The buffer reads m_bytes, which is declared before it and so outlives it.
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_reader = std::make_unique<QImageReader>(m_buffer.get());
    // The reader applies the file's own orientation; a 90-degree turn swaps the size it declares.
    m_reader->setAutoTransform(true);
    m_size = Upright(m_reader->size(),
                     m_reader->transformation().testFlag(QImageIOHandler::TransformationRotate90));
}
CPictureFile::~CPictureFile() = default;

QImage CPictureFile::Read(QSize atLeast)
{
    QImage picture = Decode(atLeast);
    if (picture.isNull() && m_read) {
        if (m_why.empty())
            m_why = m_reader && m_reader->error() != QImageReader::UnknownError
                        ? m_reader->errorString().toStdString()
                        : std::string("damaged picture data, or no picture format this library reads");
        ImageLog("cannot decode %s: %s", NameBytes(m_path).c_str(), m_why.c_str());
    }
    return picture;
}

QImage CPictureFile::Decode(QSize atLeast)
{
    // An empty m_size (format unknown or size not declared) skips this check, and the decoders
    // apply their own limits.
    if (m_size.isValid() && !PictureSizeAllowed(m_size.width(), m_size.height())) {
        m_why = "the picture of " + std::to_string(m_size.width()) + " x " + std::to_string(m_size.height()) +
                " pixels is larger than this library edits";
        return QImage();
    }
    if (m_jpeg) {
        const bool transposed = m_jpeg->Orientation() >= 5;
        // atLeast is upright, and the decoder scales the stored picture, so the axes are swapped
        // back for orientations 5 to 8.
        QImage stored = m_jpeg->Decode(Upright(atLeast, transposed));
        return ApplyOrientation(std::move(stored), m_jpeg->Orientation());
    }
    if (!m_reader)
        return QImage();
    // Reduction is tried only when a minimum size was asked for and the declared size is over
    // kMaxFullDecodePixels; smaller pictures are always decoded whole.
    const bool reduced = atLeast.isValid() && m_size.isValid() &&
                         qint64(m_size.width()) * m_size.height() > kMaxFullDecodePixels;
    if (!reduced)
        return InLibraryFormat(m_reader->read());
    // DecodePngReduced returns null for anything but a non-interlaced PNG, so a large picture in
    // any other format fails here.
    QImage picture = DecodePngReduced(m_bytes, atLeast);
    if (picture.isNull())
        m_why = "the picture of " + std::to_string(m_size.width()) + " x " + std::to_string(m_size.height()) +
                " pixels is more than can be decoded whole, and it cannot be decoded at a reduced size";
    return InLibraryFormat(std::move(picture));
}
