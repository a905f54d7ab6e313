// The progress window and its worker on a program folder with the real publishing data files:
// success by kind, failure, cancelling from both buttons, and the preview hand-off.
#include "DetailedPicture.h"
#include "DialogFixture.h"
#include "platform/FileLocations.h"
#include "project/ProjectDefaults.h"
#include "templates/TemplateCatalog.h"
#include "publish/SingleFileGallery.h"
#include "publish/SingleFileOutput.h"
#include "publish/UOutputFiles.h"
#include "publish/Publisher.h"
#include "publish/UProcess.h"
#include "platform/AppError.h"
#include "publish/WebGallery.h"
#include "publish/WebGalleryOutput.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

namespace {

const QString DataDir = QStringLiteral(PROGRAM_FOLDER "/");

// Sees every progress report before the progress window shows it (the publisher waits
// meanwhile): records the stage text the window showed until then, and acts on the window at the
// report that begins `stage`.
class StageWatcher final : public QObject {
public:
    StageWatcher(int stage, std::function<void(TFrmProcess &)> action) : Stage(stage), Action(std::move(action)) {}
    // Joins each progress window as it shows, before its publisher starts.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<TFrmProcess *>(watched);
        if (window && event->type() == QEvent::Show)
            connect(window, &TFrmProcess::ReportArrived, this, [this, window](int, int stage) { Report(*window, stage); });
        return false;
    }
    void Report(TFrmProcess &window, int stage)
    {
        if (Labels.isEmpty() || Labels.last() != window.edtShow->text())
            Labels << window.edtShow->text();
        if (stage == Stage) {
            ++Seen;
            if (Action)
                Action(window);
        }
    }
    const int Stage;
    std::function<void(TFrmProcess &)> Action;
    int Seen = 0;
    QStringList Labels;
};

class ProgressWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        for (const char *name : {"Res/BaseFlash.swf", "Res/TemplateXML.xml", "libavcodec-52.dll", "libavformat-52.dll",
                                 "Slideplay.exe", "Saverhost.exe", "WebPage/webpage.js"}) {
            WriteTestFile(ProgramDir() + name, ReadTestFile(DataDir + name));
            QFile::setPermissions(ProgramDir() + name, QFile::permissions(DataDir + name));
        }
        for (const QString &name : QDir(DataDir + "GalleryPlayer").entryList(QDir::Files))
            WriteTestFile(ProgramDir() + "GalleryPlayer/" + name, ReadTestFile(DataDir + "GalleryPlayer/" + name));
        qputenv("XDG_DATA_HOME", (TestDir() + "data").toUtf8());
        // Installing a screen saver edits ~/.xscreensaver: the test's own.
        savedHome = qgetenv("HOME");
        qputenv("HOME", (TestDir() + "home").toUtf8());
        ApplyStartupValues(project, StartTemplateRange());
        for (int i = 0; i < 3; ++i)
            AddPhoto(project, MakePicture(QString("photo%1.png").arg(i), 320, 240, QColor(60 * i, 90, 200)));
        QDir().mkpath(TestDir() + "out");
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", savedHome);
        DialogTest::TearDown();
    }
    QByteArray savedHome;

    // Publishes with output kind `kind` to `output` and returns once the window has gone.
    void Publish(PublishKind kind, const QString &output, StageWatcher *watcher = nullptr)
    {
        project.SetOutputKind(kind);
        project.SetOutputPath(output);
        // Seen by the application before any window gets an event, so no report is missed.
        if (watcher)
            qApp->installEventFilter(watcher);
        ShowPublishProgress(kind, &mainWindow, project);
        if (watcher)
            qApp->removeEventFilter(watcher);
    }

    TProjItem project;
};

