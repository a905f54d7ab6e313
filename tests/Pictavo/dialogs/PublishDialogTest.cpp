// The publish settings dialog: linked size, extensions by kind, quality, and the checks of OK.
#include "DialogFixture.h"
#include "publish/UPublish.h"
#include "publish/WebGalleryOutput.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Fixture that gives each test a project set to 960×540 at quality 85, plus an existing output
// folder.
class PublishDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        project.Seting()->SetWidth(960);
        project.Seting()->SetHeight(540);
        project.Seting()->SetImgQuality(85);
        QDir().mkpath(OutDir());
    }
    QString OutDir() const { return TestDir() + "out"; }

    // The dialog takes this project by reference and writes the output path and settings back to
    // it on OK.
    TProjItem project;
};

TEST_F(PublishDialogTest, WidthAndHeightFollowTheAspect)
{
    TFrmPublish dialog(&mainWindow, project, PublishKind::Movie, OutDir());
    EXPECT_EQ(dialog.EdtWidth->value(), 960);
    EXPECT_EQ(dialog.EdtHeight->value(), 540);
    EXPECT_TRUE(dialog.Rad169->isChecked());
    // In 16:9 mode the fields are linked: width 1280 gives height 1280×9/16 = 720. Height 600
    // gives width 600×16/9 ≈ 1066.7, which rounds to 1067.
    dialog.EdtWidth->setValue(1280);
    EXPECT_EQ(dialog.EdtHeight->value(), 720);
    dialog.EdtHeight->setValue(600);
    EXPECT_EQ(dialog.EdtWidth->value(), 1067);
    // 4:3, recomputed from the width when chosen; Custom links nothing.
    dialog.Rad43->click();
    // Choosing 4:3 recomputes the height from the width: 1067×3/4 = 800.25, which rounds to 800.
    // Width 1000 then gives 750.
    EXPECT_EQ(dialog.EdtHeight->value(), 800);
    dialog.EdtWidth->setValue(1000);
    EXPECT_EQ(dialog.EdtHeight->value(), 750);
    dialog.RadCus->click();
    dialog.EdtHeight->setValue(500);
    EXPECT_EQ(dialog.EdtWidth->value(), 1000);
    // Halves go to the even neighbour: 1000 × 9 / 16 = 562.5.
    dialog.Rad169->click();
    EXPECT_EQ(dialog.EdtHeight->value(), 562);
    EXPECT_EQ(dialog.EdtWidth->maximum(), 10000);
}

TEST_F(PublishDialogTest, ShownValuesComeFromTheProjectWithoutRelinking)
{
    // A square 800×800 stored with 4:3 is shown exactly as stored; opening the dialog does not
    // relink the height.
    project.Seting()->SetWidth(800);
    project.Seting()->SetHeight(800);
    project.Seting()->SetOutType(st_43);
    project.Seting()->SetImgQuality(75);
    TFrmPublish dialog(&mainWindow, project, PublishKind::Movie, TestDir() + "no such folder");
    EXPECT_EQ(dialog.EdtHeight->value(), 800);
    EXPECT_TRUE(dialog.Rad43->isChecked());
    EXPECT_EQ(dialog.ComQuality->currentIndex(), 2); // "Low Quality"
    // The stored 75 selects index 2, but index 2 maps back to 100, so the stored quality does not
    // survive a round trip unchanged.
    EXPECT_EQ(TFrmPublish::QualityOfIndex(dialog.ComQuality->currentIndex()), 100);
    // A folder that does not exist is not shown in the path field; the name falls back to
    // "sample.swf".
    EXPECT_TRUE(dialog.EdtPath->text().isEmpty());
    EXPECT_EQ(dialog.EdtName->text(), "sample.swf");
}

struct KindCase {
    PublishKind kind;
    const char *typed;
    const char *written;
    // The hint label is shown only when a key is given, and its text must then equal that key's
    // translation.
    const char *hintKey; // nullptr: the hint stays hidden
};

