/*
 * Keeps the recent addresses in one text file. Load reads it back trimmed, without blanks or
 * repeats, and capped at Count. Add rebuilds the list through Load and rewrites the whole file, so
 * re-adding a stored address moves it to the front.
 */
#include "publish/RecentUploadTargets.h"

#include "platform/FileLocations.h"

#include <QDir>
#include <QSaveFile>

QString TRecentUploadTargets::FilePath()
{
    return UserDataFolder() + QStringLiteral("UploadTargets.txt");
}

QStringList TRecentUploadTargets::Load()
{
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList addresses;
    // Reading stops once Count addresses are kept; further lines are ignored.
    while (!file.atEnd() && addresses.size() < Count) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !addresses.contains(line))
            addresses << line;
    }
    return addresses;
}

void TRecentUploadTargets::Add(const QString &address)
{
    QStringList addresses = Load();
    addresses.removeAll(address);
    addresses.prepend(address);
    while (addresses.size() > Count)
        addresses.removeLast();
    // The folder is made first because the save file is created inside it; commit replaces the
    // file whole, so a failed write leaves the old list.
    QDir().mkpath(UserDataFolder());
    QSaveFile file(FilePath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(addresses.join(QLatin1Char('\n')).toUtf8() + '\n');
        file.commit();
    }
}
