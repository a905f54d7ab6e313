/*
 * Converts between a gallery manifest's text and a map from file name to checksum and size.
 * Parsing demands the fixed first line and a final newline. It then splits each further line at
 * its first two spaces into hash, size and name, so a name may itself contain spaces, and it
 * rejects the whole text at the first bad line. Writing emits the same format in the map's key
 * order.
 */
#include "upload/GalleryManifest.h"

#include <QList>

namespace {

const QByteArray FirstLine = QByteArrayLiteral("lumivue-gallery-files 1");

bool IsSha256(const QByteArray &text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool IsSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QString &part : name.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

std::optional<TGalleryManifest> ParseGalleryManifest(const QByteArray &text, QString &problem)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != FirstLine) {
        problem = QStringLiteral("its first line is not \"%1\"").arg(QString::fromLatin1(FirstLine));
        return std::nullopt;
    }
    // A text ending in '\n' splits into a last empty element; any other last element is a final
    // line without its newline.
    if (!lines.last().isEmpty()) {
        problem = QStringLiteral("its last line is cut off");
        return std::nullopt;
    }
    lines.removeLast();
    TGalleryManifest files;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype first = line.indexOf(' '), second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        bool sizeRead = false;
        const qint64 size = second < 0 ? -1 : line.mid(first + 1, second - first - 1).toLongLong(&sizeRead);
        const QString name = second < 0 ? QString() : QString::fromUtf8(line.mid(second + 1));
        if (!IsSha256(line.left(first)) || !sizeRead || size < 0 || !IsSafeName(name)) {
            problem = QStringLiteral("line %1 is not \"SHA256 SIZE NAME\" with a name inside the gallery").arg(i + 1);
            return std::nullopt;
        }
        // A name given twice keeps the entry of its later line.
        files[name] = {line.left(first), size};
    }
    return files;
}

QByteArray GalleryManifestText(const TGalleryManifest &files)
{
    QByteArray text = FirstLine + '\n';
    for (const auto &[name, entry] : files)
        text += entry.Sha256 + ' ' + QByteArray::number(entry.Size) + ' ' + name.toUtf8() + '\n';
    return text;
}
