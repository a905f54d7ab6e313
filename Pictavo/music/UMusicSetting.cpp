/*
 * Builds the music dialog at fixed pixel positions and keeps three things in step: the list rows,
 * the project's audio list (row i is always item i) and the track bar, which shows the selected
 * file's length and clip in whole seconds. Add, delete and move change the project and the rows
 * together, blocking list signals while they disagree. Selecting a row loads its times into the
 * track bar under m_trackMarked, and only marker moves made by the user write begin and end back
 * into the TAudio. The preview plays through one mixing component created in the constructor,
 * whose notifications come back as posted events handled in event() and MixerNotify. Playback is
 * stopped before files are added, before another row loads and before the dialog closes.
 */
#include "UMusicSetting.h"

#include "ClipTrackPictures.h"
#include "platform/ULanguage.h"
#include "VexaMixAudio.h"
#include "VexaTrackBar.h"
#include "platform/Prompts.h"
#include "platform/WindowMessages.h"
#include "project/ObjectIds.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>
#include <utility>

namespace {

// Converts between the mixing library's times and the whole seconds held by TAudio and the track
// bar, e.g. a seek to 42 s becomes 420,000,000; dividing truncates, so 258.5 s of ticks become
// 258.
constexpr int64_t TicksPerSecond = 10'000'000;
// Width of the end-time column; the narrower one is used when more than RowsWithoutScrollBar rows
// are listed, leaving 20 px for the scroll bar.
constexpr int WideEndColumn = 105;
constexpr int NarrowEndColumn = 85;
// More rows than this bring the vertical scroll bar, which the narrower column makes room for.
constexpr int RowsWithoutScrollBar = 9;

// Runs on the mixing library's threads: only hand the values on to the dialog's thread.
void PostMixerNotification(int32_t code, int32_t value, void *userData)
{
    // userData is the dialog passed in the constructor; the code travels as wParam and the value
    // as lParam, and event() reads them back in that order.
    PostWindowMessage(static_cast<QObject *>(userData), WindowMessage::MusicNotify, code, value);
}

// The returned string is a temporary, so its c_str() stays valid only until the end of the full
// expression it is used in, as in the calls to VexaAddMusicElement.
std::u16string PathText(const QString &path) { return path.toStdU16String(); }

// The files the mixing library could not open, named without their folders in one message.
void ShowUnreadableFiles(QWidget *parent, const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    // File names are joined by a bare comma, e.g. "a.mp3,b.wav", below the translated heading.
    ShowMessage(parent, LangText(QStringLiteral("msg_the_follow")) + QStringLiteral("\n\n") +
                            names.join(QLatin1Char(',')),
                PromptIcon::Warning);
}

// One drawing case in ButtonPixmap for each value.
enum class ButtonPicture { Add, Remove, Up, Down, Play, Pause, Stop, Reset };

// A button's picture: light shapes for the dark form, `accent` for the play button.
QPixmap ButtonPixmap(ButtonPicture picture, const QColor &light, const QColor &accent)
{
    // Every shape below uses pixel coordinates inside this 16x16 transparent square.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    // Draws with whatever brush is current, so the Play case's accent and the Reset case's
    // restored light colour apply.
    const auto polygon = [&](std::initializer_list<QPointF> points) { painter.drawPolygon(QPolygonF(points)); };
    switch (picture) {
    case ButtonPicture::Add:
        painter.drawRect(QRectF(7, 2, 2, 12));
        painter.drawRect(QRectF(2, 7, 12, 2));
        break;
    case ButtonPicture::Remove:
        painter.drawRect(QRectF(2, 7, 12, 2));
        break;
    case ButtonPicture::Up:
        polygon({{8, 2}, {14, 9}, {10, 9}, {10, 14}, {6, 14}, {6, 9}, {2, 9}});
        break;
    case ButtonPicture::Down:
        polygon({{8, 14}, {14, 7}, {10, 7}, {10, 2}, {6, 2}, {6, 7}, {2, 7}});
        break;
    case ButtonPicture::Play:
        painter.setBrush(accent);
        polygon({{4, 2}, {14, 8}, {4, 14}});
        break;
    case ButtonPicture::Pause:
        painter.drawRect(QRectF(4, 3, 3, 10));
        painter.drawRect(QRectF(9, 3, 3, 10));
        break;
    case ButtonPicture::Stop:
        painter.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case ButtonPicture::Reset:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(light, 2));
        // Qt angles are in sixteenths of a degree: the arc starts at twelve o'clock and runs 270
        // degrees counter-clockwise, then the pen is cleared again so the arrowhead triangle is
        // filled, not outlined.
        painter.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(light);
        polygon({{8, 0}, {12, 3}, {8, 6}});
        break;
    }
    return pixmap;
}

