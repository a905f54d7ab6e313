#pragma once
// The addresses the user uploaded web galleries to, most recent first: UploadTargets.txt in the
// user's data folder, one address a line (addresses never hold a password).

#include <QStringList>

class TRecentUploadTargets {
public:
    static constexpr int Count = 10;

    static QStringList Load();
    // Puts `address` first, dropping an older copy of it and what falls beyond Count; a failure
    // to write is not reported (the list is a convenience).
    static void Add(const QString &address);
    static QString FilePath();
};
