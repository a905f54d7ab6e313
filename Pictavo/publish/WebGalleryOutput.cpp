/*
 * Turns a project's published movie file into a web gallery folder. The movie is mapped into
 * memory, the project's settings and photo list become TWebGalleryOptions, and MakeWebGallery
 * writes the folder from them. The photo scaler re-encodes through EncodePublishedPhoto at the
 * project's image quality. The page address is built from the folder's encoded file name.
 */
#include "publish/WebGalleryOutput.h"

#include "platform/AppError.h"
#include "platform/FileLocations.h"
#include "platform/RegularFile.h"
#include "project/UDataDef.h"
#include "publish/PhotoEncoder.h"
#include "publish/ProgressReceiver.h"
#include "publish/UWriteFile.h"
#include "publish/WebGallery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString WebGalleryTitle(const TProjItem &project, const QString &folder)
{
    // completeBaseName drops only the last suffix, so a project file named a.b.c gives the title
    // a.b; an untitled project falls back to the folder's own name.
    if (!project.FileName().isEmpty())
        return ShownFileName(QFileInfo(project.FileName()).completeBaseName());
    return ShownFileName(QFileInfo(folder).fileName());
}

namespace {

// The project's photos as the gallery's sources: what the packed photos were made from, and the
// details of the original (an edited copy keeps none).
std::vector<TWebPhotoSource> PhotoSources(const TProjItem &project)
{
    std::vector<TWebPhotoSource> sources;
    // The setting is read once: EXIF is parsed only when the viewer is to see details, otherwise
    // each source gets empty details.
    const bool details = project.Seting()->PhotoDetails();
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj &photo = *project.Images()->Items(i);
        // The picture is the edited copy when there is one, but the details always come from
        // SrcFile.
        sources.push_back({photo.ISEdit() ? photo.EditFile() : photo.SrcFile(),
                           details ? ReadPhotoDetailsFile(photo.SrcFile()) : TPhotoDetails()});
    }
    return sources;
}

} // namespace

void WriteProjectWebGallery(TProjItem &project, const QString &movie, const QString &folder, TProgressReceiver &progress)
{
    QFile file(movie);
    if (!QFileInfo(movie).isFile())
        RaiseFileNotFound(movie);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open %1: %2").arg(movie, file.errorString()));
    // The views MakeWebGallery takes point into this mapping, so the mapping must outlive that
    // call; it does, because file lives until this function returns. An empty file maps nothing
    // and passes on a null, zero-length view.
    const uchar *bytes = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (!bytes && file.size() > 0)
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(movie, file.errorString()));
    TWebGalleryOptions options;
    options.Title = WebGalleryTitle(project, folder);
    options.PlayerFolder = ProgramFile(QStringLiteral("GalleryPlayer"));
    options.Sources = PhotoSources(project);
    options.ScalePhoto = PublishedPhotoScaler(PublishedPhotoQuality(project.Seting()->ImgQuality()));
    options.PhotoDetails = project.Seting()->PhotoDetails();
    options.AllowDownload = project.Seting()->AllowDownload();
    // Both callbacks hold references to project and progress, so they must not be kept beyond this
    // call.
    options.Cancelled = [&project] { return project.CancelRequested(); };
    options.Progress = [&progress](int percent) { progress.PublishProgress(percent, 0); };
    MakeWebGallery(QByteArrayView(reinterpret_cast<const char *>(bytes), file.size()), folder, options);
}

TScalePhoto PublishedPhotoScaler(int quality)
{
    return [quality](const QString &source, const QString &target, int longSide) {
        // The square bound limits the long side to longSide whether the photo is wide or tall.
        return EncodePublishedPhoto(source, target, QSize(longSide, longSide), quality);
    };
}

QUrl WebGalleryPageUrl(const QString &folder)
{
    // From the page's bytes: a folder name that is not UTF-8 is percent-encoded byte by byte.
    const QString page = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QStringLiteral("/index.html");
    // Slashes stay as they are and every other byte outside the unreserved set is percent-encoded,
    // which the strict parse accepts.
    return QUrl::fromEncoded("file://" + EncodedFileName(page).toPercentEncoding("/"), QUrl::StrictMode);
}
