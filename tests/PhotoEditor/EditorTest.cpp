// The photo editor's frame: its command line, the hand-off file, opening, saving with the report
// to the gallery maker, unsaved changes and the errors a user can meet.

#include "EditorFixture.h"
#include "PhotoStrip.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>

namespace {

// Loads the edit script at `path` into the caller's `document`, which must outlive the returned
// node because the node points into it. If loading fails, a nonfatal failure naming the path is
// recorded and the returned node is empty. An empty node then gives empty text and attributes to
// the checks that follow.
pugi::xml_node scriptDocument(pugi::xml_document &document, const QString &path)
{
    EXPECT_TRUE(document.load_file(QFile::encodeName(path).constData())) << path.toStdString();
    return document.child("ImageProcess").child("Document");
}

} // namespace

// Each case parses one argument list and compares all four parsed fields. The cases are the
// gallery maker's hand-off with a space in the list path, the same form with the path in quotes
// (expected without them), and a user's own files. In the last case an unrecognised `--zoom=2`
// lands in `unknown`, and the plain names stay in `files` in their given order.
TEST(EditorOptions, TheGalleryMakersCommandLineAndAUsersFiles)
{
    struct Case {
        QStringList arguments;
        QString list, endpoint;
        QStringList files, unknown;
    } const cases[] = {
        {{"--type=imagelist", "--srcListXML=/p q/TempImg/TempEdit.xml", "--notifyHandle=VexaLumivue-1000"},
         "/p q/TempImg/TempEdit.xml", "VexaLumivue-1000", {}, {}},
        {{"--type=imagelist", "--srcListXML=\"/a/TempEdit.xml\"", "--notifyHandle=n"}, "/a/TempEdit.xml", "n", {}, {}},
        {{"a.jpg", "--zoom=2", "b c.png"}, "", "", {"a.jpg", "b c.png"}, {"--zoom=2"}},
    };
    for (const Case &c : cases) {
        const TEditorOptions options = ParseEditorOptions(c.arguments);
        EXPECT_EQ(options.listFile, c.list);
        EXPECT_EQ(options.endpoint, c.endpoint);
        EXPECT_EQ(options.files, c.files);
        EXPECT_EQ(options.unknown, c.unknown);
    }
}

