// New, Open, Save and Save As on the main window with its real features, a recording control
// and scripted prompts.
#include "DialogFixture.h"
#include "shell/dialogs/UMsgBox.h"
#include "shell/UProjectCommands.h"
#include "photos/UWorkFiles.h"
#include "project/ProjectFile.h"

#include "platform/UCommonPart.h"
#include "platform/UPublicFunction.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Fixture that opens the program's main window with its real features. The Flash control is
// swapped for a recording one, so tests can read which calls the window made and in what order.
class ProjectCommandsTest : public DialogTest {
protected:
    // The main window with the program's own features.
    TFrmmain &OpenRealWindow()
    {
        // Assigning a new window destroys the previous one, so each call acts as a fresh run of
        // the program. The lambda hands ownership of the recording control to the window and keeps
        // only a raw pointer in control. That pointer belongs to the current window and is
        // replaced by the next call.
        window = std::make_unique<TFrmmain>(
            [this] {
                auto made = std::make_unique<TRecordingFlashControl>();
                control = made.get();
                return std::unique_ptr<TShockwaveFlash>(std::move(made));
            },
            QStringList());
        return *window;
    }

    // The project belongs to the current window. References taken before a later OpenRealWindow
    // point into the destroyed window, so tests copy any paths they still need before reopening.
    TProjItem &Project() { return window->Project(); }

    // The photo is added to the current window's project, and the reference stays valid only as
    // long as that window does.
    TImageObj &AddSourcePhoto(const QString &name)
    {
        return AddPhoto(Project(), MakePicture(name));
    }

    // Gives the photo an edited copy, its edit script and its thumbnail in the work folder.
    void MarkEdited(TImageObj &photo, const QString &stem)
    {
        // Paths are built by plain concatenation, so WorkFolder must end with a separator. For
        // stem "b" this gives b_edt.jpeg and b_thumb.jpeg, and EditScriptPath gives the script
        // beside the edited copy (b_edt.xml in the companion test).
        const QString work = WorkFolder();
        photo.SetEditFile(work + stem + "_edt.jpeg");
        photo.SetThumbFile(work + stem + "_thumb.jpeg");
        WriteTestFile(photo.EditFile(), "edited " + stem.toUtf8());
        WriteTestFile(EditScriptPath(photo.EditFile()), "<ImageProcess/>");
        WriteTestFile(photo.ThumbFile(), "thumb " + stem.toUtf8());
        // The flag is set only after all three files exist, so anything that reads an edited photo
        // finds its files.
        photo.SetISEdit(true);
    }

    // Saved("") yields the projects folder with a trailing slash, which the tests pass to mkpath.
    QString Saved(const QString &name) { return TestDir() + "projects/" + name; }
};

