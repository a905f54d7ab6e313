/*
 * Connects the one-file gallery to the program's outputs. Each entry point maps the published
 * movie into memory through TMovieBytes, builds options that use the program folder's player, and
 * hands the mapped bytes to WriteSingleFileGallery. The view points into the mapping, so it must
 * not outlive its TMovieBytes. PlayedGallery names a cached page by the movie's content and writes
 * it only when no non-empty page of that name exists.
 */
#include "publish/SingleFileOutput.h"

#include "platform/AppError.h"
#include "platform/FileLocations.h"
#include "platform/RegularFile.h"
#include "project/UDataDef.h"
#include "publish/ProgressReceiver.h"
#include "publish/UWriteFile.h"
#include "publish/SingleFileGallery.h"
#include "publish/WebGalleryOutput.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// A movie file's bytes, mapped for as long as the object lives.
class TMovieBytes {
public:
    explicit TMovieBytes(const QString &path) : File(path)
    {
        if (!QFileInfo(path).isFile())
            RaiseFileNotFound(path);
        QString why;
        if (!OpenRegularFile(File, &why))
            throw AppError(QStringLiteral("Cannot open %1: %2").arg(path, why));
        // An empty file is not mapped, which leaves View null with length 0; only a failed map of
        // a non-empty file raises.
        const uchar *bytes = File.size() > 0 ? File.map(0, File.size()) : nullptr;
        if (!bytes && File.size() > 0)
            throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, File.errorString()));
        View = QByteArrayView(reinterpret_cast<const char *>(bytes), File.size());
    }
    QByteArrayView View;

private:
    // Holds the mapping that View points into; View stays valid only while this object lives.
    QFile File;
};

TSingleFileOptions ProgramPlayerOptions(const QString &title)
{
    TSingleFileOptions options;
    options.Title = title;
    options.PlayerFolder = ProgramFile(QStringLiteral("GalleryPlayer"));
    return options;
}

} // namespace

QString MailGalleryPath(const QString &movie)
{
    const QFileInfo info(movie);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".html");
}

qint64 MailAttachmentsSize(const QString &movie)
{
    return QFileInfo(movie).size() + QFileInfo(MailGalleryPath(movie)).size();
}

void WriteProjectSingleFile(TProjItem &project, const QString &movie, const QString &path, TProgressReceiver &progress)
{
    const TMovieBytes bytes(movie);
    TSingleFileOptions options = ProgramPlayerOptions(WebGalleryTitle(project, QFileInfo(path).completeBaseName()));
    // Both callbacks capture by reference; they are called only inside WriteSingleFileGallery
    // below, while project and progress are still alive.
    options.Cancelled = [&project] { return project.CancelRequested(); };
    options.Progress = [&progress](int percent) { progress.PublishProgress(percent, 0); };
    WriteSingleFileGallery(bytes.View, path, options);
}

QString PlayedGallery(const QString &movie)
{
    const TMovieBytes bytes(movie);
    // Named by what the movie holds: the same movie, wherever it lies, plays from one page.
    const QByteArray key = QCryptographicHash::hash(bytes.View, QCryptographicHash::Sha256).toHex().left(32);
    const QString folder = PlayedGalleryFolder();
    const QString page = folder + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".html");
    // A zero-length page counts as absent and is written again.
    if (IsRegularFile(page) && QFileInfo(page).size() > 0)
        return page;
    if (!MakeFolders(folder))
        throw AppError(QStringLiteral("Cannot create the folder %1: %2").arg(folder, SystemErrorText(errno)));
    WriteSingleFileGallery(bytes.View, page, ProgramPlayerOptions(ShownFileName(QFileInfo(movie).completeBaseName())));
    return page;
}