// With `def` set to 1 the editor opens on the second entry (row 1). Its 60 × 90 size confirms that
// this picture was loaded rather than the 80 × 60 first one, while the first entry keeps its
// `notifyParam` of 7.
TEST_F(EditorTest, TheHandOffListOpensOnThePhotoItsDefNames)
{
    const QString first = MakePicture(QStringLiteral("first.png"), 80, 60, Qt::red);
    const QString second = MakePicture(QStringLiteral("second.png"), 60, 90, Qt::blue);
    const QString list = WriteHandOff(1, {{7, "image", first, Dir() + "TempImg/first_edt.jpeg"},
                                          {9, "image", second, Dir() + "TempImg/second_edt.jpeg"}});
    TPhotoEditorWindow &editor = OpenEditor({list, {}, {}, {}});
    EXPECT_EQ(editor.CurrentRow(), 1);
    EXPECT_EQ(editor.Strip()->count(), 2);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(VexaGetImageSize(&width, &height, editor.Context().Handle()));
    EXPECT_EQ(QSize(width, height), QSize(60, 90));
    EXPECT_EQ(editor.Photos()[0].notifyParam, 7);
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(EditorTest, AListThatCannotBeReadIsExplainedAndTheEditorStaysUsable)
{
    struct Case {
        // An empty content removes the list and writes nothing, so the editor meets a path that
        // does not exist.
        QByteArray content; // empty: no file
        const char *says;
    } const cases[] = {{"", "does not exist"}, {"<imagelist def=\"0\"><Photo", "cannot be read"},
                       {"<photos/>", "is not a list of photos"}};
    for (const Case &c : cases) {
        const QString list = Dir() + QStringLiteral("list.xml");
        // Removing the file first keeps the previous case's list from answering for this one.
        QFile::remove(list);
        if (!c.content.isEmpty())
            WriteTestFile(list, c.content);
        // Errors are cleared so that the size check counts only this case's opening. `OpenEditor`
        // replaces the earlier window.
        messages.errors.clear();
        TPhotoEditorWindow &editor = OpenEditor({list, {}, {}, {}});
        ASSERT_EQ(messages.errors.size(), 1) << c.says;
        EXPECT_TRUE(messages.errors.first().contains(QString::fromLatin1(c.says))) << messages.errors.first().toStdString();
        EXPECT_EQ(editor.Strip()->count(), 0);
        EXPECT_TRUE(editor.Command(QStringLiteral("open"))->isEnabled());
        EXPECT_FALSE(editor.Command(QStringLiteral("save"))->isEnabled());
    }
    // The user opens a photo after all.
    messages.chosen = {MakePicture(QStringLiteral("later.png"), 40, 30, Qt::green)};
    // `window` is the last case's editor, the one that was still left open.
    window->Command(QStringLiteral("open"))->trigger();
    EXPECT_TRUE(window->Context().HasPicture());
}

// An 80 × 60 photo turned right is expected to be saved as 60 × 80. The flip does not change that
// size.
TEST_F(EditorTest, SavingWritesScriptAndPictureAndReportsThePhoto)
{
    const QString source = MakePicture(QStringLiteral("photo.png"), 80, 60, Qt::red);
    const QString copy = Dir() + QStringLiteral("TempImg/photo_edt.jpeg");
    const QString list = WriteHandOff(0, {{12, "image", source, copy}});
    // `Listen()` supplies the endpoint, so the save is reported to `received`.
    TPhotoEditorWindow &editor = OpenEditor({list, Listen(), {}, {}});
    EXPECT_FALSE(editor.isWindowModified());
    editor.Command(QStringLiteral("rotateRight"))->trigger();
    editor.Command(QStringLiteral("flipHorizontal"))->trigger();
    EXPECT_TRUE(editor.Command(QStringLiteral("undo"))->isEnabled());
    EXPECT_TRUE(editor.isWindowModified());
    editor.Command(QStringLiteral("save"))->trigger();

    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(QImage(copy).size(), QSize(60, 80));
    pugi::xml_document document;
    // The script sits beside the saved copy with `.xml` in place of `.jpeg`, so `photo_edt.jpeg`
    // gives `photo_edt.xml`.
    const pugi::xml_node edit = scriptDocument(document, Dir() + QStringLiteral("TempImg/photo_edt.xml"));
    EXPECT_EQ(QString::fromUtf8(edit.attribute("outpath").value()), copy);
    EXPECT_STREQ(edit.child("Background").child("srcPath").text().get(), source.toUtf8().constData());
    // One right turn is expected to be stored as "3", and the flip as any nonzero value.
    EXPECT_STREQ(edit.child("Rotate").text().get(), "3");
    EXPECT_STRNE(edit.child("Flip").text().get(), "0");
    EXPECT_FALSE(editor.isWindowModified());
    // After a save the photo is marked to reopen from its script instead of the source picture.
    EXPECT_EQ(editor.Photos()[0].kind, TEditPhoto::Script);

    WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, quint32(0x5F4));
    // `lParam` carries back the entry's `notifyParam` of 12 from the hand-off list.
    EXPECT_EQ(received[0].wParam, 1);
    EXPECT_EQ(received[0].lParam, 12);
}