// The suffix check looks only at the last four characters and ignores case. "trip" gains ".vlpj",
// "trip.VLPJ" is kept, and "tripvlpj" is kept too because it already ends in "vlpj" even without a
// dot.
TEST_F(ProjectCommandsTest, SaveAsAppendsTheSuffixUnlessTheLastFourCharactersAreIt)
{
    OpenRealWindow();
    AddSourcePhoto("a.png");
    QDir().mkpath(Saved(""));
    const std::pair<const char *, const char *> cases[] = {
        {"trip", "trip.vlpj"}, {"trip.VLPJ", "trip.VLPJ"}, {"tripvlpj", "tripvlpj"}};
    for (const auto &[typed, written] : cases) {
        prompts.saveNames = {Saved(typed)};
        EXPECT_TRUE(window->Features().SaveProjectAs(*window)) << typed;
        EXPECT_TRUE(QFileInfo(Saved(written)).isFile()) << typed;
        EXPECT_EQ(window->ProjectFileName(), Saved(written));
        EXPECT_FALSE(Project().Modified());
    }
    // Only the last dialog is checked; the filter uses the "description|pattern" form.
    EXPECT_EQ(prompts.dialogs.back().filter, "Project File (*.vlpj)|*.vlpj");
    // The remembered project folder is the saved file's folder, with no trailing slash.
    EXPECT_EQ(window->RecentFolders().Folder(TRecentFolders::ProjectFolder), TestDir() + "projects");
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ProjectCommandsTest, SaveAsRefusesBadNamesAndKeepsAnExistingProjectOnNo)
{
    OpenRealWindow();
    AddSourcePhoto("a.png");
    // Names containing ":" or "?" are refused with msg_invalid_file before anything is written.
    // Each refusal adds one Warning icon, which is why the icon list below starts with two
    // Warnings.
    for (const char *bad : {"a:b", "what?"}) {
        prompts.saveNames = {Saved(bad)};
        EXPECT_FALSE(window->Features().SaveProjectAs(*window));
        EXPECT_EQ(prompts.messages.takeLast(), LangText("msg_invalid_file"));
        EXPECT_FALSE(QFileInfo::exists(Saved(bad) + ".vlpj"));
    }
    WriteTestFile(Saved("trip.vlpj"), "older project");
    prompts.saveNames = {Saved("trip")};
    // Answering No to the overwrite question makes Save As return false. The older file keeps its
    // text and the project stays untitled.
    prompts.answers = {PromptAnswer::No};
    EXPECT_FALSE(window->Features().SaveProjectAs(*window));
    EXPECT_EQ(prompts.messages.takeLast(), LangText("msg_projectexists"));
    EXPECT_EQ(prompts.captions.takeLast(), "");
    EXPECT_EQ(prompts.icons, std::vector<PromptIcon>({PromptIcon::Warning, PromptIcon::Warning, PromptIcon::Question}));
    EXPECT_EQ(ReadTestFile(Saved("trip.vlpj")), "older project");
    EXPECT_TRUE(window->ProjectFileName().isEmpty());

    // Yes replaces the older file with a real project, which is recognised by the "<Plexo" text it
    // contains.
    prompts.saveNames = {Saved("trip")};
    prompts.answers = {PromptAnswer::Yes};
    EXPECT_TRUE(window->Features().SaveProjectAs(*window));
    EXPECT_TRUE(ReadTestFile(Saved("trip.vlpj")).contains("<Plexo"));
}

// The companion folder sits beside the project file and takes its name with the dot turned into an
// underscore: Trip.vlpj gives Trip_vlpj. The unedited a.png adds nothing; the edited b.png adds
// its copy, script and thumbnail.
TEST_F(ProjectCommandsTest, CompanionFolderHoldsTheThreeFilesOfEachEditedPhotoOnly)
{
    OpenRealWindow();
    AddSourcePhoto("a.png");
    TImageObj &edited = AddSourcePhoto("b.png");
    MarkEdited(edited, "b");
    const QString path = Saved("Trip.vlpj");
    ASSERT_TRUE(window->Features().SaveProjectTo(*window, path));
    const QString companion = TestDir() + "projects/Trip_vlpj";
    EXPECT_EQ(CompanionFolder(path), companion);
    EXPECT_EQ(QDir(companion).entryList(QDir::Files, QDir::Name), QStringList({"b_edt.jpeg", "b_edt.xml", "b_thumb.jpeg"}));

    // The edit undone: saving again leaves no companion folder.
    edited.SetISEdit(false);
    ASSERT_TRUE(window->Features().SaveProjectTo(*window, path));
    EXPECT_FALSE(QFileInfo::exists(companion));
}

