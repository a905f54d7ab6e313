// The main window: start-up defaults, the recent-folders file, shape, close query and close,
// and the single running instance.

#include "ShellFixture.h"
#include "photos/UPhotoList.h"
#include "platform/SingleInstance.h"
#include "platform/WindowMessages.h"
#include "platform/UPublicFunction.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Adds nothing to ShellTest, so every test here works through its helpers: OpenWindow, the
// scripted prompts, the recording features and the recording control.
class MainWindowTest : public ShellTest {};

TEST_F(MainWindowTest, StartsWithTheProjectDefaultsAndLabels)
{
    // These files are written before OpenWindow so that start-up finds them: a default preview
    // image in the program folder, an older image under the user data folder that start-up must
    // overwrite, and a program-folder file whose path the control is expected to report through
    // Movie().
    WriteTestFile(ProgramDir() + QStringLiteral("Res/Images/testPic1.jpeg"), "default 1");
    WriteTestFile(UserDataFolder() + QStringLiteral("images/testPic1.jpeg"), "old");
    WriteTestFile(ProgramDir() + QStringLiteral("libavcodec.dll"), "movie");
    TFrmmain &main = OpenWindow();
    const TSeting *seting = main.Project().Seting();
    // A fresh project is expected to be 960 by 540, at image quality 85, with looping music and
    // the st_169 output type.
    EXPECT_EQ(seting->Width(), 960);
    EXPECT_EQ(seting->Height(), 540);
    EXPECT_EQ(seting->ImgQuality(), 85);
    EXPECT_TRUE(seting->MusicLoop());
    EXPECT_EQ(seting->OutType(), st_169);
    // The template defaults are light on, a five-unit auto delay, st_Drag and template 0.
    const TTemplate *templ = main.Project().Template();
    EXPECT_TRUE(templ->UseLight());
    EXPECT_EQ(templ->AutoDelay(), 5);
    EXPECT_EQ(templ->DragType(), st_Drag);
    EXPECT_EQ(templ->TemplateID(), 0);
    // The default preview images are copied over the preview folder, whatever its case.
    EXPECT_EQ(ReadTestFile(PreviewImagePath(1)), "default 1");
    // The control is given the path of the program-folder file written above.
    EXPECT_EQ(control->Movie(), ProgramDir() + QStringLiteral("libavcodec.dll"));
    // An empty, unsaved project shows no photos and the "Untitled" name.
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("LabImageCount"))->text(), QStringLiteral("0 photos"));
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("lblFileName"))->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("LabCaption"))->text(), QStringLiteral("Vexasoft Lumivue"));
    EXPECT_EQ(main.objectName(), QStringLiteral("Frmmain"));
}

TEST_F(MainWindowTest, RecentFoldersFileIsUsedOnlyWithExactlyThreeLines)
{
    const QString file = RecentFoldersFile();
    const QString working = DocumentsFolder() + QStringLiteral("/Vexasoft Lumivue/");
    // The fallback for anything but three lines: the program's images folder, then the working
    // folder under Documents for both other entries.
    const QStringList defaults{ProgramDir() + QStringLiteral("Res/images"), working, working};
    struct Case {
        QByteArray text;
        QStringList expected;
    };
    // Traced: two lines give the defaults; three CRLF lines are taken as they are; three LF lines
    // whose last is empty give "a", "b", ""; four lines and an empty file give the defaults.
    const Case cases[] = {
        {"a\r\nb\r\n", defaults},
        {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"a\nb\n\n", {"a", "b", ""}},
        {"a\r\nb\r\nc\r\nd\r\n", defaults},
        {"", defaults},
    };
    // Each case rewrites the file and loads a new TRecentFolders, so no state carries over between
    // cases; on failure the raw text is printed.
    for (const Case &c : cases) {
        WriteTestFile(file, c.text);
        TRecentFolders folders;
        folders.Load();
        EXPECT_EQ(folders.Lines(), c.expected) << c.text.constData();
    }
    // Falling back to the defaults leaves the working folder created on disk.
    EXPECT_TRUE(QFileInfo(working).isDir());
    // The photo folder is found whatever the case of its name on disk.
    QDir().mkpath(ProgramDir() + QStringLiteral("Res/Images"));
    // An empty file forces the defaults, which spell "Res/images", while the folder made on disk
    // is "Res/Images"; Folder must return the spelling that exists.
    WriteTestFile(file, "");
    TRecentFolders shipped;
    shipped.Load();
    EXPECT_EQ(shipped.Folder(TRecentFolders::PhotoFolder), ProgramDir() + QStringLiteral("Res/Images"));

    // Save writes all three entries back with CRLF endings, changing only the third line, which is
    // where OutputFolder is kept.
    WriteTestFile(file, "a\r\nb\r\nc\r\n");
    TRecentFolders folders;
    folders.Load();
    folders.SetFolder(TRecentFolders::OutputFolder, QStringLiteral("/out"));
    folders.Save();
    EXPECT_EQ(ReadTestFile(file), "a\r\nb\r\n/out\r\n");
}