TEST_F(EditorTest, ASavedPhotoOpensAgainFromItsScript)
{
    const QString a = MakePicture(QStringLiteral("a.png"), 80, 60, Qt::red);
    const QString b = MakePicture(QStringLiteral("b.png"), 80, 60, Qt::blue);
    const QString list = WriteHandOff(0, {{1, "image", a, Dir() + "TempImg/a_edt.jpeg"},
                                          {2, "image", b, Dir() + "TempImg/b_edt.jpeg"}});
    TPhotoEditorWindow &editor = OpenEditor({list, {}, {}, {}});
    EXPECT_FALSE(editor.Command(QStringLiteral("restoreRotation"))->isEnabled());
    editor.Command(QStringLiteral("rotateLeft"))->trigger();
    // Letting pending events run is required before the restore command's state is checked; the
    // turn alone is not enough.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.Command(QStringLiteral("restoreRotation"))->isEnabled());
    EXPECT_FALSE(editor.Command(QStringLiteral("restoreCrop"))->isEnabled());
    // "Save and next" stores the first photo and moves on. The second photo is fresh, so it has no
    // turn to restore.
    editor.Command(QStringLiteral("saveAndNext"))->trigger();
    EXPECT_EQ(editor.CurrentRow(), 1);
    EXPECT_FALSE(VexaCanRestoreRotate(editor.Context().Handle()));
    // Back on the first photo: its turn is still there, and can be undone from the script.
    EXPECT_FALSE(editor.Command(QStringLiteral("restoreRotation"))->isEnabled());
    // Going back reopens the first photo from its script. The turn can be restored there, but the
    // undo history of the earlier visit is gone. No question was asked, because the change had
    // already been saved.
    editor.Command(QStringLiteral("previous"))->trigger();
    EXPECT_EQ(editor.CurrentRow(), 0);
    EXPECT_TRUE(VexaCanRestoreRotate(editor.Context().Handle()));
    EXPECT_TRUE(editor.Command(QStringLiteral("restoreRotation"))->isEnabled());
    EXPECT_FALSE(editor.Command(QStringLiteral("undo"))->isEnabled());
    EXPECT_TRUE(messages.asked.isEmpty());
}

