/*
 * Classifies paths as pictures or music by comparing their lower-cased extension with fixed lists,
 * and supplies the matching open-dialog filter.
 */
#include "project/MediaFiles.h"

#include <QFileInfo>
#include <algorithm>
#include <initializer_list>

namespace {

bool hasSuffix(const QString &path, std::initializer_list<const char *> suffixes)
{
    // QFileInfo's suffix is whatever follows the last dot. "Photo.JPG" gives "jpg" and matches,
    // "a.tar.gz" gives "gz", and a name with no dot gives an empty suffix that matches nothing.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const char *one) { return suffix == QLatin1String(one); });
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

QString PictureFileFilter()
{
    // Descriptions and patterns alternate, separated by "|". The first pair lists the same seven
    // extensions that IsPictureFile accepts.
    return QStringLiteral(
        "All (*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf)|*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf|"
        "Portable Network Graphics (*.png)|*.png|GIF Image (*.gif)|*.gif|"
        "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
        "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
}
