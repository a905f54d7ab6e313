// The stand-alone program, screen saver and web page made from a published movie.
#include "TestFiles.h"
#include "platform/AppError.h"
#include "publish/UOutputFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class OutputFilesTest : public ::testing::Test {
protected:
    // A program folder with the gallery player and the web page's script, which the page carries.
    void SetUp() override
    {
        QFile::link(QStringLiteral(GALLERY_PLAYER_FOLDER), home.filePath("GalleryPlayer"));
        QFile::link(QStringLiteral(WEB_PAGE_FOLDER), home.filePath("WebPage"));
        qputenv("LUMIVUE_HOME", home.path().toUtf8());
    }
    void TearDown() override { qunsetenv("LUMIVUE_HOME"); }

    QString Make(const QString &name, const QByteArray &bytes)
    {
        WriteTestFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    static QByteArray Patterned(int size, char seed)
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(seed + i * 7);
        return bytes;
    }
    QTemporaryDir dir, home;
};

// The player (or host) is followed by the prepared gallery; the movie and its trailer keep the
// bytes readers of the movie rely on.
TEST_F(OutputFilesTest, ProgramIsPlayerGalleryMovieAndTrailer)
{
    const QByteArray player = Patterned(400000, 1);
    const QByteArray gallery = Patterned(3000, 5);
    const QByteArray movie = Patterned(1000000, 2);
    const QString output = dir.filePath("gallery.exe");
    Make("gallery.exe", "an older program");
    MakeProgram(Make("movie.swf", movie), output, Make("Slideplay.exe", player), gallery);
    const QByteArray program = ReadTestFile(output);
    ASSERT_EQ(program.size(), 1403008);
    EXPECT_EQ(program.left(400000), player);
    EXPECT_EQ(program.mid(400000, 3000), gallery);
    EXPECT_EQ(program.mid(403000, 1000000), movie);
    EXPECT_EQ(program.right(8), QByteArray::fromHex("563412FA40420F00"));
}

TEST_F(OutputFilesTest, ProgramNeedsPlayerAndMovie)
{
    const QString output = dir.filePath("gallery.exe");
    EXPECT_THROW(MakeProgram(dir.filePath("none.swf"), output, Make("Slideplay.exe", "p"), "g"), AppError);
    EXPECT_THROW(MakeProgram(Make("movie.swf", "m"), output, dir.filePath("none.exe"), "g"), AppError);
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(OutputFilesTest, ScreenSaverIsHostGalleryMovieBlockAndItsOffset)
{
    const QByteArray host = Patterned(300000, 3);
    const QByteArray gallery = Patterned(1000, 6);
    const QByteArray movie = Patterned(5000, 4);
    const QString output = dir.filePath("trip.scr");
    ASSERT_TRUE(MakeScreenSaver(Make("movie.swf", movie), output, Make("Saverhost.exe", host), gallery));
    const QByteArray saver = ReadTestFile(output);
    ASSERT_EQ(saver.size(), 300000 + 1000 + 4 + 5000 + 4);
    EXPECT_EQ(saver.left(300000), host);
    EXPECT_EQ(saver.mid(300000, 1000), gallery);
    EXPECT_EQ(saver.mid(301000, 4), QByteArray::fromHex("00001388"));
    EXPECT_EQ(saver.mid(301004, 5000), movie);
    EXPECT_EQ(saver.right(4), QByteArray::fromHex("C8970400")); // 301000

    // Without a gallery the file is the host, the movie block and the host's length.
    ASSERT_TRUE(MakeScreenSaver(dir.filePath("movie.swf"), output, dir.filePath("Saverhost.exe"), {}));
    EXPECT_EQ(ReadTestFile(output).right(4), QByteArray::fromHex("E0930400"));

    EXPECT_FALSE(MakeScreenSaver(dir.filePath("movie.swf"), dir.filePath("other.scr"), dir.filePath("none.exe"), gallery));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other.scr")));
}

TEST_F(OutputFilesTest, WebPageHasItsTwentySevenLinesAndTheMovieBeside)
{
    const QString movie = Make("TempFlash.swf", "the movie");
    MakeWebPage(movie, dir.filePath("out/trip.html"), 960, 540);
    const QByteArray expected =
        "<html>\r\n"
        "<head>\r\n"
        "<title>\r\n"
        "trip\r\n"
        "</title>\r\n"
        "</head>\r\n"
        "<body bgcolor=\"#FFFFFF\" onload=\"javascript: vexa.focus()\">\r\n"
        "<table width=100% height=100%>\r\n"
        "<tr>\r\n"
        "<td>\r\n"
        "<center>\r\n"
        " <script language=\"javascript\">\r\n"
        "      document.write('<object classid=\"clsid:A763FB1D-703C-40AA-9FFD-4F23ED8D8641\" "
        "codebase=\"http://fpdownload.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=9.0.0.0\""
        "width=\" 960\" height=\"540\" ID=\"vexa\" VIEWASTEXT>');  \r\n"
        "      document.write('  <param name=\"movie\" value=\"trip.swf\" />');  \r\n"
        "      document.write('  <param name=\"quality\" value=\"high\" />');  \r\n"
        "      document.write('  <param name=\"wmode\" value=\"window\" />');  \r\n"
        "      document.write('  <param name=\"allowScriptAccess\" value=\"always\" />'); \r\n"
        "      document.write('  <param name=\"allowFullScreen\" value=\"True\" />');  \r\n"
        "      document.write('  <embed src=\"trip.swf\" quality=\"high\" name=\"vexa\" allowScriptAccess=\"always\" "
        "allowFullScreen=\"true\" pluginspage=\"http://www.adobe.com/go/getflashplayer\" "
        "type=\"application/x-shockwave-flash\" width=\"960\" height=\"540\"></embed>');  \r\n"
        "      document.write('</object>');  \r\n"
        "</script> \r\n"
        "</center>\r\n"
        "</td>\r\n"
        "</tr>\r\n"
        "</table>\r\n"
        "</body>\r\n"
        "</html>\r\n";
    // The Flash markup comes first as it always was; the player that plays the movie where no Flash
    // player runs follows, carried inside the page.
    const QByteArray page = ReadTestFile(dir.filePath("out/trip.html"));
    EXPECT_EQ(page.left(expected.size()), expected);
    EXPECT_EQ(page.mid(expected.size()), WebPagePlayerText(home.filePath("GalleryPlayer"), home.filePath("WebPage/webpage.js")));
    EXPECT_EQ(ReadTestFile(dir.filePath("out/trip.swf")), "the movie");
    // Without its player the page would not play: nothing is replaced.
    QFile::remove(home.filePath("WebPage"));
    EXPECT_THROW(MakeWebPage(Make("other.swf", "another movie"), dir.filePath("out/trip.html"), 960, 540), AppError);
    EXPECT_EQ(ReadTestFile(dir.filePath("out/trip.html")), page);
    EXPECT_EQ(ReadTestFile(dir.filePath("out/trip.swf")), "the movie");

    // A page named like its movie would be replaced by it.
    EXPECT_THROW(MakeWebPage(movie, dir.filePath("out/trip.swf"), 960, 540), AppError);
    EXPECT_EQ(ReadTestFile(dir.filePath("out/trip.swf")), "the movie");
}

// The page and its movie are replaced together or not at all: a movie that cannot be copied (a
// file size limit in a child process stands in for a full disk) or a late cancel leaves both.
TEST_F(OutputFilesTest, WebPageAndMovieAreReplacedTogetherOrNotAtAll)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString movie = Make("TempFlash.swf", Patterned(100000, 3));
    const QString page = Make("out/trip.html", "old page");
    Make("out/trip.swf", "old movie");
    const auto unchanged = [&] {
        return ReadTestFile(page) == "old page" && ReadTestFile(dir.filePath("out/trip.swf")) == "old movie" &&
               QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).size() == 2;
    };
    EXPECT_THROW(MakeWebPage(movie, page, 960, 540, [] { return true; }), AppError);
    EXPECT_TRUE(unchanged());
    const auto publishBeyondTheLimit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            MakeWebPage(movie, page, 960, 540);
        } catch (const AppError &error) {
            std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        }
        std::exit(unchanged() ? 0 : 1);
    };
    EXPECT_EXIT(publishBeyondTheLimit(), testing::ExitedWithCode(0), "File too large");
    MakeWebPage(movie, page, 960, 540);
    EXPECT_EQ(ReadTestFile(dir.filePath("out/trip.swf")), Patterned(100000, 3));
    EXPECT_TRUE(ReadTestFile(page).contains("trip.swf"));
}

