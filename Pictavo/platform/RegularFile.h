#pragma once
// Opening input files that may be anything a path can name. A FIFO, socket or device in place of
// a file would block the reader forever or never end, so only regular files are read.

#include <QFile>
#include <QString>

// Opens the named `file` read-only when it is a regular file, without waiting on a FIFO meanwhile.
// False otherwise; `why` then tells the reason in the system's words ("No such file or directory",
// "Permission denied") or "not a regular file".
bool OpenRegularFile(QFile &file, QString *why = nullptr);

// Renames a file or folder in one step with rename(2), replacing an existing target of the same
// kind; false with errno telling why.
bool RenamePath(const QString &from, const QString &to);

// Reads what is left of the open `file`, at most `limit` + 1 bytes: a result longer than `limit`
// tells a file too large. The buffer grows with what the file holds, also when it grows meanwhile.
QByteArray ReadAtMost(QFile &file, qint64 limit);

// The system's text for an errno value.
QString SystemErrorText(int error);
