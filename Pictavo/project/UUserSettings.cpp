/*
 * Reads and writes the recent projects and the window geometry in an INI file, opening a fresh
 * QSettings for each call. The temporary is destroyed at the end of the statement, which writes a
 * change out.
 */
#include "UUserSettings.h"

#include "platform/FileLocations.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace {

std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(UserSettingsFile(), QSettings::IniFormat);
}

const QString RecentKey = QStringLiteral("RecentProjects");
const QString GeometryKey = QStringLiteral("MainWindow/Geometry");

} // namespace

QStringList TUserSettings::RecentProjects()
{
    return settings()->value(RecentKey).toStringList().mid(0, RecentCount);
}

void TUserSettings::AddRecentProject(const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList list = RecentProjects();
    list.removeAll(file);
    list.prepend(file);
    // Example: with ten entries, adding a new path gives eleven, and the oldest is cut. Re-adding
    // a listed path only moves it to the front.
    settings()->setValue(RecentKey, list.mid(0, RecentCount));
}

QByteArray TUserSettings::MainWindowGeometry()
{
    return settings()->value(GeometryKey).toByteArray();
}

void TUserSettings::SetMainWindowGeometry(const QByteArray &geometry)
{
    settings()->setValue(GeometryKey, geometry);
}
