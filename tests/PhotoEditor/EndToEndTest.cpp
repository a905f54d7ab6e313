// The photo editor end to end: a hand-off file of two photos, the editor driven through its
// widgets and the library's view to crop, turn, write a caption and apply "Sepia", then save.
// The picture and its edit script land where the hand-off file says, the script rebuilds the
// same edit in the library, and the gallery maker's endpoint hears of the save. Finally the
// program itself, Phototrim.exe, starts on such a list.

#include "EditorFixture.h"
#include "ToolPanels.h"
#include "WidgetInput.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSlider>
#include <QToolButton>

namespace {

void press(TPhotoEditorWindow &editor, const char *command)
{
    auto *button = editor.findChild<QToolButton *>(QString::fromLatin1(command) + QStringLiteral("Button"));
    ASSERT_TRUE(button) << command;
    button->click();
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(EditorTest, CropTurnCaptionAndSepiaAreSavedAndReported)
{
    const QString first = MakePicture(QStringLiteral("first.png"), 400, 300, QColor(40, 120, 220));
    const QString second = MakePicture(QStringLiteral("second.png"), 300, 200, Qt::yellow);
    const QString copy = Dir() + QStringLiteral("TempImg/second_edt.jpeg");
    const QString script = Dir() + QStringLiteral("TempImg/second_edt.xml");
    const QString list = WriteHandOff(1, {{31, "image", first, Dir() + "TempImg/first_edt.jpeg"}, {32, "image", second, copy}});
    TPhotoEditorWindow &editor = OpenEditor({list, Listen(), {}, {}});
    QCoreApplication::processEvents();
    QWidget *view = editor.Context().View();
    ASSERT_TRUE(view);
    const QPoint centre = view->rect().center();

    // Crop: a rectangle dragged from outside the picture's top-left corner to the view's centre
    // keeps the picture's top-left quarter; Enter applies it.
    press(editor, "crop");
    Drag(view, QPoint(2, 2), centre);
    ASSERT_TRUE(editor.findChild<QAbstractButton *>(QStringLiteral("applyCrop"))->isEnabled());
    Key(view, Qt::Key_Return);
    EXPECT_FALSE(editor.Command(QStringLiteral("crop"))->isChecked());
    ASSERT_TRUE(VexaCanRestoreCrop(editor.Context().Handle()));
    int32_t width = 0, height = 0;
    VexaGetImageSize(&width, &height, editor.Context().Handle());
    EXPECT_NEAR(width, 150, 3);
    EXPECT_NEAR(height, 100, 3);

    press(editor, "rotateRight");

    // A caption: placed with a click, typed into the view's entry box, ended with Enter.
    press(editor, "text");
    Click(view, view->rect().center());
    auto *entry = view->findChild<QPlainTextEdit *>();
    ASSERT_TRUE(entry && entry->isVisible());
    Type(entry, QStringLiteral("Hello"));
    Key(entry, Qt::Key_Return);
    EXPECT_FALSE(entry->isVisible());
    // The new caption is selected: dragging the opacity slider fades it in one undoable step.
    for (const int alpha : {230, 200, 170, 140})
        editor.TextPanel()->Opacity()->setValue(alpha);
    press(editor, "text"); // the tool off again

    // Crop, turn, caption and fade: four steps back and four forward again.
    int steps = 0;
    for (; editor.Command(QStringLiteral("undo"))->isEnabled() && steps < 10; ++steps)
        editor.Command(QStringLiteral("undo"))->trigger();
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(VexaCanRestoreCrop(editor.Context().Handle()));
    for (int i = 0; i < steps; ++i)
        editor.Command(QStringLiteral("redo"))->trigger();
    EXPECT_FALSE(editor.Command(QStringLiteral("redo"))->isEnabled());

    // Sepia, picked in the effect browser (None, Gray, Invert, Brightness, Contrast, Gamma,
    // Sepia: the seventh cell) and applied.
    press(editor, "effects");
    const int columns = std::max(1, (view->width() - 20) / 160);
    Click(view, QPoint((6 % columns) * 160 + 80, (6 / columns) * 140 + 60));
    auto *apply = editor.findChild<QAbstractButton *>(QStringLiteral("applyEffect"));
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_TRUE(VexaCanRestoreEffect(editor.Context().Handle()));

    press(editor, "save");
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();

    // The picture: cropped to 150 x 100, then turned.
    const QImage saved(copy);
    EXPECT_NEAR(saved.width(), 100, 3);
    EXPECT_NEAR(saved.height(), 150, 3);

    // The script names the same edit, and the library rebuilds it.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(QFile::encodeName(script).constData()));
    const pugi::xml_node edit = document.child("ImageProcess").child("Document");
    EXPECT_EQ(QString::fromUtf8(edit.attribute("outpath").value()), copy);
    EXPECT_NEAR(edit.child("Crop").child("x").text().as_double(), 0.0, 0.02);
    EXPECT_NEAR(edit.child("Crop").child("w").text().as_double(), 0.5, 0.02);
    EXPECT_NEAR(edit.child("Crop").child("h").text().as_double(), 0.5, 0.02);
    EXPECT_STREQ(edit.child("Rotate").text().get(), "3");
    const pugi::xml_node text = edit.child("TextList").child("Text");
    EXPECT_STREQ(text.child("Caption").text().get(), "Hello");
    EXPECT_EQ(text.child("Font").attribute("alpha").as_int(), 140);
    EXPECT_EQ(edit.child("FilterList").child("Filter").attribute("id").as_int(), 5);

    EditHandle *rebuilt = VexaInitImageProcessing(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(VexaLoadFromXML(reinterpret_cast<const char16_t *>(script.utf16()), rebuilt), 1);
    EXPECT_TRUE(VexaCanRestoreCrop(rebuilt));
    EXPECT_TRUE(VexaCanRestoreRotate(rebuilt));
    EXPECT_TRUE(VexaCanRestoreEffect(rebuilt));
    VexaGetImageSize(&width, &height, rebuilt);
    EXPECT_NEAR(width, 150, 3);
    VexaDeinitImageProcessing(rebuilt);

    WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, quint32(0x5F4));
    EXPECT_EQ(received[0].wParam, 1);
    EXPECT_EQ(received[0].lParam, 32);
}

TEST_F(EditorTest, ThePhotoEditorProgramStartsOnAHandOffList)
{
    const QString photo = MakePicture(QStringLiteral("p.png"), 80, 60, Qt::red);
    const QString list = WriteHandOff(0, {{1, "image", photo, Dir() + "TempImg/p_edt.jpeg"}});
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(environment);
    editor.start(QStringLiteral(LUMIVUE_PROGRAM_DIR "/Phototrim.exe"),
                 {QStringLiteral("--type=imagelist"), QStringLiteral("--srcListXML=") + list,
                  QStringLiteral("--notifyHandle=lumivue-nobody-listens")});
    ASSERT_TRUE(editor.waitForStarted(10000));
    // Running with its window up: still there a moment later, and ending when asked to.
    EXPECT_FALSE(editor.waitForFinished(1500)) << editor.readAllStandardError().constData();
    editor.terminate();
    EXPECT_TRUE(editor.waitForFinished(10000));
}

// The status bar names the photo by its own name, never by the copy the gallery keeps, and its
// size readout follows every step that changes the size, a turn and its undo included; the
// effect browser previews the photo cropped and turned as it is so far.
TEST_F(EditorTest, StatusBarAndEffectBrowserShowThePhotoAsEditedSoFar)
{
    const QString harbour = MakePicture(QStringLiteral("harbour.png"), 400, 300, QColor(40, 120, 220));
    const QString other = MakePicture(QStringLiteral("other.png"), 80, 60, Qt::yellow);
    const QString list = WriteHandOff(0, {{1, "image", harbour, Dir() + "TempImg/harbour_edt.jpeg"},
                                          {2, "image", other, Dir() + "TempImg/other_edt.jpeg"}});
    TPhotoEditorWindow &editor = OpenEditor({list, {}, {}, {}});
    QCoreApplication::processEvents();
    const auto *size = editor.findChild<QLabel *>(QStringLiteral("photoSize"));
    ASSERT_TRUE(size);
    const auto command = [&](const char *name) {
        editor.Command(QString::fromLatin1(name))->trigger();
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(size->text(), QStringLiteral("400 × 300"));
    const struct {
        const char *step;
        QString size;
    } steps[] = {
        {"rotateRight", QStringLiteral("300 × 400")}, {"rotateRight", QStringLiteral("400 × 300")},
        {"rotateLeft", QStringLiteral("300 × 400")},  {"undo", QStringLiteral("400 × 300")},
        {"undo", QStringLiteral("300 × 400")},        {"redo", QStringLiteral("400 × 300")},
        {"rotateLeft", QStringLiteral("300 × 400")},  {"restoreRotation", QStringLiteral("400 × 300")},
        {"undo", QStringLiteral("300 × 400")},        {"restoreRotation", QStringLiteral("400 × 300")},
    };
    for (const auto &step : steps) {
        command(step.step);
        EXPECT_EQ(size->text(), step.size) << step.step;
    }

    // The top-left quarter kept by the crop tool, then a quarter turn clockwise.
    QWidget *view = editor.Context().View();
    ASSERT_TRUE(view);
    press(editor, "crop");
    Drag(view, QPoint(2, 2), view->rect().center());
    Key(view, Qt::Key_Return);
    QCoreApplication::processEvents();
    int32_t width = 0, height = 0;
    VexaGetImageSize(&width, &height, editor.Context().Handle());
    EXPECT_NEAR(width, 200, 3);
    EXPECT_NEAR(height, 150, 3);
    EXPECT_EQ(size->text(), QStringLiteral("%1 × %2").arg(width).arg(height));
    command("rotateRight");
    const QString turned = QStringLiteral("%1 × %2").arg(height).arg(width);
    EXPECT_EQ(size->text(), turned);

    // The browser's first cell ("None") shows that: upright now, the black corner mark (half of
    // the kept quarter) at the top right, the blue elsewhere.
    press(editor, "effects");
    const QImage browser = view->grab().toImage();
    const auto at = [&](int x, int y) { return QColor(browser.pixel(4 + x, y)); };
    EXPECT_LT(at(80, 20).lightness(), 40);
    EXPECT_LT(at(110, 20).lightness(), 40);
    EXPECT_GT(at(50, 20).blue(), 150);
    EXPECT_GT(at(100, 90).blue(), 150);
    press(editor, "effects");

    command("save");
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(editor.statusBar()->currentMessage(), QStringLiteral("Saved harbour.png"));

    // Opened again from its script, the turned photo's size reads as it is shown.
    command("next");
    command("previous");
    EXPECT_EQ(size->text(), turned);
}
