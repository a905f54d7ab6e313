/*
 * Runs the template settings dialog, which edits the project's template live. ApplySettings writes
 * each change of colour, effect, delay or scrolling action straight to the template. It then tells
 * the main window with a TemplateChanged message, asking for a reload when the scrolling changed.
 * The constructor keeps a copy of the template and the project's modified flag so Cancel can
 * restore both; OK only adds the playback options. The Loading flag, set while showEvent fills the
 * controls, keeps those programmatic changes from being written back.
 */
#include "templates/UTemplateSet.h"

#include "photos/UPhotoList.h"
#include "platform/Prompts.h"
#include "platform/WindowMessages.h"
#include "project/MediaFiles.h"
#include "project/UDataDef.h"
#include "templates/TemplateCatalog.h"
#include "templates/TemplateInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <climits>

namespace {

// The colour list's standard colours.
const std::pair<const char *, QColor> StandardColors[] = {
    {"Black", QColor(0, 0, 0)},        {"Maroon", QColor(128, 0, 0)},   {"Green", QColor(0, 128, 0)},
    {"Olive", QColor(128, 128, 0)},    {"Navy", QColor(0, 0, 128)},     {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},     {"Gray", QColor(128, 128, 128)}, {"Silver", QColor(192, 192, 192)},
    {"Red", QColor(255, 0, 0)},        {"Lime", QColor(0, 255, 0)},     {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},       {"Fuchsia", QColor(255, 0, 255)}, {"Aqua", QColor(0, 255, 255)},
    {"White", QColor(255, 255, 255)},
};

QIcon Swatch(const QColor &colour)
{
    QPixmap swatch(16, 12);
    swatch.fill(colour);
    // The painter is a temporary that ends with its statement, so the outline is finished before
    // the pixmap is copied into the icon. drawRect(0, 0, 15, 11) with the default pen outlines the
    // edge pixels of the 16×12 pixmap.
    QPainter(&swatch).drawRect(0, 0, 15, 11);
    return QIcon(swatch);
}

// Enables the control when the template supports it; otherwise disables it and clears it.
void SetCapability(QAbstractButton *control, bool supported)
{
    // A supported control is only enabled; its checked state stays as FillControls set it.
    control->setEnabled(supported);
    if (supported)
        return;
    // A radio button of an exclusive group cannot be unchecked on its own.
    const bool exclusive = control->autoExclusive();
    control->setAutoExclusive(false);
    control->setChecked(false);
    control->setAutoExclusive(exclusive);
}

} // namespace

