/*
 * Tests the program folder and its file lookups, the product link file, work folders, the per-user
 * and per-run locations, the command line, INI reading, and the byte-exact mapping between file
 * names and strings. ProgramFolderFixture points LUMIVUE_HOME at a temporary folder for one test
 * and puts the old value back afterwards, so lookups under the program folder land there. The XDG
 * test swaps XDG_DATA_HOME by hand in the same way. The command-line cases start the built
 * executable as a child process and check its exit code and printed text.
 */
#include "platform/UCommonPart.h"
#include "platform/AppError.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"
#include "platform/FileLocations.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the program folder at a temporary folder for one test.
struct ProgramFolderFixture : ::testing::Test {
    QTemporaryDir dir;
    // Captured when the fixture is constructed, before SetUp overrides the variable.
    QByteArray saved = qgetenv("LUMIVUE_HOME");
    void SetUp() override { qputenv("LUMIVUE_HOME", dir.path().toUtf8()); }
    void TearDown() override
    {
        // An empty saved value is treated as unset, so a variable that was set but empty comes
        // back unset.
        if (saved.isEmpty())
            qunsetenv("LUMIVUE_HOME");
        else
            qputenv("LUMIVUE_HOME", saved);
    }
};

} // namespace

TEST_F(ProgramFolderFixture, FolderHasTrailingSlashAndNamesResolveWithoutCase)
{
    // The folder always ends in a slash, so names can be appended to it directly.
    EXPECT_EQ(ProgramFolder(), dir.path() + u'/');
    WriteTestFile(dir.filePath(QStringLiteral("Res/Images/1.png")), "x");
    // ProgramFile matches each path part to what is on disk without case: "Res/images/1.png" finds
    // "Res/Images/1.png".
    EXPECT_EQ(ProgramFile(QStringLiteral("Res/images/1.png")), dir.filePath(QStringLiteral("Res/Images/1.png")));
    // Folder names resolve the same way, and the trailing slash is kept.
    EXPECT_EQ(ProgramFile(QStringLiteral("res/IMAGES/")), dir.filePath(QStringLiteral("Res/Images/")));
    // A part that exists nowhere is kept as written.
    EXPECT_EQ(ProgramFile(QStringLiteral("Res/Other/x")), dir.filePath(QStringLiteral("Res/Other/x")));
}

TEST_F(ProgramFolderFixture, ProductLinkKeysCompareWithoutCase)
{
    EXPECT_EQ(ProductTitle(), QStringLiteral("Vexasoft Lumivue"));
    // With no link file the default link is returned.
    EXPECT_EQ(ReadProductLink(QStringLiteral("Support")), DefaultProductLink()) << "no file";
    // The key under [other] is ignored, the LINK section and the support key match without case,
    // the value is trimmed of blanks, and of the two support lines the first wins; CRLF line ends
    // and the ';' comment line are read too.
    WriteTestFile(dir.filePath(QStringLiteral("knilaxev.dat")),
                  "; links\r\n[other]\r\nSupport=wrong\r\n[LINK]\r\nsupport = http://example.org/help \r\n"
                  "support=second\r\n");
    EXPECT_EQ(ReadProductLink(QStringLiteral("Support")), QStringLiteral("http://example.org/help"));
    // A key that is absent from the section also gives the default.
    EXPECT_EQ(ReadProductLink(QStringLiteral("Home")), DefaultProductLink()) << "no key";
}

