// The hand-off to the photo editor: the list file, the editor's start, and edited photos coming
// back. Where the editor's start matters it is a recording stand-in: a script named Phototrim.exe
// in the program folder that writes down its arguments. Elsewhere no editor is there to start.

#include "ShellFixture.h"
#include "platform/UCommonPart.h"
#include "photos/UPhotoEdit.h"
#include "photos/UPhotoList.h"
#include "platform/WindowMessages.h"

#include <QDeadlineTimer>
#include <QThread>
#include <functional>
#include <pugixml.hpp>

namespace {

// One Photo entry of the hand-off list as read back by the tests. Each child element is flattened
// to "Name=text" so that a whole entry can be compared as one string list.
struct HandOffPhoto {
    int notifyParam = 0;
    QString type;
    QStringList children; // "Name=text" in document order
};

// Parses a hand-off list with pugixml. When def is given, it receives the root's def attribute, or
// -1 when that attribute is absent. A failed load is recorded as a test failure, but parsing goes
// on and returns an empty list.
QList<HandOffPhoto> readPhotos(const QByteArray &bytes, int *def = nullptr)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(bytes.constData(), size_t(bytes.size())));
    const pugi::xml_node root = document.child("imagelist");
    if (def)
        *def = root.attribute("def").as_int(-1);
    QList<HandOffPhoto> photos;
    for (pugi::xml_node node : root.children("Photo")) {
        HandOffPhoto photo;
        // Checks that notifyParam is the first attribute of each Photo element, not merely that it
        // is present somewhere.
        EXPECT_STREQ(node.first_attribute().name(), "notifyParam");
        photo.notifyParam = node.attribute("notifyParam").as_int();
        photo.type = QString::fromUtf8(node.attribute("type").value());
        // children() walks the child elements in document order. text().get() gives an empty
        // string for an element with no text, so such a child reads as "Name=".
        for (pugi::xml_node child : node.children())
            photo.children << QString::fromUtf8(child.name()) + u'=' + QString::fromUtf8(child.text().get());
        photos << photo;
    }
    return photos;
}

} // namespace