TEST_F(ProjectCommandsTest, OpenRemovesAndListsMissingFilesAndRestoresEditedCopies)
{
    OpenRealWindow();
    AddSourcePhoto("a.png");
    TImageObj &second = AddSourcePhoto("b.png");
    MarkEdited(AddSourcePhoto("c.png"), "c");
    const QString lost = second.SrcFile();
    const QString path = Saved("Trip.vlpj");
    ASSERT_TRUE(window->Features().SaveProjectTo(*window, path));
    // The second photo's source is deleted after saving, so the project file still names it when
    // it is opened.
    QFile::remove(lost);
    // Items(2) is c, the third photo added. Its path is read here because the window holding this
    // project is replaced below.
    const QString editedCopy = Project().Images()->Items(2)->EditFile();
    // With the work folder gone, the edited copy can only come back from the companion folder.
    DeleteFolder(WorkFolder());

    // Another window run: a fresh window opens the project.
    OpenRealWindow();
    QStringList listed;
    QString text;
    // The handler runs while the modal message box is shown. It reads the listed files and the
    // text, then closes the box with OK.
    WhenShown<TFrmMsgBox>([&](TFrmMsgBox &box) {
        for (int i = 0; i < box.filelist->count(); ++i)
            listed << box.filelist->item(i)->text();
        text = box.lblCode->text();
        box.BtnOk->click();
    });
    window->Features().OpenProject(*window, path);
    // Only the missing source is listed and its photo is dropped, so the count goes from 3 to 2.
    // The project is marked modified because it no longer matches the file on disk.
    EXPECT_EQ(listed, QStringList({lost}));
    EXPECT_EQ(text, MissingFilesText("Trip.vlpj"));
    ASSERT_EQ(Project().Images()->Count(), 2);
    EXPECT_TRUE(Project().Modified());
    EXPECT_EQ(window->ProjectFileName(), path);
    // The edited copy and its script come back at the same path in the new work folder.
    EXPECT_EQ(ReadTestFile(editedCopy), "edited c");
    EXPECT_EQ(ReadTestFile(EditScriptPath(editedCopy)), "<ImageProcess/>");
    // The project joins the recent ones; the grid is told the photos' dates and captions, the
    // pages its template, music and last output.
    EXPECT_EQ(control->log, QStringList({"ClearAllImage", "SetRecentProjects", "AddPhoto", "SetPhotoDetails", "ChangMainIndex",
                                         "SetTemplateInfo", "SelectTemplate", "SetMusicInfo", "SetPublishInfo"}));
}

TEST_F(ProjectCommandsTest, LocatedFilesKeepTheirTextsAndFilesThatMovedTogetherAreFoundTogether)
{
    OpenRealWindow();
    AddSourcePhoto("a.png");
    TImageObj &second = AddSourcePhoto("b.png");
    second.SetCaption("Bridge");
    second.SetDescription("At dusk");
    second.SetURL("http://example.org/b");
    AddSourcePhoto("c.png");
    const QString path = Saved("Trip.vlpj");
    ASSERT_TRUE(window->Features().SaveProjectTo(*window, path));
    // a and b moved together; c is gone for good.
    QDir().mkpath(TestDir() + "moved");
    ASSERT_TRUE(QFile::rename(TestDir() + "a.png", TestDir() + "moved/a.png"));
    ASSERT_TRUE(QFile::rename(TestDir() + "b.png", TestDir() + "moved/b.png"));
    QFile::remove(TestDir() + "c.png");

    OpenRealWindow();
    // The scripted open dialog answers the first locate request with the moved a.png.
    prompts.files = {{TestDir() + "moved/a.png"}};
    QStringList listed;
    WhenShown<TFrmMsgBox>([&](TFrmMsgBox &box) {
        // One Locate click picks a, and b is found in the same new folder without a second dialog.
        // c stays missing, which is why only one dialog is recorded below.
        box.BtnLocate->click();
        for (int i = 0; i < box.filelist->count(); ++i)
            listed << box.filelist->item(i)->text();
        box.BtnOk->click();
    });
    window->Features().OpenProject(*window, path);
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    // The picker starts in the missing file's old folder, with a filter led by that file's name.
    EXPECT_EQ(prompts.dialogs[0].initialFolder, QFileInfo(TestDir() + "a.png").absolutePath());
    EXPECT_TRUE(prompts.dialogs[0].filter.startsWith("a.png|a.png|"));
    ASSERT_EQ(listed.size(), 3);
    // After locating, the list marks the chosen file with a check mark, shows b with its new path,
    // and leaves c as its plain old path.
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("\u2713 ")));
    EXPECT_TRUE(listed[1].endsWith(TestDir() + "moved/b.png"));
    EXPECT_EQ(listed[2], TestDir() + "c.png");

    // c is dropped while a and b take their new paths. The located b keeps its caption,
    // description and URL.
    ASSERT_EQ(Project().Images()->Count(), 2);
    EXPECT_EQ(Project().Images()->Items(0)->SrcFile(), TestDir() + "moved/a.png");
    const TImageObj *located = Project().Images()->Items(1);
    EXPECT_EQ(located->SrcFile(), TestDir() + "moved/b.png");
    EXPECT_EQ(located->Caption(), "Bridge");
    EXPECT_EQ(located->Description(), "At dusk");
    EXPECT_EQ(located->URL(), "http://example.org/b");
    EXPECT_TRUE(Project().Modified());
}

