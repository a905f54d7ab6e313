#pragma once
// EXIF blocks made by code for the tests: a TIFF structure with a main directory, an optional
// camera settings directory and an optional position directory, in either byte order, put into
// a JPEG's APP1 segment.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>

#include <utility>
#include <vector>

struct ExifEntry {
    quint16 Tag;
    quint16 Type;
    quint32 Count;
    QByteArray Value; // in the block's byte order
};

class ExifBuilder {
public:
    explicit ExifBuilder(bool littleEndian = false) : Little(littleEndian) {}

    std::vector<ExifEntry> Main, Settings, Position;

    QByteArray U16(quint16 v) const
    {
        QByteArray b(2, '\0');
        Little ? qToLittleEndian(v, b.data()) : qToBigEndian(v, b.data());
        return b;
    }
    QByteArray U32(quint32 v) const
    {
        QByteArray b(4, '\0');
        Little ? qToLittleEndian(v, b.data()) : qToBigEndian(v, b.data());
        return b;
    }
    ExifEntry Ascii(quint16 tag, const QByteArray &text) const
    {
        return {tag, 2, quint32(text.size() + 1), text + '\0'};
    }
    ExifEntry Short(quint16 tag, quint16 value) const { return {tag, 3, 1, U16(value)}; }
    ExifEntry Rational(quint16 tag, quint32 numerator, quint32 denominator) const
    {
        return {tag, 5, 1, U32(numerator) + U32(denominator)};
    }

    // The TIFF structure: header, the directories one after the other, then their values.
    QByteArray Tiff() const
    {
        std::vector<ExifEntry> main = Main;
        if (!Settings.empty())
            main.push_back({0x8769, 4, 1, U32(0)});
        if (!Position.empty())
            main.push_back({0x8825, 4, 1, U32(0)});
        const auto size = [](const std::vector<ExifEntry> &d) { return d.empty() ? 0 : int(2 + 12 * d.size() + 4); };
        const quint32 settingsAt = 8 + size(main), positionAt = settingsAt + size(Settings);
        const quint32 valuesAt = positionAt + size(Position);
        for (ExifEntry &entry : main)
            if (entry.Tag == 0x8769 || entry.Tag == 0x8825)
                entry.Value = U32(entry.Tag == 0x8769 ? settingsAt : positionAt);
        QByteArray head = QByteArray(Little ? "II" : "MM") + U16(42) + U32(8), values;
        for (const std::vector<ExifEntry> *directory : {&std::as_const(main), &Settings, &Position}) {
            if (directory->empty())
                continue;
            head += U16(quint16(directory->size()));
            for (const ExifEntry &entry : *directory) {
                head += U16(entry.Tag) + U16(entry.Type) + U32(entry.Count);
                if (entry.Value.size() <= 4) {
                    head += entry.Value + QByteArray(4 - entry.Value.size(), '\0');
                } else {
                    head += U32(valuesAt + quint32(values.size()));
                    values += entry.Value;
                    if (values.size() % 2)
                        values += '\0';
                }
            }
            head += U32(0);
        }
        return head + values;
    }

    // A JPEG whose first segment is the APP1 segment of `tiff`.
    static QByteArray Jpeg(const QByteArray &tiff, const QByteArray &plainJpeg)
    {
        const QByteArray data = QByteArray("Exif\0\0", 6) + tiff;
        QByteArray segment("\xFF\xE1");
        segment += char((data.size() + 2) >> 8);
        segment += char((data.size() + 2) & 0xFF);
        return plainJpeg.left(2) + segment + data + plainJpeg.mid(2);
    }

private:
    bool Little;
};

inline QByteArray PlainJpeg(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// A camera's block as the tests expect it read: date, make and model, lens and exposure, and a
// position that must never be read.
inline ExifBuilder CameraExif(bool littleEndian = false)
{
    ExifBuilder exif(littleEndian);
    exif.Main = {exif.Ascii(0x010F, "Canon"), exif.Ascii(0x0110, "Canon EOS 5D")};
    exif.Settings = {exif.Rational(0x829A, 1, 250), exif.Rational(0x829D, 56, 10), exif.Short(0x8827, 200),
                     exif.Ascii(0x9003, "2024:06:01 14:03:00"), exif.Rational(0x920A, 35, 1),
                     exif.Ascii(0xA434, "EF 35mm f/2")};
    exif.Position = {exif.Ascii(0x0001, "N"), {0x0002, 5, 3, exif.U32(52) + exif.U32(1) + exif.U32(31) + exif.U32(1) +
                                                                 exif.U32(1234) + exif.U32(100)}};
    return exif;
}