class PhotoEditTest : public ShellTest {
protected:
    // The main window with the real features and a template chosen, holding one photo per name.
    TFrmmain &OpenWithPhotos(const QStringList &names)
    {
        TFrmmain &main = OpenWindow();
        // The fixture's features are replaced with TMainFeatures, so EditPhoto runs through that
        // feature set.
        main.SetFeatures(std::make_unique<TMainFeatures>());
        // The editor is given this endpoint name; the tests match it against the --notifyHandle
        // argument.
        main.SetNotifyEndpoint(QStringLiteral("lumivue-test-endpoint"));
        Command(QStringLiteral("Template_Selected"), {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
        // Each name becomes a 320x240 picture in the test folder, added in the order given.
        // Photo(i) below relies on that order.
        for (const QString &name : names)
            AddPhotoToProject(main.Project(), MakePicture(name, 320, 240), {}, -1);
        // The log is cleared so that checks see only the calls caused by the test's own commands,
        // not those from setup.
        control->log.clear();
        return main;
    }

    // Indexes the project's image list by 0-based position, which is distinct from a photo's ID.
    TImageObj &Photo(int position) { return *window->Project().Images()->Items(position); }

    // A stand-in editor in `folder` (the program folder unless given) that writes its arguments,
    // one per line, to started.txt beside itself.
    void InstallStandIn(const QString &folder = {})
    {
        // A folder passed in must end with a slash, because the file name is appended directly.
        const QString path = (folder.isEmpty() ? ProgramDir() : folder) + QStringLiteral("Phototrim.exe");
        // The script writes to started.txt.part and then renames it. started.txt therefore appears
        // only when complete, and StandInArguments can read it as soon as it exists.
        WriteTestFile(path, "#!/bin/sh\nout=\"$(dirname \"$0\")/started.txt\"\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                            "mv \"$out.part\" \"$out\"\n");
        // Setting the owner execute bit lets the shebang script be started as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The stand-in's arguments once it has run.
    QStringList StandInArguments(const QString &folder = {})
    {
        const QString record = (folder.isEmpty() ? ProgramDir() : folder) + QStringLiteral("started.txt");
        // The editor runs as a separate process and the test gets no other sign that it ran. The
        // file is polled every 10 ms for up to 10 seconds, and read after that in any case.
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(record) && !deadline.hasExpired())
            QThread::msleep(10);
        // SkipEmptyParts drops the empty piece after the final newline, so there is one entry per
        // argument.
        return QString::fromUtf8(ReadTestFile(record)).split(u'\n', Qt::SkipEmptyParts);
    }

    // The editor's report that the photo with `id` was saved, as it arrives at the window.
    void Report(int id, qint64 wParam = 1)
    {
        // The photo ID travels as the message's lParam, with wParam defaulting to 1.
        // sendPostedEvents delivers it at once, so its effect can be checked as soon as Report
        // returns.
        PostWindowMessage(window.get(), WindowMessage::PhotoEdited, wParam, id);
        QCoreApplication::sendPostedEvents(window.get());
    }

    // What the editor does on save: the edited copy and its script beside it.
    void SaveEdit(TImageObj &photo)
    {
        // The edit is 300x200 and red, unlike the 320x240 original, so later checks can tell the
        // thumbnail came from the edit.
        MakePicture(QStringLiteral("edit.png"), 300, 200, Qt::red);
        QFile::remove(photo.EditFile());
        QImage(TestDir() + QStringLiteral("edit.png")).save(photo.EditFile(), "JPEG");
        // The script takes the edit's base name with an .xml suffix, so beach_edt.jpeg gets
        // beach_edt.xml beside it.
        WriteTestFile(QFileInfo(photo.EditFile()).path() + u'/' + QFileInfo(photo.EditFile()).completeBaseName() + QStringLiteral(".xml"),
                      "<ImageProcess/>");
    }
};

TEST_F(PhotoEditTest, ThreeUneditedPhotosAreHandedOverAsImagesWithFreshEditNames)
{
    TFrmmain &main = OpenWithPhotos({QStringLiteral("a/beach.jpg"), QStringLiteral("b/cliff.jpg"), QStringLiteral("c/dune.png")});
    // IDs 4 to 6 are set after the photos were added. This shows that notifyParam follows a
    // photo's ID, not its position.
    for (int i = 0; i < 3; ++i)
        Photo(i).SetID(4 + i);
    InstallStandIn();
    // "5" is an ID, the second photo's, and it comes back as the list's def attribute.
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("5")});

    const QByteArray bytes = ReadTestFile(HandOffFilePath());
    // The raw bytes pin the XML declaration, the attribute order and the absence of whitespace,
    // none of which parsing would catch.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><imagelist def=\"5\"><Photo notifyParam=\"4\" type=\"image\"><SrcFile>"))
        << bytes.left(120).constData();
    EXPECT_FALSE(bytes.contains('\n'));
    int def = -1;
    const QList<HandOffPhoto> photos = readPhotos(bytes, &def);
    EXPECT_EQ(def, 5);
    ASSERT_EQ(photos.size(), 3);
    QSet<QString> desFiles;
    for (int i = 0; i < 3; ++i) {
        const TImageObj &photo = Photo(i);
        EXPECT_EQ(photos[i].notifyParam, 4 + i);
        EXPECT_EQ(photos[i].type, QStringLiteral("image"));
        // An unedited photo has exactly two children, SrcFile then DesFile.
        EXPECT_EQ(photos[i].children, QStringList({QStringLiteral("SrcFile=") + photo.SrcFile(),
                                                   QStringLiteral("DesFile=") + photo.EditFile()}));
        EXPECT_TRUE(photo.EditFile().startsWith(WorkFolder())) << photo.EditFile().toStdString();
        EXPECT_TRUE(photo.EditFile().endsWith(QStringLiteral("_edt.jpeg")));
        // The edit name is assigned, but nothing is written there until the editor saves.
        EXPECT_FALSE(QFileInfo::exists(photo.EditFile()));
        desFiles.insert(photo.EditFile());
    }
    // Three distinct names: no two photos are pointed at the same edited copy.
    EXPECT_EQ(desFiles.size(), 3);