TEST_F(ProjectCommandsTest, AProjectSavedByAnotherRunShowsItsEditedPhotosFromThisRunsWorkFolder)
{
    OpenRealWindow();
    TImageObj &photo = AddSourcePhoto("a.png");
    // Saved by another run (or machine): the project names that run's work folder.
    const QString otherRun = TestDir() + "other-run/TempImg/";
    photo.SetEditFile(otherRun + "a_edt.jpeg");
    photo.SetThumbFile(otherRun + "a_thumb.jpeg");
    photo.SetISEdit(true);
    const QString path = Saved("Trip.vlpj");
    // SaveToFile writes only the project file, with no companion folder, so the test writes the
    // companion files itself.
    Project().SaveToFile(path);
    const QString companion = CompanionFolder(path) + "/";
    WriteTestFile(companion + "a_edt.jpeg", "edited a");
    WriteTestFile(companion + "a_edt.xml", "<ImageProcess/>");
    WriteTestFile(companion + "a_thumb.jpeg", "thumb a");

    OpenRealWindow();
    window->Features().OpenProject(*window, path);
    ASSERT_EQ(Project().Images()->Count(), 1);
    const TImageObj &opened = *Project().Images()->Items(0);
    // On open, the edited and thumbnail paths are moved into this run's work folder, keeping their
    // file names, and the companion files are copied there.
    EXPECT_EQ(opened.EditFile(), WorkFolder() + "a_edt.jpeg");
    EXPECT_EQ(opened.ThumbFile(), WorkFolder() + "a_thumb.jpeg");
    EXPECT_EQ(ReadTestFile(opened.EditFile()), "edited a");
    EXPECT_EQ(ReadTestFile(WorkFolder() + "a_edt.xml"), "<ImageProcess/>");
    EXPECT_EQ(ReadTestFile(opened.ThumbFile()), "thumb a");
    // Moving these paths does not mark the project modified, unlike dropping a missing file.
    EXPECT_FALSE(Project().Modified());
    EXPECT_FALSE(QFileInfo::exists(otherRun)) << "nothing is written where the project's paths point";
    ASSERT_FALSE(control->calls.isEmpty());
    // value(0) returns an empty string when no AddPhoto call was made, so the check fails instead
    // of crashing.
    const QString shown = control->calls.filter("AddPhoto").value(0);
    EXPECT_TRUE(shown.contains(WorkFolder() + "a_thumb.jpeg")) << shown.toStdString();
}

// With no photos, Save and Save As open no dialog, and SaveProjectTo returns false without writing
// a file.
TEST_F(ProjectCommandsTest, SaveOnAnUntitledProjectIsSaveAsAndAnEmptyProjectSavesNothing)
{
    OpenRealWindow();
    window->Features().SaveProject(*window);
    window->Features().SaveProjectAs(*window);
    EXPECT_TRUE(prompts.dialogs.empty());
    EXPECT_FALSE(window->Features().SaveProjectTo(*window, Saved("empty.vlpj")));
    EXPECT_FALSE(QFileInfo::exists(Saved("empty.vlpj")));

    AddSourcePhoto("a.png");
    QDir().mkpath(Saved(""));
    prompts.saveNames = {Saved("first")};
    // On an untitled project, the menu's Save goes through Save As: one dialog, and the name gains
    // ".vlpj".
    Command("Menu_Save");
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(window->ProjectFileName(), Saved("first.vlpj"));
    // Named now: Save writes there without a dialog.
    AddSourcePhoto("b.png");
    Command("Menu_Save");
    EXPECT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_FALSE(Project().Modified());
}