QIcon ButtonIcon(ButtonPicture picture)
{
    // The disabled state gets the same shapes with both colours grey, so a disabled Play button
    // loses its accent too.
    QIcon icon(ButtonPixmap(picture, QColor(230, 230, 230), QColor(250, 160, 40)));
    const QColor dim(100, 100, 100);
    icon.addPixmap(ButtonPixmap(picture, dim, dim), QIcon::Disabled);
    return icon;
}

QToolButton *MakeButton(QWidget *parent, const char *name, const QString &hint, ButtonPicture picture)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(ButtonIcon(picture));
    button->setAutoRaise(true);
    // The fixed width leaves 4 px between buttons laid out 30 px apart by the constructor.
    button->setFixedSize(26, 24);
    return button;
}

QCheckBox *MakeCheckBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    // Starts checked; FormShow and the selection handler overwrite the state from the project.
    box->setChecked(true);
    box->setStyleSheet(QStringLiteral("color: rgb(220,220,220);"));
    return box;
}

} // namespace

// Caption and pattern list alternate, separated by '|', and are handed to the file chooser as its
// filter.
const QString TFrmMusicSet::MusicFileFilter = QStringLiteral(
    "All Audio File(*.*)|*.mp3;*.wma;*.ape;*.apff;*.ogg;*.aac;*.ac3;*.wav|MP3 File(*.mp3)|*.mp3|"
    "WMA File(*.wma)|*.wma|WAV File(*.wav)|*.wav|AAC File(*.aac)|*.aac|OGG File(*.ogg)|*.ogg");

