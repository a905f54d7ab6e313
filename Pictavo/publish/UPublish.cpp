/*
 * The settings dialog shown before a publish. It offers a stage size whose two fields follow each
 * other at 16:9 or 4:3, an image quality, the output folder and file name, and for folder kinds
 * the web gallery's sharing choices. The constructor fills the fields from the project's settings
 * and output path, with Linking set so that loading one side does not recompute the other. Confirm
 * checks the name, the folder, whether an existing gallery may be replaced and OutputProblem, in
 * that order. It asks before replacing, then stores the sharing choices and the output path in the
 * project and accepts.
 */
#include "publish/UPublish.h"

#include "platform/UCommonPart.h"
#include "platform/ULanguage.h"
#include "platform/HelpFile.h"
#include "platform/Prompts.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"
#include "publish/GalleryFolder.h"
#include "publish/OutputCheck.h"
#include "publish/PublishKindTraits.h"
#include "publish/SingleFileOutput.h"
#include "publish/WebGallery.h"
#include "publish/WebGalleryOutput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <cmath>

namespace {

// The highest value either size field allows. The lowest is 0.
constexpr int MaxSide = 10000;
// Used when the project has no existing output. Its extension is replaced by the publish kind's.
const QString DefaultName = QStringLiteral("sample.swf");

QSpinBox *SizeField(QWidget *parent, const char *name, QRect place)
{
    auto *field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setRange(0, MaxSide);
    field->setGeometry(place);
    return field;
}

// `name` with its extension (from the last ".") replaced by `extension`. A folder's name (no
// extension) loses only the extension of another kind.
QString WithExtension(const QString &name, const QString &extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (extension.isEmpty()) {
        static const QStringList others = {QStringLiteral("swf"), QStringLiteral("exe"), QStringLiteral("html"),
                                           QStringLiteral("scr")};
        // The comparison ignores case, so "Trip.SWF" becomes "Trip", while "my.photos" keeps its
        // name because "photos" is not one of the listed extensions.
        return dot >= 0 && others.contains(name.mid(dot + 1), Qt::CaseInsensitive) ? name.left(dot) : name;
    }
    // Only the text from the last dot is replaced, and the dot itself goes too, so `extension`
    // brings its own dot. For example, "trip.swf" with ".exe" gives "trip.exe", "a.b.c" gives
    // "a.b.exe", and "trip" gives "trip.exe".
    return (dot >= 0 ? name.left(dot) : name) + extension;
}

} // namespace

