#pragma once
// File names that may hold any bytes, and opening input files that may be anything a path can
// name. A FIFO, socket or device in place of
// a file would block the reader forever or never end, so only regular files are read.

#include <QFile>
#include <QString>

#include <string_view>

class QUrl;
struct stat;

// The bytes of the file name that `path` stands for, and the path of a name's bytes: a name that
// is not UTF-8 keeps its bytes through both (FileNameBytes.h tells how). Every path handed to the
// system goes through EncodedFileName; Qt's own file classes would replace such bytes.
QByteArray EncodedFileName(const QString &path);
QString DecodedFileName(const QByteArray &bytes);

// A path as a person reads it: each byte that is not UTF-8 shown as U+FFFD.
QString ShownFileName(const QString &path);
// A name every tool reads alike, for a work file made from `name`: each byte that is not UTF-8
// becomes "_".
QString PortableFileName(const QString &name);

// The local file a "file:" address names, by the bytes its path spells (QUrl::toLocalFile turns
// percent-encoded bytes that are not UTF-8 into U+FFFD); empty for any other address.
QString LocalFileOfUrl(const QUrl &url);

// How a project file keeps a path that is not UTF-8, which its element text cannot carry: the
// name's bytes as UTF-8 text where they are UTF-8, and "%" with two upper-case hex digits for
// each byte that is not (and for control characters and "%" itself). Empty for a path that is
// UTF-8 throughout, which the element text carries as before.
QString FileNameBytesText(const QString &path);
// The bytes of `path` in that form, where each ASCII character of `escaped` goes escaped as well
// (the characters a link would read otherwise); `notUtf8` tells whether a byte was not UTF-8.
QByteArray PercentEncodedFileName(const QString &path, std::string_view escaped, bool *notUtf8 = nullptr);
// The path a FileNameBytesText stands for; empty when the text is not of that form.
QString FromFileNameBytesText(const QString &text);

// What stat(2) says of `path` (following links); false when it cannot tell.
bool StatFile(const QString &path, struct stat &info);
bool IsRegularFile(const QString &path);
// Whether both paths name one existing file: the same device and inode, links followed, so a
// different spelling, a symbolic link or a hard link counts as the file itself.
bool SameFile(const QString &first, const QString &second);
// Whether something, even a dangling link, has that name.
bool PathExists(const QString &path);

// Makes the folder and any missing folders above it; false with errno telling why.
bool MakeFolders(const QString &path);

// Removes a file; false with errno telling why.
bool RemoveFile(const QString &path);
// Removes a folder with all it holds (links are removed, not followed), as much of it as can be
// removed; false when the folder is still there, with errno telling why.
bool RemoveTree(const QString &path);

// Both open `file` by a descriptor, after which QFile::fileName() is empty: the name is kept as the
// file's objectName().
// Creates or empties the named `file` and opens it write-only. False otherwise; `why` then tells
// the reason in the system's words.
bool OpenNewFile(QFile &file, QString *why = nullptr);

// Opens the named `file` read-only when it is a regular file, without waiting on a FIFO meanwhile.
// False otherwise; `why` then tells the reason in the system's words ("No such file or directory",
// "Permission denied") or "not a regular file".
bool OpenRegularFile(QFile &file, QString *why = nullptr);

// Renames a file or folder in one step with rename(2), replacing an existing target of the same
// kind; false with errno telling why.
bool RenamePath(const QString &from, const QString &to);
// Swaps what two paths name in one step (renameat2 with RENAME_EXCHANGE), so neither name is ever
// missing; false with errno telling why (EINVAL or ENOSYS where the file system cannot swap).
bool ExchangePaths(const QString &first, const QString &second);

// Makes a new folder named `prefix` followed by six random letters and digits, with the mode an
// ordinary new folder gets (0777 less the umask); its path goes to `made`. False with errno.
bool MakeUniqueFolder(const QString &prefix, QString &made);

// The absolute form of `path` without "." and ".." parts and doubled slashes, by its bytes: a
// relative name that is not UTF-8 keeps them (the current folder's bytes go before it).
QString AbsolutePath(const QString &path);

// Every entry below `folder`, folders before what they hold, as paths relative to it ("player",
// "player/gallery.js"); links are listed, not followed. False with errno when a folder of the
// tree cannot be read.
bool ListTree(const QString &folder, QStringList &entries);

// Reads what is left of the open `file`, at most `limit` + 1 bytes: a result longer than `limit`
// tells a file too large. The buffer grows with what the file holds, also when it grows meanwhile.
QByteArray ReadAtMost(QFile &file, qint64 limit);

// The system's text for an errno value.
QString SystemErrorText(int error);