TFrmMusicSet::TFrmMusicSet(QWidget *owner, TProjItem &project)
    : TBaseFrm(owner, QStringLiteral("FrmMusicSet"), QStringLiteral("Add Music"), QSize(488, 346)),
      m_project(project)
{
    BtnAdd = MakeButton(this, "BtnAdd", QStringLiteral("Add Music"), ButtonPicture::Add);
    BtnDel = MakeButton(this, "BtnDel", QStringLiteral(" Remove Music"), ButtonPicture::Remove);
    BtnUp = MakeButton(this, "BtnUp", QStringLiteral("Move Up"), ButtonPicture::Up);
    BtnDown = MakeButton(this, "BtnDown", QStringLiteral("Move Down"), ButtonPicture::Down);
    int x = 8;
    for (QToolButton *button : {BtnAdd, BtnDel, BtnUp, BtnDown}) {
        button->move(x, 32);
        x += 30;
    }
    // Placeholder text; UpdateTotal replaces it before the dialog is shown.
    LabTime = new QLabel(QStringLiteral("Total duration: 00:04:18"), this);
    LabTime->setObjectName(QStringLiteral("LabTime"));
    LabTime->setGeometry(200, 36, 280, 16);
    LabTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    FileList = new QTreeWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setGeometry(8, 60, 472, 150);
    FileList->setColumnCount(3);
    FileList->setHeaderLabels({QStringLiteral("Music File"), QStringLiteral("Begin time"), QStringLiteral("End time")});
    FileList->setRootIsDecorated(false);
    FileList->setSelectionMode(QAbstractItemView::SingleSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileList->header()->setSectionsClickable(false);
    FileList->header()->setStretchLastSection(false);
    FileList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    FileList->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    FileList->setColumnWidth(0, 250);
    FileList->setColumnWidth(1, 100);
    FileList->setColumnWidth(2, 89);
    FileList->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(222,222,222); }"
                                           "QTreeWidget::item { border-right: 1px solid rgb(180,180,180);"
                                           " border-bottom: 1px solid rgb(180,180,180); }"
                                           "QTreeWidget::item:selected { background: rgb(250,160,40); color: black; }"));

    // The 0 to 100 range is a placeholder; FileListSelectItem sets the maximum to the selected
    // file's length in seconds.
    atbClip = new TVexaTrackBar(this);
    atbClip->setObjectName(QStringLiteral("atbClip"));
    atbClip->setGeometry(6, 216, 475, 32);
    atbClip->SetMax(100);
    atbClip->SetStartPos(0);
    atbClip->SetEndPos(100);
    atbClip->SetPosition(50);
    atbClip->SetCutVisible(true);
    atbClip->SetClipHeight(4);
    atbClip->SetClipSpace(8);
    atbClip->SetSpaceTrack(3);
    atbClip->SetSpaceBG(8);
    atbClip->SetSpaceStart(12);
    atbClip->SetColorBG(QColor(48, 48, 48));
    atbClip->SetUseColorBg(true);
    SetClipTrackPictures(*atbClip);

    BtnPlay = MakeButton(this, "BtnPlay", QStringLiteral("Play"), ButtonPicture::Play);
    BtnPause = MakeButton(this, "BtnPause", QStringLiteral("Pause"), ButtonPicture::Pause);
    BtnStop = MakeButton(this, "BtnStop", QStringLiteral("Stop"), ButtonPicture::Stop);
    BtnReset = MakeButton(this, "BtnReset", QStringLiteral("Reset"), ButtonPicture::Reset);
    x = 8;
    for (QToolButton *button : {BtnPlay, BtnPause, BtnStop, BtnReset}) {
        button->move(x, 254);
        x += 30;
    }
    LabCur = new QLabel(QStringLiteral("00:00:00 /"), this);
    LabCur->setObjectName(QStringLiteral("LabCur"));
    LabCur->setGeometry(330, 258, 70, 16);
    LabCur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabTotal = new QLabel(QStringLiteral("00:00:00"), this);
    LabTotal->setObjectName(QStringLiteral("LabTotal"));
    LabTotal->setGeometry(404, 258, 76, 16);

    ChkFadeIn = MakeCheckBox(this, "ChkFadeIn", QStringLiteral("Fade In"));
    ChkFadeIn->setGeometry(8, 286, 110, 20);
    ChkFadeOut = MakeCheckBox(this, "ChkFadeOut", QStringLiteral("Fade Out"));
    ChkFadeOut->setGeometry(124, 286, 110, 20);
    ChkMusicLoop = MakeCheckBox(this, "ChkMusicLoop", QStringLiteral("Loop background music automatically"));
    ChkMusicLoop->setGeometry(8, 314, 300, 20);
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(400, 312, 80, 26);
    StyleFormButton(BtnOk);

    connect(BtnAdd, &QToolButton::clicked, this, &TFrmMusicSet::BtnAddClick);
    connect(BtnDel, &QToolButton::clicked, this, &TFrmMusicSet::BtnDelClick);
    connect(BtnUp, &QToolButton::clicked, this, &TFrmMusicSet::BtnUpClick);
    connect(BtnDown, &QToolButton::clicked, this, &TFrmMusicSet::BtnDownClick);
    connect(BtnPlay, &QToolButton::clicked, this, &TFrmMusicSet::BtnPlayClick);
    connect(BtnPause, &QToolButton::clicked, this, &TFrmMusicSet::BtnPauseClick);
    connect(BtnStop, &QToolButton::clicked, this, &TFrmMusicSet::BtnStopClick);
    connect(BtnReset, &QToolButton::clicked, this, &TFrmMusicSet::BtnResetClick);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FileList, &QTreeWidget::itemSelectionChanged, this, &TFrmMusicSet::FileListSelectItem);
    // The track bar's signals also carry the bar itself; the lambdas drop it and pass only the
    // value in seconds.
    connect(atbClip, &TVexaTrackBar::OnSetStartChange, this,
            [this](TVexaTrackBar *, qint64 value) { atbClipSetStartChange(value); });
    connect(atbClip, &TVexaTrackBar::OnSetEndChange, this,
            [this](TVexaTrackBar *, qint64 value) { atbClipSetEndChange(value); });
    connect(atbClip, &TVexaTrackBar::OnTrackChange, this,
            [this](TVexaTrackBar *, qint64 value) { atbClipTrackChange(value); });
    // Both boxes share one handler, which writes both flags each time.
    connect(ChkFadeIn, &QCheckBox::toggled, this, &TFrmMusicSet::ChkFadeChange);
    connect(ChkFadeOut, &QCheckBox::toggled, this, &TFrmMusicSet::ChkFadeChange);
    // Writes straight into the project settings; FormShow's setChecked also runs this and writes
    // the same value back.
    connect(ChkMusicLoop, &QCheckBox::toggled, this,
            [this](bool checked) { m_project.Seting()->SetMusicLoop(checked); });

    FormCreate();
    // The component lives until the destructor, and every Vexa call in the dialog passes it;
    // `this` becomes the userData that PostMixerNotification posts to.
    m_component = VexaInitializeMusicComponent(&PostMixerNotification, this, nullptr);
}