TEST_F(MainWindowTest, WindowHasRoundedCornersAndMaximisesToTheWorkArea)
{
    TFrmmain &main = OpenWindow();
    main.show();
    const QRegion mask = main.mask();
    // Both top corners fall outside the mask, while (6,6) and the middle of the top edge are
    // inside it, so only a few pixels at each corner are cut away.
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(main.width() - 1, 0)));
    EXPECT_TRUE(mask.contains(QPoint(6, 6)));
    EXPECT_TRUE(mask.contains(QPoint(main.width() / 2, 0)));
    // The control's widget fills the "Pan" panel exactly.
    EXPECT_EQ(control->Widget()->size(), main.findChild<QWidget *>(QStringLiteral("Pan"))->size());

    auto *maximise = main.findChild<QToolButton *>(QStringLiteral("Btnmax"));
    auto *normal = main.findChild<QToolButton *>(QStringLiteral("BtnNormal"));
    // Btnmax and BtnNormal share one position, and only one of them is visible at a time.
    EXPECT_EQ(maximise->pos(), normal->pos());
    maximise->click();
    // The state change is only applied once pending events run, so each check follows
    // processEvents.
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.isMaximized());
    // Maximising fills the screen's available geometry, not the whole screen.
    EXPECT_EQ(main.geometry(), main.screen()->availableGeometry());
    EXPECT_TRUE(normal->isVisibleTo(&main));
    EXPECT_FALSE(maximise->isVisibleTo(&main));
    normal->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isMaximized());
    EXPECT_TRUE(maximise->isVisibleTo(&main));

    // A double click on the title bar toggles between maximised and normal.
    auto *title = main.findChild<QLabel *>(QStringLiteral("Image3"));
    // The event is sent straight to the Image3 label, with the same local and scene position,
    // (40,10).
    const auto doubleClick = [&] {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(40, 10), QPointF(40, 10),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(title, &event);
        QCoreApplication::processEvents();
    };
    doubleClick();
    EXPECT_TRUE(main.isMaximized());
    doubleClick();
    EXPECT_FALSE(main.isMaximized());
}

TEST_F(MainWindowTest, CloseQueryAsksOnlyForUnsavedPhotos)
{
    // titled sets the project file name; answers are queued for the prompts; saveResult is what
    // the recorded save returns; asked is whether any prompt was shown; saved is the expected
    // recorded calls joined by commas.
    struct Case {
        int photos;
        bool titled;
        bool modified;
        std::deque<PromptAnswer> answers;
        bool saveResult;
        bool asked;
        bool mayClose;
        const char *saved;
    };
    // No photos closes without a question even when modified. An untitled project with photos: No
    // closes without saving, Cancel stays, and Yes calls SaveProjectAs, closing only if that
    // succeeds. A titled project is asked about only when modified, and Yes saves to its own file.
    const Case cases[] = {
        {0, false, true, {}, true, false, true, ""},
        {1, false, true, {PromptAnswer::No}, true, true, true, ""},
        {1, false, true, {PromptAnswer::Cancel}, true, true, false, ""},
        {1, false, true, {PromptAnswer::Yes}, false, true, false, "SaveProjectAs"},
        {1, false, true, {PromptAnswer::Yes}, true, true, true, "SaveProjectAs"},
        {1, true, false, {}, true, false, true, ""},
        {1, true, true, {PromptAnswer::Yes}, true, true, true, "SaveProjectTo /p/trip.vlpj"},
        {1, true, true, {PromptAnswer::Cancel}, true, true, false, ""},
    };
    for (const Case &c : cases) {
        // Each case opens a new window, so photos and names from earlier cases do not carry over.
        TFrmmain &main = OpenWindow();
        for (int i = 0; i < c.photos; ++i)
            AddPhotoToProject(main.Project(), QStringLiteral("/p/%1.jpg").arg(i), {}, -1);
        if (c.titled)
            main.SetProjectFileName(QStringLiteral("/p/trip.vlpj"));
        main.Project().SetModified(c.modified);
        prompts.messages.clear();
        prompts.answers = c.answers;
        features->saveResult = c.saveResult;
        EXPECT_EQ(main.CloseQuery(), c.mayClose);
        EXPECT_EQ(!prompts.messages.isEmpty(), c.asked);
        EXPECT_EQ(features->calls.join(u','), QString::fromLatin1(c.saved));
    }
}