TEST_F(ProgressWindowTest, MoviePublishShowsTheSuccessMessageAndTheFileInTheFileManager)
{
    const QString output = TestDir() + "out/trip.swf";
    prompts.answers = {PromptAnswer::Ok};
    Publish(PublishKind::Movie, output);
    ASSERT_TRUE(QFileInfo(output).isFile());
    EXPECT_TRUE(ReadTestFile(output).contains("*****"));
    EXPECT_EQ(prompts.messages, QStringList({LangText("msg_publishsuccess")}));
    EXPECT_EQ(prompts.icons, std::vector<PromptIcon>({PromptIcon::Information}));
    EXPECT_EQ(desktop.shown, QStringList({output}));
    EXPECT_FALSE(QFileInfo::exists(PublishFolder()));

    // Cancel in the success message shows nothing.
    prompts.messages.clear();
    desktop.shown.clear();
    prompts.answers = {PromptAnswer::Cancel};
    Publish(PublishKind::Movie, output);
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(desktop.shown.isEmpty());
}

TEST_F(ProgressWindowTest, AProgramFolderThatIsOnlyReadServesImportSaveAndPublish)
{
    const QStringList before = FolderListing(ProgramDir());
    SetFolderWritable(ProgramDir(), false);

    window = std::make_unique<TFrmmain>(
        [this] {
            auto made = std::make_unique<TRecordingFlashControl>();
            control = made.get();
            return std::unique_ptr<TShockwaveFlash>(std::move(made));
        },
        QStringList());
    prompts.files = {{MakePicture("a.png", 320, 240), MakePicture("b.png", 240, 320)}};
    Command("AddPhoto");
    ASSERT_EQ(window->Project().Images()->Count(), 2);
    EXPECT_TRUE(window->Project().Images()->Items(0)->ThumbFile().startsWith(WorkFolder()));
    const QString saved = TestDir() + "projects/trip.vlpj";
    ASSERT_TRUE(window->Features().SaveProjectTo(*window, saved));
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::No};
    window->Project().SetOutputKind(PublishKind::Movie);
    window->Project().SetOutputPath(TestDir() + "out/trip.swf");
    ShowPublishProgress(PublishKind::Movie, &mainWindow, window->Project());
    EXPECT_EQ(prompts.messages, QStringList({LangText("msg_publishsuccess")}));
    EXPECT_TRUE(ReadTestFile(TestDir() + "out/trip.swf").contains("*****"));
    EXPECT_TRUE(window->close()) << "after No to saving the published project";
    EXPECT_TRUE(QFileInfo(RecentFoldersFile()).isFile());
    EXPECT_TRUE(QFileInfo(PreviewImagePath(1)).isFile());

    SetFolderWritable(ProgramDir(), true);
    EXPECT_EQ(FolderListing(ProgramDir()), before) << "nothing is written into the program folder";
}

TEST_F(ProgressWindowTest, MusicIsMixedFirstAndPackedIntoTheMovie)
{
    auto audio = std::make_unique<TAudio>();
    const QString song = TestDir() + "song.wav";
    WriteSilentWav(song, 4);
    audio->SetFileName(song);
    audio->SetBeginTime(0);
    audio->SetEndTime(4);
    project.Audios()->Add(std::move(audio));
    const QString output = TestDir() + "out/music.swf";
    prompts.answers = {PromptAnswer::Cancel};
    StageWatcher photos(PublishStagePhotos, nullptr);
    Publish(PublishKind::Movie, output, &photos);
    ASSERT_TRUE(QFileInfo(output).isFile());
    // The mix's first report finds the window as it opened.
    EXPECT_EQ(photos.Labels.mid(0, 2), QStringList({"", "(1/3)  " + LangText("frm_publish_editmusic") + "..."}));
    EXPECT_TRUE(project.Seting()->UseMusic());
    EXPECT_GT(project.Seting()->CRTS(), 0);
}