TFrmMusicSet::~TFrmMusicSet()
{
    // Stops the device and engine threads before the form they post to goes away.
    VexaDeinitializeMusicComponent(m_component);
}

void TFrmMusicSet::showEvent(QShowEvent *event)
{
    TBaseFrm::showEvent(event);
    // m_activated makes the list load and the start-up action run only on the first show.
    if (m_activated)
        return;
    m_activated = true;
    FormShow();
    // Dropped files are added once the dialog is up; without them a project without music
    // starts with the file chooser.
    if (!m_addOnShow.isEmpty())
        QMetaObject::invokeMethod(this, [this] { AddFiles(std::exchange(m_addOnShow, {})); }, Qt::QueuedConnection);
    else if (m_project.Audios()->Count() == 0)
        QMetaObject::invokeMethod(this, &TFrmMusicSet::BtnAddClick, Qt::QueuedConnection);
}

// Rows are built in project order, which sets up the row-to-item pairing every other method relies
// on; selecting row 0 loads its clip into the track bar.
void TFrmMusicSet::FormShow()
{
    FileList->clear();
    const TAudioList &audios = *m_project.Audios();
    for (int i = 0; i < audios.Count(); ++i)
        AddRow(*audios.Items(i));
    UpdateItemButtons();
    UpdateTotal();
    ChkMusicLoop->setChecked(m_project.Seting()->MusicLoop());
    if (FileList->topLevelItemCount() > 0)
        SelectRow(0);
    // The end column starts wide here, whatever the row count.
    FileList->setColumnWidth(2, WideEndColumn);
}

void TFrmMusicSet::BtnAddClick()
{
    FileDialogRequest request;
    request.filter = MusicFileFilter;
    request.multiSelect = true;
    request.title = QStringLiteral("Add Music");
    request.acceptLabel = QStringLiteral("Add");
    // A cancelled chooser yields an empty list, on which AddFiles returns at once.
    AddFiles(Prompts().OpenFiles(this, request));
}

void TFrmMusicSet::AddFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    // Measuring adds elements to the component; nothing may be reading its elements meanwhile.
    BtnStopClick();
    DropPreviewElement();

    QStringList failed;
    for (const QString &path : files) {
        // Adding the file as an element is how it gets measured; a null result means the library
        // could not open it, and the file is then only reported.
        const MusicElement *element = VexaAddMusicElement(PathText(path).c_str(), m_component);
        if (!element) {
            failed << path;
            continue;
        }
        auto audio = std::make_unique<TAudio>();
        audio->SetFileName(path);
        audio->SetID(NextObjectId());
        // E.g. clipStart 0 and clipLength 2,585,000,000 ticks give begin 0 and end 258 s; length
        // is truncated the same way.
        audio->SetBeginTime(element->clipStart / TicksPerSecond);
        audio->SetEndTime((element->clipStart + element->clipLength) / TicksPerSecond);
        audio->SetLength(element->length / TicksPerSecond);
        const int32_t id = element->id;
        AddRow(*audio);
        m_project.Audios()->Add(std::move(audio));
        // The measuring element is removed once its times are copied; its id was read before so
        // the removal does not depend on the element pointer.
        VexaDeleteMusicElement(id, m_component);
    }
    if (!failed.isEmpty())
        ShowUnreadableFiles(this, failed);
    // The first row is selected, not the new ones; SelectRow stops playback and reloads the track
    // bar.
    if (FileList->topLevelItemCount() > 0) {
        FileList->setFocus();
        SelectRow(0);
    }
    FitEndColumn();
    UpdateTotal();
}

