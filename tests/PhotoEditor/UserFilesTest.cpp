// What the photo editor does with the user's files: an original photo is never written over,
// whatever name the hand-off file or an edit script gives it; a FIFO among the files it reads never
// holds it; a file name that is not UTF-8 opens from the command line.

#include "EditorFixture.h"
#include "PhotoStrip.h"

#include <QAction>
#include <QLabel>
#include <QProcess>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Watches a FIFO while a test reads files: a reader still blocked on it after ten seconds is
// released by opening its other end, so a failing test ends instead of hanging.
class FifoWatch {
public:
    explicit FifoWatch(const QString &fifo)
        : m_fifo(QFile::encodeName(fifo)), m_thread([this] {
              for (int i = 0; i < 1000 && !m_done; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              while (!m_done) {
                  const int writer = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
                  if (writer >= 0) {
                      m_released = true;
                      ::close(writer);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~FifoWatch() { Stop(); }
    // True when a reader had to be released.
    bool Stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    QByteArray m_fifo;
    std::atomic<bool> m_done{false}, m_released{false};
    std::thread m_thread;
};

QString editScript(const QString &source, const QString &output)
{
    return QStringLiteral("<?xml version=\"1.0\"?><ImageProcess version=\"1.0.0.0\"><Document outpath=\"%1\" type=\"1\">"
                          "<Background type=\"image\"><srcPath>%2</srcPath></Background><Rotate>1</Rotate>"
                          "</Document></ImageProcess>")
        .arg(output, source);
}

} // namespace

TEST_F(EditorTest, AnOriginalPhotoIsNeverWrittenOver)
{
    const QString a = MakePicture(QStringLiteral("a.jpeg"), 80, 60, Qt::red);
    const QString b = MakePicture(QStringLiteral("b.jpeg"), 80, 60, Qt::blue);
    ASSERT_EQ(::symlink(QFile::encodeName(b).constData(), QFile::encodeName(Dir() + "link.jpeg").constData()), 0);
    const QString script = Dir() + QStringLiteral("TempImg/a_edt.xml");
    WriteTestFile(script, editScript(a, b).toUtf8());
    struct Case {
        const char *what;
        HandOffEntry edited;
        QString original;
    } const cases[] = {
        {"its own source", {1, "image", a, a}, a},
        {"its own source under another extension", {1, "image", a, Dir() + "a.jpg"}, a},
        {"another photo's source, spelled otherwise", {1, "image", a, Dir() + "TempImg/../b.jpeg"}, b},
        {"a link to another photo's source", {1, "image", a, Dir() + "link.jpeg"}, b},
        {"an edit script's output path", {1, "xml", script, {}}, b},
    };
    const QByteArray before[] = {ReadTestFile(a), ReadTestFile(b)};
    for (const Case &c : cases) {
        const QString list = WriteHandOff(0, {c.edited, {2, "image", b, Dir() + "TempImg/b_edt.jpeg"}});
        messages.errors.clear();
        TPhotoEditorWindow &editor = OpenEditor({list, Listen(), {}, {}});
        ASSERT_TRUE(editor.Context().HasPicture()) << c.what;
        editor.Command(QStringLiteral("rotateLeft"))->trigger();
        EXPECT_FALSE(editor.Save()) << c.what;
        ASSERT_EQ(messages.errors.size(), 1) << c.what;
        EXPECT_TRUE(messages.errors.first().contains(QStringLiteral("the original photo ") + c.original))
            << messages.errors.first().toStdString();
        EXPECT_EQ(ReadTestFile(a), before[0]) << c.what;
        EXPECT_EQ(ReadTestFile(b), before[1]) << c.what;
        EXPECT_TRUE(editor.Context().IsModified()) << c.what << ": the changes stay";
        QCoreApplication::processEvents();
        EXPECT_TRUE(received.empty()) << c.what;
    }
}

TEST_F(EditorTest, AFifoInTheHandOffNeverHoldsTheEditor)
{
    const QString fifo = Dir() + QStringLiteral("fifo.xml");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The list itself.
    {
        FifoWatch watch(fifo);
        OpenEditor({fifo, {}, {}, {}});
        EXPECT_FALSE(watch.Stop()) << "the editor waited on the FIFO";
        ASSERT_EQ(messages.errors.size(), 1);
        EXPECT_TRUE(messages.errors.first().contains(QStringLiteral("not a regular file")))
            << messages.errors.first().toStdString();
    }
    // An edit script of the list: that photo says why it cannot be opened, the others open.
    const QString good = MakePicture(QStringLiteral("good.png"), 80, 60, Qt::red);
    const QString list = WriteHandOff(0, {{1, "xml", fifo, {}}, {2, "image", good, Dir() + "TempImg/good_edt.jpeg"}});
    FifoWatch watch(fifo);
    TPhotoEditorWindow &editor = OpenEditor({list, {}, {}, {}});
    EXPECT_FALSE(watch.Stop()) << "the editor waited on the FIFO";
    EXPECT_EQ(editor.Strip()->count(), 2);
    const QLabel *message = editor.Canvas()->findChild<QLabel *>();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text().contains(QStringLiteral("not a regular file"))) << message->text().toStdString();
    editor.Command(QStringLiteral("next"))->trigger();
    EXPECT_TRUE(editor.Context().HasPicture());
}

TEST_F(EditorTest, APhotoThatCannotBeOpenedSaysWhy)
{
    WriteTestFile(Dir() + QStringLiteral("broken.jpg"), "not a picture");
    const QString list = WriteHandOff(0, {{1, "image", Dir() + "gone.png", Dir() + "TempImg/gone_edt.jpeg"},
                                          {2, "image", Dir() + "broken.jpg", Dir() + "TempImg/broken_edt.jpeg"}});
    TPhotoEditorWindow &editor = OpenEditor({list, {}, {}, {}});
    const QLabel *message = editor.Canvas()->findChild<QLabel *>();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text().contains(QStringLiteral("No such file or directory"))) << message->text().toStdString();
    editor.Command(QStringLiteral("next"))->trigger();
    EXPECT_TRUE(message->text().contains(QStringLiteral("cannot decode"))) << message->text().toStdString();
}

TEST_F(EditorTest, ThePhotoEditorProgramOpensANameThatIsNotUtf8)
{
    // "caf\xE9.png": Latin-1 bytes, not UTF-8.
    const QString utf8Name = MakePicture(QStringLiteral("cafe.png"), 80, 60, Qt::red);
    const QByteArray bytes = QFile::encodeName(Dir()) + "caf\xE9.png";
    ASSERT_EQ(::rename(QFile::encodeName(utf8Name).constData(), bytes.constData()), 0);
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(environment);
    // QProcess hands its arguments over as UTF-8, so the name's bytes are spelled in octal for the
    // shell's printf, which gives them back as they are.
    QString octal;
    for (const char byte : bytes)
        octal += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    editor.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf \"$1\")\""),
                                             QStringLiteral(LUMIVUE_PROGRAM_DIR "/Phototrim.exe"), octal});
    ASSERT_TRUE(editor.waitForStarted(10000));
    EXPECT_FALSE(editor.waitForFinished(2000));
    editor.terminate();
    EXPECT_TRUE(editor.waitForFinished(10000));
    const QByteArray errors = editor.readAllStandardError();
    EXPECT_FALSE(errors.contains("cannot")) << errors.constData();
}
