#include "publish/UWriteFile.h"

#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "publish/StreamIO.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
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
    if (!QFileInfo(file.fileName()).exists() && !QFileInfo(file.fileName()).isSymLink())
        RaiseFileNotFound(file.fileName());
    throw AppError(QStringLiteral("Cannot open %1: %2").arg(file.fileName(), why));
}

namespace {

// The file that `target` names: itself, or the regular file a symbolic link leads to. Raises for
// a path that exists as anything but a regular file.
QString RealTarget(const QString &target)
{
    const QByteArray name = QFile::encodeName(target);
    struct stat link {};
    if (::lstat(name.constData(), &link) != 0)
        return QFileInfo(target).absoluteFilePath();
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        throw AppError(QStringLiteral("Cannot write %1: it is a symbolic link to nothing").arg(target));
    if (S_ISDIR(info.st_mode))
        throw AppError(QStringLiteral("Cannot write %1: it is a folder, not a file").arg(target));
    if (!S_ISREG(info.st_mode))
        throw AppError(QStringLiteral("Cannot write %1: it is not a regular file").arg(target));
    return S_ISLNK(link.st_mode) ? QFileInfo(target).canonicalFilePath() : QFileInfo(target).absoluteFilePath();
}

} // namespace

TPartialFile::TPartialFile(const QString &targetPath) : TargetPath(targetPath), RealTarget(::RealTarget(targetPath))
{
    const QFileInfo real(RealTarget);
    if (!QDir().mkpath(real.absolutePath()))
        throw AppError(QStringLiteral("Cannot create the folder %1").arg(real.absolutePath()));
    // The temporary name starts like the target's, but short enough for any target's name.
    QTemporaryFile partial(real.absolutePath() + QStringLiteral("/.") + real.fileName().left(40) +
                           QStringLiteral(".XXXXXX"));
    if (!partial.open())
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(targetPath, partial.errorString()));
    partial.setAutoRemove(false);
    Partial = std::make_unique<QFile>(partial.fileName());
    Partial->setObjectName(targetPath);
    partial.close();
    if (!Partial->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        QFile::remove(Partial->fileName());
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(targetPath, Partial->errorString()));
    }
}

TPartialFile::~TPartialFile()
{
    if (!Replaced)
        Partial->remove();
}

void ReplaceTogether(std::initializer_list<TPartialFile *> files, const TCancelCheck &cancelled)
{
    for (TPartialFile *file : files) {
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
            if (step->Backup.isEmpty())
                QFile::remove(step->File->RealTarget);
            else
                RenamePath(step->Backup, step->File->RealTarget);
            step->File->Replaced = false;
        }
    };
    for (TPartialFile *file : files) {
        Step step{file, {}};
        if (files.size() > 1 && QFileInfo::exists(file->RealTarget)) {
            step.Backup = file->Partial->fileName() + QStringLiteral(".old");
            if (::link(QFile::encodeName(file->RealTarget).constData(), QFile::encodeName(step.Backup).constData()) != 0)
                step.Backup.clear(); // a file system without hard links: the target is not put back
        }
        // rename(2) replaces an existing target in one step; a read-only target is replaced too.
        if (!RenamePath(file->Partial->fileName(), file->RealTarget)) {
            const QString why = SystemErrorText(errno);
            if (!step.Backup.isEmpty())
                QFile::remove(step.Backup);
            undo();
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(file->TargetPath, why));
        }
        file->Replaced = true;
        done.push_back(step);
    }
    for (const Step &step : done)
        if (!step.Backup.isEmpty())
            QFile::remove(step.Backup);
}

TWriteFile::TWriteFile(const QString &sourcePath, const QString &targetPath)
    : SourcePath(sourcePath), TargetPath(targetPath), Target(targetPath)
{
    QFile source(sourcePath);
    OpenForReading(source);
    ReserveBlock(source.size());
    CopyBytes(source, Out(), source.size());
    // Keep the source's execute bits (player programs), and make the copy writable.
    Out().setPermissions(source.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TWriteFile::~TWriteFile() = default;

uint32_t TWriteFile::ReserveBlock(qint64 count)
{
    const qint64 position = Out().size();
    if (position + count > MaxBlockPosition)
        RaiseTooLarge(TargetPath);
    if (!Out().seek(position))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(TargetPath, Out().errorString()));
    return static_cast<uint32_t>(position);
}

void TWriteFile::AppendMarker()
{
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
    place.Offset = ReserveBlock(count);
    place.Length = static_cast<uint32_t>(count);
    if (!source.seek(position))
        throw AppError(QStringLiteral("Cannot read %1 at %2").arg(DeviceName(source)).arg(position));
    CopyBytes(source, Out(), count);
    return place;
}

void TWriteFile::WriteInt32(uint32_t value)
{
    if (Out().pos() + 4 > MaxBlockPosition)
        RaiseTooLarge(TargetPath);
    char bytes[4];
    PutUInt32LE(bytes, value);
    WriteAll(Out(), bytes, 4);
}

void TWriteFile::Commit(const TCancelCheck &cancelled)
{
    ReplaceTogether({&Target}, cancelled);
}
