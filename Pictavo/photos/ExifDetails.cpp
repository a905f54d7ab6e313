#include "photos/ExifDetails.h"

#include "platform/RegularFile.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <optional>

namespace {

// A JPEG's EXIF block sits in its first segments; other metadata before it (colour profiles)
// rarely takes more than a few segments of 64 KB.
constexpr qint64 HeadBytes = 512 * 1024;
// Longer texts are not camera or lens names but something else in the wrong place.
constexpr qsizetype LongestText = 80;

enum Tag : quint16 {
    Make = 0x010F,
    Model = 0x0110,
    ExifDirectory = 0x8769,
    ExposureTime = 0x829A,
    FNumber = 0x829D,
    Sensitivity = 0x8827, // ISOSpeedRatings, later named PhotographicSensitivity
    DateTimeOriginal = 0x9003,
    FocalLength = 0x920A,
    LensModel = 0xA434,
};

enum Type : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SignedRational = 10 };

// The TIFF structure inside the EXIF block, read with bounds checks on every access.
class TTiffBlock {
public:
    explicit TTiffBlock(QByteArrayView bytes) : Bytes(bytes) {}

    // False when the header is not a TIFF header.
    bool ReadHeader(quint32 &firstDirectory)
    {
        if (Bytes.size() < 8)
            return false;
        if (Bytes.startsWith("II"))
            LittleEndian = true;
        else if (!Bytes.startsWith("MM"))
            return false;
        return U16(2) == 42 && (firstDirectory = U32(4), true);
    }

    // One directory entry: where its 12 bytes start.
    struct Entry {
        quint16 Tag;
        quint16 Type;
        quint32 Count;
        qsizetype At;
    };

    // The entries of the directory at `offset` that lie inside the block.
    std::vector<Entry> Directory(quint32 offset) const
    {
        std::vector<Entry> entries;
        if (!Fits(offset, 2))
            return entries;
        const quint16 count = U16(offset);
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype at = qsizetype(offset) + 2 + 12 * qsizetype(i);
            if (!Fits(at, 12))
                break;
            entries.push_back({U16(at), U16(at + 2), U32(at + 4), at});
        }
        return entries;
    }

    // The value's bytes: inside the entry when they fit in 4 bytes, else at the offset it holds.
    // Empty when they lie outside the block.
    QByteArrayView Value(const Entry &entry) const
    {
        const qint64 unit = entry.Type == Short ? 2 : entry.Type == Long ? 4 : entry.Type == Rational || entry.Type == SignedRational ? 8 : 1;
        const qint64 size = unit * qint64(entry.Count);
        if (size <= 0 || size > Bytes.size())
            return {};
        const qint64 at = size <= 4 ? entry.At + 8 : qint64(U32(entry.At + 8));
        return Fits(at, size) ? Bytes.sliced(at, size) : QByteArrayView();
    }

    QString Text(const Entry &entry) const
    {
        if (entry.Type != Ascii && entry.Type != Byte)
            return {};
        QByteArrayView value = Value(entry);
        if (const qsizetype end = value.indexOf('\0'); end >= 0)
            value = value.first(end);
        QString text;
        for (const QChar c : QString::fromUtf8(value.first(std::min(value.size(), LongestText * 4))))
            text += c.isPrint() ? c : QChar(u' ');
        return text.simplified().left(LongestText);
    }

    std::optional<double> Number(const Entry &entry) const
    {
        const QByteArrayView value = Value(entry);
        if (value.isEmpty())
            return std::nullopt;
        const qsizetype at = value.data() - Bytes.data();
        switch (entry.Type) {
        case Short: return U16(at);
        case Long: return U32(at);
        case Rational:
        case SignedRational: {
            const bool sign = entry.Type == SignedRational;
            const double numerator = sign ? double(qint32(U32(at))) : double(U32(at));
            const double denominator = sign ? double(qint32(U32(at + 4))) : double(U32(at + 4));
            if (denominator == 0)
                return std::nullopt;
            return numerator / denominator;
        }
        default: return std::nullopt;
        }
    }

private:
    bool Fits(qint64 at, qint64 size) const { return at >= 0 && size >= 0 && at <= Bytes.size() - size; }
    quint32 U8(qsizetype at) const { return quint8(Bytes[at]); }
    quint16 U16(qsizetype at) const
    {
        return quint16(LittleEndian ? U8(at) | U8(at + 1) << 8 : U8(at) << 8 | U8(at + 1));
    }
    quint32 U32(qsizetype at) const
    {
        return LittleEndian ? quint32(U16(at)) | quint32(U16(at + 2)) << 16 : quint32(U16(at)) << 16 | quint32(U16(at + 2));
    }

    QByteArrayView Bytes;
    bool LittleEndian = false;
};

