// What the editing context does with the user's files: the picture being edited is never
// written over, whatever name leads to it; only regular files are read, so a FIFO never holds the
// caller; and a picture that cannot be opened is logged with the reason.

#include "EditFixtures.h"
#include "ImageLog.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<QString> logLines;

// Converts each UTF-16 line from the library into a QString and appends it to logLines; Qt reads
// the pointer up to its terminating null.
void CollectLog(const char16_t *line)
{
    logLines.push_back(QString::fromUtf16(line));
}

// Collects the library's log lines while it lives.
struct LogCapture {
    // Clears the lines first, so lines left by an earlier capture can never satisfy Has for this
    // one.
    LogCapture()
    {
        logLines.clear();
        SetImageLogSink(&CollectLog);
    }
    // Removing the sink means library calls made after this capture ends no longer reach logLines.
    ~LogCapture() { SetImageLogSink(nullptr); }
    bool Has(const QString &part) const
    {
        // Matches a substring of any line, so a part such as "will not write" is found inside a
        // longer message.
        return std::any_of(logLines.begin(), logLines.end(), [&](const QString &line) { return line.contains(part); });
    }
    QString All() const
    {
        // Joins the lines with newlines, so a failed expectation can show everything that was
        // logged.
        QStringList lines(logLines.begin(), logLines.end());
        return lines.join(u'\n');
    }
};

// Runs `call` on another thread and waits at most ten seconds for it. A call that blocks on the
// FIFO `fifo` is released by opening its other end, so a failing test ends instead of hanging.
template <typename Call>
bool EndsWithoutWaiting(const QString &fifo, Call call)
{
    // std::launch::async forces a separate thread, so wait_for can time out while the call is
    // still stuck in open().
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    // With O_NONBLOCK, opening a FIFO for writing succeeds only while some reader has it open.
    // Closing the writer straight away then hands that reader an end of file, and its blocked open
    // or read returns.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    // Waits for the call to finish before reporting failure, so the references the lambda captured
    // stay alive until it is done.
    done.wait();
    return false;
}

} // namespace

TEST(OriginalFilesTest, ThePictureBeingEditedIsNeverWrittenOver)
{
    EditContext context;
    const QString folder = context.folder.path() + u'/';
    const QString source = folder + QStringLiteral("photo.jpeg");
    ASSERT_TRUE(MarkedPicture(40, 30).save(source, "JPEG"));
    const QByteArray original = ReadTestFile(source);
    // The "sub/../photo.jpeg" spelling resolves through the file system only if "sub" exists.
    QDir().mkpath(folder + QStringLiteral("sub"));
    ASSERT_EQ(::symlink(QFile::encodeName(source).constData(), QFile::encodeName(folder + "link.jpeg").constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(folder + "hard.jpeg").constData()), 0);

    // `what` labels the failure, `output` is the picture path handed to the library, and `script`
    // is the XML path.
    struct Case {
        const char *what;
        QString output, script;
    } const cases[] = {
        {"the same path", source, folder + "edit.xml"},
        {"another spelling", folder + "sub/../photo.jpeg", folder + "edit.xml"},
        {"a name the output type turns into it", folder + "photo.jpg", folder + "edit.xml"},
        {"a symbolic link to it", folder + "link.jpeg", folder + "edit.xml"},
        {"a hard link to it", folder + "hard.jpeg", folder + "edit.xml"},
        {"the script's path", folder + "out.jpeg", source},
    };
    for (const Case &c : cases) {
        // Reloads the source on each pass, so every case starts from the untouched picture.
        ASSERT_TRUE(VexaLoadImage(U16(source).c_str(), context.handle)) << c.what;
        // A quarter turn makes the edit differ from the file, so any write over the source would
        // change its bytes.
        VexaRotateImage(1, context.handle);
        VexaSetOutSettings(U16(c.output).c_str(), U16(c.script).c_str(), VEXA_OUT_JPEG, context.handle);
        // Created after loading and setup, so only lines logged by the two saves are counted.
        LogCapture log;
        // A null path saves to the paths set by VexaSetOutSettings, and here that must be refused.
        EXPECT_EQ(VexaSaveImage(nullptr, VEXA_OUT_JPEG, context.handle), 0) << c.what;
        // In the script case the picture goes to out.jpeg, a separate file, so that save succeeds.
        // Only writing the script over the source is refused.
        EXPECT_EQ(VexaSaveImage(U16(c.output).c_str(), VEXA_OUT_JPEG, context.handle), c.script == source ? 1 : 0)
            << c.what;
        // The refusal is logged in every case, whether it hit the picture or the script.
        EXPECT_TRUE(log.Has(QStringLiteral("will not write"))) << c.what << ": " << log.All().toStdString();
        EXPECT_EQ(ReadTestFile(source), original) << c.what;
        EXPECT_FALSE(QFileInfo::exists(folder + "edit.xml")) << c.what << ": nothing is written";
        // Removes the copy written in the script case, so it does not linger.
        QFile::remove(folder + "out.jpeg");
    }

    // Anywhere else the edit is saved as ever.
    VexaSetOutSettings(U16(folder + "photo_edt.jpeg").c_str(), U16(folder + "photo_edt.xml").c_str(), VEXA_OUT_JPEG,
                       context.handle);
    EXPECT_EQ(VexaSaveImage(nullptr, VEXA_OUT_JPEG, context.handle), 1);
    // The 40×30 picture was turned a quarter once, so the saved copy is 30 wide and 40 high.
    EXPECT_EQ(QImage(folder + "photo_edt.jpeg").size(), QSize(30, 40));
    EXPECT_EQ(ReadTestFile(source), original);
}

