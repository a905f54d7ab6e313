// The dialogs' drop-down lists open at their boxes under a window manager. The offscreen platform
// has no window manager to move windows about, so the lists are opened by PictavoDropDownProbe on a
// virtual X server with openbox; the test is skipped where those are not installed.
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(DropDownTest, ListsOpenAtTheirBoxesUnderAWindowManager)
{
    for (const char *tool : {"xvfb-run", "openbox", "xwininfo", "xauth"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LUMIVUE_HOME"), QStringLiteral(PROGRAM_FOLDER));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x900x24"),
                                             QStringLiteral("sh"), QStringLiteral("-c"),
                                             QStringLiteral("openbox >/dev/null 2>&1 & sleep 1; \"$0\"; status=$?; kill $!; exit $status"),
                                             QStringLiteral(DROPDOWN_PROBE)});
    ASSERT_TRUE(probe.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
    QStringList seen;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u' ');
        ASSERT_EQ(fields.size(), 9) << line.toStdString();
        const auto rect = [&](int from) {
            return QRect(fields[from].toInt(), fields[from + 1].toInt(), fields[from + 2].toInt(), fields[from + 3].toInt());
        };
        const QRect box = rect(1), list = rect(5);
        seen << fields[0];
        SCOPED_TRACE(line.toStdString());
        // The list starts at the box's left edge and covers or touches the box.
        EXPECT_LE(std::abs(list.left() - box.left()), 4);
        EXPECT_TRUE(list.intersects(box.adjusted(-4, -4, 4, 4)));
        EXPECT_GE(list.width(), box.width() - 8);
    }
    EXPECT_EQ(seen, QStringList({"color", "ComQuality"})) << output.toStdString();
}