void TFrmMusicSet::FileListSelectItem()
{
    // Stops the preview so it never keeps playing while another row's clip is shown.
    BtnStopClick();
    TAudio *audio = SelectedAudio();
    if (!audio) {
        UpdateItemButtons();
        LabTotal->setText(QStringLiteral("00:00:00"));
        LabCur->setText(QStringLiteral("00:00:00 /"));
        return;
    }
    // While set, the track bar's change signals from the Set calls below neither write into the
    // audio (TrimmedAudio returns null) nor seek.
    m_trackMarked = true;
    atbClip->SetMax(audio->Length());
    // The begin goes to 0 first: it is clamped to the end marker, which may still hold an
    // earlier end than this clip's begin.
    atbClip->SetStartPos(0);
    // E.g. the old end is 30 and the new clip is 60 to 120: the begin goes to 0, the end to 120,
    // then the begin to 60 within range.
    atbClip->SetEndPos(audio->EndTime());
    atbClip->SetStartPos(audio->BeginTime());
    atbClip->SetPosition(atbClip->StartPos());
    // Without this, checking ChkFadeIn would run ChkFadeChange while ChkFadeOut still shows the
    // previous row and write that stale value into this audio.
    m_fadeMarked = true;
    ChkFadeIn->setChecked(audio->bFadeIn());
    ChkFadeOut->setChecked(audio->FadeOut());
    m_fadeMarked = false;
    m_trackMarked = false;
    LabTotal->setText(SecondsToClock(audio->Length()));
    UpdateItemButtons();
}

void TFrmMusicSet::UpdateItemButtons()
{
    const int index = SelectedIndex();
    const int rows = FileList->topLevelItemCount();
    const bool selected = index >= 0;
    BtnDel->setEnabled(selected);
    // Up is disabled on the first row and Down on the last, e.g. with 3 rows at index 2 only Up is
    // enabled.
    BtnUp->setEnabled(selected && index > 0);
    BtnDown->setEnabled(selected && index < rows - 1);
    BtnPlay->setEnabled(selected);
    BtnPause->setEnabled(false);
    BtnStop->setEnabled(false);
    const TAudio *audio = SelectedAudio();
    // The clip is untrimmed when it spans the whole file, from 0 to the track bar maximum, which
    // the selection handler set to this audio's length; Reset is then disabled.
    const bool untrimmed = audio && audio->BeginTime() == 0 && audio->EndTime() == atbClip->Max();
    BtnReset->setEnabled(selected && m_project.Audios()->Count() > 0 && !untrimmed);
}

void TFrmMusicSet::BtnDelClick()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The project item goes first; SelectedAudio guards its index against the shorter project list
    // until the row is removed.
    m_project.Audios()->Delete(index);
    {
        // Rows and items disagree until the row is gone; the selection handler waits for that.
        const QSignalBlocker quiet(FileList);
        delete FileList->takeTopLevelItem(index);
    }
    const int rows = FileList->topLevelItemCount();
    if (rows > 0)
        SelectRow(index < rows ? index : rows - 1);
    else
        FileListSelectItem();
    FileList->setFocus();
    // Widens the end column again once the scroll bar can no longer be needed.
    if (rows <= RowsWithoutScrollBar)
        FileList->setColumnWidth(2, WideEndColumn);
    UpdateTotal();
}

void TFrmMusicSet::MoveSelected(int step)
{
    const int index = SelectedIndex();
    // step is -1 or +1; moving past either end does nothing.
    const int target = index + step;
    if (index < 0 || target < 0 || target >= FileList->topLevelItemCount())
        return;
    // The project items and the rows are swapped together so row i still matches item i; SelectRow
    // then reloads the moved file.
    m_project.Audios()->Exchange(index, target);
    {
        const QSignalBlocker quiet(FileList);
        QTreeWidgetItem *row = FileList->takeTopLevelItem(index);
        FileList->insertTopLevelItem(target, row);
    }
    SelectRow(target);
}

