/*
 * Decides whether an existing folder may be replaced by a new web gallery, and writes galleries so
 * that this can be told later. TGalleryWriter creates each folder and file new and keeps the size
 * and SHA-256 of every file it writes; WriteManifest then lists them in a manifest file in the
 * gallery folder. WebGalleryReplaceProblem reads that manifest back. It accepts a folder only when
 * each entry is the manifest, a listed and unchanged file, or a folder on the path of one.
 * PutGalleryInPlace moves the finished folder to the target, swapping it with an existing one
 * where the file system can.
 */
#include "publish/GalleryFolder.h"

#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "publish/WebGallery.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const GalleryManifestName = ".lumivue-gallery";

namespace {

const QByteArray ManifestHeading = QByteArrayLiteral("lumivue-gallery-files 1\n");
// Far more than the lines of any gallery.
constexpr qint64 ManifestLimit = 16 << 20;

struct TListedFile {
    qint64 Size = 0;
    QByteArray Sha256; // hex
};

// A name the manifest may list: relative, without empty, "." or ".." parts.
bool IsPlainRelativeName(const QString &name)
{
    // Example: "a/b.jpg" passes, while "", "/a", "a//b", "./a" and "a/../b" fail; the leading
    // slash gives an empty first part.
    if (name.isEmpty())
        return false;
    for (const QString &part : name.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// The files the manifest in `folder` lists; false when it is missing or not a manifest of ours.
bool ReadManifest(const QString &folder, QHash<QString, TListedFile> &files)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(GalleryManifestName);
    struct stat link {};
    // lstat does not follow links, so a symbolic link named like the manifest is not accepted.
    if (::lstat(EncodedFileName(path).constData(), &link) != 0 || !S_ISREG(link.st_mode))
        return false;
    QFile file(path);
    if (!OpenRegularFile(file))
        return false;
    const QByteArray text = ReadAtMost(file, ManifestLimit);
    if (text.size() > ManifestLimit || !text.startsWith(ManifestHeading) || !text.endsWith('\n'))
        return false;
    const QByteArray body = text.mid(ManifestHeading.size());
    if (body.isEmpty())
        return true;
    // Each line is the 64 hex digits of the SHA-256, a space, the size, a space, and the encoded
    // name, for example a hash followed by " 1200 photos/a.jpg". The first space must sit at index
    // 64. Only the first two spaces split the line, so a name may hold spaces. A later line for
    // the same name replaces the earlier one.
    for (const QByteArray &line : body.chopped(1).split('\n')) {
        const qsizetype first = line.indexOf(' '), second = line.indexOf(' ', first + 1);
        if (first != 64 || second < 0)
            return false;
        bool number = false;
        const TListedFile listed{line.mid(first + 1, second - first - 1).toLongLong(&number), line.left(64)};
        const QString name = DecodedFileName(line.mid(second + 1));
        if (!number || listed.Size < 0 || !IsPlainRelativeName(name))
            return false;
        files.insert(name, listed);
    }
    return true;
}

// True when the regular file `path` is the one the manifest describes.
bool IsUnchanged(const QString &path, const TListedFile &listed)
{
    struct stat link {};
    // The size is checked before hashing, so a file of another size is rejected without being
    // read.
    if (::lstat(EncodedFileName(path).constData(), &link) != 0 || !S_ISREG(link.st_mode) || link.st_size != listed.Size)
        return false;
    QFile file(path);
    if (!OpenRegularFile(file))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) && hash.result().toHex() == listed.Sha256;
}

} // namespace

