#pragma once
// Reading input files that may be anything a path can name, and telling whether two paths name
// one file. Paths are UTF-16; bytes of a name that are not UTF-8 are kept (FileNameBytes.h).

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// The whole content of the regular file `path`, at most `limit` bytes. A FIFO, socket or device
// could block the reader forever or never end, so nothing else is read, and the open does not
// wait for a FIFO's writer. The bytes are read, not mapped: another program may shorten the file
// meanwhile, and a mapping would then fault. Null when it cannot be read; `why` then tells the
// reason in plain words ("No such file or directory", "not a regular file", ...).
std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 limit, std::string &why);

// Whether both paths name one existing file: the same device and inode, links followed, so a
// different spelling, a symbolic link or a hard link to the file counts as the file itself.
bool SameFile(const QString &first, const QString &second);

// The bytes of the file name that `path` stands for.
std::string NameBytes(const QString &path);
