/*
 * Sorts URLs dropped on the window into pictures, projects and music, and builds the hint text
 * shown while they are dragged over it. SortDroppedFiles classifies each local path with
 * droppedKind and walks folders through addFolder and listFiles, which sort the files found and
 * pick the pictures; anything unused is counted as skipped. DropHintText uses the same kinds but
 * never reads a folder, so it only counts. Both reach the file system by the name's bytes, through
 * EncodedFileName and StatFile.
 */
#include "UDroppedFiles.h"

#include "platform/RegularFile.h"
#include "project/MediaFiles.h"

#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// The files below `folder`, found by their bytes (a name need not be UTF-8) and without the
// hidden ones; links to files count, links to folders are not followed.
void listFiles(const QString &folder, QStringList &files)
{
    // A folder that cannot be opened adds nothing and raises no error.
    DIR *dir = ::opendir(EncodedFileName(folder).constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        // This also skips "." and "..", which would otherwise recurse without end.
        if (entry->d_name[0] == '.')
            continue;
        const QString path = folder + u'/' + DecodedFileName(QByteArray(entry->d_name));
        // lstat looks at the entry itself, so a link to a folder is not seen as a folder and is
        // never entered; an entry lstat fails on is skipped.
        struct stat link {}, info {};
        if (::lstat(EncodedFileName(path).constData(), &link) != 0)
            continue;
        if (S_ISDIR(link.st_mode))
            listFiles(path, files);
        else if (StatFile(path, info) && S_ISREG(info.st_mode))
            files << path;
    }
    ::closedir(dir);
}

// Other covers paths that cannot be read and anything that is neither a folder nor a regular file.
enum class Dropped { Other, Folder, File };

// What a dropped path names, found by its bytes.
Dropped droppedKind(const QString &path)
{
    struct stat info {};
    if (!StatFile(path, info))
        return Dropped::Other;
    return S_ISDIR(info.st_mode) ? Dropped::Folder : S_ISREG(info.st_mode) ? Dropped::File : Dropped::Other;
}

// The pictures below a folder in path order, so a dropped folder imports as it lists; the
// other files are counted.
void addFolder(const QString &folder, TDroppedFiles &sorted)
{
    QStringList files;
    listFiles(folder, files);
    // Case-insensitive, so "a.jpg", "B.jpg", "c.jpg" keep that order rather than "B.jpg" coming
    // first.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    for (const QString &file : files) {
        // Non-picture files inside a folder only count as skipped; they never become projects or
        // music.
        if (IsPictureFile(file))
            sorted.pictures << file;
        else
            ++sorted.skipped;
    }
}

} // namespace

TDroppedFiles SortDroppedFiles(const QList<QUrl> &urls)
{
    TDroppedFiles sorted;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) {
            ++sorted.skipped;
            continue;
        }
        const QString path = LocalFileOfUrl(url);
        const Dropped kind = droppedKind(path);
        // Checks run in order, so a name that is a picture never reaches the project or music
        // tests.
        if (kind == Dropped::Folder)
            addFolder(path, sorted);
        else if (kind != Dropped::File)
            ++sorted.skipped;
        else if (IsPictureFile(path))
            sorted.pictures << path;
        else if (QFileInfo(path).suffix().compare(QLatin1String("vlpj"), Qt::CaseInsensitive) == 0)
            sorted.projects << path;
        else if (IsMusicFile(path))
            sorted.music << path;
        else
            ++sorted.skipped;
    }
    return sorted;
}

QString DropHintText(const QList<QUrl> &urls)
{
    // Only the last project name seen is kept, so several dropped projects name just one.
    int pictures = 0, folders = 0, music = 0;
    QString project;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = LocalFileOfUrl(url);
        const QFileInfo info(ShownFileName(path));
        if (droppedKind(path) == Dropped::Folder)
            ++folders;
        else if (IsPictureFile(info.fileName()))
            ++pictures;
        else if (info.suffix().compare(QLatin1String("vlpj"), Qt::CaseInsensitive) == 0)
            project = info.fileName();
        else if (IsMusicFile(info.fileName()))
            ++music;
    }
    // For example, count(1, "photo", "photos") gives "1 photo" and count(3, …) gives "3 photos".
    const auto count = [](int n, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    QStringList adds;
    if (pictures > 0)
        adds << count(pictures, "photo", "photos");
    if (folders > 0)
        adds << count(folders, "folder of photos", "folders of photos");
    QStringList lines;
    if (!adds.isEmpty())
        lines << QStringLiteral("Drop to add %1 at the end of the photo list").arg(adds.join(QStringLiteral(" and ")));
    if (music > 0)
        lines << QStringLiteral("Drop to add %1 to the music").arg(count(music, "music file", "music files"));
    if (!project.isEmpty())
        lines << QStringLiteral("Drop to open the project %1").arg(project);
    if (lines.isEmpty())
        return QStringLiteral("Nothing here to add: drop photos, folders, a project (.vlpj) or music files");
    return lines.join(u'\n');
}