TFrmTemplateSet::TFrmTemplateSet(QWidget *mainWindow, TProjItem &project)
    : TBaseFrm(mainWindow, QStringLiteral("FrmTemplateSet"), QStringLiteral("Template Settings"), QSize(441, 400)),
      Project(project), MainWindow(mainWindow)
{
    Background = MakeControl<QGroupBox>(this, "Background", " Background ", QRect(12, 34, 417, 84));
    labbkcolor = MakeControl<QLabel>(Background, "labbkcolor", "Background Color", QRect(12, 24, 145, 18));
    color = new QComboBox(Background);
    color->setObjectName(QStringLiteral("color"));
    color->setGeometry(160, 22, 150, 22);
    // Each item carries its QColor as data, which SelectColor finds with findData and
    // ApplySettings reads back.
    for (const auto &[name, colour] : StandardColors)
        color->addItem(Swatch(colour), QString::fromLatin1(name), colour);
    ChkImage = MakeControl<QCheckBox>(Background, "ChkImage", "Background Image", QRect(12, 52, 145, 20));
    edtImage = new QLineEdit(Background);
    edtImage->setObjectName(QStringLiteral("edtImage"));
    edtImage->setGeometry(160, 50, 245, 22);
    QAction *browse = edtImage->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("edtImageButton"));
    connect(browse, &QAction::triggered, this, &TFrmTemplateSet::BrowseImage);

    grpthumb = MakeControl<QGroupBox>(this, "grpthumb", " Thumbnail Effect ", QRect(12, 124, 417, 52));
    chkFrame = MakeControl<QCheckBox>(grpthumb, "chkFrame", " Add Border", QRect(12, 22, 120, 20));
    ChkLight = MakeControl<QCheckBox>(grpthumb, "ChkLight", "Use Spotlight ", QRect(142, 22, 130, 20));
    ChkFill = MakeControl<QCheckBox>(grpthumb, "ChkFill", "Fill Background", QRect(282, 22, 125, 20));

    grpScr = MakeControl<QGroupBox>(this, "grpScr", "  Scrolling Action ", QRect(12, 182, 417, 52));
    RadDrag = MakeControl<QRadioButton>(grpScr, "RadDrag", "Mouse Drag", QRect(12, 22, 128, 20));
    RadIn = MakeControl<QRadioButton>(grpScr, "RadIn", "Cursor Auto-sensing", QRect(145, 22, 140, 20));
    RadAuto = MakeControl<QRadioButton>(grpScr, "RadAuto", "Auto-scroll", QRect(290, 22, 122, 20));

    grpPlayback = MakeControl<QGroupBox>(this, "grpPlayback", " Playback Option ", QRect(12, 240, 417, 108));
    chkAutoPlay = MakeControl<QCheckBox>(grpPlayback, "chkAutoPlay", "Play Automatically", QRect(12, 22, 135, 20));
    ChkAutoLoop = MakeControl<QCheckBox>(grpPlayback, "ChkAutoLoop", "Loop Forever", QRect(152, 22, 105, 20));
    ChkFullPlay = MakeControl<QCheckBox>(grpPlayback, "ChkFullPlay", "Full Screen", QRect(262, 22, 150, 20));
    labphotoDelay = MakeControl<QLabel>(grpPlayback, "labphotoDelay", "Photo Transition Delay Time", QRect(12, 60, 216, 18));
    edtDelay = new QSpinBox(grpPlayback);
    edtDelay->setObjectName(QStringLiteral("edtDelay"));
    // The delay is at least one second. The 3 is replaced by the template's own value in
    // FillControls.
    edtDelay->setRange(1, INT_MAX);
    edtDelay->setValue(3);
    edtDelay->setGeometry(232, 58, 70, 22);
    MakeControl<QLabel>(grpPlayback, "labSeconds", "(s)", QRect(308, 60, 30, 18));

    BtnOk = MakeControl<QPushButton>(this, "BtnOk", "OK", QRect(273, 362, 75, 25));
    BtnOk->setDefault(true);
    StyleFormButton(BtnOk);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmTemplateSet::BtnOkClick);
    BtnCancel = MakeControl<QPushButton>(this, "BtnCancel", "Cancel", QRect(354, 362, 75, 25));
    StyleFormButton(BtnCancel);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmTemplateSet::BtnCancelClick);

    // A snapshot of the template and the modified flag, taken once here, which BtnCancelClick
    // restores.
    Original = std::make_unique<TTemplate>();
    Original->Assign(project.Template());
    WasModified = project.Modified();

    // Live edits: a colour, effect or delay change applies without a reload, and a scrolling
    // choice with one. The playback boxes are not connected and are written only by OK; the image
    // box has its own handler.
    Live(color, &QComboBox::currentIndexChanged, false);
    Live(chkFrame, &QCheckBox::clicked, false);
    Live(ChkLight, &QCheckBox::clicked, false);
    Live(ChkFill, &QCheckBox::clicked, false);
    Live(edtDelay, &QSpinBox::valueChanged, false);
    Live(RadDrag, &QRadioButton::clicked, true);
    Live(RadIn, &QRadioButton::clicked, true);
    Live(RadAuto, &QRadioButton::clicked, true);
    connect(ChkImage, &QCheckBox::clicked, this, [this] {
        if (!Loading)
            ChkImageClick();
    });

    FormCreate();
}

TFrmTemplateSet::~TFrmTemplateSet() = default;