TEST_F(ProgramFolderFixture, AWorkFolderIsMadeOrRefusedWithTheReason)
{
    const QString folder = dir.filePath(QStringLiteral("a/b/Temp/"));
    // The missing parents a and b are made too.
    EXPECT_NO_THROW(MakeWorkFolder(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_NO_THROW(MakeWorkFolder(folder)) << "an existing folder is taken as it is";

    const QString file = dir.filePath(QStringLiteral("Temp"));
    WriteTestFile(file, "a file named Temp");
    try {
        // A trailing slash on a path that names a file is refused with AppError, and the message
        // quotes the path without the slash.
        MakeWorkFolder(file + u'/');
        ADD_FAILURE() << "a file in the way must refuse the folder";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot make the work folder %1: a file of that name is in the way").arg(file));
    }
    // The file in the way is left untouched.
    EXPECT_EQ(ReadTestFile(file), "a file named Temp");
}

TEST(FileLocations, UserFilesFollowTheXdgFoldersAndWorkFoldersBelongToTheRun)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // An absolute XDG_DATA_HOME is used with lumivue/ under it; the screen saver folder sits
    // beside it, without a trailing slash.
    qputenv("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(UserDataFolder(), QStringLiteral("/data/home/lumivue/"));
    EXPECT_EQ(RecentFoldersFile(), QStringLiteral("/data/home/lumivue/TempData.dat"));
    EXPECT_EQ(PreviewImagePath(3), QStringLiteral("/data/home/lumivue/Images/testPic3.jpeg"));
    EXPECT_EQ(ScreenSaverFolder(), QStringLiteral("/data/home/screensavers"));
    // A relative value is ignored, as the XDG base directory rules require, and the default under
    // the home folder is used instead.
    qputenv("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(UserDataFolder(), QDir::homePath() + QStringLiteral("/.local/share/lumivue/"));
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);

    const QString run = RunFolder();
    EXPECT_TRUE(QFileInfo(run).isDir());
    // The run folder's name starts with this process id and a dash; chopped(1) removes the
    // trailing slash before the name is taken.
    EXPECT_TRUE(QFileInfo(run.chopped(1)).fileName().startsWith(QString::number(QCoreApplication::applicationPid()) + u'-'))
        << run.toStdString();
    // The work and publish folders both lie inside the run folder.
    EXPECT_EQ(WorkFolder(), run + QStringLiteral("TempImg/"));
    EXPECT_EQ(PublishFolder(), run + QStringLiteral("Temp/"));
}

TEST(CommandLine, HelpListsEveryOptionAndUnknownOptionsGetTheUsage)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        QStringList printed; // on standard output for 0, on standard error otherwise
    };
    // Unknown options exit with code 2, whether they come before or after the project file.
    const Case cases[] = {
        {{"--help"}, 0, {"PROJECT.vlpj", "--publish", "--kind", "--output", "--size", "--version", "--help"}},
        {{"-h"}, 0, {"--publish"}},
        {{"--bogus"}, 2, {"unknown option \"--bogus\"", "usage: Pictavo"}},
        {{"-x", "trip.vlpj"}, 2, {"unknown option \"-x\"", "usage: Pictavo"}},
        {{"trip.vlpj", "--bogus"}, 2, {"unknown option \"--bogus\"", "usage: Pictavo"}},
        {{"--version"}, 0, {"Vexasoft Lumivue " PROJECT_VERSION_TEXT}},
    };
    for (const Case &c : cases) {
        QProcess process;
        process.start(QStringLiteral(PICTAVO_EXECUTABLE), c.arguments);
        // Each run gets 30 seconds to finish.
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        // Success text is read from standard output and failure text from standard error.
        const QString text = c.exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
        for (const QString &expected : c.printed)
            EXPECT_TRUE(text.contains(expected)) << c.arguments.join(' ').toStdString() << ": " << text.toStdString();
    }
}

TEST(IniFile, MissingFileIsEmpty)
{
    // A missing file reads as empty instead of failing, and value returns the given default.
    const IniFile ini(QStringLiteral("/nonexistent/file.ini"));
    EXPECT_FALSE(ini.contains(QStringLiteral("link"), QStringLiteral("Support")));
    EXPECT_EQ(ini.value(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
}

// Any bytes a name may hold come back from their UTF-16 form as they were; UTF-8 names read as
// their text and need no "bytes" form in a project file.
TEST(FileNames, AnyBytesComeBackAndUtf8NamesReadAsText)
{
    const QByteArray names[] = {
        "/photos/plain.jpg",
        "/photos/caf\xc3\xa9 \xf0\x9f\x8c\x8a.jpg",     // UTF-8, one character beyond 16 bits
        "/photos/\xff\xfe.jpg",                          // never in UTF-8
        "/photos/caf\xe9.jpg",                           // a Latin-1 e acute
        "/photos/\xc0\x80-\xed\xa0\x80-\xf4\x90\x80\x80", // overlong NUL, a surrogate, past U+10FFFF
        "/photos/cut\xe2\x82",                           // a character cut short at the end
        "/photos/100%.jpg",
    };
    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        // DecodedFileName must map any bytes to a QString from which EncodedFileName gives back
        // exactly the same bytes.
        const QString path = DecodedFileName(name);
        EXPECT_EQ(EncodedFileName(path), name);
        // True only when the bytes survive a UTF-8 round trip unchanged.
        const bool utf8 = QString::fromUtf8(name).toUtf8() == name;
        // FileNameBytesText is empty for exactly those names.
        EXPECT_EQ(FileNameBytesText(path).isEmpty(), utf8);
        if (utf8)
            EXPECT_EQ(path, QString::fromUtf8(name));
        else
            EXPECT_EQ(FromFileNameBytesText(FileNameBytesText(path)), path);
    }
    // In the bytes text, non-ASCII and control bytes become %XX with upper-case hex, '%' itself
    // becomes %25, and letters and blanks stay as they are.
    EXPECT_EQ(FileNameBytesText(DecodedFileName("/a/caf\xe9 100%\x01.jpg")), "/a/caf%E9 100%25%01.jpg");
    // Each of the three bytes that are not UTF-8 shows as one replacement character.
    EXPECT_EQ(ShownFileName(DecodedFileName("/a/\xff\xfe\xe9.jpg")), QString::fromUtf8("/a/\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.jpg"));
    // A cut-off escape or a non-hex digit gives an empty result.
    EXPECT_TRUE(FromFileNameBytesText("/a/%E").isEmpty());
    EXPECT_TRUE(FromFileNameBytesText("/a/%G0").isEmpty());
}
