// The main window as people use it: the keyboard (menu commands, pages), undo and redo of what
// one click can lose (deleting, reordering, captions), files dropped from a file manager, and the
// title's unsaved mark.

#include "ShellFixture.h"
#include "shell/bridge/ShockwaveEx.h"
#include "shell/UDroppedFiles.h"
#include "photos/UPhotoList.h"
#include "project/UUserSettings.h"
#include "platform/RegularFile.h"

#include <QLabel>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// Features whose caption dialog writes a caption, as a user typing one would.
class CaptionFeatures final : public TMainFeatures {
public:
    // Writes the caption set on the object and a URL straight onto the photo at position, without
    // any dialog, and skips positions that hold no photo.
    void EditDescription(TWindowHost &window, int position) override
    {
        if (TImageObj *photo = PhotoAt(window.Project(), position)) {
            photo->SetCaption(caption);
            photo->SetURL(QStringLiteral("http://example.org/"));
        }
    }
    // Set by the test before each "SetDesction" command.
    QString caption;
};

} // namespace

class MainWindowUseTest : public ShellTest {
protected:
    // Shows the window and waits until it is active, so key clicks reach the control's widget;
    // EXPECT is used because the helper returns a reference.
    TFrmmain &ShownWindow()
    {
        TFrmmain &main = OpenWindow();
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        return main;
    }

    // Photos a, b, c imported through "AddPhoto"; their IDs in order.
    QList<int> ImportThree()
    {
        // Queues one file-dialog answer that picks all three new pictures at once.
        prompts.files = {{MakePicture(QStringLiteral("a.png")), MakePicture(QStringLiteral("b.png")),
                          MakePicture(QStringLiteral("c.png"))}};
        Command(QStringLiteral("AddPhoto"));
        return Ids();
    }

    // Collects the photo IDs in list order, so reorders and restores can be compared as whole
    // lists.
    QList<int> Ids() const
    {
        QList<int> ids;
        for (int i = 0; i < window->Project().Images()->Count(); ++i)
            ids << window->Project().Images()->Items(i)->ID();
        return ids;
    }

    void Key(QKeyCombination keys)
    {
        // The key goes to the control's widget, as a user's would; delivering the events posted to
        // the window afterwards lets the work the key queued finish before the test checks.
        QTest::keyClick(window->FlashControl()->Widget(), keys.key(), keys.keyboardModifiers());
        QCoreApplication::sendPostedEvents(window.get());
    }
};