// Values are seconds; only marker moves made by the user reach the audio.
void TFrmMusicSet::atbClipSetStartChange(qint64 value)
{
    if (TAudio *audio = TrimmedAudio()) {
        audio->SetBeginTime(value);
        ShowTrim(*audio);
    }
}

void TFrmMusicSet::atbClipSetEndChange(qint64 value)
{
    if (TAudio *audio = TrimmedAudio()) {
        audio->SetEndTime(value);
        ShowTrim(*audio);
    }
}

TAudio *TFrmMusicSet::TrimmedAudio() const { return m_trackMarked ? nullptr : SelectedAudio(); }

void TFrmMusicSet::ShowTrim(const TAudio &audio)
{
    SetRowTimes(SelectedIndex(), audio);
    // Enabled after any user move, even one that brings the clip back to the whole file.
    BtnReset->setEnabled(true);
    UpdateTotal();
}

void TFrmMusicSet::atbClipTrackChange(qint64 value)
{
    if (m_trackMarked)
        return;
    // Converts seconds to ticks, e.g. 42 s gives 420,000,000; skipped while m_trackMarked is set,
    // so progress updates from MixerNotify do not seek back.
    VexaSeekMixAudio(value * TicksPerSecond, m_component);
}

void TFrmMusicSet::BtnResetClick()
{
    TAudio *audio = SelectedAudio();
    if (!audio)
        return;
    // Guards the marker handlers during the two Set calls; the audio is written directly below
    // instead.
    m_trackMarked = true;
    atbClip->SetStartPos(0);
    atbClip->SetEndPos(atbClip->Max());
    audio->SetBeginTime(0);
    // The track bar maximum is the selected audio's length, so the clip becomes the whole file.
    audio->SetEndTime(atbClip->Max());
    SetRowTimes(SelectedIndex(), *audio);
    BtnReset->setEnabled(false);
    m_trackMarked = false;
    UpdateTotal();
}

void TFrmMusicSet::ChkFadeChange()
{
    TAudio *audio = SelectedAudio();
    // Ignores the toggles made by the selection handler and toggles with no row selected.
    if (m_fadeMarked || !audio)
        return;
    audio->SetbFadeIn(ChkFadeIn->isChecked());
    audio->SetFadeOut(ChkFadeOut->isChecked());
}

void TFrmMusicSet::BtnPlayClick()
{
    if (m_paused) {
        // Resumes the preview element already loaded, at the point where it paused.
        VexaPlayMixAudio(m_component);
    } else {
        const TAudio *audio = SelectedAudio();
        if (!audio)
            return;
        DropPreviewElement();
        // The preview plays the whole file, without fades, and moves to the clip's begin.
        m_preview = VexaAddMusicElement(PathText(audio->FileName()).c_str(), m_component);
        if (!m_preview) {
            // The file went away or changed since it was added.
            ShowUnreadableFiles(this, {audio->FileName()});
            return;
        }
        VexaPlayMixAudio(m_component);
        // The seek follows the play call and moves to the clip's begin in ticks, e.g. 60 s gives
        // 600,000,000.
        VexaSeekMixAudio(audio->BeginTime() * TicksPerSecond, m_component);
    }
    BtnPlay->setEnabled(false);
    BtnPause->setEnabled(true);
    BtnStop->setEnabled(true);
}

void TFrmMusicSet::BtnPauseClick()
{
    VexaPauseMixAudio(m_component);
    // Makes the next Play resume rather than load the file again.
    m_paused = true;
    BtnPlay->setEnabled(true);
    BtnStop->setEnabled(true);
    BtnPause->setEnabled(false);
}

void TFrmMusicSet::BtnStopClick()
{
    VexaStopMixAudio(m_component);
    // Clears the paused state so the next Play loads a new preview element.
    m_paused = false;
    BtnPlay->setEnabled(true);
    BtnPause->setEnabled(false);
    BtnStop->setEnabled(false);
    // Puts the playhead back at the clip's begin.
    atbClip->SetPosition(atbClip->StartPos());
}

void TFrmMusicSet::DropPreviewElement()
{
    if (!m_preview)
        return;
    VexaMusicElementChanged(m_component);
    VexaDeleteMusicElement(m_preview->id, m_component);
    // Later calls return at the check above until a new preview is loaded.
    m_preview = nullptr;
}