TEST(OriginalFilesTest, AFifoInPlaceOfAScriptOrAPictureIsRefusedAtOnce)
{
    EditContext context;
    const QString fifo = context.folder.filePath(QStringLiteral("edit.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    LogCapture log;
    // Starting at -1 shows whether the call ever stored a result.
    int32_t loaded = -1;
    EXPECT_TRUE(EndsWithoutWaiting(fifo, [&] { loaded = VexaLoadFromXML(U16(fifo).c_str(), context.handle); }));
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(log.Has(QStringLiteral("not a regular file"))) << log.All().toStdString();

    // A script whose picture is a FIFO.
    const QString script = context.folder.filePath(QStringLiteral("script.xml"));
    // The script itself is a regular file; only the srcPath it names is the FIFO.
    WriteTestFile(script, "<ImageProcess><Document outpath=\"\" type=\"1\"><Background type=\"image\"><srcPath>" +
                              fifo.toUtf8() + "</srcPath></Background></Document></ImageProcess>");
    EXPECT_TRUE(EndsWithoutWaiting(fifo, [&] { loaded = VexaLoadFromXML(U16(script).c_str(), context.handle); }));
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(EndsWithoutWaiting(fifo, [&] { loaded = VexaLoadImage(U16(fifo).c_str(), context.handle); }));
    EXPECT_EQ(loaded, 0);
}

TEST(OriginalFilesTest, APictureThatCannotBeOpenedIsLoggedWithTheReason)
{
    EditContext context;
    const QString damaged = context.folder.filePath(QStringLiteral("damaged.png"));
    // The file starts with a valid PNG signature, so the file is recognised as PNG and fails
    // later, in decoding.
    WriteTestFile(damaged, "\x89PNG\r\n\x1a\n not really");
    struct Case {
        QString path;
        const char *reason;
    } const cases[] = {
        {context.folder.filePath(QStringLiteral("missing.png")), "No such file or directory"},
        {context.folder.path(), "not a regular file"},
        {damaged, "cannot decode"},
    };
    for (const Case &c : cases) {
        LogCapture log;
        EXPECT_EQ(VexaLoadImage(U16(c.path).c_str(), context.handle), 0) << c.reason;
        EXPECT_TRUE(log.Has(QString::fromLatin1(c.reason))) << log.All().toStdString();
        // The log also names the file. For the folder case, fileName() gives the folder's last
        // path component.
        EXPECT_TRUE(log.Has(QFileInfo(c.path).fileName())) << log.All().toStdString();
    }
}
