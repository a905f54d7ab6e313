#include "publish/PartialFolder.h"

#include "platform/AppError.h"
#include "platform/RegularFile.h"

#include <QSet>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const PartialFolderMarker = ".lumivue-partial";

namespace {

// The marker's first line; the names made in the folder follow, one a line.
const QByteArray MarkerHeading = QByteArrayLiteral("lumivue partial folder 1\n");
// More than the names of any gallery; a larger marker is no marker of ours.
constexpr qint64 MarkerLimit = 16 << 20;

QString ParentOf(const QString &target)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? target.left(slash) : QStringLiteral("/");
}

// The start every partial folder's name of `target` has: its name, short enough for any name.
QString NamePrefix(const QString &target)
{
    return QLatin1Char('.') + target.mid(target.lastIndexOf(QLatin1Char('/')) + 1).left(40) + QStringLiteral(".partial-");
}

// A partial folder's name: the prefix, six letters or digits, and ".old" for the product that
// was moved aside where the file system could not swap.
bool IsPartialName(const QString &name, const QString &prefix)
{
    if (!name.startsWith(prefix))
        return false;
    const QString rest = name.mid(prefix.size());
    if (rest.size() != 6 && rest != rest.left(6) + QStringLiteral(".old"))
        return false;
    for (int i = 0; i < 6; ++i)
        if (!(rest[i].isDigit() || (rest[i] >= u'A' && rest[i] <= u'Z') || (rest[i] >= u'a' && rest[i] <= u'z')))
            return false;
    return true;
}

QStringList EntriesOf(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(EncodedFileName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << DecodedFileName(QByteArray(entry->d_name));
    ::closedir(dir);
    return names;
}

// The names a marker lists and the folders above them; empty when it is no marker of ours.
QSet<QString> ListedNames(int fd)
{
    QByteArray text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() <= MarkerLimit;)
        text.append(buffer, got);
    if (!text.startsWith(MarkerHeading) || text.size() > MarkerLimit)
        return {};
    QSet<QString> names;
    for (const QByteArray &line : text.mid(MarkerHeading.size()).split('\n')) {
        QString name = DecodedFileName(line);
        for (; !name.isEmpty(); name = name.left(std::max<qsizetype>(name.lastIndexOf(QLatin1Char('/')), 0)))
            names.insert(name);
    }
    names.insert(QString::fromLatin1(PartialFolderMarker));
    return names;
}

// Removes `folder` when its marker proves it a partial folder whose maker is gone: the marker is
// a regular file of ours, nobody holds its lock, and it lists every entry of the folder.
void ClearWhenMarked(const QString &folder)
{
    const int fd = ::open(EncodedFileName(folder + QLatin1Char('/') + QLatin1String(PartialFolderMarker)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    QStringList entries;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ListTree(folder, entries)) {
        const QSet<QString> listed = ListedNames(fd);
        bool onlyListed = !listed.isEmpty();
        for (const QString &entry : entries)
            onlyListed = onlyListed && listed.contains(entry);
        if (onlyListed)
            RemoveTree(folder); // the lock is held meanwhile, so no other run takes it for its own
    }
    ::close(fd);
}

} // namespace

void ClearAbandonedPartialFolders(const QString &target, const TPartialFolder::TOwnCheck &alsoOwn)
{
    const QString parent = ParentOf(target);
    const QString prefix = NamePrefix(target);
    for (const QString &name : EntriesOf(parent)) {
        const QString folder = parent + QLatin1Char('/') + name;
        struct stat info {};
        if (!IsPartialName(name, prefix) || ::lstat(EncodedFileName(folder).constData(), &info) != 0 ||
            !S_ISDIR(info.st_mode))
            continue;
        struct stat marker {};
        if (::lstat(EncodedFileName(folder + QLatin1Char('/') + QLatin1String(PartialFolderMarker)).constData(), &marker) == 0)
            ClearWhenMarked(folder);
        else if (alsoOwn && alsoOwn(folder))
            RemoveTree(folder);
    }
}

TPartialFolder::TPartialFolder(const QString &target, const TOwnCheck &alsoOwn) : Target(target)
{
    const QString parent = ParentOf(target);
    if (!MakeFolders(parent))
        throw AppError(QStringLiteral("Cannot create the folder %1: %2").arg(parent, SystemErrorText(errno)));
    ClearAbandonedPartialFolders(target, alsoOwn);
    if (!MakeUniqueFolder(parent + QLatin1Char('/') + NamePrefix(target), FolderPath))
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(target, SystemErrorText(errno)));
    MarkerFd = ::open(EncodedFileName(FolderPath + QLatin1Char('/') + QLatin1String(PartialFolderMarker)).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
    if (MarkerFd < 0 || ::flock(MarkerFd, LOCK_EX) != 0 ||
        ::write(MarkerFd, MarkerHeading.constData(), size_t(MarkerHeading.size())) != MarkerHeading.size()) {
        const int error = errno;
        if (MarkerFd >= 0)
            ::close(MarkerFd);
        RemoveTree(FolderPath);
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(target, SystemErrorText(error)));
    }
}

TPartialFolder::~TPartialFolder()
{
    if (MarkerFd >= 0)
        ::close(MarkerFd);
    RemoveTree(FolderPath);
}

void TPartialFolder::Record(const QString &name)
{
    const QByteArray line = EncodedFileName(name) + '\n';
    std::lock_guard<std::mutex> guard(Lock);
    // One write per line in append mode: a line is whole or missing, never mixed with another.
    if (MarkerFd < 0 || ::write(MarkerFd, line.constData(), size_t(line.size())) != line.size())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(Target, SystemErrorText(MarkerFd < 0 ? EBADF : errno)));
}

void TPartialFolder::Finish()
{
    std::lock_guard<std::mutex> guard(Lock);
    RemoveFile(FolderPath + QLatin1Char('/') + QLatin1String(PartialFolderMarker));
    ::close(MarkerFd);
    MarkerFd = -1;
}
