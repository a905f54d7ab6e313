#include "publish/WebGalleryOutput.h"

#include "platform/AppError.h"
#include "platform/FileLocations.h"
#include "platform/RegularFile.h"
#include "project/UDataDef.h"
#include "publish/ProgressReceiver.h"
#include "publish/UWriteFile.h"
#include "publish/WebGallery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString WebGalleryTitle(const TProjItem &project, const QString &folder)
{
    if (!project.FileName().isEmpty())
        return ShownFileName(QFileInfo(project.FileName()).completeBaseName());
    return ShownFileName(QFileInfo(folder).fileName());
}

void WriteProjectWebGallery(TProjItem &project, const QString &movie, const QString &folder, TProgressReceiver &progress)
{
    QFile file(movie);
    if (!QFileInfo(movie).isFile())
        RaiseFileNotFound(movie);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open %1: %2").arg(movie, file.errorString()));
    const uchar *bytes = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (!bytes && file.size() > 0)
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(movie, file.errorString()));
    TWebGalleryOptions options;
    options.Title = WebGalleryTitle(project, folder);
    options.PlayerFolder = ProgramFile(QStringLiteral("GalleryPlayer"));
    options.Cancelled = [&project] { return project.CancelRequested(); };
    options.Progress = [&progress](int percent) { progress.PublishProgress(percent, 0); };
    MakeWebGallery(QByteArrayView(reinterpret_cast<const char *>(bytes), file.size()), folder, options);
}

QUrl WebGalleryPageUrl(const QString &folder)
{
    // From the page's bytes: a folder name that is not UTF-8 is percent-encoded byte by byte.
    const QString page = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QStringLiteral("/index.html");
    return QUrl::fromEncoded("file://" + EncodedFileName(page).toPercentEncoding("/"), QUrl::StrictMode);
}
