#pragma once
// What the program keeps for the user between runs besides the recent-folders file: the last ten
// projects and the main window's place and size. Kept in the user's own settings file.

#include <QByteArray>
#include <QStringList>

class TUserSettings {
public:
    static constexpr int RecentCount = 10;

    // Most recent first, at most RecentCount paths.
    static QStringList RecentProjects();
    // Puts `path` (made absolute) first, dropping an older entry of the same file.
    static void AddRecentProject(const QString &path);

    // The saved window geometry (QWidget::saveGeometry); empty when none was saved.
    static QByteArray MainWindowGeometry();
    static void SetMainWindowGeometry(const QByteArray &geometry);
};