// A worse product says so: the music file left out and the photo packed as it is are listed
// under the success message, which then carries the warning icon.
TEST_F(ProgressWindowTest, WarningsAreShownWithTheSuccessMessage)
{
    auto audio = std::make_unique<TAudio>();
    audio->SetFileName(TestDir() + "missing.wav");
    audio->SetEndTime(4);
    project.Audios()->Add(std::move(audio));
    const QString broken = TestDir() + "broken.jpg";
    WriteTestFile(broken, "not a picture");
    AddPhoto(project, broken);
    prompts.answers = {PromptAnswer::Cancel};
    Publish(PublishKind::Movie, TestDir() + "out/warned.swf");
    ASSERT_TRUE(QFileInfo(TestDir() + "out/warned.swf").isFile());
    EXPECT_EQ(prompts.messages,
              QStringList{LangText("msg_publishsuccess") + "\n\nThe music file " + TestDir() +
                          "missing.wav cannot be played; it is left out.\nThe photo " + broken +
                          " could not be re-encoded; it is packed as it is."});
    EXPECT_EQ(prompts.icons, std::vector<PromptIcon>({PromptIcon::Warning}));
}

TEST_F(ProgressWindowTest, ProgramAndWebPageAreBuiltFromTheMovie)
{
    prompts.answers = {PromptAnswer::Cancel, PromptAnswer::Cancel};
    Publish(PublishKind::Program, TestDir() + "out/trip.exe");
    Publish(PublishKind::WebPage, TestDir() + "out/page.html");
    EXPECT_TRUE(ReadTestFile(TestDir() + "out/trip.exe").startsWith(ReadTestFile(ProgramDir() + "Slideplay.exe")));
    EXPECT_TRUE(ReadTestFile(TestDir() + "out/page.html").contains("page.swf"));
    EXPECT_TRUE(QFileInfo(TestDir() + "out/page.swf").isFile());
    EXPECT_EQ(prompts.messages, QStringList({LangText("msg_publishsuccess"), LangText("msg_publishsuccess")}));
}

TEST_F(ProgressWindowTest, FailureShowsOneMessageAndRemovesTheWorkFolder)
{
    QFile::remove(ProgramDir() + "libavcodec-52.dll"); // the template pack
    const QString output = TestDir() + "out/trip.swf";
    Publish(PublishKind::Movie, output);
    EXPECT_EQ(prompts.messages, QStringList({LangText("msg_failed_swf") + "\n\nFile Not Found " + ProgramDir() + "libavcodec-52.dll"}));
    EXPECT_EQ(prompts.icons, std::vector<PromptIcon>({PromptIcon::Error}));
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_FALSE(QFileInfo::exists(PublishFolder()));
}