TEST_F(MainWindowTest, ClosingWritesTheRecentFoldersAndRemovesTheWorkFolder)
{
    TFrmmain &main = OpenWindow();
    // A file inside the work folder shows that closing removes the folder together with its
    // contents.
    WriteTestFile(WorkFolder() + QStringLiteral("x_thumb.jpeg"), "thumb");
    main.RecentFolders().SetFolder(TRecentFolders::PhotoFolder, QStringLiteral("/photos"));
    main.show();
    // The project has no photos, so the close query lets the window close without asking.
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(QFileInfo::exists(WorkFolder()));
    // The photo folder is the first line of the recent-folders file.
    EXPECT_TRUE(ReadTestFile(RecentFoldersFile()).startsWith("/photos\r\n"));
    // Menu_Exit runs the same close query: with unsaved photos and Cancel, the window stays.
    TFrmmain &second = OpenWindow();
    // The language is loaded so that LangText gives the same text the window shows.
    LoadProgramLanguage();
    AddPhotoToProject(second.Project(), QStringLiteral("/p/a.jpg"), {}, -1);
    second.show();
    prompts.answers = {PromptAnswer::Cancel};
    Command(QStringLiteral("Menu_Exit"));
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(prompts.messages.last(), LangText(QStringLiteral("msg_issave")));
}

TEST_F(MainWindowTest, ProjectNamedOnTheCommandLineOpensOnceTheUIIsReady)
{
    const QString project = TestDir() + QStringLiteral("trip.vlpj");
    WriteTestFile(project, "<Plexo/>");
    OpenWindow({project});
    // Opening waits for the UI: nothing is opened before the "InitComplate" command arrives.
    EXPECT_TRUE(features->calls.isEmpty());
    Command(QStringLiteral("InitComplate"));
    EXPECT_EQ(features->calls, QStringList({QStringLiteral("OpenProject ") + project}));
    // A command-line path that does not exist is never passed on to OpenProject.
    OpenWindow({TestDir() + QStringLiteral("missing.vlpj")});
    Command(QStringLiteral("InitComplate"));
    EXPECT_TRUE(features->calls.isEmpty());
}

