/*
 * Turns UTF-16 paths into file-name bytes for POSIX calls. Before reading, it checks on the
 * already opened descriptor that the object is a regular file within the size limit.
 */
#include "FileAccess.h"

#include "FileNameBytes.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NameBytes(const QString &path)
{
    return FileNameBytes(std::u16string_view(reinterpret_cast<const char16_t *>(path.utf16()), size_t(path.size())));
}

std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 limit, std::string &why)
{
    // O_NONBLOCK lets opening a FIFO return at once instead of waiting for a writer; it is cleared
    // again before anything is read.
    const int fd = ::open(NameBytes(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    QFile file;
    // fstat runs on the descriptor, not the path, so the checks describe the very object that
    // would be read.
    if (fstat(fd, &info) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else if (info.st_size > limit) {
        why = "larger than " + std::to_string(limit) + " bytes";
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
               !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        why = std::strerror(errno);
    } else {
        // What the file holds as it was opened: QIODevice::read(n) reserves n bytes up front, so
        // a bound far beyond the file would cost that much memory.
        QByteArray bytes = file.read(info.st_size);
        // After a successful open the QFile owns the descriptor and closes it on return, so these
        // returns need no ::close.
        if (file.error() != QFileDevice::NoError) {
            why = file.errorString().toStdString();
            return std::nullopt;
        }
        return bytes;
    }
    ::close(fd);
    return std::nullopt;
}

bool SameFile(const QString &first, const QString &second)
{
    struct stat a {}, b {};
    // An empty path never matches, and a path that does not exist makes stat fail, so the result
    // is false.
    return !first.isEmpty() && !second.isEmpty() && ::stat(NameBytes(first).c_str(), &a) == 0 &&
           ::stat(NameBytes(second).c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
