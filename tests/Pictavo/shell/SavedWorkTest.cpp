// Saved work survives the end of the run that made it. A photo is edited through the photo-editor
// hand-off (the edit made by the image editing library, as the photo editor makes it) and a
// background picture is chosen; the project is saved and this run's work folder removed, as at
// exit. Then a headless publish, a program of its own, carries the edited pixels and the
// background, and a window that opens the project again shows both.

#include "ShellFixture.h"
#include "../publish/MovieFixtures.h"
#include "photos/UWorkFiles.h"
#include "photos/UPhotoList.h"
#include "VexaImageProcessing.h"
#include "platform/WindowMessages.h"
#include "project/ProjectFile.h"
#include "publish/SWFStreamReader.h"
#include "templates/TemplateCatalog.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString ProgramData = QStringLiteral(LUMIVUE_PROGRAM_DIR) + u'/';

std::u16string U16(const QString &text)
{
    return text.toStdU16String();
}

// What a published movie holds: the project document and the data pack after the player.
struct PublishedMovie {
    TProjItem project;
    QByteArray pack;

    QImage Block(qint64 offset, qint64 length) const { return QImage::fromData(pack.mid(offset + 4, length)); }
    QImage Photo(int index) const
    {
        const TImageObj &photo = *project.Images()->Items(index);
        return Block(photo.MD5O(), photo.CRTS());
    }
};

} // namespace

class SavedWorkTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The program folder's data files a publish needs: catalogue, template pack, player movie.
        for (const char *name : {"Res/BaseFlash.swf", "Res/TemplateXML.xml", "libavcodec-52.dll", "libavformat-52.dll"}) {
            QDir().mkpath(QFileInfo(ProgramDir() + name).absolutePath());
            ASSERT_TRUE(QFile::copy(ProgramData + name, ProgramDir() + name)) << name;
        }
    }

    TFrmmain &OpenRealWindow()
    {
        window.reset();
        TFrmmain &main = OpenWindow();
        main.SetFeatures(std::make_unique<TMainFeatures>());
        return main;
    }

    TImageObj &Photo(int position) { return *window->Project().Images()->Items(position); }

    // The project: two photos of 320 × 240, the first turned a quarter in the photo editor, and a
    // green background picture. Saved as Trip.vlpj; then this run's work folder goes, as at exit.
    QString SaveEditedProject()
    {
        TFrmmain &main = OpenRealWindow();
        // As the templates page does: the first template's place in the template pack.
        const std::optional<TemplateRange> range = LookupTemplateRange(0);
        EXPECT_TRUE(range);
        Command(QStringLiteral("Template_Selected"),
                {QString::number(range ? range->Offset : 0), QString::number(range ? range->Size : 0), QStringLiteral("0")});
        for (const char *name : {"a.png", "b.png"})
            AddPhotoToProject(main.Project(), MakePicture(QString::fromLatin1(name), 320, 240, Qt::blue), {}, -1);
        Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")}); // no editor to start: only the hand-off
        prompts.messages.clear();
        EditAsThePhotoEditorDoes(Photo(0));

        TTemplate &templ = *main.Project().Template();
        templ.SetUseBgImage(true);
        templ.SetBgImage(MakePicture(QStringLiteral("wall.png"), 1920, 1080, Qt::green));
        templ.SetThumbImg(MakeThumbnail(templ.BgImage(), 960, 540));

        const QString path = TestDir() + QStringLiteral("projects/Trip.vlpj");
        EXPECT_TRUE(main.Features().SaveProjectTo(main, path));
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
        window.reset();
        DeleteFolder(WorkFolder());
        DeleteFolder(PreviewImagesFolder());
        return path;
    }

    // Loads the photo, turns it right and saves the edit where the hand-off file says, then tells
    // the window as the photo editor does.
    void EditAsThePhotoEditorDoes(TImageObj &photo)
    {
        EditHandle *edit = VexaInitImageProcessing(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(VexaLoadImage(U16(photo.SrcFile()).c_str(), edit));
        VexaRotateImage(1, edit);
        VexaSetOutSettings(U16(photo.EditFile()).c_str(), U16(EditScriptPath(photo.EditFile())).c_str(), VEXA_OUT_JPEG,
                           edit);
        ASSERT_TRUE(VexaSaveImage(nullptr, VEXA_OUT_JPEG, edit));
        VexaDeinitImageProcessing(edit);
        PostWindowMessage(window.get(), WindowMessage::PhotoEdited, 1, photo.ID());
        QCoreApplication::sendPostedEvents(window.get());
        ASSERT_TRUE(photo.ISEdit());
    }

    // Publishes the project as a Flash movie in a program of its own; its exit code.
    int PublishHeadless(const QString &project, const QString &movie)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMIVUE_HOME"), ProgramDir());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), other.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), other.filePath(QStringLiteral("data")));
        QDir().mkpath(other.filePath(QStringLiteral("runtime")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PICTAVO_EXECUTABLE),
                      {QStringLiteral("--publish"), project, QStringLiteral("--kind"), QStringLiteral("swf"),
                       QStringLiteral("--output"), movie});
        if (!process.waitForFinished(120000))
            return -1;
        errors = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    void ReadMovie(const QString &path, PublishedMovie &published)
    {
        SplitPublishedMovie(ReadTestFile(path), ProgramDir() + QStringLiteral("libavformat-52.dll"),
                            TestDir() + QStringLiteral("embedded.xml"), published.project, published.pack);
    }

    QTemporaryDir other; // the headless run's own folders
    QByteArray errors;
};

