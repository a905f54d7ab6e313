// Adding an installed screen saver to the user's XScreenSaver list, keeping the rest of the file.
#include "TestFiles.h"
#include "platform/AppError.h"
#include "publish/XScreenSaverList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Entry is the exact program line expected for Saver under the name "Lumivue: trip": the quoted
// name, the path, "-root" and a literal backslash and n, each set apart by two spaces.
const QString Saver = QStringLiteral("/home/ann/.local/share/screensavers/trip.scr");
const QByteArray Entry = "  \"Lumivue: trip\"  /home/ann/.local/share/screensavers/trip.scr -root \\n";

// Each case pairs a file's text with the text expected back. The entry always becomes the first
// program. A one-line list is split into continued lines, and an empty or missing list gets the
// entry alone. An empty text gets a header with mode one and selected 0. A list that already holds
// the entry comes back unchanged.
TEST(XScreenSaverList, EntryGoesFirstIntoTheProgramsOfAnyFile)
{
    const struct {
        const char *what;
        QByteArray before, after;
    } cases[] = {
        {"no file", "",
         "# XScreenSaver settings, begun by Lumivue with its screen saver chosen.\nmode:\t\tone\nselected:\t0\n"
         "programs:\t\t\\\n" + Entry + "\n"},
        {"a list going on below", "timeout:\t0:10:00\nprograms:\t\t\\\n\t\tmaze -root \\n\\\n\t\tqix -root \\n\\\n\n",
         "timeout:\t0:10:00\nprograms:\t\t\\\n" + Entry + "\\\n\t\tmaze -root \\n\\\n\t\tqix -root \\n\\\n\n"},
        {"a list on one line", "mode:\trandom\nprograms: maze -root\nlock: False\n",
         "mode:\trandom\nprograms:\t\t\\\n" + Entry + "\\\n\t\tmaze -root\nlock: False\n"},
        {"an empty list", "programs:\nlock: False",
         "programs:\t\t\\\n" + Entry + "\nlock: False"},
        {"no list", "timeout: 0:05:00", "timeout: 0:05:00\nprograms:\t\t\\\n" + Entry + "\n"},
        {"listed already", "programs:\t\\\n" + Entry + "\\\n  maze -root \\n\n",
         "programs:\t\\\n" + Entry + "\\\n  maze -root \\n\n"},
    };
    // Every case passes the same name and path, so the cases differ only in the text they start
    // from.
    for (const auto &c : cases)
        EXPECT_EQ(WithScreenSaverEntry(c.before, "Lumivue: trip", Saver), c.after) << c.what;
}

TEST(XScreenSaverList, UnusualPathsAndNamesStayOneWord)
{
    // The double quotes and the trailing backslash are dropped from the name. The path, which
    // holds a space and an apostrophe, is single-quoted with the apostrophe written as '\'' so it
    // stays one word.
    const QByteArray text = WithScreenSaverEntry("", "Lumivue: \"Ann's\" trip\\", "/home/ann/My Savers/it's.scr");
    EXPECT_TRUE(text.contains("  \"Lumivue: Ann's trip\"  '/home/ann/My Savers/it'\\''s.scr' -root \\n\n"))
        << text.toStdString();
}

TEST(XScreenSaverList, FileIsReplacedWholeKeepingItsModeAndLink)
{
    QTemporaryDir dir;
    // The list is a symbolic link to a file in another folder, so the checks can tell the link
    // apart from its target.
    const QString real = dir.filePath("dotfiles/xscreensaver"), list = dir.filePath(".xscreensaver");
    WriteTestFile(real, "mode: random\nprograms: maze -root\n");
    // Owner-only read and write, so the later check can tell whether the rewrite kept the target's
    // mode.
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QFile::link(real, list));
    AddToXScreenSaverList(list, "Lumivue: trip", Saver);
    EXPECT_TRUE(QFileInfo(list).isSymLink());
    EXPECT_TRUE(ReadTestFile(real).contains(Entry));
    EXPECT_TRUE(ReadTestFile(real).startsWith("mode: random\n"));
    // The mask 0x7077 keeps Qt's owner, group and others bits and drops the user bits (0x0700).
    EXPECT_EQ(QFile::permissions(real) & 0x7077, QFile::ReadOwner | QFile::WriteOwner) << "owner, group, others";

    // What is not a file is left alone, with a reason.
    QDir().mkpath(dir.filePath("folder"));
    // A path naming a folder throws AppError instead of being written.
    EXPECT_THROW(AddToXScreenSaverList(dir.filePath("folder"), "Lumivue: trip", Saver), AppError);
    const QString created = dir.filePath("new/.xscreensaver");
    QDir().mkpath(dir.filePath("new"));
    // A path with no file yet gets a new file, which starts with the header shown in the "no file"
    // case.
    AddToXScreenSaverList(created, "Lumivue: trip", Saver);
    EXPECT_TRUE(ReadTestFile(created).contains("selected:\t0\n"));
}

} // namespace
