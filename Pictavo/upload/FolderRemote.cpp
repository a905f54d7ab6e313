/*
 * Implements the remote-folder operations on the local file system, with every name resolved below
 * one root directory. Put copies the local file in 1 MiB chunks into NAME.part, reporting the
 * running byte count after each chunk, and then renames it over NAME through MoveAll, so a reader
 * sees either the old file or the whole new one. Every failure here is a TRemoteFailure of kind
 * Other, except a cancel from the progress callback, which is Cancelled. No failure is Transient,
 * so a retrying caller never repeats these operations. OpenFolderRemote checks or creates the root
 * before it hands out the object.
 */
#include "upload/FolderRemote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

class TFolderRemote final : public TRemoteFolder {
public:
    explicit TFolderRemote(QString root) : Root(std::move(root)) {}

    // A missing file gives nothing, but a file that exists and cannot be opened is a failure, so a
    // caller can tell "no manifest" from "unreadable manifest".
    std::optional<QByteArray> Read(const QString &name) override
    {
        QFile file(PathOf(name));
        if (!file.exists())
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
        return file.readAll();
    }

    QStringList List(const QString &folder) override
    {
        return QDir(PathOf(folder)).entryList(QDir::Files | QDir::Hidden);
    }

    void Put(const QString &localFile, const QString &name, const TSendProgress &progress) override
    {
        // The name's folders are made first, because the .part file is opened in the same folder
        // as the final name.
        MakeFolder(QFileInfo(name).path());
        const QString part = name + QStringLiteral(".part");
        QFile in(localFile), out(PathOf(part));
        if (!in.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("Cannot read %1: %2").arg(localFile, in.errorString()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), out.errorString()));
        qint64 sent = 0;
        QByteArray chunk;
        // read returns an empty array both at end of file and on error; the error check after the
        // loop tells the two apart.
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size())
                Fail(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), out.errorString()));
            sent += chunk.size();
            if (!progress(sent))
                throw TRemoteFailure{TRemoteFailureKind::Cancelled, QStringLiteral("Cancelled")};
        }
        if (in.error() != QFile::NoError)
            Fail(QStringLiteral("Cannot read %1: %2").arg(localFile, in.errorString()));
        // Flushing before close makes a failed write of the buffered tail a failure instead of
        // going unnoticed.
        if (!out.flush())
            Fail(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), out.errorString()));
        out.close();
        MoveAll({{part, name}});
    }

    void MakeFolder(const QString &name) override
    {
        if (!QDir().mkpath(PathOf(name)))
            Fail(QStringLiteral("Cannot make the folder %1").arg(PathOf(name)));
    }

    void MoveAll(const std::vector<std::pair<QString, QString>> &moves) override
    {
        // rename(2) replaces the file in one step, so the old one stays visible until then.
        for (const auto &[from, to] : moves) {
            MakeFolder(QFileInfo(to).path());
            if (std::rename(QFile::encodeName(PathOf(from)).constData(), QFile::encodeName(PathOf(to)).constData()) != 0)
                Fail(QStringLiteral("Cannot rename %1 to %2: %3").arg(PathOf(from), PathOf(to), QString::fromLocal8Bit(std::strerror(errno))));
        }
    }

    void Remove(const QString &name) override
    {
        QFile file(PathOf(name));
        if (file.exists() && !file.remove())
            Fail(QStringLiteral("Cannot remove %1: %2").arg(file.fileName(), file.errorString()));
    }

    // The result is ignored: rmdir fails on a folder that still holds files, which leaves that
    // folder in place as the interface asks.
    void RemoveEmptyFolder(const QString &name) override { QDir().rmdir(PathOf(name)); }

private:
    // An empty name or "." is the root itself; root /mnt/web and name "photos/a.jpg" give
    // /mnt/web/photos/a.jpg.
    QString PathOf(const QString &name) const { return name.isEmpty() || name == QLatin1String(".") ? Root : Root + QLatin1Char('/') + name; }
    [[noreturn]] static void Fail(const QString &message) { throw TRemoteFailure{TRemoteFailureKind::Other, message}; }

    QString Root;
};

} // namespace

// With root /mnt/share/gallery, /mnt/share must already be a directory; only the gallery folder
// itself is created.
std::unique_ptr<TRemoteFolder> OpenFolderRemote(const QString &root)
{
    // The gallery's own folder is made; a missing share above it is an error, not a folder to make.
    if (!QFileInfo(root).isDir() && (!QFileInfo(QFileInfo(root).path()).isDir() || !QDir().mkdir(root)))
        throw TRemoteFailure{TRemoteFailureKind::Other,
                             QStringLiteral("The folder %1 does not exist (is the share mounted?)").arg(root)};
    return std::make_unique<TFolderRemote>(root);
}