TEST_F(SavedWorkTest, AHeadlessPublishInANewRunCarriesTheEditAndTheBackground)
{
    const QString project = SaveEditedProject();
    const QString movie = TestDir() + QStringLiteral("trip.swf");
    ASSERT_EQ(PublishHeadless(project, movie), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("warning")) << errors.toStdString();
    PublishedMovie published;
    ASSERT_NO_FATAL_FAILURE(ReadMovie(movie, published));
    ASSERT_EQ(published.project.Images()->Count(), 2);
    // Pictures are not enlarged: the edited photo stands upright, the other lies.
    EXPECT_EQ(published.Photo(0).size(), QSize(240, 320)) << "the edited photo";
    EXPECT_EQ(published.Photo(1).size(), QSize(320, 240));
    const TTemplate &templ = *published.project.Template();
    ASSERT_TRUE(templ.UseBgImage());
    const QImage background = published.Block(templ.ImgOffset(), templ.ImgSize());
    ASSERT_EQ(background.size(), QSize(960, 540));
    EXPECT_GT(background.pixelColor(480, 270).green(), 200);
}

TEST_F(SavedWorkTest, TheWindowOpeningItAgainShowsTheEditAndTheBackground)
{
    const QString project = SaveEditedProject();
    TFrmmain &main = OpenRealWindow();
    main.Features().OpenProject(main, project);
    WaitForImport();
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
    ASSERT_EQ(main.Project().Images()->Count(), 2);
    const TImageObj &edited = Photo(0);
    ASSERT_TRUE(edited.ISEdit());
    EXPECT_EQ(QImage(edited.EditFile()).size(), QSize(240, 320));
    EXPECT_EQ(QImage(edited.ThumbFile()).size(), QSize(135, 180));
    // The template preview shows the edited photo and the background.
    EXPECT_EQ(QImage(PreviewImagePath(1)).size(), QSize(240, 320));
    EXPECT_EQ(QImage(PreviewImagePath(2)).size(), QSize(320, 240));
    const QString background = main.Project().Template()->ThumbImg();
    EXPECT_TRUE(background.startsWith(WorkFolder())) << background.toStdString();
    EXPECT_EQ(QImage(background).size(), QSize(960, 540));
    EXPECT_TRUE(control->calls.filter(QStringLiteral("SetTemplateInfo")).join(u'\n').contains(background));
    // Editing it again goes on from its script, which names its copy in this run.
    const QByteArray script = ReadTestFile(EditScriptPath(edited.EditFile()));
    EXPECT_TRUE(script.contains("outpath=\"" + edited.EditFile().toUtf8() + "\"")) << script.constData();
    EXPECT_FALSE(main.Project().Modified());
}

TEST_F(SavedWorkTest, WhatTheProjectFolderLacksIsSaidAndTheRestStillWorks)
{
    const QString project = SaveEditedProject();
    const QString companion = CompanionFolder(project) + u'/';
    ASSERT_TRUE(QFile::remove(companion + QStringLiteral("a_edt.jpeg")));
    ASSERT_TRUE(QFile::remove(TestDir() + QStringLiteral("wall.png")));
    for (const QString &name : QDir(companion).entryList({QStringLiteral("wall*")}))
        ASSERT_TRUE(QFile::remove(companion + name));

    const QString movie = TestDir() + QStringLiteral("trip.swf");
    ASSERT_EQ(PublishHeadless(project, movie), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("The edited copy of " + TestDir().toUtf8() + "a.png")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("the gallery goes without a background picture")) << errors.toStdString();
    PublishedMovie published;
    ASSERT_NO_FATAL_FAILURE(ReadMovie(movie, published));
    EXPECT_EQ(published.Photo(0).size(), QSize(320, 240)) << "the original photo";

    TFrmmain &main = OpenRealWindow();
    main.Features().OpenProject(main, project);
    WaitForImport();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("the original photo is used")));
    EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("without a background picture")));
    EXPECT_FALSE(Photo(0).ISEdit());
}

TEST_F(SavedWorkTest, ASaveThatCannotKeepAFileSaysSoAndKeepsTheOthers)
{
    const QString project = SaveEditedProject();
    const QString companion = CompanionFolder(project) + u'/';
    EXPECT_EQ(QDir(companion).entryList(QDir::Files, QDir::Name),
              QStringList({"a_edt.jpeg", "a_edt.xml", "a_edt_thumb.jpeg", "wall_thumb.jpeg"}));

    TFrmmain &main = OpenRealWindow();
    main.Features().OpenProject(main, project);
    WaitForImport();
    // The background's copy is gone from both places meanwhile.
    ASSERT_TRUE(QFile::remove(main.Project().Template()->ThumbImg()));
    ASSERT_TRUE(QFile::remove(companion + QStringLiteral("wall_thumb.jpeg")));
    ASSERT_TRUE(main.Features().SaveProjectTo(main, project));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("wall_thumb.jpeg: not found"))) << prompts.messages[0].toStdString();
    EXPECT_EQ(QDir(companion).entryList(QDir::Files, QDir::Name),
              QStringList({"a_edt.jpeg", "a_edt.xml", "a_edt_thumb.jpeg"}));
    EXPECT_EQ(QDir(TestDir() + QStringLiteral("projects")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Trip.vlpj", "Trip_vlpj"}));
}
