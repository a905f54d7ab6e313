/*
 * Small helpers used around the program: a program's version text, the documents folder, a free
 * file name, a file's date and size, copying and removing folders, clock text, number parsing and
 * converting a colour between two byte orders. Failures are reported differently: FileDateText and
 * TakeNumberBeforeDash throw AppError, GetFileSize64 returns -1, and the folder functions report
 * nothing.
 */
#include "UPublicFunction.h"

#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "platform/VersionRecordReader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

QString ProgramVersion(const QString &programPath)
{
    const auto version = ReadVersionRecord(programPath);
    if (!version)
        return {};
    return QStringLiteral("%1.%2.%3.%4")
        .arg((*version)[0]).arg((*version)[1]).arg((*version)[2]).arg((*version)[3]);
}

QString DocumentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Trailing slashes go, but a lone "/" stays.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString UniqueFileName(const QString &path, const QString &base, const QString &ext)
{
    QString candidate = path;
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    // Tries `path` itself first, then `base` and `ext` in path's folder: for "/x/a.txt", "a" and
    // ".txt", the next tries are "/x/a(1).txt", "/x/a(2).txt" and so on.
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = folder + base + QStringLiteral("(%1)").arg(n) + ext;
    return candidate;
}

QString FileDateText(const QString &path)
{
    struct stat info {};
    if (!StatFile(path, info))
        throw AppError(QStringLiteral("'%1' is not a valid date and time").arg(path));
    QDateTime written = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).toLocalTime();
    const QTime time = written.time();
    // Seconds are rounded down to even, 13:05:37 becoming 13:05:36; the nanoseconds of the time
    // stamp are ignored.
    written.setTime(QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
    // Exactly midnight after rounding, even 00:00:01, gives the date alone.
    if (written.time() == QTime(0, 0))
        return written.toString(QStringLiteral("yyyy-MM-dd"));
    return written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int64_t GetFileSize64(const QString &path)
{
    struct stat info {};
    if (!StatFile(path, info))
        return -1;
    // StatFile follows links; a folder or another non-regular file gives 0, and a failed stat
    // gives -1.
    return S_ISREG(info.st_mode) ? int64_t(info.st_size) : 0;
}

bool IsValidFileName(const QString &name)
{
    // Only these nine characters and an empty name are rejected.
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

QString SecondsToClock(int64_t seconds)
{
    const auto twoDigits = [](int64_t value) {
        return (value < 10 ? QStringLiteral("0") : QString()) + QString::number(value);
    };
    // Hours are not capped: 90061 seconds give "25:01:01".
    return twoDigits(seconds / 3600) + u':' + twoDigits(seconds % 3600 / 60) + u':' +
           twoDigits(seconds % 60);
}

namespace {

void copyTree(const fs::path &source, const fs::path &target, const fs::path &outermostTarget)
{
    std::error_code error;
    // When the target cannot be made, this folder and everything below it are skipped without a
    // report.
    if (!fs::is_directory(target, error) && !fs::create_directory(target, error))
        return;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
        // symlink_status makes a link neither a file nor a folder here, so links are not copied.
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_regular_file(status)) {
            std::error_code copyError;
            fs::copy_file(it->path(), target / it->path().filename(),
                          fs::copy_options::overwrite_existing, copyError);
        } else if (fs::is_directory(status)) {
            // A target inside the source would otherwise be copied into itself without end.
            if (!fs::equivalent(it->path(), outermostTarget, error))
                folders.push_back(it->path());
            // An error from the comparison is cleared so the listing continues.
            error.clear();
        }
    }
    // Subfolders are copied only after this folder's listing has ended.
    for (const fs::path &folder : folders)
        copyTree(folder, target / folder.filename(), outermostTarget);
}

} // namespace

bool DeleteFolder(const QString &folder)
{
    // Only a folder itself: a file or a link of that name is left as it is.
    // A trailing "/" would make the check follow a link.
    QString name = folder;
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    struct stat info {};
    // lstat keeps a link to a folder from being followed; the result is true in every case.
    if (!name.isEmpty() && ::lstat(EncodedFileName(name).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        RemoveTree(name);
    return true;
}

void CopyFolder(const QString &source, const QString &target)
{
    // Surrounding blanks are dropped, and an empty source or target copies nothing.
    const QString from = source.trimmed();
    const QString to = target.trimmed();
    if (from.isEmpty() || to.isEmpty())
        return;
    std::error_code error;
    const fs::path targetPath(to.toStdU16String());
    if (!fs::is_directory(targetPath, error) && !fs::create_directory(targetPath, error))
        return;
    // The top target is passed as the outermost target, so a target inside the source is not
    // copied into itself.
    copyTree(fs::path(from.toStdU16String()), targetPath, targetPath);
}

void IncludeBackslash(QString &path)
{
    // Appends "/" unless one is already there, so an empty path becomes "/".
    if (!path.endsWith(u'/'))
        path += u'/';
}

int TakeNumberBeforeDash(QString &text)
{
    const qsizetype dash = text.indexOf(u'-');
    const QString number = dash < 0 ? QString() : text.left(dash);
    bool ok = false;
    // "12-34-5" gives 12 and leaves "34-5"; no dash, or blanks around the number, throws, and
    // `text` is then left unchanged.
    const int value = number.trimmed() == number ? number.toInt(&ok, 10) : 0;
    if (!ok)
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    text = text.mid(dash + 1);
    return value;
}

uint32_t ColorToRGB(uint32_t color, uint8_t alpha)
{
    // For 0x00336699, red is 0x99, green 0x66 and blue 0x33; with alpha 0xFF the result is
    // 0xFF996633, and the top byte of `color` is ignored.
    const uint32_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    return uint32_t(alpha) << 24 | red << 16 | green << 8 | blue;
}

uint32_t RGBToColor(uint32_t value, uint8_t &alpha)
{
    // The reverse: 0xFF996633 sets alpha to 0xFF and returns 0x00336699.
    alpha = uint8_t(value >> 24);
    const uint32_t red = (value >> 16) & 0xFF, green = (value >> 8) & 0xFF, blue = value & 0xFF;
    return blue << 16 | green << 8 | red;
}
