/*
 * Writes files through a partial file that is renamed over the real target only when everything
 * was written. TWriteFile starts its partial file as a copy of a source file, then appends blocks
 * at its end, each checked against MaxBlockPosition and placed by an offset that fits 32 bits.
 * Commit hands the partial file to ReplaceTogether, which closes every partial file and checks its
 * errors and the cancel request before touching any target. It then renames each file over its
 * target in turn. With more than one file, it keeps hard-linked backups so that a failed rename
 * puts back the targets already replaced.
 */
#include "publish/UWriteFile.h"

#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "publish/StreamIO.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString FileNotFoundText(const QString &path)
{
    return QStringLiteral("File Not Found %1").arg(path);
}

void RaiseFileNotFound(const QString &path)
{
    throw AppError(FileNotFoundText(path));
}

void OpenForReading(QFile &file)
{
    QString why;
    if (OpenRegularFile(file, &why))
        return;
    // A path that does not exist gets the "File Not Found" text; any other failure reports the
    // reason OpenRegularFile gave.
    if (!PathExists(file.fileName()))
        RaiseFileNotFound(file.fileName());
    throw AppError(QStringLiteral("Cannot open %1: %2").arg(file.fileName(), why));
}

namespace {

// The file that `target` names: itself, or the regular file a symbolic link leads to. Raises for
// a path that exists as anything but a regular file.
QString RealTarget(const QString &target)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const QByteArray name = EncodedFileName(absolute);
    struct stat link {};
    // A path that lstat cannot inspect is written as a new file at its absolute path.
    if (::lstat(name.constData(), &link) != 0)
        return absolute;
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        throw AppError(QStringLiteral("Cannot write %1: it is a symbolic link to nothing").arg(target));
    if (S_ISDIR(info.st_mode))
        throw AppError(QStringLiteral("Cannot write %1: it is a folder, not a file").arg(target));
    if (!S_ISREG(info.st_mode))
        throw AppError(QStringLiteral("Cannot write %1: it is not a regular file").arg(target));
    // A plain file is used as it is. A link is resolved, so the rename replaces the file it leads
    // to and not the link itself.
    if (!S_ISLNK(link.st_mode))
        return absolute;
    char *resolved = ::realpath(name.constData(), nullptr);
    if (!resolved)
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(target, SystemErrorText(errno)));
    const QString real = DecodedFileName(QByteArray(resolved));
    std::free(resolved);
    return real;
}

} // namespace

TPartialFile::TPartialFile(const QString &targetPath, bool executable)
    : TargetPath(targetPath), RealTarget(::RealTarget(targetPath)), Work(RealTarget)
{
    Work.Record(QStringLiteral("data"));
    PartialPath = Work.Path() + QStringLiteral("/data");
    // Opened with the mode an ordinary new file gets, so the umask decides as for any other file.
    const int fd = ::open(EncodedFileName(PartialPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                          executable ? 0777 : 0666);
    if (fd < 0)
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(targetPath, SystemErrorText(errno)));
    Partial = std::make_unique<QFile>();
    Partial->setObjectName(targetPath);
    // On success the QFile owns the descriptor and closes it; on failure it must be closed here.
    if (!Partial->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(targetPath, Partial->errorString()));
    }
}

TPartialFile::~TPartialFile()
{
    Partial->close();
}