// The failure box names what could not be made and the reason the system gave, for every kind of
// output. Below a regular file no folder can be made, even by root.
TEST_F(ProgressWindowTest, FailureBoxNamesTheFileAndTheSystemsReason)
{
    const QString file = TestDir() + "a-file";
    WriteTestFile(file, "a file, not a folder");
    const struct {
        PublishKind kind;
        QString output;
        const char *reason;
    } cases[] = {
        {PublishKind::Movie, file + "/lumivue-gallery.swf", "Not a directory"},
        {PublishKind::Program, file + "/lumivue-gallery.exe", "Not a directory"},
        {PublishKind::WebPage, file + "/lumivue-gallery.html", "Not a directory"},
        {PublishKind::ScreenSaver, file + "/lumivue-gallery.scr", "Not a directory"},
        {PublishKind::WebGallery, file + "/lumivue-gallery", "Not a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        prompts.messages.clear();
        Publish(c.kind, c.output);
        ASSERT_EQ(prompts.messages.size(), 1);
        const QString box = prompts.messages[0];
        EXPECT_TRUE(box.startsWith(LangText("msg_failed_swf") + "\n\n")) << box.toStdString();
        EXPECT_TRUE(box.contains("Cannot create the folder " + file)) << box.toStdString();
        EXPECT_TRUE(box.contains(c.reason)) << box.toStdString();
        EXPECT_FALSE(QFileInfo::exists(PublishFolder()));
    }
}

// A file name may take all of NAME_MAX (255 bytes); the work files beside the output do not
// need more.
TEST_F(ProgressWindowTest, OutputNamesOfTheLongestLengthArePublished)
{
    for (const QString extension : {".swf", ".exe", ".html", ".scr", ""}) {
        const PublishKind kind = extension == ".swf"    ? PublishKind::Movie
                                 : extension == ".exe"  ? PublishKind::Program
                                 : extension == ".html" ? PublishKind::WebPage
                                 : extension == ".scr"  ? PublishKind::ScreenSaver
                                                        : PublishKind::WebGallery;
        const QString output = TestDir() + "out/" + QString(255 - extension.size(), QLatin1Char('n')) + extension;
        SCOPED_TRACE(int(kind));
        prompts.messages.clear();
        Publish(kind, output);
        EXPECT_TRUE(QFileInfo::exists(output));
        for (const QString &message : prompts.messages)
            EXPECT_FALSE(message.startsWith(LangText("msg_failed_swf"))) << message.toStdString();
    }
}

TEST_F(ProgressWindowTest, CancelDuringThePhotosLeavesTheOutputUntouched)
{
    // Every way out of the window cancels: its two buttons, Escape and the window manager's close.
    const std::vector<std::pair<const char *, std::function<void(TFrmProcess &)>>> ways = {
        {"Cancel", [](TFrmProcess &window) { window.BtnCancel->click(); }},
        {"top-right button", [](TFrmProcess &window) { window.BtnSubClose->click(); }},
        {"Escape", [](TFrmProcess &window) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&window, &escape);
         }},
        {"window manager", [](TFrmProcess &window) { window.windowHandle()->close(); }},
    };
    const QString output = TestDir() + "out/trip.swf";
    for (const auto &[way, action] : ways) {
        WriteTestFile(output, "the previous movie");
        StageWatcher watcher(PublishStagePhotos, action);
        Publish(PublishKind::Movie, output, &watcher);
        EXPECT_EQ(watcher.Seen, 1) << way;
        EXPECT_EQ(ReadTestFile(output), "the previous movie") << way;
        EXPECT_TRUE(prompts.messages.isEmpty()) << way;
        EXPECT_FALSE(QFileInfo::exists(PublishFolder())) << way;
        EXPECT_TRUE(project.CancelRequested()) << way;
    }
}

TEST_F(ProgressWindowTest, PreviewPostsToTheMainWindowWithoutAMessage)
{
    StageWatcher packing(PublishStagePack, nullptr);
    Publish(PublishKind::Preview, {}, &packing);
    QCoreApplication::sendPostedEvents(&mainWindow);
    EXPECT_EQ(packing.Seen, 1);
    // Without music the window goes straight to stage 2: it never shows the stage 1 text.
    EXPECT_EQ(packing.Labels, QStringList({"", "(2/3)  " + LangText("frm_publish_edit") + "...",
                                           "(3/3)  " + LangText("frm_publish_create") + "..."}));
    EXPECT_EQ(mainWindow.Count(WindowMessage::PreviewReady), 1);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(QFileInfo(WorkFolder() + "TempFlash.swf").isFile());
    // The main window opens it as a web gallery.
    EXPECT_TRUE(IsWebGalleryFolder(PreviewGalleryFolder()));
    EXPECT_TRUE(PreviewGalleryFolder().startsWith(WorkFolder()));
}

TEST_F(ProgressWindowTest, WebGalleryIsWrittenByTheWorkerAndOfferedInTheBrowser)
{
    const QString output = TestDir() + "out/trip";
    prompts.answers = {PromptAnswer::Ok};
    StageWatcher packing(PublishStagePack, nullptr);
    Publish(PublishKind::WebGallery, output, &packing);
    EXPECT_EQ(packing.Seen, 1);
    EXPECT_TRUE(IsWebGalleryFolder(output));
    EXPECT_TRUE(QFileInfo(output + "/thumbs/0003.jpg").isFile());
    EXPECT_EQ(prompts.messages, QStringList({LangText("msg_web_published")}));
    EXPECT_EQ(desktop.opened, QStringList({QUrl::fromLocalFile(output + "/index.html").toString()}));
    EXPECT_TRUE(desktop.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(PublishFolder()));

    // A folder that is not a web gallery stays as it was; the publish fails.
    prompts.messages.clear();
    WriteTestFile(TestDir() + "out/letters/letter.txt", "dear");
    Publish(PublishKind::WebGallery, TestDir() + "out/letters");
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith(LangText("msg_failed_swf") + "\n\n")) << prompts.messages[0].toStdString();
    EXPECT_TRUE(prompts.messages[0].contains(TestDir() + "out/letters")) << prompts.messages[0].toStdString();
    EXPECT_EQ(QDir(TestDir() + "out/letters").entryList(QDir::Files), QStringList({"letter.txt"}));
}