    // Each argument is its own argv entry, so the list path arrives without quotes.
    EXPECT_EQ(StandInArguments(),
              QStringList({QStringLiteral("--type=imagelist"), QStringLiteral("--srcListXML=") + HandOffFilePath(),
                           QStringLiteral("--notifyHandle=lumivue-test-endpoint")}));
    EXPECT_TRUE(prompts.messages.isEmpty());
    Q_UNUSED(main);
}

TEST_F(PhotoEditTest, PhotosOfOneNameNeverShareAnEditedCopy)
{
    // All three photos share the base name "beach" across different folders and extensions.
    OpenWithPhotos({QStringLiteral("a/beach.jpg"), QStringLiteral("b/beach.jpg"), QStringLiteral("c/beach.png")});
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    const QSet<QString> names{Photo(0).EditFile(), Photo(1).EditFile(), Photo(2).EditFile()};
    // The number goes after "_edt", and the extension is always jpeg, even for the png source.
    EXPECT_EQ(names, QSet<QString>({WorkFolder() + QStringLiteral("beach_edt.jpeg"), WorkFolder() + QStringLiteral("beach_edt(1).jpeg"),
                                    WorkFolder() + QStringLiteral("beach_edt(2).jpeg")}));
}

TEST_F(PhotoEditTest, AnEditedPhotoIsHandedOverAsItsScriptUntilTheScriptIsGone)
{
    TFrmmain &main = OpenWithPhotos({QStringLiteral("one.png"), QStringLiteral("two.png")});
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("1")});
    TImageObj &second = Photo(1);
    // Saving the edit and then reporting it is what marks the photo as edited.
    SaveEdit(second);
    Report(second.ID());
    ASSERT_TRUE(second.ISEdit());
    const QString editFile = second.EditFile();
    const QString script = WorkFolder() + QFileInfo(editFile).completeBaseName() + QStringLiteral(".xml");

    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    QList<HandOffPhoto> photos = readPhotos(ReadTestFile(HandOffFilePath()));
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos[0].type, QStringLiteral("image"));
    // An edited photo whose script exists is handed over as type "xml", with only a SrcXmlFile
    // child.
    EXPECT_EQ(photos[1].type, QStringLiteral("xml"));
    EXPECT_EQ(photos[1].children, QStringList({QStringLiteral("SrcXmlFile=") + script}));
    EXPECT_EQ(second.EditFile(), editFile);
    EXPECT_TRUE(second.ISEdit());

    // Once its script is gone, the next hand-off treats the photo as unedited again.
    QFile::remove(script);
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    photos = readPhotos(ReadTestFile(HandOffFilePath()));
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos[1].type, QStringLiteral("image"));
    // SrcXmlFile is still written first, followed by the usual SrcFile and DesFile.
    EXPECT_EQ(photos[1].children,
              QStringList({QStringLiteral("SrcXmlFile=") + script, QStringLiteral("SrcFile=") + second.SrcFile(),
                           QStringLiteral("DesFile=") + second.EditFile()}));
    EXPECT_FALSE(second.ISEdit());
    // The old copy is still on disk, so the new name is another one.
    EXPECT_NE(second.EditFile(), editFile);
    Q_UNUSED(main);
}