TEST_F(MainWindowUseTest, ShortcutsRunTheMenuCommandsAndShowThePages)
{
    ShownWindow();
    // Each shortcut must lead to exactly one recorded call on the features.
    const struct {
        QKeyCombination keys;
        QString call;
    } commands[] = {
        {Qt::CTRL | Qt::Key_N, QStringLiteral("NewProject")},
        {Qt::CTRL | Qt::Key_O, QStringLiteral("OpenProjectDialog")},
        {Qt::CTRL | Qt::Key_S, QStringLiteral("SaveProject")},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, QStringLiteral("SaveProjectAs")},
    };
    for (const auto &command : commands) {
        features->calls.clear();
        Key(command.keys);
        EXPECT_EQ(features->calls, QStringList{command.call}) << command.call.toStdString();
    }
    // Ctrl+1 to Ctrl+4 select pages 0 to 3; for example, Ctrl+3 gives ChangMainIndex with "2".
    for (int page = 0; page < 4; ++page) {
        control->calls.clear();
        Key(Qt::CTRL | Qt::Key(Qt::Key_1 + page));
        EXPECT_EQ(control->calls, QStringList{MakeInvokeText(QStringLiteral("ChangMainIndex"), {QString::number(page)})});
    }
    // F1 opens the help file, which this program folder lacks: nothing happens, no message.
    Key(QKeyCombination(Qt::Key_F1));
    EXPECT_TRUE(prompts.messages.isEmpty());
    // Ctrl+Q closes the window like "Exit"; with photos it asks first.
    AddPhotoToProject(window->Project(), MakePicture(QStringLiteral("p.png")), {}, -1);
    prompts.answers = {PromptAnswer::Cancel};
    Key(Qt::CTRL | Qt::Key_Q);
    EXPECT_EQ(prompts.messages, QStringList{LangText(QStringLiteral("msg_issave"))});
    EXPECT_TRUE(window->isVisible());
    prompts.answers = {PromptAnswer::No};
    // No means close without saving, so the window goes away.
    Key(Qt::CTRL | Qt::Key_Q);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowUseTest, DeletedPhotosComeBackWithTheirTextsAtTheirPlaces)
{
    ShownWindow();
    const QList<int> ids = ImportThree();
    TImageObjList *images = window->Project().Images();
    images->Items(1)->SetCaption(QStringLiteral("Bridge"));
    images->Items(1)->SetDescription(QStringLiteral("At dusk"));
    images->Items(1)->SetURL(QStringLiteral("http://example.org/b"));

    // DelPhoto takes the IDs joined with a trailing dash each, "a-b-", and the count, "2".
    Command(QStringLiteral("DelPhoto"), {QStringLiteral("%1-%2-").arg(ids[0]).arg(ids[1]), QStringLiteral("2")});
    EXPECT_EQ(Ids(), QList<int>{ids[2]});

    // Clearing the log leaves only the UI calls made by the undo.
    control->log.clear();
    Key(Qt::CTRL | Qt::Key_Z);
    // Undo puts both photos back at their old places, before c, with caption, description, URL and
    // source file kept.
    EXPECT_EQ(Ids(), ids);
    EXPECT_EQ(images->Items(1)->Caption(), QStringLiteral("Bridge"));
    EXPECT_EQ(images->Items(1)->Description(), QStringLiteral("At dusk"));
    EXPECT_EQ(images->Items(1)->URL(), QStringLiteral("http://example.org/b"));
    EXPECT_EQ(images->Items(0)->SrcFile(), TestDir() + QStringLiteral("a.png"));
    // The editor UI is given the whole list again, and the status bar says what came back.
    EXPECT_EQ(control->log.mid(0, 2), QStringList({QStringLiteral("ClearAllImage"), QStringLiteral("AddPhoto")}));
    // The last call to the UI carries the restored photos, including the first one's id.
    EXPECT_TRUE(control->calls.last().contains(QStringLiteral("<id>%1</id>").arg(ids[0])));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Undone: Delete 2 photos"));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("LabImageCount"))->text(), QStringLiteral("3 photos"));

    Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(Ids(), QList<int>{ids[2]});
    EXPECT_EQ(window->StatusText(), QStringLiteral("Redone: Delete 2 photos"));
    // After one redo the stack has nothing left to redo, and the status says so.
    Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Nothing to redo"));
}

