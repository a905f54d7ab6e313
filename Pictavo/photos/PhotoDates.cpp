/*
 * Finds a photo's date taken as a local-time text that sorts as the times do, from its EXIF block
 * or else its file's write time, and turns that text into the shorter form the photo grid shows.
 */
#include "PhotoDates.h"

#include "platform/RegularFile.h"
#include "photos/ExifDetails.h"

#include <QDateTime>
#include <sys/stat.h>

namespace {

const QString StoredFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

} // namespace

QString ReadDateTaken(const QString &path)
{
    const QString taken = ReadPhotoDetailsFile(path).Taken;
    if (!taken.isEmpty())
        return taken;
    struct stat info {};
    if (!StatFile(path, info))
        return {};
    // Only whole seconds of the write time are kept, so the text has the same form as the EXIF
    // date.
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).toLocalTime().toString(StoredFormat);
}

QString ShownDateTaken(const QString &dateTaken)
{
    const QDateTime taken = QDateTime::fromString(dateTaken, StoredFormat);
    if (!taken.isValid())
        return {};
    if (taken.time() == QTime(0, 0))
        return taken.toString(QStringLiteral("yyyy-MM-dd"));
    return taken.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