void ReplaceTogether(std::initializer_list<TPartialFile *> files, const TCancelCheck &cancelled)
{
    for (TPartialFile *file : files) {
        // Every partial file is closed and checked first, so a write error on any of them leaves
        // all targets untouched.
        file->Partial->close();
        if (file->Partial->error() != QFileDevice::NoError)
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(file->TargetPath, file->Partial->errorString()));
    }
    if (cancelled && cancelled())
        throw AppError(QStringLiteral("Cancel"));

    // Each target that exists keeps a second name until all are replaced, so a failure half-way
    // can put it back.
    struct Step {
        TPartialFile *File;
        QString Backup; // empty when the target did not exist
    };
    std::vector<Step> done;
    const auto undo = [&done] {
        for (auto step = done.rbegin(); step != done.rend(); ++step) {
            // A step without a backup has its renamed file removed; otherwise the backup is
            // renamed back over the target.
            if (step->Backup.isEmpty())
                RemoveFile(step->File->RealTarget);
            else
                RenamePath(step->Backup, step->File->RealTarget);
        }
    };
    for (TPartialFile *file : files) {
        Step step{file, {}};
        // A single file needs no backup: its rename either replaces the target or fails and leaves
        // it.
        if (files.size() > 1 && PathExists(file->RealTarget)) {
            file->Work.Record(QStringLiteral("old"));
            step.Backup = file->Work.Path() + QStringLiteral("/old");
            // The hard link keeps the old contents under a second name while the rename takes the
            // target's name.
            if (::link(EncodedFileName(file->RealTarget).constData(), EncodedFileName(step.Backup).constData()) != 0)
                step.Backup.clear(); // a file system without hard links: the target is not put back
        }
        // rename(2) replaces an existing target in one step; a read-only target is replaced too.
        if (!RenamePath(file->PartialPath, file->RealTarget)) {
            const QString why = SystemErrorText(errno);
            // The failing file's own backup is dropped, since its target was never replaced; undo
            // then restores the earlier ones in reverse order.
            if (!step.Backup.isEmpty())
                RemoveFile(step.Backup);
            undo();
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(file->TargetPath, why));
        }
        done.push_back(step);
    }
    // Reached only when every rename succeeded, so the old contents are no longer needed.
    for (const Step &step : done)
        if (!step.Backup.isEmpty())
            RemoveFile(step.Backup);
}

namespace {

bool IsExecutable(const QString &path)
{
    struct stat info {};
    // Any execute bit on the source makes the output be created with mode 0777 rather than 0666.
    return StatFile(path, info) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

} // namespace

TWriteFile::TWriteFile(const QString &sourcePath, const QString &targetPath)
    : SourcePath(sourcePath), TargetPath(targetPath), Target(targetPath, IsExecutable(sourcePath))
{
    QFile source(sourcePath);
    OpenForReading(source);
    // At position 0, this checks that the whole source fits under MaxBlockPosition before anything
    // is copied.
    ReserveBlock(source.size());
    CopyBytes(source, Out(), source.size());
}

TWriteFile::~TWriteFile() = default;

uint32_t TWriteFile::ReserveBlock(qint64 count)
{
    // Blocks always go at the current end. For example, a 1000-byte file appended at an end of
    // 5000 gets offset 5000, a 4-byte big-endian length 1000 and its data, so the file ends at
    // 6004.
    const qint64 position = Out().size();
    if (position + count > MaxBlockPosition)
        RaiseTooLarge(TargetPath);
    if (!Out().seek(position))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(TargetPath, Out().errorString()));
    return static_cast<uint32_t>(position);
}

void TWriteFile::AppendMarker()
{
    // Five '*' bytes with no length prefix; its offset is not returned.
    ReserveBlock(5);
    WriteAll(Out(), "*****", 5);
}

TBlockPlace TWriteFile::AppendFile(const QString &path)
{
    QFile file(path);
    OpenForReading(file);
    const qint64 size = file.size();
    TBlockPlace place;
    place.Offset = ReserveBlock(4 + size);
    place.Length = static_cast<uint32_t>(size);
    char prefix[4];
    PutUInt32BE(prefix, place.Length);
    WriteAll(Out(), prefix, 4);
    CopyBytes(file, Out(), size);
    return place;
}

TBlockPlace TWriteFile::AppendRange(QIODevice &source, qint64 count, qint64 position)
{
    TBlockPlace place;
    // No prefix is added and Length is the whole count: PackTemplate passes its size + 4 so that
    // the template's own prefix is copied along.
    place.Offset = ReserveBlock(count);
    place.Length = static_cast<uint32_t>(count);
    if (!source.seek(position))
        throw AppError(QStringLiteral("Cannot read %1 at %2").arg(DeviceName(source)).arg(position));
    CopyBytes(source, Out(), count);
    return place;
}

void TWriteFile::WriteInt32(uint32_t value)
{
    // This is checked against the current position rather than the end, and written little-endian,
    // unlike the big-endian block prefixes.
    if (Out().pos() + 4 > MaxBlockPosition)
        RaiseTooLarge(TargetPath);
    char bytes[4];
    PutUInt32LE(bytes, value);
    WriteAll(Out(), bytes, 4);
}

void TWriteFile::Commit(const TCancelCheck &cancelled)
{
    // With one file, ReplaceTogether makes no backup, and the rename replaces the target in one
    // step.
    ReplaceTogether({&Target}, cancelled);
}