bool TFrmMusicSet::event(QEvent *event)
{
    // Posted mixer notifications arrive here on the dialog's thread; returning true keeps them
    // from the base class.
    if (event->type() == QEvent::Type(WindowMessage::MusicNotify)) {
        const auto *message = static_cast<TMessageEvent *>(event);
        MixerNotify(int(message->wParam()), int(message->lParam()));
        return true;
    }
    return TBaseFrm::event(event);
}

void TFrmMusicSet::MixerNotify(int code, int value)
{
    switch (code) {
    // The value is a position in seconds; m_trackMarked keeps the track bar's change signal from
    // seeking back to it.
    case VEXA_MIX_PROGRESS:
        m_trackMarked = true;
        atbClip->SetPosition(value);
        LabCur->setText(SecondsToClock(value) + QStringLiteral(" /"));
        m_trackMarked = false;
        break;
    case VEXA_MIX_FINISHED:
        // Playback ended on its own: buttons and playhead are reset as for Stop.
        BtnStopClick();
        break;
    case VEXA_MIX_STARTED:
        atbClip->SetPosition(0);
        break;
    default:
        break;
    }
}

void TFrmMusicSet::done(int result)
{
    // Playback stops before the dialog closes with any result; the component itself is released in
    // the destructor.
    BtnStopClick();
    TBaseFrm::done(result);
}

int TFrmMusicSet::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = FileList->selectedItems();
    // The list allows one selected row, so the first selected item is the only one.
    return selected.isEmpty() ? -1 : FileList->indexOfTopLevelItem(selected.first());
}

TAudio *TFrmMusicSet::SelectedAudio() const
{
    const int index = SelectedIndex();
    const TAudioList &audios = *m_project.Audios();
    // Null with no selection, or when the row index is outside the project's list.
    return index >= 0 && index < audios.Count() ? audios.Items(index) : nullptr;
}

// index must name an existing row, as the row is dereferenced without a check.
void TFrmMusicSet::SelectRow(int index)
{
    {
        // One selection handler run for the final row, also when it was selected already.
        const QSignalBlocker quiet(FileList);
        // Signals are blocked so the handler runs exactly once below, even if the row was selected
        // already.
        QTreeWidgetItem *row = FileList->topLevelItem(index);
        FileList->setCurrentItem(row);
        row->setSelected(true);
    }
    FileListSelectItem();
}

void TFrmMusicSet::AddRow(const TAudio &audio)
{
    auto *row = new QTreeWidgetItem(FileList);
    row->setText(0, audio.FileName());
    row->setTextAlignment(1, Qt::AlignCenter);
    row->setTextAlignment(2, Qt::AlignCenter);
    // The new row is last, so its index is the row count minus one.
    SetRowTimes(FileList->indexOfTopLevelItem(row), audio);
}

void TFrmMusicSet::SetRowTimes(int index, const TAudio &audio)
{
    // An index with no row, such as -1, changes nothing.
    if (QTreeWidgetItem *row = FileList->topLevelItem(index)) {
        row->setText(1, SecondsToClock(audio.BeginTime()));
        row->setText(2, SecondsToClock(audio.EndTime()));
    }
}

void TFrmMusicSet::FitEndColumn()
{
    // Only narrows the column; BtnDelClick and FormShow widen it.
    if (FileList->topLevelItemCount() > RowsWithoutScrollBar)
        FileList->setColumnWidth(2, NarrowEndColumn);
}

void TFrmMusicSet::UpdateTotal()
{
    qint64 total = 0;
    const TAudioList &audios = *m_project.Audios();
    for (int i = 0; i < audios.Count(); ++i)
        total += audios.Items(i)->EndTime() - audios.Items(i)->BeginTime();
    LabTime->setText(LangText(QStringLiteral("frm_addmusic_total")) + QLatin1Char(' ') +
                     SecondsToClock(total));
}

void ShowMusicSettings(QWidget *owner, TProjItem &project, const QStringList &added)
{
    // The dialog lives on the stack, so it is destroyed, and its component released, when exec()
    // returns.
    TFrmMusicSet dialog(owner, project);
    // The files are queued for the first show, where they take the place of the file chooser.
    dialog.AddOnShow(added);
    dialog.exec();
}