TEST_F(PhotoEditTest, AReportRefreshesThumbnailAndOnlyTheFirstTwelveGetAPreview)
{
    QStringList names;
    // Fourteen photos, so positions 12 and 13 lie past the twelve previews.
    for (int i = 0; i < 14; ++i)
        names << QStringLiteral("p%1.png").arg(i);
    TFrmmain &main = OpenWithPhotos(names);
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});

    struct Case {
        int position;
        bool preview;
    } const cases[] = {{0, true}, {11, true}, {12, false}, {13, false}};
    for (const Case &c : cases) {
        TImageObj &photo = Photo(c.position);
        SaveEdit(photo);
        // PreviewImagePath is 1-based: position 0 is preview 1 and position 11 is preview 12. The
        // preview is removed first, so its existence afterwards shows the report wrote it.
        QFile::remove(PreviewImagePath(c.position + 1));
        control->log.clear();
        control->calls.clear();
        Report(photo.ID());
        EXPECT_TRUE(photo.ISEdit()) << c.position;
        EXPECT_TRUE(photo.ThumbFile().endsWith(QStringLiteral("_edt_thumb.jpeg"))) << photo.ThumbFile().toStdString();
        // The 300x200 edit is scaled to fit 240 wide at its own 3:2 ratio, giving 240x160.
        EXPECT_EQ(QImage(photo.ThumbFile()).size(), QSize(240, 160)) << c.position;
        EXPECT_EQ(QFileInfo::exists(PreviewImagePath(c.position + 1)), c.preview) << c.position;
        // A photo with a preview causes SetReLoadImage and StopPlay before UpdateThumbImg; other
        // photos cause only UpdateThumbImg.
        const QStringList expected = c.preview ? QStringList({"SetReLoadImage", "<StopPlay>", "UpdateThumbImg"})
                                               : QStringList({"UpdateThumbImg"});
        EXPECT_EQ(control->log, expected) << c.position;
        ASSERT_FALSE(control->calls.isEmpty());
        // The last invoke carries the new thumbnail path and the 0-based position.
        EXPECT_EQ(ParseInvokeText(control->calls.last())->arguments,
                  QStringList({photo.ThumbFile(), QString::number(c.position)}));
    }
    Q_UNUSED(main);
}

TEST_F(PhotoEditTest, ReportsThatNameNoSavedPhotoAreIgnored)
{
    TFrmmain &main = OpenWithPhotos({QStringLiteral("one.png")});
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    TImageObj &photo = Photo(0);
    const QString thumb = photo.ThumbFile();
    // The edit file does not exist yet, so this report must change nothing.
    Report(photo.ID()); // nothing saved yet
    SaveEdit(photo);
    // wParam 2 differs from the 1 that Report sends by default.
    Report(photo.ID(), 2);  // another wParam
    // The project holds a single photo, so this ID matches none.
    Report(photo.ID() + 7); // a deleted photo
    EXPECT_FALSE(photo.ISEdit());
    // Neither the edited flag, the thumbnail nor the log changed after any of the three reports.
    EXPECT_EQ(photo.ThumbFile(), thumb);
    EXPECT_TRUE(control->log.isEmpty());
    Q_UNUSED(main);
}

