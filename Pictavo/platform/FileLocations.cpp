#include "FileLocations.h"

#include "AppError.h"
#include "platform/UPublicFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString executableFolder()
{
    // Works before a QCoreApplication exists, unlike QCoreApplication::applicationDirPath().
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

// A folder named by an XDG variable; relative values are ignored as the XDG rules say.
QString xdgFolder(const char *variable, const QString &belowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return belowHome.isEmpty() ? QString() : QDir::homePath() + belowHome;
}

QString dataHome()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

// The places that hold the run folders, in the order they are tried.
QStringList runFolderBases()
{
    QStringList bases;
    if (const QString runtime = xdgFolder("XDG_RUNTIME_DIR", QString()); !runtime.isEmpty())
        bases << runtime + QStringLiteral("/lumivue");
    bases << xdgFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")) + QStringLiteral("/lumivue");
    return bases;
}

// A folder itself, not a link to one (a link is followed with `followLink`).
bool isRealFolder(const QString &path, bool followLink = false)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    const int result = followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info);
    return result == 0 && S_ISDIR(info.st_mode);
}

// Makes `base` (only its last level private to the user) unless it is already a folder.
QString makeBase(const QString &base)
{
    if (isRealFolder(base, true))
        return {};
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(QFileInfo(base).path()).toStdString()), error);
    if (::mkdir(QFile::encodeName(base).constData(), 0700) == 0)
        return {};
    if (errno == EEXIST)
        return QStringLiteral("%1: a file of that name is in the way").arg(base);
    return QStringLiteral("%1: %2").arg(base, QString::fromLocal8Bit(std::strerror(errno)));
}

// Locks the folder at `path` for this process; the lock goes with the process, however it ends,
// which is how a later run tells a folder of a live run from one left behind. -1 when the folder
// is locked by a live run or cannot be opened.
int lockFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Run folders are named <pid>-XXXXXX; nothing else in a base is touched.
bool isRunFolderName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]+-[A-Za-z0-9]{6}$"));
    return form.match(name).hasMatch();
}

// Removes the run folders in `base` that no live run holds.
void clearLeftRunFolders(const QString &base)
{
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = base + u'/' + name;
        if (!isRunFolderName(name) || !isRealFolder(path))
            continue;
        const int fd = lockFolder(path);
        if (fd < 0)
            continue;
        DeleteFolder(path);
        ::close(fd);
    }
}

// This process's run folder: made once, removed when the process ends normally.
class RunFolderOwner {
public:
    static RunFolderOwner &Instance()
    {
        static RunFolderOwner owner;
        return owner;
    }

    QString Path() const
    {
        if (m_path.isEmpty())
            throw AppError(QStringLiteral("No work folder could be made (%1)").arg(m_problems.join(QStringLiteral("; "))));
        return m_path;
    }

private:
    RunFolderOwner() : m_pid(::getpid())
    {
        const QStringList bases = runFolderBases();
        for (const QString &base : bases)
            clearLeftRunFolders(base);
        for (const QString &base : bases) {
            if (const QString problem = makeBase(base); !problem.isEmpty()) {
                m_problems << problem;
                continue;
            }
            if (makeOwnFolder(base))
                return;
        }
    }

    ~RunFolderOwner()
    {
        // A forked child that exits must not take its parent's folder with it.
        if (m_path.isEmpty() || ::getpid() != m_pid)
            return;
        DeleteFolder(m_path);
        ::close(m_lock);
    }

    bool makeOwnFolder(const QString &base)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            QByteArray name = QFile::encodeName(base + QStringLiteral("/%1-XXXXXX").arg(m_pid));
            if (!::mkdtemp(name.data())) {
                m_problems << QStringLiteral("%1: %2").arg(base, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            // Another run clearing left folders may have taken it between making and locking.
            const int fd = lockFolder(QFile::decodeName(name));
            struct stat held {}, named {};
            if (fd >= 0 && ::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
                held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
                m_lock = fd;
                m_path = QFile::decodeName(name) + u'/';
                return true;
            }
            if (fd >= 0)
                ::close(fd);
        }
        m_problems << QStringLiteral("%1: the folder was taken away while it was made").arg(base);
        return false;
    }

    const pid_t m_pid;
    QString m_path;
    QStringList m_problems;
    int m_lock = -1;
};

} // namespace

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("LUMIVUE_HOME");
    if (!home.isEmpty())
        return withTrailingSlash(QDir::cleanPath(QDir(home).absolutePath()));
    return withTrailingSlash(executableFolder());
}

QString ResolvePathIgnoringCase(const QString &base, const QString &relative)
{
    QString path = base.endsWith(u'/') ? base.chopped(1) : base;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    bool onDisk = true;
    for (const QString &part : parts) {
        QString name = part;
        if (onDisk && !QFileInfo::exists(path + u'/' + part)) {
            const QStringList entries = QDir(path).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            onDisk = false;
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    onDisk = true;
                    break;
                }
            }
        }
        path += u'/' + name;
    }
    if (relative.endsWith(u'/'))
        path += u'/';
    return path;
}

QString ProgramFile(const QString &relative)
{
    return ResolvePathIgnoringCase(ProgramFolder(), relative);
}

QString UserDataFolder()
{
    return withTrailingSlash(dataHome() + QStringLiteral("/lumivue"));
}

QString RecentFoldersFile()
{
    return UserDataFolder() + QStringLiteral("TempData.dat");
}

QString UserSettingsFile()
{
    return UserDataFolder() + QStringLiteral("settings.ini");
}

QString PreviewImagesFolder()
{
    return withTrailingSlash(ResolvePathIgnoringCase(UserDataFolder(), QStringLiteral("Images")));
}

QString PreviewImagePath(int number)
{
    return PreviewImagesFolder() + QStringLiteral("testPic%1.jpeg").arg(number);
}

QString ScreenSaverFolder()
{
    return dataHome() + QStringLiteral("/screensavers");
}

QString RunFolder()
{
    return RunFolderOwner::Instance().Path();
}

void StartRunFolder()
{
    RunFolder();
}

QString WorkFolder()
{
    return RunFolder() + QStringLiteral("TempImg/");
}

QString PublishFolder()
{
    return RunFolder() + QStringLiteral("Temp/");
}

QString PreviewGalleryFolder()
{
    return WorkFolder() + QStringLiteral("WebPreview");
}

QString PlayedGalleryFolder()
{
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")) + QStringLiteral("/lumivue/played");
}

void MakeWorkFolder(const QString &folder)
{
    const QString path = folder.endsWith(u'/') ? folder.chopped(1) : folder;
    if (isRealFolder(path))
        return;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw AppError(QStringLiteral("Cannot make the work folder %1: a file of that name is in the way").arg(path));
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error || !isRealFolder(path))
        throw AppError(QStringLiteral("Cannot make the work folder %1: %2")
                           .arg(path, QString::fromLocal8Bit(error ? error.message().c_str() : "not a folder")));
}
