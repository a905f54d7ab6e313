/*
 * Opens the program's compiled help file for a topic. When a known viewer is installed, or the
 * topic's page is not in the unpacked help folder, the whole help file goes to the desktop.
 * Otherwise the unpacked page opens, with any anchor after "#" kept as the URL fragment.
 */
#include "platform/HelpFile.h"

#include "platform/Desktop.h"
#include "platform/FileLocations.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Viewers of compiled HTML help that Debian packages.
const QStringList HelpViewers = {QStringLiteral("xchm"), QStringLiteral("kchmviewer")};

} // namespace

QString HelpFilePath()
{
    return ProgramFile(QStringLiteral("lumivue.chm"));
}

void OpenHelpFile(const QString &topic)
{
    const QString help = HelpFilePath();
    // Without the help file nothing is opened, not even the unpacked pages.
    if (!QFileInfo(help).isFile())
        return;
    const QString viewer = Desktop().FindProgram(HelpViewers);
    const QString page = topic.isEmpty() ? QStringLiteral("index.html") : topic;
    // Without a "#", indexOf gives -1 and left(-1) returns the whole name: "index.html#top" gives
    // "index.html", and "intro.html" stays "intro.html".
    const QString file = page.left(page.indexOf(QLatin1Char('#')));
    const QString pages = ProgramFile(QStringLiteral("help/") + file);
    if (!viewer.isEmpty() || !QFileInfo(pages).isFile()) {
        Desktop().OpenUrl(QUrl::fromLocalFile(help));
        return;
    }
    QUrl url = QUrl::fromLocalFile(pages);
    if (const qsizetype hash = page.indexOf(QLatin1Char('#')); hash >= 0)
        url.setFragment(page.mid(hash + 1));
    Desktop().OpenUrl(url);
}