TEST_F(PhotoEditTest, APublishedPhotoLosesItsPublishedCopyButNeverItsOwnFile)
{
    TFrmmain &main = OpenWithPhotos({QStringLiteral("one.png"), QStringLiteral("two.png")});
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    TImageObj &published = Photo(0);
    // Stands in for a published copy in the work folder.
    const QString copy = WorkFolder() + QStringLiteral("one_OutPut.jpeg");
    WriteTestFile(copy, "jpeg");
    published.SetOutFile(copy);
    // A publish that could not re-encode a photo packs the photo's own file.
    TImageObj &packedAsIs = Photo(1);
    packedAsIs.SetOutFile(packedAsIs.SrcFile());

    // In both cases the report clears OutFile. Only a separate copy is deleted from disk; a
    // photo's own source file stays.
    for (TImageObj *photo : {&published, &packedAsIs}) {
        SaveEdit(*photo);
        Report(photo->ID());
        EXPECT_TRUE(photo->OutFile().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(packedAsIs.SrcFile()));
    Q_UNUSED(main);
}

TEST_F(PhotoEditTest, ReportsDuringAPublishWaitUntilItHasEnded)
{
    // Stands in for the publish: a report arrives while its progress window would be open.
    class Publishing final : public TMainFeatures {
    public:
        // Called from RunExport, at the point where the publish would be under way.
        std::function<void()> during;

    protected:
        void RunExport(TWindowHost &, PublishKind) override { during(); }
    };
    TFrmmain &main = OpenWithPhotos({QStringLiteral("one.png")});
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    TImageObj &photo = Photo(0);
    SaveEdit(photo);
    // Ownership moves to the window, and publishing stays a valid reference while the window holds
    // the object.
    auto features = std::make_unique<Publishing>();
    Publishing &publishing = *features;
    main.SetFeatures(std::move(features));
    // Starts as true, so a during that never ran fails the check below.
    bool editedDuring = true;
    publishing.during = [&] {
        Report(photo.ID());
        editedDuring = photo.ISEdit();
    };
    // Export reaches the overridden RunExport, which sends the report mid-publish.
    publishing.Export(main, PublishKind::Movie);
    EXPECT_FALSE(editedDuring);
    // After Export returns, delivering posted events again lets the held-back report take effect.
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_TRUE(photo.ISEdit());
}

TEST_F(PhotoEditTest, TheProgramPathStaysUnquotedInAFolderWithBlanksAndAFailedStartIsShown)
{
    // The program folder has blanks in its path.
    const QString folder = TestDir() + QStringLiteral("Program Files/Lumivue Gallery/");
    QDir().mkpath(folder);
    // The environment variable makes the program look for the editor in the new folder.
    qputenv("LUMIVUE_HOME", folder.toUtf8());
    TFrmmain &main = OpenWithPhotos({QStringLiteral("one.png")});

    const TEditorCommandLine line = PhotoEditorCommandLine(HandOffFilePath(), main.NotifyEndpoint());
    // The program path stays unquoted despite its blanks, while the list path is quoted.
    EXPECT_EQ(line.text, folder + QStringLiteral("Phototrim.exe --type=imagelist --srcListXML=\"") + WorkFolder()
                             + QStringLiteral("TempEdit.xml\" --notifyHandle=lumivue-test-endpoint"));

    // No editor exists in that folder yet, so the start fails.
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    // The message is the full command line followed by " run is failed!", captioned with the
    // product title and shown with an error icon.
    EXPECT_EQ(prompts.messages, QStringList({line.text + QStringLiteral(" run is failed!")}));
    EXPECT_EQ(prompts.captions, QStringList({ProductTitle()}));
    EXPECT_EQ(prompts.icons, std::vector<PromptIcon>({PromptIcon::Error}));
    // The list was written and the new names stay assigned.
    EXPECT_TRUE(QFileInfo::exists(WorkFolder() + QStringLiteral("TempEdit.xml")));
    EXPECT_FALSE(Photo(0).EditFile().isEmpty());

    InstallStandIn(folder);
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    // value(1) is the second argument. The command line's quotes do not reach argv.
    EXPECT_EQ(StandInArguments(folder).value(1), QStringLiteral("--srcListXML=") + WorkFolder() + QStringLiteral("TempEdit.xml"));
    // A successful start adds no further message.
    EXPECT_EQ(prompts.messages.size(), 1);
}

TEST_F(PhotoEditTest, AProjectWithoutPhotosStartsNothing)
{
    OpenWithPhotos({});
    Command(QStringLiteral("EditPhoto"), {QStringLiteral("0")});
    // With no photos, no list file is written and no editor is started.
    EXPECT_FALSE(QFileInfo::exists(HandOffFilePath()));
    EXPECT_TRUE(prompts.messages.isEmpty());
}