// What was undone is said for a moment: the note goes with the next command, or by itself after
// a few seconds, and never takes a later status with it.
TEST_F(MainWindowUseTest, TheUndoNoteGoesWithTheNextCommandOrAfterAWhile)
{
    ShownWindow();
    const QList<int> ids = ImportThree();
    // Deleting one photo and undoing it shows the note in the singular.
    Command(QStringLiteral("DelPhoto"), {QStringLiteral("%1-").arg(ids[0]), QStringLiteral("1")});
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Undone: Delete 1 photo"));
    // Any next command, here "Template_Selected", removes the note at once.
    Command(QStringLiteral("Template_Selected"), {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_EQ(window->StatusText(), QString());

    Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Redone: Delete 1 photo"));
    QElapsedTimer waited;
    waited.start();
    // The note is allowed up to 30 seconds to clear itself.
    while (!window->StatusText().isEmpty() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(window->StatusText(), QString());

    Key(Qt::CTRL | Qt::Key_Z);
    // The undo sets the note again; the new status replaces it, and waiting five seconds shows the
    // note's own timer leaves this later status in place.
    window->ShowStatus(QStringLiteral("Adding 3 photos..."));
    waited.restart();
    while (waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Adding 3 photos..."));
}

TEST_F(MainWindowUseTest, ReorderAndCaptionAreUndoneAndRedoneInTurn)
{
    ShownWindow();
    // The window takes ownership of the features; typing keeps a raw pointer so the test can set
    // the caption, and it stays valid while the window holds them.
    auto captions = std::make_unique<CaptionFeatures>();
    CaptionFeatures *typing = captions.get();
    const QList<int> ids = ImportThree();
    window->SetFeatures(std::move(captions));

    // The new order is c, a, b.
    Command(QStringLiteral("RefreshPhoto"), {QStringLiteral("%1-%2-%3-").arg(ids[2]).arg(ids[0]).arg(ids[1])});
    const QList<int> moved{ids[2], ids[0], ids[1]};
    EXPECT_EQ(Ids(), moved);
    typing->caption = QStringLiteral("Harbour");
    // Position 0 now holds c.png, which gets the caption.
    Command(QStringLiteral("SetDesction"), {QStringLiteral("0")});
    const TImageObj *first = window->Project().Images()->Items(0);
    EXPECT_EQ(first->Caption(), QStringLiteral("Harbour"));
    // A dialog closed without a change leaves nothing to undo.
    Command(QStringLiteral("SetDesction"), {QStringLiteral("0")});
    // Only the move and the caption are on the stack, two entries.
    EXPECT_EQ(window->UndoStack().count(), 2);

    // Undoing the caption clears both caption and URL, and the note names the photo's file.
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(first->Caption(), QString());
    EXPECT_EQ(first->URL(), QString());
    EXPECT_EQ(window->StatusText(), QStringLiteral("Undone: Caption of c.png"));
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(Ids(), ids);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Undone: Move photos"));
    // Ctrl+Y redoes like Ctrl+Shift+Z: first the move, then the caption.
    Key(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(Ids(), moved);
    Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(window->Project().Images()->Items(0)->Caption(), QStringLiteral("Harbour"));

    // A new project forgets the history.
    prompts.answers = {PromptAnswer::No};
    Command(QStringLiteral("Menu_New"));
    EXPECT_FALSE(window->UndoStack().canUndo());
}

TEST_F(MainWindowUseTest, TitleNamesTheProjectAndMarksUnsavedChanges)
{
    TFrmmain &main = ShownWindow();
    // A fresh window shows no mark and no project name.
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Vexasoft Lumivue"));
    ImportThree();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("*Untitled - Vexasoft Lumivue"));
    main.SetProjectFileName(TestDir() + QStringLiteral("trip.vlpj"));
    main.Project().SetModified(false);
    // RefreshTitle is needed after changing the name and the modified flag by hand.
    main.RefreshTitle();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("trip - Vexasoft Lumivue"));
    // The caption label mirrors the window title.
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("LabCaption"))->text(), main.windowTitle());
    // Any command that changes the project brings the mark back.
    const QList<int> ids = Ids();
    Command(QStringLiteral("RefreshPhoto"), {QStringLiteral("%1-%2-%3-").arg(ids[1]).arg(ids[0]).arg(ids[2])});
    EXPECT_EQ(main.windowTitle(), QStringLiteral("*trip - Vexasoft Lumivue"));
}

TEST_F(MainWindowUseTest, DroppedPicturesAndFoldersImportWhileOtherFilesAreCounted)
{
    TFrmmain &main = ShownWindow();
    // The dropped folder holds a.png, b.jpg in a subfolder and notes.txt; c.png and readme.md sit
    // outside it, and a remote address is dropped too.
    const QString a = MakePicture(QStringLiteral("drop/a.png"));
    const QString b = MakePicture(QStringLiteral("drop/sub/b.jpg"));
    WriteTestFile(TestDir() + QStringLiteral("drop/notes.txt"), "notes");
    const QString c = MakePicture(QStringLiteral("c.png"));
    WriteTestFile(TestDir() + QStringLiteral("readme.md"), "read me");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(TestDir() + QStringLiteral("drop")), QUrl::fromLocalFile(c),
                  QUrl::fromLocalFile(TestDir() + QStringLiteral("readme.md")),
                  QUrl(QStringLiteral("https://example.org/d.jpg"))});

    // Dragged over the editor UI, the window takes the drag and says what a drop does.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main.FlashControl()->Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(main.findChild<QLabel *>(QStringLiteral("DropHint"))->isVisible());
    // The hint counts c.png as a photo and "drop" as a folder; readme.md and the remote address
    // add nothing to it.
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("DropHint"))->text(),
              QStringLiteral("Drop to add 1 photo and 1 folder of photos at the end of the photo list"));

    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent to the window itself, and the hint is hidden again.
    QCoreApplication::sendEvent(&main, &drop);
    EXPECT_FALSE(main.findChild<QLabel *>(QStringLiteral("DropHint"))->isVisible());
    QCoreApplication::processEvents();
    // Importing finishes later, so the test waits for it before checking.
    WaitForImport();

    QStringList sources;
    for (int i = 0; i < main.Project().Images()->Count(); ++i)
        sources << main.Project().Images()->Items(i)->SrcFile();
    // The folder's pictures, its subfolder included, come before c.png, in the order the items
    // were dropped.
    EXPECT_EQ(sources, QStringList({a, b, c}));
    // The three skipped files are notes.txt, readme.md and the remote address.
    EXPECT_EQ(main.StatusText(), QStringLiteral("3 photos added, 3 other files skipped"));
    // The dropped folder becomes the folder photos were last picked from.
    EXPECT_EQ(main.RecentFolders().Folder(TRecentFolders::PhotoFolder), TestDir() + QStringLiteral("drop"));
}