// Connects any signal of `sender` to ApplySettings(reload), dropping the signal's arguments.
// Nothing is applied while Loading is set.
template <typename Sender, typename Signal>
void TFrmTemplateSet::Live(Sender *sender, Signal signal, bool reload)
{
    connect(sender, signal, this, [this, reload] {
        if (!Loading)
            ApplySettings(reload);
    });
}

void TFrmTemplateSet::PlaceWindow()
{
    if (!MainWindow)
        return;
    const QRect main = MainWindow->frameGeometry();
    // Centres the dialog horizontally on the main window and puts its bottom 40 pixels above the
    // main window's bottom. Example: a main window at (100, 100) sized 1000×800 and this 441×400
    // form give x = 100 + 500 − 220 = 380 and y = 100 + 800 − 400 − 40 = 460.
    move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() - height() - 40);
}

void TFrmTemplateSet::showEvent(QShowEvent *event)
{
    TBaseFrm::showEvent(event);
    // The order matters: ApplyCapabilities may clear a scrolling choice that FillControls checked,
    // and ShowSupportedScrolling then checks the first enabled one. Loading is held throughout, so
    // none of this reaches ApplySettings.
    Loading = true;
    FillControls();
    ApplyCapabilities();
    ShowSupportedScrolling();
    Loading = false;
}

void TFrmTemplateSet::SelectColor(int bgColor)
{
    const QColor shown = ShownBgColor(bgColor);
    // findData compares the stored QColor values, so a colour from the list selects its item.
    int index = color->findData(shown);
    if (index < 0) {
        // A colour outside the list is added once, as an item named by its hex form such as
        // "#336699"; later calls find it.
        color->addItem(Swatch(shown), shown.name(), shown);
        index = color->count() - 1;
    }
    color->setCurrentIndex(index);
}

void TFrmTemplateSet::FillControls()
{
    const TTemplate &templ = *Project.Template();
    ChkImage->setChecked(templ.UseBgImage());
    edtImage->setText(templ.BgImage());
    // The image path can be edited only while the image box is checked.
    edtImage->setEnabled(ChkImage->isChecked());
    SelectColor(templ.BgColor());
    chkFrame->setChecked(templ.UseFrame());
    ChkFill->setChecked(templ.UseFill());
    ChkLight->setChecked(templ.UseLight());
    edtDelay->setValue(templ.AutoDelay());
    ChkAutoLoop->setChecked(templ.AutoLoop());
    chkAutoPlay->setChecked(templ.AutoPlay());
    ChkFullPlay->setChecked(templ.FullPlay());
    // st_Influence and any other type check Cursor Auto-sensing.
    switch (templ.DragType()) {
    case st_Drag: RadDrag->setChecked(true); break;
    case st_Auto: RadAuto->setChecked(true); break;
    default: RadIn->setChecked(true); break;
    }
}

void TFrmTemplateSet::ApplyCapabilities()
{
    const std::optional<TemplateCatalogEntry> entry = FindTemplateEntry(Project.Template()->TemplateID());
    // Without a catalogue entry for the template, every control keeps its enabled state.
    if (!entry)
        return;
    SetCapability(RadDrag, entry->mousedrag);
    SetCapability(RadIn, entry->autocursor);
    SetCapability(RadAuto, entry->autoscroll);
    SetCapability(ChkLight, entry->usespotlight);
}

void TFrmTemplateSet::ShowSupportedScrolling()
{
    const QRadioButton *const choices[] = {RadDrag, RadIn, RadAuto};
    // A choice that is already checked is kept.
    if (std::any_of(std::begin(choices), std::end(choices), [](const QRadioButton *r) { return r->isChecked(); }))
        return;
    // Otherwise the first enabled choice, in the order drag, sensing, auto, is checked. When all
    // three are disabled, none stays checked.
    for (QRadioButton *choice : {RadDrag, RadIn, RadAuto}) {
        if (choice->isEnabled()) {
            choice->setChecked(true);
            return;
        }
    }
}