namespace {

// The process id plus a counter gives each call its own channel name, so separate tests and test
// runs never claim the same channel.
QString uniqueChannelName()
{
    static int serial = 0;
    return QStringLiteral("LumivueTest-%1-%2").arg(getpid()).arg(++serial);
}

// Runs the event loop until `done` or two seconds passed.
template <typename Done>
void waitFor(Done done)
{
    // Polls in 20 ms slices and returns either way after 2000 ms, so the caller must still check
    // the outcome.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST_F(MainWindowTest, SecondInstanceForwardsItsPathToTheRunningOne)
{
    const QString name = uniqueChannelName();
    TInstanceChannel first(name);
    ASSERT_TRUE(first.Claim());
    TFrmmain &main = OpenWindow();
    // Messages reaching the claimed channel are handed to the window as a second start's messages
    // would be.
    QObject::connect(&first, &TInstanceChannel::messageReceived, &main,
                     [&main](const InstanceMessage &message) { main.HandleInstanceMessage(message); });

    const QString project = TestDir() + QStringLiteral("trip.vlpj");
    WriteTestFile(project, "<Plexo/>");
    TInstanceChannel second(name);
    // The name is already claimed by first, so second can only forward.
    EXPECT_FALSE(second.Claim());
    ASSERT_TRUE(second.Forward({TInstanceChannel::CopyDataMessage(project),
                                TInstanceChannel::CopyDataMessage(TestDir() + QStringLiteral("gone.vlpj"))}));
    // Waits for the first open, then lets the second message run, so the check also shows that the
    // missing gone.vlpj is never opened.
    waitFor([&] { return !features->calls.isEmpty(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(features->calls, QStringList({QStringLiteral("OpenProject ") + project}));

    // A foreign sender's text without "##" names no file.
    const QString bare = project + QChar(0);
    // The bytes are the path's raw UTF-16 with its trailing NUL, size() * 2 bytes long, and no
    // "##" marker, so no path comes out.
    EXPECT_EQ(TInstanceChannel::PathFromCopyData(QByteArray(
                  reinterpret_cast<const char *>(bare.utf16()), bare.size() * 2)),
              QString());
}

TEST_F(MainWindowTest, APromptOpenWhileTheSenderHangsUpKeepsTheRunningInstanceAlive)
{
    const QString name = uniqueChannelName();
    TInstanceChannel first(name);
    ASSERT_TRUE(first.Claim());
    TFrmmain &main = OpenWindow();
    // Each forwarded path is met by a prompt, as opening a changed project asks to save it: a
    // nested event loop, during which the second start sends the rest and hangs up.
    QObject::connect(&first, &TInstanceChannel::messageReceived, &main, [&main](const InstanceMessage &message) {
        // A 150 ms nested event loop runs before each message is handled, as a modal prompt would,
        // so the next message arrives while the first is still open.
        QEventLoop prompt;
        QTimer::singleShot(150, &prompt, &QEventLoop::quit);
        prompt.exec();
        main.HandleInstanceMessage(message);
    });
    const QString trip = TestDir() + QStringLiteral("trip.vlpj");
    const QString beach = TestDir() + QStringLiteral("beach.vlpj");
    WriteTestFile(trip, "<Plexo/>");
    WriteTestFile(beach, "<Plexo/>");
    TInstanceChannel second(name);
    ASSERT_TRUE(second.Forward({TInstanceChannel::CopyDataMessage(trip), TInstanceChannel::CopyDataMessage(beach)}));
    // Both projects must be opened, in the order they were sent, despite the nesting.
    waitFor([&] { return features->calls.size() == 2; });
    EXPECT_EQ(features->calls, QStringList({QStringLiteral("OpenProject ") + trip, QStringLiteral("OpenProject ") + beach}));
}

TEST_F(MainWindowTest, RestoringTheWindowKeepsItMaximised)
{
    TFrmmain &main = OpenWindow();
    main.show();
    main.findChild<QToolButton *>(QStringLiteral("Btnmax"))->click();
    // X11 reports a minimised window as minimised only, forgetting that it was maximised.
    const auto minimise = [&main] {
        main.findChild<QToolButton *>(QStringLiteral("BtnMin"))->click();
        // Setting the state by hand after the click mirrors what X11 reports, leaving only
        // WindowMinimized, so the window itself must remember that it was maximised.
        main.setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
    };
    minimise();
    ASSERT_TRUE(main.isMinimized());
    // Restoring is tried both ways: a posted Restore message and a second start's CopyData message
    // that carries no data.
    for (const bool secondStart : {false, true}) {
        if (secondStart)
            main.HandleInstanceMessage({WindowMessage::CopyData, 0, 0, {}});
        else
            PostWindowMessage(&main, WindowMessage::Restore);
        QCoreApplication::processEvents();
        EXPECT_FALSE(main.isMinimized()) << secondStart;
        EXPECT_TRUE(main.isMaximized()) << secondStart;
        minimise();
    }
    // A window minimised from the normal state comes back normal.
    main.findChild<QToolButton *>(QStringLiteral("BtnNormal"))->click();
    minimise();
    PostWindowMessage(&main, WindowMessage::Restore);
    QCoreApplication::processEvents();
    // WindowActive is masked out because whether the window is active depends on the window
    // manager, not on the restore.
    EXPECT_EQ(main.windowState() & ~Qt::WindowActive, Qt::WindowNoState);
}

TEST_F(MainWindowTest, StartEndsWhenNoControlCanBeMadeOrAnotherInstanceRuns)
{
    // A factory that throws AppError stands for a control that cannot be created.
    const FlashControlFactory failing = []() -> std::unique_ptr<TShockwaveFlash> {
        throw AppError(QStringLiteral("no Qt Quick"));
    };
    const FlashControlFactory working = [] {
        return std::unique_ptr<TShockwaveFlash>(std::make_unique<TRecordingFlashControl>());
    };
    const QString name = uniqueChannelName();
    TInstanceChannel first(name);
    // CheckBeforeWindow gives an exit code when start-up must end: 1 here, after a single message
    // with its caption.
    EXPECT_EQ(CheckBeforeWindow(failing, {}, first), 1);
    EXPECT_EQ(prompts.messages, QStringList({LangText(QStringLiteral("msg_adobe_flash_player"))}));
    EXPECT_EQ(prompts.captions, QStringList({LangText(QStringLiteral("msg_flash_player_detection"))}));
    // No exit code means start-up goes on, and first is then the channel that later starts send
    // to.
    EXPECT_EQ(CheckBeforeWindow(working, {}, first), std::nullopt);

    QList<InstanceMessage> received;
    QObject::connect(&first, &TInstanceChannel::messageReceived,
                     [&](const InstanceMessage &message) { received << message; });
    TInstanceChannel second(name);
    // A second start ends with 0 after sending two messages: Restore first, then the path as
    // CopyData.
    EXPECT_EQ(CheckBeforeWindow(working, {QStringLiteral("/p/trip.vlpj")}, second), 0);
    waitFor([&] { return received.size() == 2; });
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].message, quint32(WindowMessage::Restore));
    EXPECT_EQ(TInstanceChannel::PathFromCopyData(received[1].data), QStringLiteral("/p/trip.vlpj"));

    // A path relative to the second start's folder names the same file for the running instance.
    QDir().mkpath(TestDir());
    // The relative path is resolved against the current folder of the start that sends it; the
    // folder is set back afterwards so later tests are not affected.
    const QString started = QDir::currentPath();
    QDir::setCurrent(TestDir());
    EXPECT_EQ(CheckBeforeWindow(working, {QStringLiteral("trips/trip.vlpj")}, second), 0);
    QDir::setCurrent(started);
    waitFor([&] { return received.size() == 4; });
    ASSERT_EQ(received.size(), 4);
    // Messages 2 and 3 come from the second send; the fourth carries the absolute path.
    EXPECT_EQ(TInstanceChannel::PathFromCopyData(received[3].data), TestDir() + QStringLiteral("trips/trip.vlpj"));
}

TEST_F(MainWindowTest, WithoutAControlTheWindowOpensAndSkipsUICalls)
{
    // The window is built directly with a factory that throws, so no control exists.
    window = std::make_unique<TFrmmain>(
        []() -> std::unique_ptr<TShockwaveFlash> { throw AppError(QStringLiteral("no Qt Quick")); },
        QStringList());
    EXPECT_EQ(window->FlashControl(), nullptr);
    EXPECT_EQ(prompts.messages, QStringList({LangText(QStringLiteral("msg_you_need_the_last"))}));
    // With no control, CallUI does nothing instead of throwing.
    EXPECT_NO_THROW(window->CallUI(QStringLiteral("ClearAllImage")));
}

TEST_F(MainWindowTest, ACrashedInstanceLeavesNothingThatBlocksTheNextStart)
{
    const QString name = uniqueChannelName();
    // The child claims the channel and then kills itself: SIGKILL, which gives no chance to clean
    // up, if the claim worked, SIGTERM if it did not, so the parent can tell which happened.
    const pid_t child = fork();
    if (child == 0) {
        TInstanceChannel crashing(name);
        const bool claimed = crashing.Claim();
        ::kill(getpid(), claimed ? SIGKILL : SIGTERM);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // SIGKILL proves that the child held the claim when it died; the next Claim must still
    // succeed.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    TInstanceChannel next(name);
    EXPECT_TRUE(next.Claim());
}