TEST_F(MainWindowUseTest, PhotosAlreadyInTheProjectAreAskedAboutOncePerChoice)
{
    TFrmmain &main = ShownWindow();
    ImportThree();
    // The same files reached by other paths: a symbolic link and a way through "..".
    ASSERT_TRUE(QFile::link(TestDir() + QStringLiteral("a.png"), TestDir() + QStringLiteral("link.png")));
    QDir().mkpath(TestDir() + QStringLiteral("sub"));
    const QString d = MakePicture(QStringLiteral("d.png")), e = MakePicture(QStringLiteral("e.png"));
    const QString f = MakePicture(QStringLiteral("f.png"));
    const auto sources = [&] {
        QStringList names;
        for (int i = 0; i < main.Project().Images()->Count(); ++i)
            names << QFileInfo(main.Project().Images()->Items(i)->SrcFile()).fileName();
        return names;
    };
    // sub/../b.png reaches b.png through "..", and link.png reaches a.png.
    const QString b = TestDir() + QStringLiteral("sub/../b.png"), a = TestDir() + QStringLiteral("link.png");
    const QString c = TestDir() + QStringLiteral("c.png");
    const struct {
        const char *name;
        QStringList chosen;
        int answer; // the button chosen, -1: the question closed
        QString question;
        QStringList added;
        QString status;
    } cases[] = {
        {"skipped", {a, d, b}, 0, QStringLiteral("2 of these photos are already in the project."), {QStringLiteral("d.png")},
         QStringLiteral("1 photo added, 2 already in the project skipped")},
        {"added again", {e, c}, 1, QStringLiteral("1 of these photos is already in the project."),
         {QStringLiteral("e.png"), QStringLiteral("c.png")}, QStringLiteral("2 photos added")},
        {"closed", {c, b}, -1, QStringLiteral("All 2 of these photos are already in the project."), {},
         QStringLiteral("0 photos added, 2 already in the project skipped")},
        {"one photo", {b}, 1, QStringLiteral("This photo is already in the project."), {QStringLiteral("b.png")},
         QStringLiteral("1 photo added")},
        {"none known", {f}, 0, QString(), {QStringLiteral("f.png")}, QStringLiteral("1 photo added")},
    };
    for (const auto &c : cases) {
        const QStringList before = sources();
        prompts.messages.clear();
        prompts.choices.clear();
        // Queues the button the question is answered with.
        prompts.choose = {c.answer};
        prompts.files = {c.chosen};
        Command(QStringLiteral("AddPhoto"));
        if (c.question.isEmpty()) {
            EXPECT_TRUE(prompts.choices.isEmpty()) << c.name;
            // No question was shown, so the unused answer is dropped to keep it out of the next
            // case.
            prompts.choose.clear();
        } else {
            ASSERT_EQ(prompts.messages.size(), 1) << c.name;
            EXPECT_TRUE(prompts.messages[0].startsWith(c.question)) << c.name << ": " << prompts.messages[0].toStdString();
            // The question offers exactly two buttons, in this order.
            EXPECT_EQ(prompts.choices[0], QStringList({QStringLiteral("Skip Them"), QStringLiteral("Add Again")}));
        }
        EXPECT_EQ(sources(), before + c.added) << c.name;
        EXPECT_EQ(main.StatusText(), c.status) << c.name;
    }

    // A drop asks once too, for all its files.
    QMimeData data;
    // d and e are already in the project and g is new, so answering Skip (0) once adds only g.
    data.setUrls({QUrl::fromLocalFile(d), QUrl::fromLocalFile(e), QUrl::fromLocalFile(MakePicture(QStringLiteral("g.png")))});
    prompts.messages.clear();
    prompts.choose = {0};
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main.FlashControl()->Widget(), &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main, &drop);
    QCoreApplication::processEvents();
    WaitForImport();
    EXPECT_EQ(prompts.messages, QStringList({QStringLiteral("2 of these photos are already in the project.\n\n"
                                                            "Skip them, or add them again as further photos?")}));
    EXPECT_EQ(sources().last(), QStringLiteral("g.png"));
}