TEST_F(ProjectCommandsTest, SaveDialogLeavesTheOverwriteQuestionToTheProgram)
{
    // The real save dialog: "msg_projectexists" is the only question before a project is replaced.
    SetPrompts(nullptr);
    WhenShown<QFileDialog>([](QFileDialog &dialog) {
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        dialog.reject();
    });
    // The real dialog is rejected, so SaveFile returns an empty string.
    EXPECT_EQ(Prompts().SaveFile(nullptr, {}), QString());
    SetPrompts(&prompts);
}

TEST_F(ProjectCommandsTest, NewKeepsTheTemplateAndThePublishSize)
{
    OpenRealWindow();
    AddSourcePhoto("a.png");
    Project().Template()->SetTemplateID(3);
    Project().Seting()->SetWidth(1280);
    Project().Seting()->SetHeight(720);
    // No to msg_issave discards the photos without saving.
    prompts.answers = {PromptAnswer::No};
    Command("Menu_New");
    EXPECT_EQ(prompts.messages, QStringList({LangText("msg_issave")}));
    EXPECT_EQ(prompts.icons, std::vector<PromptIcon>({PromptIcon::Question}));
    EXPECT_EQ(Project().Images()->Count(), 0);
    // New keeps the template ID and the publish size, clears the images, leaves the project
    // untitled and removes the work folder.
    EXPECT_EQ(Project().Template()->TemplateID(), 3);
    EXPECT_EQ(Project().Seting()->Width(), 1280);
    EXPECT_EQ(Project().Seting()->Height(), 720);
    EXPECT_TRUE(window->ProjectFileName().isEmpty());
    EXPECT_EQ(control->log.mid(0, 2), QStringList({"ClearAllImage", "ChangMainIndex"}));
    EXPECT_FALSE(QFileInfo::exists(WorkFolder()));

    // Cancel keeps the project.
    AddSourcePhoto("b.png");
    // Cancel makes NewProject return false and leaves the photo in place.
    prompts.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(NewProject(*window));
    EXPECT_EQ(Project().Images()->Count(), 1);
}

TEST_F(ProjectCommandsTest, ClosingAnUntitledProjectAsksAndCancelKeepsTheWindowOpen)
{
    OpenRealWindow();
    window->show();
    for (const char *name : {"a.png", "b.png", "c.png"})
        AddSourcePhoto(name);
    // Cancel to msg_issave makes the window refuse to close.
    prompts.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompts.messages, QStringList({LangText("msg_issave")}));

    // Yes with a cancelled save dialog keeps it open too; No closes.
    prompts.answers = {PromptAnswer::Yes};
    // prompts.saveNames is empty here, so the scripted save dialog gives no name; the save fails
    // and the window stays open.
    EXPECT_FALSE(window->close());
    prompts.answers = {PromptAnswer::No};
    EXPECT_TRUE(window->close());
}

TEST_F(ProjectCommandsTest, HelpAndSupportGoToTheDesktop)
{
    OpenRealWindow();
    Command("Menu_Help");
    // Without a help file, Menu_Help opens nothing and shows no message.
    EXPECT_TRUE(desktop.opened.isEmpty()); // no help file: nothing, no message
    WriteTestFile(ProgramDir() + "lumivue.chm", "ITSF");
    WriteTestFile(ProgramDir() + "help/index.html", "<html></html>");
    // Once the help files exist, Help opens help/index.html as a file URL. Support first opens
    // DefaultProductLink, then, after the link file is written, opens the support entry from that
    // file.
    Command("Menu_Help");
    Command("Menu_Support");
    WriteTestFile(ProgramDir() + "knilaxev.dat", "[LINK]\nsupport=https://help.example/\n");
    Command("Menu_Support");
    EXPECT_EQ(desktop.opened, QStringList({QUrl::fromLocalFile(ProgramDir() + "help/index.html").toString(),
                                           DefaultProductLink(), "https://help.example/"}));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

} // namespace