TEST_F(EditorTest, UnsavedChangesAreAskedAboutBeforeTheyCouldBeLost)
{
    const QString a = MakePicture(QStringLiteral("a.png"), 80, 60, Qt::red);
    const QString b = MakePicture(QStringLiteral("b.png"), 80, 60, Qt::blue);
    const QString copyA = Dir() + QStringLiteral("TempImg/a_edt.jpeg");
    const QString list = WriteHandOff(0, {{1, "image", a, copyA}, {2, "image", b, Dir() + "TempImg/b_edt.jpeg"}});
    TPhotoEditorWindow &editor = OpenEditor({list, {}, {}, {}});

    // An undo back to the photo as opened leaves nothing to ask about.
    editor.Command(QStringLiteral("rotateLeft"))->trigger();
    // Undoing back to the photo as opened counts as unmodified, even though a redo is still
    // available.
    editor.Command(QStringLiteral("undo"))->trigger();
    EXPECT_TRUE(editor.Command(QStringLiteral("redo"))->isEnabled());
    EXPECT_FALSE(editor.Context().IsModified());

    editor.Command(QStringLiteral("rotateLeft"))->trigger();
    // The answers are consumed in order. The first "next" gets Cancel and stays on row 0 with the
    // turn kept. The second gets Discard and moves on without writing `a_edt.jpeg`. The first
    // close gets Cancel and is refused. The second close gets Save, which writes `b_edt.jpeg`.
    messages.answers = {TEditorMessages::Answer::Cancel, TEditorMessages::Answer::Discard,
                        TEditorMessages::Answer::Cancel, TEditorMessages::Answer::Save};
    editor.Command(QStringLiteral("next"))->trigger();
    EXPECT_EQ(editor.CurrentRow(), 0);
    EXPECT_TRUE(VexaCanRestoreRotate(editor.Context().Handle()));
    editor.Command(QStringLiteral("next"))->trigger();
    EXPECT_EQ(editor.CurrentRow(), 1);
    EXPECT_FALSE(QFileInfo::exists(copyA));

    editor.Command(QStringLiteral("flipVertical"))->trigger();
    QCloseEvent refused;
    QCoreApplication::sendEvent(&editor, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QCloseEvent saved;
    QCoreApplication::sendEvent(&editor, &saved);
    EXPECT_TRUE(saved.isAccepted());
    EXPECT_TRUE(QFileInfo::exists(Dir() + QStringLiteral("TempImg/b_edt.jpeg")));
    // Each question names the picture's file name, never its full path.
    EXPECT_EQ(messages.asked, QStringList({"a.png", "a.png", "b.png", "b.png"}));
}

TEST_F(EditorTest, AFailedSaveKeepsTheChangesAndReportsNothing)
{
    const QString a = MakePicture(QStringLiteral("a.png"), 80, 60, Qt::red);
    // A plain file called "blocked" stands where the copy's folder must be created, so writing
    // `blocked/a_edt.jpeg` fails.
    WriteTestFile(Dir() + QStringLiteral("blocked"), "a file where a folder should be");
    const QString list = WriteHandOff(0, {{1, "image", a, Dir() + "blocked/a_edt.jpeg"}});
    TPhotoEditorWindow &editor = OpenEditor({list, Listen(), {}, {}});
    editor.Command(QStringLiteral("rotateLeft"))->trigger();
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors.first().contains(QStringLiteral("could not be saved"))) << messages.errors.first().toStdString();
    EXPECT_TRUE(editor.Context().IsModified());
    EXPECT_TRUE(VexaCanRestoreRotate(editor.Context().Handle()));
    // Pending events run first, so a report sent by mistake would have arrived before the
    // emptiness check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

TEST_F(EditorTest, AGalleryMakerThatHasGoneIsToldInPlainWordsAndTheEditStays)
{
    const QString a = MakePicture(QStringLiteral("a.png"), 80, 60, Qt::red);
    const QString copy = Dir() + QStringLiteral("TempImg/a_edt.jpeg");
    const QString list = WriteHandOff(0, {{1, "image", a, copy}});
    // No endpoint claims this name. The save still succeeds, and only a warning tells the user.
    TPhotoEditorWindow &editor = OpenEditor({list, QStringLiteral("lumivue-nobody-listens"), {}, {}});
    editor.Command(QStringLiteral("rotateLeft"))->trigger();
    EXPECT_TRUE(editor.Save());
    ASSERT_EQ(messages.warnings.size(), 1);
    EXPECT_TRUE(messages.warnings.first().contains(QStringLiteral("its window has closed")));
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(EditorTest, APhotoThatCannotBeOpenedSaysSoAndTheOthersStillOpen)
{
    const QString good = MakePicture(QStringLiteral("good.png"), 80, 60, Qt::red);
    WriteTestFile(Dir() + QStringLiteral("broken.jpg"), "not a picture");
    // With `def` at 0 the broken picture is shown first. The script entry points at a file that
    // was never written, and only the third entry opens.
    const QString list = WriteHandOff(0, {{1, "image", Dir() + "broken.jpg", Dir() + "TempImg/broken_edt.jpeg"},
                                          {2, "xml", Dir() + "TempImg/gone_edt.xml", {}},
                                          {3, "image", good, Dir() + "TempImg/good_edt.jpeg"}});
    TPhotoEditorWindow &editor = OpenEditor({list, {}, {}, {}});
    // Failures are shown in a label on the canvas, not through the message box, which is why
    // `errors` stays empty at the end.
    const QLabel *message = editor.Canvas()->findChild<QLabel *>();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().contains(QStringLiteral("broken.jpg")));
    EXPECT_FALSE(editor.Command(QStringLiteral("save"))->isEnabled());
    editor.Command(QStringLiteral("next"))->trigger();
    EXPECT_TRUE(message->text().contains(QStringLiteral("gone_edt.xml")));
    editor.Command(QStringLiteral("next"))->trigger();
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(editor.Command(QStringLiteral("save"))->isEnabled());
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(EditorTest, RunAloneAnEditIsSavedBesideThePhotoAndNotReported)
{
    const QString photo = MakePicture(QStringLiteral("holiday.png"), 80, 60, Qt::red);
    WriteTestFile(Dir() + QStringLiteral("holiday_edited.jpeg"), "an earlier edit");
    // Only `files` is set: there is no list and no endpoint, so nothing is reported and no warning
    // about a missing listener appears.
    TPhotoEditorWindow &editor = OpenEditor({{}, {}, {photo}, {}});
    editor.Command(QStringLiteral("rotateRight"))->trigger();
    ASSERT_TRUE(editor.Save());
    // The earlier `holiday_edited.jpeg` is left untouched. The new edit takes the next free name,
    // `holiday_edited(1)`, for both the picture and its script.
    EXPECT_EQ(ReadTestFile(Dir() + QStringLiteral("holiday_edited.jpeg")), QByteArray("an earlier edit"));
    EXPECT_EQ(QImage(Dir() + QStringLiteral("holiday_edited(1).jpeg")).size(), QSize(60, 80));
    EXPECT_TRUE(QFileInfo::exists(Dir() + QStringLiteral("holiday_edited(1).xml")));
    // The source photo keeps its 80 × 60 size; only the copy is turned.
    EXPECT_EQ(QImage(photo).size(), QSize(80, 60));
    EXPECT_TRUE(messages.warnings.isEmpty());
}