TEST_F(ProgressWindowTest, ScreenSaverIsInstalledIntoTheUsersFolder)
{
    const QString output = TestDir() + "out/trip.scr";
    Publish(PublishKind::ScreenSaver, output);
    const QString installed = ScreenSaverFolder() + "/trip.scr";
    EXPECT_EQ(ScreenSaverFolder(), TestDir() + "data/screensavers");
    EXPECT_EQ(ReadTestFile(installed), ReadTestFile(output));
    // Listed for XScreenSaver, which does not run here: the user is told.
    // (quoted when the path has a blank)
    const QByteArray list = ReadTestFile(TestDir() + "home/.xscreensaver");
    EXPECT_TRUE(list.contains(installed.toUtf8()) && list.contains(" -root \\n")) << list.toStdString();
    EXPECT_EQ(prompts.messages,
              QStringList({LangText("msg_saver_not_running").arg(installed, TestDir() + "home/.xscreensaver")}));
    // No settings program on this desktop: the copy is shown where it was put.
    EXPECT_EQ(desktop.shown, QStringList({installed}));

    // Where XScreenSaver answers, nothing needs saying; its settings are opened.
    desktop.shown.clear();
    prompts.messages.clear();
    desktop.foundProgram = "/usr/bin/xscreensaver-settings";
    WriteTestFile(TestDir() + "bin/xscreensaver-command", "#!/bin/sh\necho 'XScreenSaver 6.06'\n");
    QFile::setPermissions(TestDir() + "bin/xscreensaver-command", QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (TestDir() + "bin:").toUtf8() + path);
    Publish(PublishKind::ScreenSaver, output);
    qputenv("PATH", path);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(desktop.started, QStringList({"/usr/bin/xscreensaver-settings"}));
    EXPECT_TRUE(desktop.shown.isEmpty());
    EXPECT_EQ(ReadTestFile(TestDir() + "home/.xscreensaver").count(installed.toUtf8()), 1) << "listed once";

    // A list that cannot be written is reported; the screen saver is installed all the same.
    prompts.messages.clear();
    QFile::remove(TestDir() + "home/.xscreensaver");
    QDir().mkpath(TestDir() + "home/.xscreensaver");
    Publish(PublishKind::ScreenSaver, output);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith(LangText("msg_saver_not_listed").arg(installed, "")))
        << prompts.messages[0].toStdString();
    EXPECT_TRUE(QFileInfo(installed).isFile());

    prompts.messages.clear();
    QFile::remove(ProgramDir() + "Saverhost.exe");
    Publish(PublishKind::ScreenSaver, TestDir() + "out/other.scr");
    EXPECT_EQ(prompts.messages, QStringList({LangText("msg_failed_swf") + "\n\nFile Not Found " + ProgramDir() + "Saverhost.exe"}));
    EXPECT_FALSE(QFileInfo::exists(TestDir() + "out/other.scr"));
}

