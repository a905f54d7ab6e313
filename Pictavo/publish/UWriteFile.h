#pragma once
// Builds a file from a copy of a base file followed by appended blocks, reporting where each block
// landed. Nothing is compressed or transformed on the way.
//
// Every file is assembled in a partial folder beside the target (PartialFolder.h) and takes the
// target's name only when committed, so a publish that fails or is cancelled never leaves a
// half-written file and never changes an existing one, and what a killed one left is cleared by
// the next publish to the same target.

#include "publish/PartialFolder.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

// Asked just before files replace their targets: true stops the replacement with "Cancel".
using TCancelCheck = std::function<bool()>;

// A new file written in a partial folder beside the file it is to replace, and removed unless it
// replaced it. It gets the mode of an ordinary new file, 0666 less the umask, or 0777 less the
// umask when `executable`. A target that is a symbolic link to a regular file is replaced where
// the link points, so the link stays; a target that exists as anything else (a folder, device,
// FIFO, socket, or a link to one or to nothing) is refused.
class TPartialFile {
public:
    explicit TPartialFile(const QString &targetPath, bool executable = false);
    ~TPartialFile();
    TPartialFile(const TPartialFile &) = delete;
    TPartialFile &operator=(const TPartialFile &) = delete;

    QFile &File() { return *Partial; }
    const QString TargetPath;

private:
    friend void ReplaceTogether(std::initializer_list<TPartialFile *>, const TCancelCheck &);
    QString RealTarget;
    TPartialFolder Work;
    QString PartialPath; // the file in Work
    std::unique_ptr<QFile> Partial;
};

// Closes the files and gives each its target's name, all or none: a failure on the way puts back
// the targets already replaced. Raises "Cancel", replacing nothing, when `cancelled` answers true
// first, and the file system's error when a file cannot be written or renamed.
void ReplaceTogether(std::initializer_list<TPartialFile *> files, const TCancelCheck &cancelled = {});

// Where an appended block landed: its data length (the prefix not counted) and the position of
// its first byte from the start of the target.
struct TBlockPlace {
    uint32_t Length = 0;
    uint32_t Offset = 0;
};

class TWriteFile {
public:
    // Makes the target's folder when absent; raises "File Not Found %s" for a missing source;
    // starts the target as a copy of the source. The target is a new file whatever the source's
    // permissions, executable when the source is (player programs).
    TWriteFile(const QString &sourcePath, const QString &targetPath);
    // Without a `Commit`, the partial file is removed.
    ~TWriteFile();
    TWriteFile(const TWriteFile &) = delete;
    TWriteFile &operator=(const TWriteFile &) = delete;

    // The five bytes "*****" at the end.
    void AppendMarker();
    // A 4-byte big-endian length and the whole file; "File Not Found %s" for a missing file.
    TBlockPlace AppendFile(const QString &path);
    // `count` bytes of `source` from `position`, without a prefix.
    TBlockPlace AppendRange(QIODevice &source, qint64 count, qint64 position);
    // `value` as 4 bytes little-endian at the current position.
    void WriteInt32(uint32_t value);

    // Closes the file and gives it the target's name, replacing an existing file, unless
    // `cancelled` answers true first (ReplaceTogether).
    void Commit(const TCancelCheck &cancelled = {});
    // The file being built, for a commit together with other files.
    TPartialFile &Partial() { return Target; }

    const QString SourcePath;
    const QString TargetPath;

private:
    // Position of a new block of `count` bytes; raises when the file would reach 4 GiB.
    uint32_t ReserveBlock(qint64 count);
    QFile &Out() { return Target.File(); }

    TPartialFile Target;
};

// The error for a missing input file, and raising it.
QString FileNotFoundText(const QString &path);
[[noreturn]] void RaiseFileNotFound(const QString &path);

// Opens `file` (named) for reading when it is a regular file. Raises "File Not Found %s" for a
// missing file, and the system's reason for a file that cannot be read or is not a regular file.
void OpenForReading(QFile &file);
