/*
 * Builds the byte bundle of a published movie's web gallery. The movie is read whole, its gallery
 * is made in a temporary folder, and every file of that folder is appended as a named entry. For a
 * screen saver, JPEG copies and a slide list follow. Numbers are four bytes, least significant
 * first, and a footer of the magic mark and the bundle's length closes it. Files whose bytes lie
 * unchanged in the movie are stored as a reference to their place in it instead of a copy.
 */
#include "publish/AttachedGallery.h"

#include "platform/AppError.h"
#include "platform/FileLocations.h"
#include "GalleryBundleFormat.h"
#include "publish/WebGallery.h"
#include "publish/WebGalleryOutput.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace {

void AppendNumber(QByteArray &bundle, qsizetype value)
{
    // Values above 32 bits are cut to their low 32 bits; AttachedGallery checks the total size
    // before the footer. Example: 300 is written as 2C 01 00 00.
    const auto number = static_cast<quint32>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bundle += char((number >> shift) & 0xFF);
}

void AppendName(QByteArray &bundle, const QString &name)
{
    const QByteArray encodedName = name.toUtf8();
    AppendNumber(bundle, encodedName.size());
    bundle += encodedName;
}

// An entry is its name's byte length and UTF-8 bytes, then the data's length and bytes.
void AppendEntry(QByteArray &bundle, const QString &name, const QByteArray &data)
{
    AppendName(bundle, name);
    AppendNumber(bundle, data.size());
    bundle += data;
}

QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The web gallery's files, in a fixed order so that the same movie always gives the same bundle.
// A file that the movie holds as it is (a photo, the music) is named by its place in `movie`.
void AppendFolder(QByteArray &bundle, const QString &folder, QByteArrayView movie, const TWebGalleryContent &content)
{
    QHash<QString, QByteArrayView> inMovie;
    for (const auto *files : {&content.Photos, &content.Others})
        for (const TWebGalleryFile &file : *files)
            inMovie.insert(file.Name, file.Data);
    QStringList names;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        names << QDir(folder).relativeFilePath(files.next());
    // Sorting the relative paths makes the order independent of how the directory is listed.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const QByteArray data = ReadWhole(folder + QLatin1Char('/') + name);
        const QByteArrayView held = inMovie.value(name);
        // Only an exact byte match is stored as a range: the mark takes the place of the size,
        // followed by the view's offset within `movie` and its length. An empty file is always
        // copied.
        if (!held.isEmpty() && held == data) {
            AppendName(bundle, name);
            AppendNumber(bundle, gallery_bundle::MovieRangeMark);
            AppendNumber(bundle, held.data() - movie.data());
            AppendNumber(bundle, held.size());
        } else {
            AppendEntry(bundle, name, data);
        }
    }
}

bool IsJpeg(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8\xFF");
}

QString OneLine(QString caption)
{
    // Example: "Sea\tview\r\n" becomes "Sea view " and then "Sea view", so a caption cannot break
    // the tab and line layout of the slide list.
    caption.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]+")), QStringLiteral(" "));
    return caption.trimmed();
}

// The screen saver's slide list, and a JPEG copy of each photo the gallery holds in another
// format (the host decodes JPEG only).
void AppendSlides(QByteArray &bundle, const QString &folder, const TWebGalleryContent &content)
{
    QByteArray list;
    const QJsonArray photos = content.Data.value(QStringLiteral("photos")).toArray();
    for (const QJsonValue &value : photos) {
        const QJsonObject photo = value.toObject();
        QString name = photo.value(QStringLiteral("src")).toString();
        const QByteArray data = ReadWhole(folder + QLatin1Char('/') + name);
        if (!IsJpeg(data)) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            // A photo that cannot be decoded or saved as JPEG is left out of the slide list
            // altogether.
            if (!QImage::fromData(data).save(&buffer, "JPEG", 90))
                continue;
            // Example: "photos/a.b.png" is stored as ".jpeg/a.b.jpg".
            name = QStringLiteral(".jpeg/") + QFileInfo(name).completeBaseName() + QStringLiteral(".jpg");
            AppendEntry(bundle, name, jpeg);
        }
        list += (name + QLatin1Char('\t') + OneLine(photo.value(QStringLiteral("caption")).toString())).toUtf8() + '\n';
    }
    AppendEntry(bundle, QString::fromLatin1(gallery_bundle::SlideListName), list);
}

} // namespace

QByteArray AttachedGallery(const QString &moviePath, const QString &title, TAttachedHost host,
                           const TCancelCheck &cancelled)
{
    QFile file(moviePath);
    OpenForReading(file);
    const QByteArray movie = file.readAll();
    // The temporary folder and the gallery made in it are removed when `work` goes out of scope,
    // also when an error is thrown.
    QTemporaryDir work;
    if (!work.isValid())
        throw AppError(QStringLiteral("Cannot make a temporary folder: %1").arg(work.errorString()));
    const QString folder = work.filePath(QStringLiteral("gallery"));
    TWebGalleryOptions options;
    options.Title = title;
    options.PlayerFolder = ProgramFile(QStringLiteral("GalleryPlayer"));
    options.FullScreen = host == TAttachedHost::ScreenSaver;
    options.Cancelled = cancelled;
    MakeWebGallery(movie, folder, options);

    const TWebGalleryContent content = WebGalleryContent(ReadPublishedMovie(movie));
    QByteArray bundle;
    AppendFolder(bundle, folder, movie, content);
    if (host == TAttachedHost::ScreenSaver)
        AppendSlides(bundle, folder, content);
    // The length must fit in 32 bits with the footer added, since AppendNumber keeps only 32 bits.
    if (bundle.size() > qsizetype(UINT32_MAX) - gallery_bundle::FooterSize)
        throw AppError(QStringLiteral("The gallery of %1 is too large for a program file").arg(moviePath));
    const qsizetype length = bundle.size();
    AppendNumber(bundle, gallery_bundle::BundleMagic);
    // The footer records the length of what precedes it, not counting the footer itself.
    AppendNumber(bundle, length);
    return bundle;
}

QString AttachedGalleryTitle(const TProjItem &project, const QString &output)
{
    return WebGalleryTitle(project, QFileInfo(output).completeBaseName());
}