TEST_F(PublishDialogTest, OkForcesTheKindsExtensionAndStoresTheOutputPath)
{
    // Each kind forces its own extension onto the typed name. A web gallery is a folder, so
    // ".html" is stripped, while an unknown extension like ".trip" is kept.
    const KindCase cases[] = {
        {PublishKind::Movie, "gallery.exe", "gallery.swf", "msg_click_here"},
        {PublishKind::Program, "gallery.swf", "gallery.exe", nullptr},
        {PublishKind::WebPage, "gallery.swf", "gallery.html", "msg_click_learn"},
        {PublishKind::Email, "gallery.html", "gallery.swf", nullptr},
        {PublishKind::ScreenSaver, "gallery", "gallery.scr", nullptr},
        {PublishKind::WebGallery, "gallery.html", "gallery", nullptr}, // a folder
        {PublishKind::WebGallery, "my.trip", "my.trip", nullptr},
    };
    for (const KindCase &test : cases) {
        // The output path is cleared each round so no earlier result fills the dialog.
        project.SetOutputPath({});
        TFrmPublish dialog(&mainWindow, project, test.kind, OutDir() + "/");
        EXPECT_EQ(dialog.lblURLHint->isVisibleTo(&dialog), test.hintKey != nullptr) << int(test.kind);
        if (test.hintKey) {
            EXPECT_EQ(dialog.lblURLHint->text(), LangText(test.hintKey));
        }
        dialog.EdtName->setText(test.typed);
        dialog.Confirm();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << int(test.kind);
        // The folder already ends with "/": no second one.
        EXPECT_EQ(project.OutputPath(), OutDir() + "/" + test.written) << int(test.kind);
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(PublishDialogTest, OkRefusesBadNamesAndMissingFoldersAndAsksBeforeOverwriting)
{
    TFrmPublish dialog(&mainWindow, project, PublishKind::Movie, OutDir());
    dialog.show();
    // Names containing ":" or "?", and an empty name, are refused with msg_the_following and the
    // dialog stays open.
    for (const char *bad : {"a:b.swf", "what?.swf", ""}) {
        dialog.EdtName->setText(bad);
        dialog.Confirm();
        EXPECT_EQ(prompts.messages.takeLast(), LangText("msg_the_following")) << bad;
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.EdtName->setText("trip.swf");
    dialog.EdtPath->setText(OutDir() + "/missing");
    dialog.Confirm();
    EXPECT_EQ(prompts.messages.takeLast(), LangText("msg_the_folder"));
    EXPECT_TRUE(project.OutputPath().isEmpty());

    WriteTestFile(OutDir() + "/trip.swf", "old movie");
    // The path is padded with spaces. The output path is trimmed, but RecentOutputFolder keeps the
    // text exactly as typed.
    dialog.EdtPath->setText(" " + OutDir() + " ");
    prompts.answers = {PromptAnswer::Cancel};
    PressKey(dialog.EdtName, Qt::Key_Return); // Enter anywhere is OK
    EXPECT_EQ(prompts.messages.takeLast(), LangText("msg_the_output"));
    // Five Information icons: three bad names, the missing folder, and the overwrite question for
    // the existing trip.swf.
    EXPECT_EQ(prompts.icons, std::vector<PromptIcon>(5, PromptIcon::Information));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(project.OutputPath().isEmpty());

    prompts.answers = {PromptAnswer::Ok};
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(project.OutputPath(), OutDir() + "/trip.swf");
    EXPECT_EQ(dialog.RecentOutputFolder(), " " + OutDir() + " ");
}

// With focus on btnLater, Enter presses that button rather than OK, so the dialog is rejected and
// nothing is stored.
TEST_F(PublishDialogTest, EnterPressesTheFocusedButton)
{
    TFrmPublish dialog(&mainWindow, project, PublishKind::Movie, OutDir());
    dialog.show();
    dialog.btnLater->setFocus();
    PressKey(dialog.btnLater, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(project.OutputPath().isEmpty());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(PublishDialogTest, OkRefusesAnOutputThatIsAnInputOrNoFile)
{
    const QString photo = OutDir() + "/beach.jpg";
    WriteTestFile(photo, "photo");
    auto image = std::make_unique<TImageObj>();
    image->SetSrcFile(photo);
    project.Images()->Add(std::move(image));
    // The links point at the project's own photo. page.swf makes the WebPage case fail because
    // that kind's output includes the movie beside page.html.
    ASSERT_TRUE(QFile::link(photo, OutDir() + "/linked.swf"));
    ASSERT_TRUE(QFile::link(photo, OutDir() + "/page.swf"));
    QDir().mkpath(OutDir() + "/folder.swf");
    const struct {
        PublishKind kind;
        const char *name;
    } refused[] = {{PublishKind::Movie, "linked.swf"}, {PublishKind::WebPage, "page.html"}, {PublishKind::Movie, "folder.swf"}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        TFrmPublish dialog(&mainWindow, project, c.kind, OutDir());
        dialog.show();
        dialog.EdtName->setText(c.name);
        dialog.Confirm();
        ASSERT_FALSE(prompts.messages.isEmpty());
        EXPECT_TRUE(prompts.messages.takeLast().startsWith(LangText("msg_output_unusable")));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(project.OutputPath().isEmpty());
    }
    // None of the refused saves touched the input photo.
    EXPECT_EQ(ReadTestFile(photo), "photo");
}

TEST_F(PublishDialogTest, HintLabelOpensTheHelpTopicOfTheKind)
{
    WriteTestFile(ProgramDir() + "lumivue.chm", "ITSF");
    WriteTestFile(ProgramDir() + "help/faq.html", "<html></html>");
    for (PublishKind kind : {PublishKind::Movie, PublishKind::WebPage}) {
        TFrmPublish dialog(&mainWindow, project, kind, OutDir());
        dialog.show();
        // Each kind's hint opens the FAQ page at its own anchor.
        ClickWidget(dialog.lblURLHint);
    }
    const QString page = QUrl::fromLocalFile(ProgramDir() + "help/faq.html").toString();
    EXPECT_EQ(desktop.opened, QStringList({page + "#share_swf_website", page + "#share_html_website"}));

    // With a viewer for compiled help installed, the help file itself is opened.
    desktop.opened.clear();
    // When the desktop reports a program for compiled help, the hint opens the compiled help file
    // instead of the HTML page.
    desktop.foundProgram = "/usr/bin/xchm";
    TFrmPublish dialog(&mainWindow, project, PublishKind::Movie, OutDir());
    dialog.show();
    ClickWidget(dialog.lblURLHint);
    EXPECT_EQ(desktop.opened, QStringList({QUrl::fromLocalFile(ProgramDir() + "lumivue.chm").toString()}));
}

TEST_F(PublishDialogTest, FolderPickerStartsAtTheTypedFolderAndShowsHiddenOnes)
{
    const QString hidden = OutDir() + "/.galleries";
    QDir().mkpath(hidden);
    TFrmPublish dialog(&mainWindow, project, PublishKind::Movie, OutDir());
    dialog.EdtPath->setText(OutDir());
    // The picker starts at the typed folder, lists hidden folders and shows folders only. The
    // hidden folder it selects becomes the path text.
    WhenShown<QFileDialog>([&](QFileDialog &picker) {
        EXPECT_EQ(picker.directory().absolutePath(), OutDir());
        EXPECT_TRUE(picker.filter().testFlag(QDir::Hidden));
        EXPECT_TRUE(picker.testOption(QFileDialog::ShowDirsOnly));
        picker.selectFile(hidden);
        static_cast<QDialog &>(picker).accept();
    });
    dialog.SelectPath();
    EXPECT_EQ(dialog.EdtPath->text(), hidden);
}

TEST_F(PublishDialogTest, CancelLeavesEverythingAsItWas)
{
    project.SetOutputPath("/kept/path.swf");
    // The handler edits the width and name, then cancels. Neither edit reaches the project.
    WhenShown<TFrmPublish>([](TFrmPublish &dialog) {
        dialog.EdtWidth->setValue(1600);
        dialog.EdtName->setText("other.swf");
        dialog.btnLater->click();
    });
    TFrmPublish dialog(&mainWindow, project, PublishKind::Movie, OutDir());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(project.OutputPath(), "/kept/path.swf");
    EXPECT_EQ(project.Seting()->Width(), 960);
}

TEST_F(PublishDialogTest, AWebGalleryReplacesOnlyAnEarlierOne)
{
    TFrmPublish dialog(&mainWindow, project, PublishKind::WebGallery, OutDir());
    dialog.show();
    // A folder that exists but has no gallery manifest is refused with msg_web_not_gallery
    // followed by a detail line naming the folder.
    WriteTestFile(OutDir() + "/letters/letter.txt", "dear");
    dialog.EdtName->setText("letters");
    dialog.Confirm();
    const QString refusal = prompts.messages.takeLast();
    EXPECT_TRUE(refusal.startsWith(LangText("msg_web_not_gallery") + "\n\n" + OutDir() + "/letters is not a web gallery"))
        << refusal.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(project.OutputPath().isEmpty());

    // An earlier gallery: its page and the manifest that lists it.
    const QByteArray page = R"(<script id="gallery-data">{}</script>)";
    WriteTestFile(OutDir() + "/trip/index.html", page);
    // The manifest has a header line, then one line per file: its SHA-256 in hex, its size in
    // bytes and its name. A folder with a matching manifest counts as an earlier gallery.
    WriteTestFile(OutDir() + "/trip/.lumivue-gallery", "lumivue-gallery-files 1\n" +
                                                           QCryptographicHash::hash(page, QCryptographicHash::Sha256).toHex() +
                                                           " " + QByteArray::number(page.size()) + " index.html\n");
    dialog.EdtName->setText("trip");
    prompts.answers = {PromptAnswer::Ok};
    dialog.Confirm();
    // An earlier gallery is replaced only after msg_web_replace is answered with Ok.
    EXPECT_EQ(prompts.messages.takeLast(), LangText("msg_web_replace"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(project.OutputPath(), OutDir() + "/trip");
}

} // namespace
