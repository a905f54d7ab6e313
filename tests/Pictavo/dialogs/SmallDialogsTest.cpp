// The base form and the small dialogs, driven through their real widgets offscreen.
#include "DialogFixture.h"
#include "shell/dialogs/UAbout.h"
#include "shell/dialogs/UMsgBox.h"
#include "shell/dialogs/USetDesText.h"
#include "platform/UPublicFunction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using SmallDialogsTest = DialogTest;

TEST_F(SmallDialogsTest, BaseFormIsRoundedDarkAndTitledFromTheLanguageFile)
{
    TFrmAbout about(&mainWindow);
    EXPECT_EQ(about.size(), QSize(521, 287));
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(48, 48, 48));
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    // 12 × 12 corner ellipses: the very corner pixels are outside the region, the middle inside.
    const QRegion region = about.mask();
    // The corner point is outside the region even though it lies inside the form's bounds.
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    // (520, 286) is the last pixel of the 521 × 287 form, the corner opposite (0, 0).
    EXPECT_FALSE(region.contains(QPoint(520, 286)));
    // (6, 6) is the centre of the top-left corner ellipse.
    EXPECT_TRUE(region.contains(QPoint(6, 6)));
    EXPECT_TRUE(region.contains(QPoint(260, 140)));
    // The close button's left edge sits 26 pixels in from the right edge: 521 - 26 = 495.
    EXPECT_EQ(about.BtnClose->x(), about.width() - 26);
    EXPECT_EQ(about.LblBaseCaption->text(), LangText("frm_about_title"));
    // If the key were missing, both sides of the check above would be empty and still match.
    EXPECT_FALSE(about.LblBaseCaption->text().isEmpty());

    // WhenShown runs the lambda on the dialog once it is shown, so exec() returns instead of
    // holding the test; closing counts as Rejected.
    WhenShown<TFrmAbout>([](TFrmAbout &shown) { shown.BtnClose->click(); });
    EXPECT_EQ(about.exec(), QDialog::Rejected);
}

TEST_F(SmallDialogsTest, AboutBoxShowsThePictureAndTheVersionLine)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(ProgramDir() + "Res/ResImage");
    // A plain 40 × 20 picture, so that its size shows it was the one loaded.
    picture.save(ProgramDir() + "Res/ResImage/about.png");
    TFrmAbout about(&mainWindow);
    ASSERT_FALSE(about.ImgAbout->pixmap().isNull());
    EXPECT_EQ(about.ImgAbout->pixmap().size(), QSize(40, 20));
    // The version line is the language text, one blank, and the version read from the running
    // executable.
    EXPECT_EQ(about.LabVersion->text(),
              LangText("frm_flash_ver") + " " + ProgramVersion(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(about.labright->text(), LangText("frm_about_copyright"));

    // Once the picture is removed, a new About box shows an empty pixmap.
    QFile::remove(ProgramDir() + "Res/ResImage/about.png");
    TFrmAbout bare(&mainWindow);
    EXPECT_TRUE(bare.ImgAbout->pixmap().isNull());
}

// One row of the address table: the text typed into the address field and whether it should become
// the photo's URL.
struct AddressCase {
    const char *typed;
    bool stored;
};

TEST_F(SmallDialogsTest, DescriptionDialogStoresOnlyAnEnteredAddress)
{
    // The cases show the rule: an address is stored only when it is longer than seven characters
    // after trimming, and then it is stored untrimmed.
    const AddressCase cases[] = {
        {"http://", false},        // unchanged default
        {" http:// ", false},      // not "http://" exactly, but 7 characters trimmed
        {"http://a", true},        // 8 characters
        {"  www.vexa.org ", true}, // stored as typed, blanks included
        {"", false},
    };
    for (const AddressCase &test : cases) {
        // Each case starts from a fresh project, so a URL stored in one case cannot carry into the
        // next.
        TProjItem project;
        AddPhoto(project);
        bool prefilled = false;
        WhenShown<TFrmSetDecText>([&](TFrmSetDecText &dialog) {
            // Before anything is typed, the dialog shows the default address and combo index 0.
            prefilled = dialog.EdtUrl->text() == "http://" && dialog.ComboName->currentIndex() == 0;
            dialog.EdtUrl->setText(test.typed);
            dialog.edtTitle->setText("Beach");
            dialog.MemText->setPlainText("Sand and\nsea");
            dialog.BtnOk->click();
        });
        EditPhotoDescription(&mainWindow, project, 0);
        const TImageObj &photo = *project.Images()->Items(0);
        EXPECT_TRUE(prefilled);
        // An empty QString means no URL was stored, and the typed text labels any failure.
        EXPECT_EQ(photo.URL(), test.stored ? QString(test.typed) : QString()) << test.typed;
        // The caption and description are stored whatever happens to the address, and the newline
        // survives.
        EXPECT_EQ(photo.Caption(), "Beach");
        EXPECT_EQ(photo.Description(), "Sand and\nsea");
    }
}

TEST_F(SmallDialogsTest, DescriptionDialogAppliesTheAddressToAllPhotosButTheTextToOne)
{
    TProjItem project;
    for (int i = 0; i < 3; ++i)
        AddPhoto(project).SetCaption(QString("photo %1").arg(i));
    project.Images()->Items(1)->SetURL("http://old.example/");
    // An existing URL of type st_current makes the prefill distinct from the defaults.
    project.Images()->Items(1)->SetURLType(st_current);
    bool prefilled = false;
    WhenShown<TFrmSetDecText>([&](TFrmSetDecText &dialog) {
        // The prefill comes from the photo at position 1: its URL, combo index 1 for st_current,
        // and its caption.
        prefilled = dialog.EdtUrl->text() == "http://old.example/" && dialog.ComboName->currentIndex() == 1 &&
                    dialog.edtTitle->text() == "photo 1";
        dialog.EdtUrl->setText("http://gallery.example/");
        dialog.ComboName->setCurrentIndex(0);
        // ChkAll spreads only the address and its type; the caption goes to the edited photo
        // alone.
        dialog.ChkAll->setChecked(true);
        dialog.edtTitle->setText("middle");
        dialog.BtnOk->click();
    });
    EditPhotoDescription(&mainWindow, project, 1);
    EXPECT_TRUE(prefilled);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(project.Images()->Items(i)->URL(), "http://gallery.example/");
        // Combo index 0 is stored as st_new.
        EXPECT_EQ(project.Images()->Items(i)->URLType(), st_new);
    }
    EXPECT_EQ(project.Images()->Items(0)->Caption(), "photo 0");
    EXPECT_EQ(project.Images()->Items(1)->Caption(), "middle");
    EXPECT_EQ(project.Images()->Items(2)->Caption(), "photo 2");
}

