#include "UQuickLook.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// What the head of a JPEG file tells before its picture data: the picture's size and the EXIF
// block (the TIFF structure after "Exif\0\0"), empty when there is none.
struct JpegHead {
    QSize size;
    QByteArray exif;
};

std::optional<JpegHead> readJpegHead(QFile &file)
{
    const QByteArray start = file.read(2);
    if (start.size() != 2 || uint8_t(start[0]) != 0xFF || uint8_t(start[1]) != 0xD8)
        return std::nullopt;
    JpegHead head;
    // Markers up to the first frame header, however many blocks of metadata come before it (each
    // step moves on in the file, so the walk ends at its end at the latest).
    while (true) {
        char byte = 0;
        if (!file.getChar(&byte) || uint8_t(byte) != 0xFF)
            return std::nullopt;
        while (file.getChar(&byte) && uint8_t(byte) == 0xFF) {
        }
        const uint8_t marker = uint8_t(byte);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // the picture data begins before any frame header
        const QByteArray length = file.read(2);
        if (length.size() != 2)
            return std::nullopt;
        const int bodySize = ((uint8_t(length[0]) << 8) | uint8_t(length[1])) - 2;
        if (bodySize < 0)
            return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const QByteArray body = file.read(5);
            if (body.size() != 5)
                return std::nullopt;
            head.size = QSize((uint8_t(body[3]) << 8) | uint8_t(body[4]), (uint8_t(body[1]) << 8) | uint8_t(body[2]));
            return head;
        }
        if (marker == 0xE1 && head.exif.isEmpty()) {
            const QByteArray body = file.read(bodySize);
            if (body.size() != bodySize)
                return std::nullopt;
            if (body.startsWith(QByteArrayLiteral("Exif\0\0")))
                head.exif = body.mid(6);
            continue;
        }
        if (!file.seek(file.pos() + bodySize))
            return std::nullopt;
    }
}

// Reads the numbers of a TIFF structure in its byte order; every read outside it gives nothing.
class TiffReader {
public:
    explicit TiffReader(const QByteArray &data) : m_data(data) {}

    bool ReadByteOrder()
    {
        if (m_data.startsWith("II"))
            m_little = true;
        else if (!m_data.startsWith("MM"))
            return false;
        return U16(2) == 42;
    }

    std::optional<uint32_t> U16(qint64 at) const { return Number(at, 2); }
    std::optional<uint32_t> U32(qint64 at) const { return Number(at, 4); }
    qint64 Size() const { return m_data.size(); }

private:
    std::optional<uint32_t> Number(qint64 at, int bytes) const
    {
        if (at < 0 || at + bytes > m_data.size())
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const uint32_t byte = uint8_t(m_data[at + (m_little ? bytes - 1 - i : i)]);
            value = value << 8 | byte;
        }
        return value;
    }

    const QByteArray &m_data;
    bool m_little = false;
};

// An entry's value when it is one SHORT or LONG number (held in the entry itself).
std::optional<uint32_t> entryNumber(const TiffReader &tiff, qint64 entry)
{
    const auto type = tiff.U16(entry + 2);
    if (type == 3u)
        return tiff.U16(entry + 8);
    if (type == 4u)
        return tiff.U32(entry + 8);
    return std::nullopt;
}

struct ExifThumbnail {
    QByteArray jpeg;
    int orientation = 1;
};

// The embedded thumbnail (the second directory's JPEG) and the photo's orientation (first
// directory); an empty JPEG when the block holds none or is damaged.
ExifThumbnail readExifThumbnail(const QByteArray &exif)
{
    ExifThumbnail found;
    TiffReader tiff(exif);
    if (!tiff.ReadByteOrder())
        return found;
    std::optional<uint32_t> directory = tiff.U32(4);
    std::optional<uint32_t> offset, length;
    for (int index = 0; index < 2 && directory && *directory > 0; ++index) {
        const auto count = tiff.U16(*directory);
        if (!count)
            return found;
        for (uint32_t i = 0; i < *count; ++i) {
            const qint64 entry = qint64(*directory) + 2 + 12 * qint64(i);
            const auto tag = tiff.U16(entry);
            if (!tag)
                return found;
            if (index == 0 && *tag == 0x0112)
                found.orientation = int(entryNumber(tiff, entry).value_or(1));
            else if (index == 1 && *tag == 0x0201)
                offset = entryNumber(tiff, entry);
            else if (index == 1 && *tag == 0x0202)
                length = entryNumber(tiff, entry);
        }
        directory = tiff.U32(qint64(*directory) + 2 + 12 * qint64(*count));
    }
    if (offset && length && *length > 0 && qint64(*offset) + *length <= tiff.Size())
        found.jpeg = exif.mid(qsizetype(*offset), qsizetype(*length));
    return found;
}

// The stored picture turned the way the EXIF orientation (1 to 8) says it is seen.
QImage turned(const QImage &stored, int orientation)
{
    static constexpr int rotation[] = {0, 0, 0, 180, 180, 270, 90, 90, 270};
    if (orientation < 2 || orientation > 8)
        return stored;
    const bool mirrored = orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
    const QImage mirror = mirrored ? stored.mirrored(true, false) : stored;
    return rotation[orientation] == 0 ? mirror : mirror.transformed(QTransform().rotate(rotation[orientation]));
}

// Whether two sizes have the same shape, give or take what rounding a small copy costs.
bool sameShape(QSize a, QSize b)
{
    return std::abs(qint64(a.width()) * b.height() - qint64(a.height()) * b.width()) <=
           qint64(a.height()) * b.width() / 30;
}

QImage embeddedThumbnail(QFile &file)
{
    const std::optional<JpegHead> head = readJpegHead(file);
    if (!head || head->exif.isEmpty() || head->size.isEmpty())
        return {};
    const ExifThumbnail thumbnail = readExifThumbnail(head->exif);
    if (thumbnail.jpeg.isEmpty())
        return {};
    const QImage stored = QImage::fromData(thumbnail.jpeg, "JPEG");
    if (stored.isNull() || !sameShape(stored.size(), head->size))
        return {};
    return turned(stored, thumbnail.orientation);
}

QImage reducedDecode(QFile &file, QSize box)
{
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

QImage QuickLook(const QString &path, QSize box)
{
    QFile file(path);
    if (!OpenRegularFile(file))
        return {};
    QImage look = embeddedThumbnail(file);
    if (!look.isNull())
        return look;
    file.seek(0);
    return reducedDecode(file, box);
}
