// Opens the drop-down lists of the template settings (background colour) and of the publish
// settings (photo quality) as a user does: each dialog modal over a frameless owner window, as
// over the main window, then the list opened. Prints, for each list, where its box and its open
// list are on the screen as the X server places them (xwininfo, not Qt's own idea of it):
//   NAME BOX_X BOX_Y BOX_W BOX_H LIST_X LIST_Y LIST_W LIST_H
// and, given a folder, saves a screenshot of each open list there. Run on an X server with a
// window manager (xvfb-run with openbox); DropDownTest.cpp does. LUMIVUE_HOME names the program
// folder.
//   PictavoDropDownProbe [SCREENSHOT_FOLDER]
#include "platform/ULanguage.h"
#include "platform/DefaultErrorHandler.h"
#include "project/ProjectDefaults.h"
#include "templates/TemplateCatalog.h"
#include "project/UDataDef.h"
#include "publish/UPublish.h"
#include "templates/UTemplateSet.h"
#include "WidgetInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// The window's place on the screen as the X server has it.
QPoint ServerPosition(const QWidget &window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    info.waitForFinished(10000);
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto number = [&](const char *label) {
        const QRegularExpression line(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(text).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y")};
}

// Opens the dialog modally, and its list once it is up; reports and closes both.
void OpenList(QDialog &dialog, QComboBox &box, const char *name, const QString &shots)
{
    QTimer::singleShot(1500, &dialog, [&] {
        box.showPopup();
        QTimer::singleShot(800, &dialog, [&] {
            const QWidget &list = *box.view()->window();
            const QPoint at = ServerPosition(dialog) + box.mapTo(&dialog, QPoint(0, 0));
            const QPoint listAt = ServerPosition(list);
            std::printf("%s %d %d %d %d %d %d %d %d\n", name, at.x(), at.y(), box.width(), box.height(), listAt.x(),
                        listAt.y(), list.width(), list.height());
            std::fflush(stdout);
            if (!shots.isEmpty()) {
                const QRect place = QRect(ServerPosition(dialog), dialog.size()).adjusted(-6, -6, 6, 60);
                dialog.screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                    .save(shots + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".png"));
            }
            box.hidePopup();
            dialog.reject();
        });
    });
    dialog.exec();
}

} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    const QString shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    LoadProgramLanguage();
    // Frameless, like the main window that owns the dialogs.
    QWidget owner(nullptr, Qt::FramelessWindowHint);
    owner.setGeometry(120, 90, 960, 700);
    owner.show();
    Settle(800);

    TProjItem project;
    ApplyStartupValues(project, StartTemplateRange());
    {
        TFrmTemplateSet dialog(&owner, project);
        OpenList(dialog, *dialog.color, "color", shots);
    }
    {
        TFrmPublish dialog(&owner, project, PublishKind::Movie, QDir::homePath());
        OpenList(dialog, *dialog.ComQuality, "ComQuality", shots);
    }
    return 0;
}