TEST_F(OutputFilesTest, WebPageNamesAreUtf8)
{
    const QByteArray page = WebPageText(QString::fromUtf8("Fjällräven"), 800, 600);
    EXPECT_TRUE(page.contains("\r\nFj\xC3\xA4llr\xC3\xA4ven\r\n"));
    EXPECT_TRUE(page.contains("value=\"Fj\xC3\xA4llr\xC3\xA4ven.swf\""));
    // What would end the link's attribute or the script's string, or change its path, goes
    // percent-encoded; the title shows it as text.
    const QByteArray odd = WebPageText(QStringLiteral("it's \"100%\" <b>"), 800, 600);
    EXPECT_TRUE(odd.contains("value=\"it%27s %22100%25%22 %3Cb%3E.swf\"")) << odd.toStdString();
    EXPECT_TRUE(odd.contains("<embed src=\"it%27s %22100%25%22 %3Cb%3E.swf\"")) << odd.toStdString();
    EXPECT_TRUE(odd.contains("\r\nit's &quot;100%&quot; &lt;b&gt;\r\n")) << odd.toStdString();
}

// Every product gets the mode an ordinary new file gets under the umask, whatever the mode of its
// source or of the file it replaces: programs executable, the page and its movie not.
TEST_F(OutputFilesTest, ProductsFollowTheUmask)
{
    const QString movie = Make("TempFlash.swf", Patterned(1000, 3));
    const QString player = Make("Slideplay.exe", Patterned(1000, 1));
    const QString host = Make("Saverhost.exe", Patterned(1000, 2));
    QFile::setPermissions(player, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(host, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto mode = [](const QString &path) {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    };
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(027)}) {
        SCOPED_TRACE(mask);
        const mode_t saved = ::umask(mask);
        MakeProgram(movie, dir.filePath("out/trip.exe"), player, "gallery");
        MakeScreenSaver(movie, dir.filePath("out/trip.scr"), host, "gallery");
        MakeWebPage(movie, dir.filePath("out/trip.html"), 960, 540);
        ::umask(saved);
        EXPECT_EQ(mode(dir.filePath("out/trip.exe")), 0777u & ~mask);
        EXPECT_EQ(mode(dir.filePath("out/trip.scr")), 0777u & ~mask);
        EXPECT_EQ(mode(dir.filePath("out/trip.html")), 0666u & ~mask);
        EXPECT_EQ(mode(dir.filePath("out/trip.swf")), 0666u & ~mask);
    }
}

} // namespace