TFrmPublish::TFrmPublish(QWidget *owner, TProjItem &project, PublishKind kind, const QString &recentOutputFolder)
    : TBaseFrm(owner, QStringLiteral("FrmPublish"), QStringLiteral("Publish Settings"), QSize(448, 334)),
      Kind(kind), Project(project), RecentFolder(recentOutputFolder)
{
    grpOptions = MakeControl<QGroupBox>(this, "grpOptions", " Output Options ", QRect(12, 34, 424, 120));
    labSize = MakeControl<QLabel>(grpOptions, "labSize", "Size:", QRect(12, 26, 80, 18));
    labWidth = MakeControl<QLabel>(grpOptions, "labWidth", "Width:", QRect(96, 26, 50, 18));
    EdtWidth = SizeField(grpOptions, "EdtWidth", QRect(148, 24, 70, 22));
    LabHeight = MakeControl<QLabel>(grpOptions, "LabHeight", "Height:", QRect(232, 26, 50, 18));
    EdtHeight = SizeField(grpOptions, "EdtHeight", QRect(284, 24, 70, 22));
    Rad169 = MakeControl<QRadioButton>(grpOptions, "Rad169", "16:9", QRect(76, 56, 70, 20));
    Rad43 = MakeControl<QRadioButton>(grpOptions, "Rad43", "4:3", QRect(152, 56, 70, 20));
    RadCus = MakeControl<QRadioButton>(grpOptions, "RadCus", "Custom", QRect(228, 56, 100, 20));
    // 16:9 is preselected here. The project's own ratio is applied further down.
    Rad169->setChecked(true);
    LabImage = MakeControl<QLabel>(grpOptions, "LabImage", "Image Quality :", QRect(12, 88, 110, 18));
    ComQuality = new QComboBox(grpOptions);
    ComQuality->setObjectName(QStringLiteral("ComQuality"));
    ComQuality->addItems({QStringLiteral("Full Quality"), QStringLiteral("Medium Quality"), QStringLiteral("Low Quality")});
    ComQuality->setGeometry(128, 86, 206, 22);

    grpFolder = MakeControl<QGroupBox>(this, "grpFolder", " Output Folder ", QRect(12, 162, 424, 90));
    LabPath = MakeControl<QLabel>(grpFolder, "LabPath", "Output Path:", QRect(12, 26, 100, 18));
    EdtPath = new QLineEdit(grpFolder);
    EdtPath->setObjectName(QStringLiteral("EdtPath"));
    EdtPath->setGeometry(116, 24, 296, 22);
    // The folder picker is an action inside the line edit, shown at its trailing end.
    QAction *pick = EdtPath->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("EdtPathButton"));
    connect(pick, &QAction::triggered, this, &TFrmPublish::SelectPath);
    LabFile = MakeControl<QLabel>(grpFolder, "LabFile", "File Name:", QRect(12, 58, 100, 18));
    EdtName = new QLineEdit(DefaultName, grpFolder);
    EdtName->setObjectName(QStringLiteral("EdtName"));
    EdtName->setGeometry(116, 56, 296, 22);

    lblURLHint = MakeControl<QLabel>(this, "lblURLHint",
                              "Click here to learn how to embed and share .swf flash file on your website.",
                              QRect(12, 262, 424, 18));
    lblURLHint->setStyleSheet(QStringLiteral("color: rgb(120,170,230); background: transparent; text-decoration: underline;"));
    lblURLHint->setCursor(Qt::PointingHandCursor);
    lblURLHint->hide();
    // The filter catches clicks on the hint label, which eventFilter turns into opening a help
    // topic.
    lblURLHint->installEventFilter(this);

    btnRegisition = MakeControl<QPushButton>(this, "btnRegisition", "OK", QRect(276, 296, 75, 25));
    btnLater = MakeControl<QPushButton>(this, "btnLater", "Cancel", QRect(361, 296, 75, 25));
    StyleFormButton(btnRegisition);
    StyleFormButton(btnLater);
    // Neither button is the default, so Enter reaches keyPressEvent, which decides what it does.
    btnRegisition->setAutoDefault(false);
    btnLater->setAutoDefault(false);
    connect(btnRegisition, &QPushButton::clicked, this, &TFrmPublish::Confirm);
    connect(btnLater, &QPushButton::clicked, this, &QDialog::reject);

    connect(EdtWidth, &QSpinBox::valueChanged, this, &TFrmPublish::EdtWidthChange);
    connect(EdtHeight, &QSpinBox::valueChanged, this, &TFrmPublish::EdtHeightChange);
    // Clicking 16:9 or 4:3 recomputes the height from the current width. Custom is not connected,
    // so choosing it keeps both values as they are.
    connect(Rad169, &QRadioButton::clicked, this, &TFrmPublish::EdtWidthChange);
    connect(Rad43, &QRadioButton::clicked, this, &TFrmPublish::EdtWidthChange);

    // The sharing group is added before FormCreate. For other kinds, grpSharing stays null, and
    // Confirm relies on that.
    if (PublishesFolder(Kind))
        AddSharingChoices();
    FormCreate();

    // The project's values, without the linked update.
    const TSeting &seting = *Project.Seting();
    // With Linking set, loading the width does not overwrite the project's stored height through
    // the ratio.
    Linking = true;
    EdtWidth->setValue(seting.Width());
    EdtHeight->setValue(seting.Height());
    (seting.OutType() == st_Custom ? RadCus : seting.OutType() == st_43 ? Rad43 : Rad169)->setChecked(true);
    Linking = false;
    const QFileInfo previous(Project.OutputPath());
    // An earlier output name is reused only when that file still exists. Otherwise the default
    // name is used.
    const QString name = !Project.OutputPath().isEmpty() && previous.exists() ? previous.fileName() : DefaultName;
    // A recent folder that no longer exists leaves the path empty, so Confirm will ask for a
    // folder.
    EdtPath->setText(QFileInfo(recentOutputFolder).isDir() ? recentOutputFolder : QString());
    ComQuality->setCurrentIndex(IndexOfQuality(seting.ImgQuality()));
    EdtName->setText(WithExtension(name, KindExtension(Kind)));
    // Only these two kinds show the help hint. The web gallery puts its sharing group in the
    // hint's place.
    if (Kind == PublishKind::Movie || Kind == PublishKind::WebPage) {
        lblURLHint->setText(
            LangText(Kind == PublishKind::Movie ? QStringLiteral("msg_click_here") : QStringLiteral("msg_click_learn")));
        lblURLHint->show();
    }
}