TEST_F(ProgressWindowTest, EmailStartsTheMailProgramOrSaysItCouldNot)
{
    const QString output = TestDir() + "out/trip.swf";
    Publish(PublishKind::Email, output);
    const QString mailer = ProgramDir() + "Mailsend.exe";
    EXPECT_EQ(desktop.started, QStringList({mailer + " " + output}));
    EXPECT_EQ(prompts.messages, QStringList({mailer + " \"" + output + "\"" + LangText("msg_run_is_failed")}));

    prompts.messages.clear();
    WriteTestFile(mailer, "#!/bin/sh\n");
    QFile::setPermissions(mailer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Publish(PublishKind::Email, output);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(QFileInfo(output).isFile());
}

// The one-file gallery is written by the worker; the success message tells its size.
TEST_F(ProgressWindowTest, OneFileGalleryIsWrittenAndItsSizeShown)
{
    const QString output = TestDir() + "out/trip.html";
    prompts.answers = {PromptAnswer::Ok};
    Publish(PublishKind::SingleFile, output);
    ASSERT_TRUE(QFileInfo(output).isFile());
    EXPECT_TRUE(ReadTestFile(output).contains("application/x-lumivue-file"));
    EXPECT_EQ(prompts.messages,
              QStringList({LangText("msg_single_published").arg(ShownByteSize(QFileInfo(output).size()))}));
    EXPECT_EQ(desktop.shown, QStringList({output}));
}

// An e-mail larger than mail services take is not made unasked: Yes publishes a web gallery
// instead, No makes it anyway, Cancel leaves the files written and nothing more.
TEST_F(ProgressWindowTest, AnEmailTooLargeForMailIsNotMadeUnasked)
{
    // A background picture of noise, packed as it is into the movie and into the one-file gallery.
    const QString background = TestDir() + "noise.png";
    ASSERT_TRUE(DetailedPicture(2600, 2000, 1, 128).save(background));
    project.Template()->SetThumbImg(background);
    project.Template()->SetUseBgImage(true);
    const QString output = TestDir() + "out/trip.swf";
    WriteTestFile(ProgramDir() + "Mailsend.exe", "#!/bin/sh\n");
    QFile::setPermissions(ProgramDir() + "Mailsend.exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        PromptAnswer answer;
        int webGalleries;
        bool mailed;
    } cases[] = {{PromptAnswer::Yes, 1, false}, {PromptAnswer::No, 0, true}, {PromptAnswer::Cancel, 0, false}};
    for (const auto &[answer, webGalleries, mailed] : cases) {
        prompts.messages.clear();
        prompts.answers = {answer};
        desktop.started.clear();
        mainWindow.messages.clear();
        Publish(PublishKind::Email, output);
        QCoreApplication::sendPostedEvents(&mainWindow);
        const qint64 size = QFileInfo(output).size() + QFileInfo(TestDir() + "out/trip.html").size();
        ASSERT_GT(size, MailSizeLimit);
        EXPECT_EQ(prompts.messages, QStringList({LangText("msg_mail_too_large").arg(ShownByteSize(size))}));
        EXPECT_EQ(mainWindow.Count(WindowMessage::PublishWebGallery), webGalleries);
        EXPECT_EQ(desktop.started, mailed ? QStringList({ProgramDir() + "Mailsend.exe " + output}) : QStringList());
    }
}

// The product around the movie (program, web page, screen saver) is built by the same publisher
// as the movie, on its thread, and stops at Cancel like every other stage: nothing is replaced
// and no partial file stays beside the output.
TEST_F(ProgressWindowTest, PackagingStopsAtCancelAndLeavesTheOutputAsItWas)
{
    struct Quiet : TProgressReceiver {
        void PublishProgress(int, int) override {}
        void PublishNotice(const QString &) override {}
        void PublishWarning(const QString &) override {}
    } quiet;
    const struct {
        PublishKind kind;
        QString output;
        QStringList written; // the output and what it replaces beside it
    } cases[] = {
        {PublishKind::Program, TestDir() + "out/trip.exe", {TestDir() + "out/trip.exe"}},
        {PublishKind::WebPage, TestDir() + "out/page.html", {TestDir() + "out/page.html", TestDir() + "out/page.swf"}},
        {PublishKind::ScreenSaver, TestDir() + "out/trip.scr", {TestDir() + "out/trip.scr"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        for (const QString &file : c.written)
            WriteTestFile(file, "the previous " + file.toUtf8());
        project.SetOutputKind(c.kind);
        project.SetOutputPath(c.output);
        TPublisher publisher(project);
        publisher.MixMusic(quiet);
        publisher.MakeMovie(quiet);
        publisher.Cancel();
        try {
            publisher.Package();
            ADD_FAILURE() << "packaged after Cancel";
        } catch (const AppError &error) {
            EXPECT_EQ(error.message(), "Cancel");
        }
        for (const QString &file : c.written)
            EXPECT_TRUE(ReadTestFile(file) == "the previous " + file.toUtf8()) << file.toStdString();
        EXPECT_EQ(QDir(TestDir() + "out").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter("partial"),
                  QStringList());
    }
}

// The publish works on its own copy: while it runs the project is as it was, and the window
// writes the published photos and the places of the blocks into it once the publish has ended.
TEST_F(ProgressWindowTest, TheProjectTakesTheResultsOnlyWhenThePublishHasEnded)
{
    QStringList outFilesDuring;
    int boxWidthDuring = -1;
    StageWatcher packing(PublishStagePack, [&](TFrmProcess &) {
        for (int i = 0; i < project.Images()->Count(); ++i)
            outFilesDuring << project.Images()->Items(i)->OutFile();
        boxWidthDuring = project.Seting()->ImgWidth();
    });
    prompts.answers = {PromptAnswer::Cancel};
    Publish(PublishKind::Movie, TestDir() + "out/trip.swf", &packing);
    ASSERT_EQ(packing.Seen, 1);
    EXPECT_EQ(outFilesDuring, QStringList({"", "", ""})) << "the photos' copies were made by then";
    EXPECT_EQ(boxWidthDuring, 0);

    qint64 previousEnd = 0;
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj &photo = *project.Images()->Items(i);
        EXPECT_TRUE(QFileInfo(photo.OutFile()).isFile()) << i;
        EXPECT_GT(photo.MD5O(), previousEnd) << "packed after the template and the photo before";
        EXPECT_GT(photo.CRTS(), 0);
        previousEnd = photo.MD5O();
    }
    EXPECT_EQ(project.Seting()->ImgWidth(), 720);
    EXPECT_GT(project.Template()->CRTS(), 0u);
    EXPECT_TRUE(project.Modified());
}

// A publish cancelled after its photos were made, or one that failed, leaves the project exactly
// as it was, and takes the photo copies it made with it; those of the last publish stay.
TEST_F(ProgressWindowTest, ACancelledOrFailedPublishChangesNothingInTheProject)
{
    prompts.answers = {PromptAnswer::Cancel};
    Publish(PublishKind::Movie, TestDir() + "out/first.swf");
    // Another size makes new copies of every photo.
    project.Seting()->SetWidth(640);
    project.Seting()->SetHeight(480);
    const QByteArray before = project.XMLText();
    const QStringList copiesBefore = QDir(WorkFolder()).entryList({"*_OutPut*"}, QDir::Files);
    ASSERT_EQ(copiesBefore.size(), 3);

    StageWatcher packing(PublishStagePack, [](TFrmProcess &window) { window.BtnCancel->click(); });
    Publish(PublishKind::Movie, TestDir() + "out/second.swf", &packing);
    ASSERT_EQ(packing.Seen, 1);
    EXPECT_EQ(project.XMLText(), before);
    EXPECT_EQ(QDir(WorkFolder()).entryList({"*_OutPut*"}, QDir::Files), copiesBefore);
    EXPECT_FALSE(QFileInfo::exists(TestDir() + "out/second.swf"));

    // The same for a publish that fails after its photos were made: here, writing the program
    // beside a file that is no folder.
    project.SetCancelRequested(false);
    WriteTestFile(TestDir() + "a-file", "a file, not a folder");
    prompts.messages.clear();
    Publish(PublishKind::Program, TestDir() + "a-file/trip.exe");
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith(LangText("msg_failed_swf"))) << prompts.messages[0].toStdString();
    EXPECT_EQ(project.XMLText(), before);
    EXPECT_EQ(QDir(WorkFolder()).entryList({"*_OutPut*"}, QDir::Files), copiesBefore);
}

} // namespace
