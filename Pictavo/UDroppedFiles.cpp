/*
 * Sorts dropped URLs by file suffix into pictures, project files and music, and counts everything
 * else as skipped. A dropped folder is walked through all its subfolders, but inside it only
 * pictures are kept; projects and music found there are counted as skipped.
 */
#include "UDroppedFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace {

bool hasSuffix(const QString &path, std::initializer_list<const char *> suffixes)
{
    // The suffix after the last dot is lowercased, so "Photo.JPG" matches "jpg". A name without a
    // dot gives an empty suffix, which matches nothing.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const char *one) { return suffix == QLatin1String(one); });
}

// The pictures below a folder in path order, so a dropped folder imports as it lists; the
// other files are counted.
void addFolder(const QString &folder, TDroppedFiles &sorted)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << walk.next();
    // Full paths are compared case-insensitively, so files in subfolders interleave with their
    // parent folder's files by path.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    for (const QString &file : files) {
        if (IsPictureFile(file))
            sorted.pictures << file;
        else
            ++sorted.skipped;
    }
}

} // namespace

bool IsPictureFile(const QString &path)
{
    return hasSuffix(path, {"png", "gif", "jpg", "jpeg", "bmp", "emf", "wmf"});
}

bool IsMusicFile(const QString &path)
{
    return hasSuffix(path, {"mp3", "wma", "ape", "apff", "ogg", "aac", "ac3", "wav"});
}

TDroppedFiles SortDroppedFiles(const QList<QUrl> &urls)
{
    TDroppedFiles sorted;
    for (const QUrl &url : urls) {
        // Non-local URLs are skipped, and so are paths that are neither a folder nor a file, such
        // as ones that no longer exist.
        if (!url.isLocalFile()) {
            ++sorted.skipped;
            continue;
        }
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (info.isDir())
            addFolder(path, sorted);
        else if (!info.isFile())
            ++sorted.skipped;
        else if (IsPictureFile(path))
            sorted.pictures << path;
        else if (info.suffix().compare(QLatin1String("vlpj"), Qt::CaseInsensitive) == 0)
            sorted.projects << path;
        else if (IsMusicFile(path))
            sorted.music << path;
        else
            ++sorted.skipped;
    }
    return sorted;
}