void TFrmPublish::AddSharingChoices()
{
    // In the place of the hint line, which a web gallery does not show; the buttons move down.
    grpSharing = MakeControl<QGroupBox>(this, "grpSharing", " Web gallery ", QRect(12, 258, 424, 92));
    ChkDetails = MakeControl<QCheckBox>(grpSharing, "ChkDetails", "Show each photo's date, camera, lens and exposure",
                                        QRect(12, 22, 400, 20));
    ChkDownload = MakeControl<QCheckBox>(grpSharing, "ChkDownload", "Let viewers download the photos in full size",
                                         QRect(12, 44, 400, 20));
    LabNoPosition = MakeControl<QLabel>(grpSharing, "LabNoPosition", "Where a photo was taken is never published.",
                                        QRect(32, 66, 380, 18));
    ChkDetails->setChecked(Project.Seting()->PhotoDetails());
    ChkDownload->setChecked(Project.Seting()->AllowDownload());
    // The buttons move from y 296 to 362, and the window grows from 334 to 400 pixels high to make
    // room for the group.
    btnRegisition->move(btnRegisition->x(), 362);
    btnLater->move(btnLater->x(), 362);
    resize(width(), 400);
    // Tab goes through the choices before the buttons.
    setTabOrder(EdtName, ChkDetails);
    setTabOrder(ChkDetails, ChkDownload);
    setTabOrder(ChkDownload, btnRegisition);
}

// Maps index 0, 1 and 2 to 50, 85 and 100. Any other index, such as -1 from an empty combo, gives
// full quality.
int TFrmPublish::QualityOfIndex(int index)
{
    static constexpr int qualities[] = {50, 85, 100};
    return index >= 0 && index < 3 ? qualities[index] : 100;
}

int TFrmPublish::IndexOfQuality(int quality)
{
    // The inverse mapping. Any value other than 50 or 85, such as 70, selects index 2, full
    // quality.
    return quality == 50 ? 0 : quality == 85 ? 1 : 2;
}

QString TFrmPublish::KindExtension(PublishKind kind)
{
    return QString::fromLatin1(KindTraits(kind).Extension);
}

QString TFrmPublish::HintTopic(PublishKind kind)
{
    return kind == PublishKind::Movie ? QStringLiteral("faq.html#share_swf_website")
                                      : QStringLiteral("faq.html#share_html_website");
}

void TFrmPublish::showEvent(QShowEvent *event)
{
    TBaseFrm::showEvent(event);
    EdtName->setFocus();
}

// Linking is held across setValue so that the valueChanged it triggers does not run the reverse
// calculation. For example, width 1000 at 16:9 gives 562.5, which is stored as 562.
void TFrmPublish::SetLinked(QSpinBox *field, double value)
{
    Linking = true;
    field->setValue(int(std::nearbyint(value))); // halves to even
    Linking = false;
}

void TFrmPublish::EdtWidthChange()
{
    // A change made by SetLinked or by the constructor's loading stops here.
    if (Linking)
        return;
    const double width = EdtWidth->value();
    if (Rad169->isChecked())
        SetLinked(EdtHeight, width * 9 / 16);
    else if (Rad43->isChecked())
        SetLinked(EdtHeight, width * 3 / 4);
}

void TFrmPublish::EdtHeightChange()
{
    if (Linking)
        return;
    const double height = EdtHeight->value();
    if (Rad169->isChecked())
        SetLinked(EdtWidth, height * 16 / 9);
    else if (Rad43->isChecked())
        SetLinked(EdtWidth, height * 4 / 3);
}