void TFrmTemplateSet::ApplySettings(bool reloadTemplate)
{
    TTemplate &templ = *Project.Template();
    if (ChkImage->isChecked()) {
        templ.SetUseBgImage(true);
        templ.SetBgImage(edtImage->text());
        // A thumbnail is made only when the stored one is missing on disk. BrowseImage clears the
        // path so that a new picture gets one.
        if (!QFileInfo::exists(templ.ThumbImg()))
            templ.SetThumbImg(MakeThumbnail(templ.BgImage(), 960, 540));
    } else {
        // Unchecking keeps the stored image path and thumbnail, so checking the box again brings
        // them back.
        templ.SetUseBgImage(false);
    }
    templ.SetBgColor(StoredBgColor(color->currentData().value<QColor>()));
    templ.SetUseFrame(chkFrame->isChecked());
    templ.SetUseLight(ChkLight->isChecked());
    templ.SetUseFill(ChkFill->isChecked());
    templ.SetAutoDelay(edtDelay->value());
    // Auto-scroll wins over sensing, which wins over drag. With no choice checked, the type
    // becomes st_Drag.
    templ.SetDragType(RadAuto->isChecked() ? st_Auto : RadIn->isChecked() ? st_Influence : st_Drag);
    // The last message argument is 1 when the main window is to reload the template, else 0.
    if (MainWindow)
        SendWindowMessage(MainWindow, WindowMessage::TemplateChanged, 0, reloadTemplate ? 1 : 0);
}

void TFrmTemplateSet::ChkImageClick()
{
    edtImage->setEnabled(ChkImage->isChecked());
    // Unchecking applies at once. Checking applies only when the field names an existing file, and
    // otherwise asks for a picture first.
    if (!ChkImage->isChecked())
        ApplySettings(false);
    else if (QFileInfo(edtImage->text()).isFile())
        ApplySettings(false);
    else
        BrowseImage();
}

void TFrmTemplateSet::BrowseImage()
{
    FileDialogRequest request;
    request.filter = PictureFileFilter();
    request.title = QStringLiteral("Background Image");
    request.acceptLabel = QStringLiteral("Choose");
    const QStringList chosen = Prompts().OpenFiles(this, request);
    // Cancelling the file dialog leaves the field and the template unchanged.
    if (!chosen.isEmpty()) {
        edtImage->setText(chosen.first());
        Project.Template()->SetBgImage(chosen.first());
        Project.Template()->SetThumbImg(QString()); // a new thumbnail is made for the new picture
    }
    // The settings are applied only when the field then names an existing file.
    if (QFileInfo(edtImage->text()).isFile())
        ApplySettings(false);
}

void TFrmTemplateSet::BtnOkClick()
{
    TTemplate &templ = *Project.Template();
    // The playback options reach the template only here, so Cancel never has them to undo.
    templ.SetAutoLoop(ChkAutoLoop->isChecked());
    templ.SetAutoPlay(chkAutoPlay->isChecked());
    templ.SetFullPlay(ChkFullPlay->isChecked());
    const TDragType shown = RadAuto->isChecked() ? st_Auto : RadIn->isChecked() ? st_Influence : st_Drag;
    // A scrolling choice made in showEvent under Loading was not yet stored. If it differs from
    // the template, it is applied here with a reload.
    if (shown != templ.DragType())
        ApplySettings(true);
    accept();
}

void TFrmTemplateSet::BtnCancelClick()
{
    TTemplate &templ = *Project.Template();
    // Compared before restoring: the main window reloads only if the template's XML differs from
    // the snapshot.
    const bool changed = templ.GetXMLText() != Original->GetXMLText();
    templ.Assign(Original.get());
    // Puts the modified flag back as it was when the dialog opened.
    Project.SetModified(WasModified);
    if (changed && MainWindow)
        SendWindowMessage(MainWindow, WindowMessage::TemplateChanged, 0, 1);
    reject();
}

void ShowTemplateSettings(QWidget *mainWindow, TProjItem &project)
{
    TFrmTemplateSet dialog(mainWindow, project);
    // The result is not used, because OK and Cancel have already stored or restored the template.
    dialog.exec();
}