TEST_F(SmallDialogsTest, DescriptionDialogCancelChangesNothingAndABadPositionOpensNothing)
{
    TProjItem project;
    AddPhoto(project).SetCaption("kept");
    // Cleared so that the check below proves Cancel did not mark the project changed.
    project.SetModified(false);
    WhenShown<TFrmSetDecText>([](TFrmSetDecText &dialog) {
        dialog.edtTitle->setText("changed");
        dialog.EdtUrl->setText("http://changed.example/");
        // btnLater drops everything typed.
        dialog.btnLater->click();
    });
    EditPhotoDescription(&mainWindow, project, 0);
    EXPECT_EQ(project.Images()->Items(0)->Caption(), "kept");
    EXPECT_TRUE(project.Images()->Items(0)->URL().isEmpty());
    EXPECT_FALSE(project.Modified());

    // No dialog opens for these (WhenShown would wait for one): the calls return at once.
    EditPhotoDescription(&mainWindow, project, 1);
    // Position 1 is past the only photo and -1 is before the first.
    EditPhotoDescription(&mainWindow, project, -1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SmallDialogsTest, MissingFilesBoxListsThePathsAndClosesOnEnter)
{
    // Collected while the box is open, then checked after it has closed.
    QStringList listed;
    QString text;
    WhenShown<TFrmMsgBox>([&](TFrmMsgBox &box) {
        for (int i = 0; i < box.filelist->count(); ++i)
            listed << box.filelist->item(i)->text();
        text = box.lblCode->text();
        box.filelist->setFocus();
        // Return on the focused list closes the box.
        PressKey(box.filelist, Qt::Key_Return);
    });
    // The list keeps the given order and is not sorted.
    ShowMissingFiles(&mainWindow, "trip.vlpj", {"/photos/b.jpg", "/music/a.mp3"});
    EXPECT_EQ(listed, QStringList({"/photos/b.jpg", "/music/a.mp3"}));
    // The project name is quoted as passed, and the text ends with a blank.
    EXPECT_EQ(text, "Some files in \"trip.vlpj\" are missing. We will remove them from this project to continue. ");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