void TFrmPublish::SelectPath()
{
    // The toolkit's own picker: it creates, renames and deletes folders from its buttons and
    // context menu, and can be told to list hidden folders.
    QFileDialog picker(this);
    FileDialogRequest request;
    request.initialFolder = EdtPath->text();
    request.title = QStringLiteral("Output Folder");
    request.acceptLabel = QStringLiteral("Choose");
    PrepareFileDialog(picker, request);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    picker.setFilter(picker.filter() | QDir::Hidden);
    // Only the first selected folder is used, shown with native separators.
    if (picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty())
        EdtPath->setText(QDir::toNativeSeparators(picker.selectedFiles().first()));
}

void TFrmPublish::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused push button is pressed (Cancel cancels); anywhere else Enter confirms.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button != btnRegisition)
            button->click();
        else
            Confirm();
        return;
    }
    TBaseFrm::keyPressEvent(event);
}

bool TFrmPublish::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblURLHint && event->type() == QEvent::MouseButtonRelease) {
        // The event is consumed, so the label sees no release of its own.
        OpenHelpFile(HintTopic(Kind));
        return true;
    }
    return TBaseFrm::eventFilter(watched, event);
}

void TFrmPublish::Confirm()
{
    // Nothing is changed when the name is invalid. The focus returns to the name field.
    if (!IsValidFileName(EdtName->text())) {
        Prompts().Message(this, LangText(QStringLiteral("msg_the_following")), ProductTitle(), PromptButtons::Ok,
                          PromptIcon::Information);
        EdtName->setFocus();
        return;
    }
    // The name is normalized before the folder check, so the field already shows the final name
    // even when the folder is then refused.
    EdtName->setText(WithExtension(EdtName->text(), KindExtension(Kind)));
    if (!QFileInfo(EdtPath->text().trimmed()).isDir()) {
        Prompts().Message(this, LangText(QStringLiteral("msg_the_folder")), ProductTitle(), PromptButtons::Ok,
                          PromptIcon::Information);
        return;
    }
    QString path = EdtPath->text().trimmed();
    IncludeBackslash(path);
    path += EdtName->text();
    const bool folder = PublishesFolder(Kind);
    // The replace problem is computed for every kind but only stops folder kinds. The check comes
    // before OutputProblem, so a folder that is not a gallery gets its own message.
    if (const QString problem = WebGalleryReplaceProblem(path); folder && !problem.isEmpty()) {
        // A web gallery replaces only an earlier one that holds nothing else: whatever else is there stays.
        Prompts().Message(this, LangText(QStringLiteral("msg_web_not_gallery")) + QStringLiteral("\n\n") + problem,
                          ProductTitle(), PromptButtons::Ok, PromptIcon::Information);
        EdtName->setFocus();
        return;
    }
    if (const QString problem = OutputProblem(Project, Kind, path); !problem.isEmpty()) {
        Prompts().Message(this, LangText(QStringLiteral("msg_output_unusable")) + QLatin1Char('\n') + problem,
                          ProductTitle(), PromptButtons::Ok, PromptIcon::Information);
        EdtName->setFocus();
        return;
    }
    // The e-mail writes its one-file gallery beside the movie, which is replaced as well.
    if (QFileInfo::exists(path) || (Kind == PublishKind::Email && QFileInfo::exists(MailGalleryPath(path)))) {
        const QString question = folder ? QStringLiteral("msg_web_replace") : QStringLiteral("msg_the_output");
        if (Prompts().Message(this, LangText(question), ProductTitle(), PromptButtons::OkCancel,
                              PromptIcon::Information) !=
            PromptAnswer::Ok)
            return;
        // The recent folder is updated only on this path, after the user has agreed to replace.
        RecentFolder = EdtPath->text();
    }
    // The checkboxes exist only when AddSharingChoices ran. The settings are written only after
    // every check has passed.
    if (grpSharing) {
        Project.Seting()->SetPhotoDetails(ChkDetails->isChecked());
        Project.Seting()->SetAllowDownload(ChkDownload->isChecked());
    }
    // The project keeps the new path only once the dialog accepts. Every early return leaves it
    // unchanged.
    Project.SetOutputPath(path);
    accept();
}