// The EXIF block's TIFF structure: the data of the first APP1 segment that starts "Exif\0\0",
// among the segments before the picture data.
QByteArrayView ExifBlock(QByteArrayView jpeg)
{
    if (!jpeg.startsWith("\xFF\xD8"))
        return {};
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (quint8(jpeg[at]) != 0xFF)
            return {};
        const quint8 marker = quint8(jpeg[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // picture data, or the end
            return {};
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { // markers without a length
            at += 2;
            continue;
        }
        const qsizetype length = quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]);
        if (length < 2)
            return {};
        const QByteArrayView data = jpeg.sliced(at + 4, std::min(length - 2, jpeg.size() - at - 4));
        if (marker == 0xE1 && data.startsWith(QByteArrayView("Exif\0\0", 6)))
            return data.sliced(6);
        at += 2 + length;
    }
    return {};
}

QString Trimmed(double value)
{
    return QString::number(std::round(value * 10) / 10);
}

QString ExposureText(std::optional<double> time, std::optional<double> aperture, std::optional<double> iso,
                     std::optional<double> focal)
{
    QStringList parts;
    if (time && *time > 0 && *time < 100000)
        parts << (*time < 1 ? QStringLiteral("1/%1 s").arg(std::lround(1 / *time)) : Trimmed(*time) + QStringLiteral(" s"));
    if (aperture && *aperture > 0 && *aperture < 1000)
        parts << QStringLiteral("f/") + Trimmed(*aperture);
    if (iso && *iso > 0)
        parts << QStringLiteral("ISO %1").arg(qint64(*iso));
    if (focal && *focal > 0 && *focal < 100000)
        parts << Trimmed(*focal) + QStringLiteral(" mm");
    return parts.join(QStringLiteral(" \u00B7 "));
}

// "2024:06:01 14:03:00" as "2024-06-01T14:03:00"; empty for a date that is not one (cameras
// without a clock write zeros or blanks).
QString TakenText(const QString &text)
{
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u'T' + time.toString(QStringLiteral("HH:mm:ss"));
}

// The model usually repeats the maker ("Canon" "Canon EOS 5D", "NIKON CORPORATION" "NIKON D750").
QString CameraText(const QString &make, const QString &model)
{
    const QString brand = make.section(u' ', 0, 0);
    if (model.isEmpty() || (!brand.isEmpty() && model.startsWith(brand, Qt::CaseInsensitive)))
        return model.isEmpty() ? make : model;
    return make.isEmpty() ? model : make + u' ' + model;
}

} // namespace

TPhotoDetails ReadPhotoDetails(QByteArrayView jpeg)
{
    TTiffBlock block(ExifBlock(jpeg));
    quint32 first = 0;
    if (!block.ReadHeader(first))
        return {};
    QString make, model;
    std::optional<double> time, aperture, iso, focal;
    TPhotoDetails details;
    quint32 settings = first; // none
    for (const TTiffBlock::Entry &entry : block.Directory(first)) {
        if (entry.Tag == Make)
            make = block.Text(entry);
        else if (entry.Tag == Model)
            model = block.Text(entry);
        else if (entry.Tag == ExifDirectory && (entry.Type == Long || entry.Type == Short))
            settings = quint32(block.Number(entry).value_or(first));
    }
    // Only this one step down: no chain of directories to follow, so no loop to fall into.
    if (settings != first) {
        for (const TTiffBlock::Entry &entry : block.Directory(settings)) {
            switch (entry.Tag) {
            case DateTimeOriginal: details.Taken = TakenText(block.Text(entry)); break;
            case ExposureTime: time = block.Number(entry); break;
            case FNumber: aperture = block.Number(entry); break;
            case Sensitivity: iso = block.Number(entry); break;
            case FocalLength: focal = block.Number(entry); break;
            case LensModel: details.Lens = block.Text(entry); break;
            default: break;
            }
        }
    }
    details.Camera = CameraText(make, model);
    details.Exposure = ExposureText(time, aperture, iso, focal);
    return details;
}

TPhotoDetails ReadPhotoDetailsFile(const QString &path)
{
    QFile file(path);
    if (!OpenRegularFile(file))
        return {};
    return ReadPhotoDetails(ReadAtMost(file, HeadBytes));
}