// A file manager's address carries each byte of a name that is not UTF-8 percent-encoded: a photo
// and a folder of such names dropped are imported under their bytes, each found, given its own
// thumbnail and not missing.
TEST_F(MainWindowUseTest, DroppedPhotosWhoseNamesAreNotUtf8KeepTheirBytes)
{
    TFrmmain &main = ShownWindow();
    // The folder name ends in a byte that is not valid UTF-8, so it is kept and handled as raw
    // bytes.
    const QByteArray folder = QFile::encodeName(TestDir()) + "caf\xe9";
    // Qt cannot name these files to remove them.
    const std::shared_ptr<void> removal(nullptr, [&folder](void *) { RemoveTree(DecodedFileName(folder)); });
    const QByteArray photo = folder + "/ph\xff" "oto.png", inner = folder + "/s\xe9rie\xff/b\xe9.jpg";
    const QString a = MakePicture(QStringLiteral("a.png")), b = MakePicture(QStringLiteral("b.jpg"));
    // The folders are made and the pictures moved with POSIX calls that take the raw bytes.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/s\xe9rie\xff").constData(), 0755), 0);
    ASSERT_EQ(::rename(QFile::encodeName(a).constData(), photo.constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(b).constData(), inner.constData()), 0);
    QMimeData data;
    // Every byte except '/' is percent-encoded, as a file manager writes such names in a uri-list.
    data.setData(QStringLiteral("text/uri-list"), "file://" + photo.toPercentEncoding("/") + "\r\nfile://" +
                                                   (folder + "/s\xe9rie\xff").toPercentEncoding("/") + "\r\n");
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main, &enter);
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("DropHint"))->text(),
              QStringLiteral("Drop to add 1 photo and 1 folder of photos at the end of the photo list"));

    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main, &drop);
    QCoreApplication::processEvents();
    WaitForImport();

    QList<QByteArray> sources;
    QStringList thumbnails;
    for (int i = 0; i < main.Project().Images()->Count(); ++i) {
        sources << EncodedFileName(main.Project().Images()->Items(i)->SrcFile());
        thumbnails << main.Project().Images()->Items(i)->ThumbFile();
    }
    // Sources are compared as bytes, through EncodedFileName, so both names must be kept exactly.
    EXPECT_EQ(sources, (QList<QByteArray>{photo, inner}));
    EXPECT_EQ(main.StatusText(), QStringLiteral("2 photos added"));
    EXPECT_EQ(MissingFiles(main.Project()), QStringList());
    // Each thumbnail must exist and be a file other than any source.
    for (const QString &thumbnail : thumbnails) {
        EXPECT_TRUE(QFileInfo(thumbnail).isFile()) << thumbnail.toStdString();
        EXPECT_FALSE(sources.contains(EncodedFileName(thumbnail))) << thumbnail.toStdString();
    }
}

TEST_F(MainWindowUseTest, TheDropHintSaysWhatADropDoes)
{
    const QString folder = TestDir() + QStringLiteral("photos");
    QDir().mkpath(folder);
    // Traced: b.PNG counts as a photo whatever the case of its extension; the same folder dropped
    // twice counts as two; music and a project each get their own line; a text file alone gets the
    // "nothing here" note.
    const struct { QStringList files; const char *said; } cases[] = {
        {{QStringLiteral("a.jpg"), QStringLiteral("b.PNG")}, "Drop to add 2 photos at the end of the photo list"},
        {{folder, folder}, "Drop to add 2 folders of photos at the end of the photo list"},
        {{QStringLiteral("song.mp3"), QStringLiteral("trip.vlpj")},
         "Drop to add 1 music file to the music\nDrop to open the project trip.vlpj"},
        {{QStringLiteral("notes.txt")}, "Nothing here to add: drop photos, folders, a project (.vlpj) or music files"},
    };
    for (const auto &[files, said] : cases) {
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(QFileInfo(file).isAbsolute() ? file : TestDir() + file);
        EXPECT_EQ(DropHintText(urls), QString::fromUtf8(said));
    }
}

