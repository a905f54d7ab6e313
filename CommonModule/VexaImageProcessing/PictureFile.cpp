#include "PictureFile.h"

#include "FileNameBytes.h"
#include "ImagingPlatform.h"
#include "ImageLog.h"
#include "JpegDecoder.h"
#include "PngReducer.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a whole regular file. A FIFO, socket or device could block the reader forever or never
// end, so only a regular file is read; the open itself must not wait for a FIFO's writer, hence
// O_NONBLOCK until the check. The bytes are read, not mapped: another program may shorten the
// file meanwhile, and a mapping would then fault. Null when unusable or larger than any picture
// the library accepts.
std::optional<QByteArray> ReadRegularFile(const QString &path)
{
    const std::string name = FileNameBytes(std::u16string_view(reinterpret_cast<const char16_t *>(path.utf16()), size_t(path.size())));
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    QFile file;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxPictureBytes ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // What the file holds as it was opened: QIODevice::read(n) reserves n bytes up front, so a
    // bound far beyond the file would cost that much memory for every picture.
    return file.read(info.st_size);
}

bool IsJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

// Qt's BMP reader stops at the end of the data and hands back the rows it did not reach as they
// happened to be in memory, so an uncompressed BMP whose rows lie beyond the end is refused.
bool BmpRowsMissing(const QByteArray &bytes)
{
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
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return false;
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
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return picture.format() == format ? picture : picture.convertToFormat(format);
}

} // namespace

CPictureFile::CPictureFile(const QString &path)
{
    StartImagingPlatform();
    std::optional<QByteArray> bytes = ReadRegularFile(path);
    if (!bytes || BmpRowsMissing(*bytes))
        return;
    m_bytes = std::move(*bytes);
    if (IsJpeg(m_bytes)) {
        m_jpeg = std::make_unique<CJpegDecoder>(reinterpret_cast<const uchar *>(m_bytes.constData()),
                                                size_t(m_bytes.size()));
        if (m_jpeg->IsValid())
            m_size = Upright(m_jpeg->StoredSize(), m_jpeg->Orientation() >= 5);
        return;
    }
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_reader = std::make_unique<QImageReader>(m_buffer.get());
    m_reader->setAutoTransform(true);
    m_size = Upright(m_reader->size(),
                     m_reader->transformation().testFlag(QImageIOHandler::TransformationRotate90));
}
CPictureFile::~CPictureFile() = default;

QImage CPictureFile::Read(QSize atLeast)
{
    if (m_size.isValid() && !PictureSizeAllowed(m_size.width(), m_size.height()))
        return QImage();
    if (m_jpeg) {
        const bool transposed = m_jpeg->Orientation() >= 5;
        QImage stored = m_jpeg->Decode(Upright(atLeast, transposed));
        return ApplyOrientation(std::move(stored), m_jpeg->Orientation());
    }
    if (!m_reader)
        return QImage();
    const bool reduced = atLeast.isValid() && m_size.isValid() &&
                         qint64(m_size.width()) * m_size.height() > kMaxFullDecodePixels;
    if (!reduced)
        return InLibraryFormat(m_reader->read());
    QImage picture = DecodePngReduced(m_bytes, atLeast);
    if (picture.isNull())
        ImageLog("picture of %d x %d pixels not read: more than can be decoded whole, and it cannot be "
                 "decoded at a reduced size",
                 m_size.width(), m_size.height());
    return InLibraryFormat(std::move(picture));
}