QString WebGalleryReplaceProblem(const QString &path)
{
    struct stat link {};
    if (::lstat(EncodedFileName(path).constData(), &link) != 0)
        return {}; // nothing there, or writing it fails with the system's reason
    if (!S_ISDIR(link.st_mode))
        return QStringLiteral("%1 is not a folder; it is kept as it is. Choose another name.").arg(path);
    QStringList entries;
    if (!ListTree(path, entries))
        return QStringLiteral("%1 cannot be read: %2").arg(path, SystemErrorText(errno));
    if (entries.isEmpty())
        return {};
    QHash<QString, TListedFile> listed;
    if (!ReadManifest(path, listed)) {
        // Without a usable manifest, a folder that looks like a web gallery gets its own message,
        // since its other content cannot be told apart from the gallery's.
        if (IsWebGalleryFolder(path))
            return QStringLiteral("%1 holds a web gallery without a valid list of the files it wrote (%2), so what "
                                  "else it holds cannot be told; it is kept as it is. Remove it yourself or choose "
                                  "another name.")
                .arg(path, QLatin1String(GalleryManifestName));
        return QStringLiteral("%1 is not a web gallery; it is kept as it is. Choose another name.").arg(path);
    }
    QSet<QString> folders;
    // Collects every parent folder of each listed file: "a/b/c.jpg" adds "a" and "a/b".
    for (auto file = listed.cbegin(); file != listed.cend(); ++file)
        for (qsizetype slash = file.key().indexOf(QLatin1Char('/')); slash > 0;
             slash = file.key().indexOf(QLatin1Char('/'), slash + 1))
            folders.insert(file.key().left(slash));
    // Listed files missing from the folder are no problem. Only entries that are present but
    // unlisted, changed or of the wrong type are.
    for (const QString &entry : entries) {
        const QString full = path + QLatin1Char('/') + entry;
        if (entry == QLatin1String(GalleryManifestName))
            continue;
        if (const auto file = listed.constFind(entry); file != listed.cend()) {
            if (!IsUnchanged(full, *file))
                return QStringLiteral("%1 holds %2, changed since the gallery was written; the folder is kept as it "
                                      "is. Choose another name, or move that file away.")
                    .arg(path, ShownFileName(entry));
            continue;
        }
        struct stat info {};
        // A listed parent folder counts only when it is a real folder; lstat refuses a link in its
        // place.
        if (folders.contains(entry) && ::lstat(EncodedFileName(full).constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        return QStringLiteral("%1 holds %2, which the gallery did not write; the folder is kept as it is. Choose "
                              "another name, or move that away.")
            .arg(path, ShownFileName(entry));
    }
    return {};
}

bool IsReplaceableWebGallery(const QString &path)
{
    QHash<QString, TListedFile> listed;
    // Unlike WebGalleryReplaceProblem alone, this also needs a valid manifest, so a missing or
    // empty folder is not a replaceable gallery.
    return ReadManifest(path, listed) && WebGalleryReplaceProblem(path).isEmpty();
}

void TGalleryWriter::Fail(const QString &name, int error) const
{
    throw AppError(QStringLiteral("Cannot write %1: %2 (%3)").arg(Folder.Target, SystemErrorText(error), name));
}

void TGalleryWriter::MakeFolder(const QString &name)
{
    Folder.Record(name);
    if (::mkdir(EncodedFileName(Folder.Path() + QLatin1Char('/') + name).constData(), 0777) != 0)
        Fail(name, errno);
}

void TGalleryWriter::Write(const QString &name, QByteArrayView data)
{
    Folder.Record(name);
    // Written by its bytes with the system's own calls, so a full disk is told as such.
    const int fd = ::open(EncodedFileName(Folder.Path() + QLatin1Char('/') + name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        Fail(name, errno);
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = ::write(fd, data.data() + done, size_t(data.size() - done));
        // A write interrupted by a signal is retried, and a short write continues from `done`. A
        // write of zero bytes is reported as a full disk.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            Fail(name, error);
        }
        done += written;
    }
    if (::close(fd) != 0)
        Fail(name, errno);
    const QByteArray sha = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    // Files is changed only under Lock, which lets Write run from several threads at once.
    std::lock_guard<std::mutex> guard(Lock);
    Files.push_back({name, data.size(), sha});
}

void TGalleryWriter::WriteManifest()
{
    std::vector<Written> files;
    {
        std::lock_guard<std::mutex> guard(Lock);
        // The list is copied before the manifest's own Write adds the manifest to Files, so the
        // manifest never lists itself. Since that Write uses O_EXCL, a second WriteManifest fails.
        // Sorting by name makes the manifest independent of the order in which files were written.
        files = Files;
    }
    std::sort(files.begin(), files.end(), [](const Written &a, const Written &b) { return a.Name < b.Name; });
    QByteArray text = ManifestHeading;
    for (const Written &file : files)
        text += file.Sha256 + ' ' + QByteArray::number(file.Size) + ' ' + EncodedFileName(file.Name) + '\n';
    Write(QLatin1String(GalleryManifestName), text);
}

void PutGalleryInPlace(const QString &made, const QString &target)
{
    if (!PathExists(target)) {
        if (!RenamePath(made, target))
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(target, SystemErrorText(errno)));
        return;
    }
    // After a swap, the old gallery is at `made`, and this function leaves it there.
    if (ExchangePaths(made, target))
        return;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        throw AppError(QStringLiteral("Cannot replace %1: %2").arg(target, SystemErrorText(errno)));
    // A file system that cannot swap: for a moment there is no gallery at the target.
    const QString aside = made + QStringLiteral(".old");
    if (!RenamePath(target, aside))
        throw AppError(QStringLiteral("Cannot replace %1: %2").arg(target, SystemErrorText(errno)));
    // On failure, the old gallery is moved back. The error keeps the reason for the failed rename,
    // taken before the second rename can change errno.
    if (!RenamePath(made, target)) {
        const QString why = SystemErrorText(errno);
        RenamePath(aside, target);
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(target, why));
    }
    RemoveTree(aside);
}