TEST_F(MainWindowUseTest, DroppedProjectOpensAndDroppedMusicIsAdded)
{
    TFrmmain &main = ShownWindow();
    const QString project = TestDir() + QStringLiteral("trip.vlpj");
    WriteTestFile(project, "<Plexo/>");
    const QString song = TestDir() + QStringLiteral("song.MP3");
    // The song's content is not checked by the drop; only its name is.
    WriteTestFile(song, "not really music");
    const auto dropFiles = [&](const QStringList &files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main, &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main, &drop);
        QCoreApplication::processEvents();
    };
    dropFiles({project});
    EXPECT_EQ(features->calls, QStringList{QStringLiteral("OpenProject ") + project});
    features->calls.clear();
    dropFiles({song});
    EXPECT_EQ(features->calls, QStringList{QStringLiteral("AddMusicFiles ") + song});
    // Adding music also switches the UI to page 2 and sends the music info last.
    EXPECT_TRUE(control->calls.contains(MakeInvokeText(QStringLiteral("ChangMainIndex"), {QStringLiteral("2")})));
    EXPECT_EQ(control->log.last(), QStringLiteral("SetMusicInfo"));
    // Nothing usable: nothing happens but a note.
    WriteTestFile(TestDir() + QStringLiteral("x.txt"), "x");
    features->calls.clear();
    dropFiles({TestDir() + QStringLiteral("x.txt")});
    EXPECT_TRUE(features->calls.isEmpty());
    EXPECT_EQ(main.Project().Images()->Count(), 0);
}

TEST_F(MainWindowUseTest, RecentProjectsKeepTheLastTenAndMarkMissingOnes)
{
    TFrmmain &main = ShownWindow();
    QStringList projects;
    // Twelve projects are named in turn; p10 is never written, so it is missing.
    for (int i = 0; i < 12; ++i) {
        projects << TestDir() + QStringLiteral("p%1.vlpj").arg(i);
        if (i != 10)
            WriteTestFile(projects.last(), "<Plexo/>");
        main.SetProjectFileName(projects.last());
    }
    // After twelve names the list holds p11 down to p2; reopening p5 moves it to the front once,
    // giving p5, p11, p10 and onwards, without p0 or p1.
    main.SetProjectFileName(projects[5]); // opened again: moves to the front
    const QStringList recent = TUserSettings::RecentProjects();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), projects[5]);
    EXPECT_EQ(recent[1], projects[11]);
    EXPECT_FALSE(recent.contains(projects[0]));
    EXPECT_EQ(recent.count(projects[5]), 1);
    // The list is last sent to the UI with a missing flag for each project.
    const QString shown = control->calls.last();
    EXPECT_TRUE(shown.contains(QStringLiteral("SetRecentProjects")));
    EXPECT_TRUE(shown.contains(QStringLiteral("<project missing=\"1\">") + projects[10] + QStringLiteral("</project>")));
    EXPECT_TRUE(shown.contains(QStringLiteral("<project missing=\"0\">") + projects[11] + QStringLiteral("</project>")));

    Command(QStringLiteral("OpenRecent"), {projects[11]});
    EXPECT_EQ(features->calls, QStringList{QStringLiteral("OpenProject ") + projects[11]});
    features->calls.clear();
    // A missing project is not opened; only the status reports it.
    Command(QStringLiteral("OpenRecent"), {projects[10]});
    EXPECT_TRUE(features->calls.isEmpty());
    EXPECT_EQ(main.StatusText(), QStringLiteral("The project is no longer there: ") + projects[10]);
}

TEST_F(MainWindowUseTest, WindowKeepsItsPlaceAndSizeAndResizesByItsEdges)
{
    TFrmmain &main = ShownWindow();
    // (1,1) lies on both the left and top edges; points near the right or bottom border give that
    // edge alone, and the centre gives none.
    EXPECT_EQ(main.ResizeEdgesAt(QPoint(1, 1)), Qt::LeftEdge | Qt::TopEdge);
    EXPECT_EQ(main.ResizeEdgesAt(QPoint(main.width() - 2, main.height() / 2)), Qt::RightEdge);
    EXPECT_EQ(main.ResizeEdgesAt(QPoint(main.width() / 2, main.height() - 1)), Qt::BottomEdge);
    EXPECT_EQ(main.ResizeEdgesAt(QPoint(main.width() / 2, main.height() / 2)), Qt::Edges());

    // The size set before closing comes back when a new window opens.
    main.setGeometry(40, 50, 760, 560);
    ASSERT_TRUE(main.close());
    TFrmmain &again = OpenWindow();
    EXPECT_EQ(again.size(), QSize(760, 560));
}

TEST_F(MainWindowUseTest, PhotoDialogStartsInTheDesktopsPicturesFolderOrHome)
{
    TFrmmain &main = ShownWindow();
    const QString home = QDir::homePath();
    // The desktop's folder names are read from user-dirs.dirs in the home's .config folder.
    const QString config = home + QStringLiteral("/.config/user-dirs.dirs");
    const struct {
        const char *name;
        QString userDirs;   // the desktop's folder names; empty: none written
        QString makeFolder; // made before the dialog opens; empty: none
        QString expected;
    } cases[] = {
        {"named by the desktop", QStringLiteral("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"), home + QStringLiteral("/Bilder"),
         home + QStringLiteral("/Bilder")},
        {"named but not there", QStringLiteral("XDG_PICTURES_DIR=\"$HOME/Fotos\"\n"), QString(), home},
        {"the usual name", QString(), home + QStringLiteral("/Pictures"), home + QStringLiteral("/Pictures")},
    };
    for (const auto &c : cases) {
        QFile::remove(config);
        if (!c.userDirs.isEmpty())
            WriteTestFile(config, c.userDirs.toUtf8());
        if (!c.makeFolder.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.makeFolder));
        }
        main.RecentFolders().Load(); // never picked photos
        prompts.dialogs.clear();
        Command(QStringLiteral("AddPhoto"));
        // Each "AddPhoto" opens exactly one file dialog.
        ASSERT_EQ(prompts.dialogs.size(), 1u) << c.name;
        EXPECT_EQ(prompts.dialogs[0].initialFolder, c.expected) << c.name;
    }
    // The folder of the last pick, kept for the user's next run; once it is gone, Pictures again.
    prompts.files = {{MakePicture(QStringLiteral("trip/a.png"))}};
    Command(QStringLiteral("AddPhoto"));
    // The photo just added makes the close ask; No closes without saving.
    prompts.answers = {PromptAnswer::No}; // not saved
    ASSERT_TRUE(main.close());
    TFrmmain &again = OpenWindow();
    prompts.dialogs.clear();
    // The new window starts in trip, kept from the last run; once trip is removed it falls back to
    // Pictures, made by the third case.
    Command(QStringLiteral("AddPhoto"));
    QDir(TestDir() + QStringLiteral("trip")).removeRecursively();
    Command(QStringLiteral("AddPhoto"));
    ASSERT_EQ(prompts.dialogs.size(), 2u);
    EXPECT_EQ(prompts.dialogs[0].initialFolder, TestDir() + QStringLiteral("trip"));
    EXPECT_EQ(prompts.dialogs[1].initialFolder, home + QStringLiteral("/Pictures"));
    again.close();
}

TEST_F(MainWindowUseTest, FileDialogsStartWhereTheUserWorks)
{
    TFrmmain &main = ShownWindow();
    // Pictures is made so the first dialog can start there.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    // Never picked photos: the Pictures folder; afterwards the folder of the last pick.
    prompts.files = {{MakePicture(QStringLiteral("trip/a.png"))}};
    // The queued answer serves only the first dialog; the second one starts in the folder of that
    // pick.
    Command(QStringLiteral("AddPhoto"));
    Command(QStringLiteral("AddPhoto"));
    ASSERT_EQ(prompts.dialogs.size(), 2u);
    EXPECT_EQ(prompts.dialogs[0].initialFolder, pictures);
    EXPECT_EQ(prompts.dialogs[1].initialFolder, TestDir() + QStringLiteral("trip"));

    // Projects open from the folder the last one was saved in.
    main.RecentFolders().SetFolder(TRecentFolders::ProjectFolder, TestDir() + QStringLiteral("projects"));
    // Plain TMainFeatures are put in so that "Menu_Open" opens a project dialog, recorded as the
    // third dialog.
    window->SetFeatures(std::make_unique<TMainFeatures>());
    Command(QStringLiteral("Menu_Open"));
    ASSERT_EQ(prompts.dialogs.size(), 3u);
    EXPECT_EQ(prompts.dialogs[2].initialFolder, TestDir() + QStringLiteral("projects"));
}
