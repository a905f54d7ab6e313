#include "UMain.h"

#include "platform/Multilingual.h"
#include "photos/DuplicatePhotos.h"
#include "shell/bridge/ParseFlashFunc.h"
#include "photos/PhotoSorting.h"
#include "shell/bridge/ShockwaveEx.h"
#include "platform/UCommonPart.h"
#include "UDroppedFiles.h"
#include "shell/bridge/UEditorInfo.h"
#include "platform/ULanguage.h"
#include "UMainFeatures.h"
#include "platform/UMainSkin.h"
#include "photos/UPhotoList.h"
#include "UProjectCommands.h"
#include "project/UUserSettings.h"
#include "platform/AppError.h"
#include "platform/DefaultErrorHandler.h"
#include "platform/Desktop.h"
#include "platform/HelpFile.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "shell/bridge/QuickFlashPlayer.h"
#include "platform/SingleInstance.h"
#include "platform/WindowMessages.h"
#include "project/MediaFiles.h"
#include "project/ObjectIds.h"
#include "project/ProjectDefaults.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"
#include "publish/SingleFileOutput.h"
#include "publish/WebGallery.h"
#include "publish/WebGalleryOutput.h"
#include "templates/TemplateCatalog.h"
#include "templates/TemplateInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <cstdio>
#include <QMimeData>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QProgressBar>
#include <QQuickWindow>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

constexpr int TitleHeight = 26;
constexpr int StatusHeight = 24;
constexpr int CornerEllipse = 11;

QString flashDownloadPage()
{
    return QStringLiteral("https://www.vexasoft.com/player/");
}

// The program's way of opening a page: the browser, given the address.
void openWebPage(const QString &address)
{
    Desktop().OpenUrl(QUrl(address));
}

// A rounded-rectangle region from (0, 0) to (right, bottom) with corner ellipses of the given
// size, as the window region takes it.
QRegion roundedRegion(int right, int bottom, int ellipse)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, right, bottom), ellipse / 2.0, ellipse / 2.0);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

} // namespace

// The application-wide message hook: a right press on the editor UI control never reaches it
// (so it shows no menu of its own); the UI is asked for its context menu instead.
class TFrmmain::MessageHook final : public QObject {
public:
    explicit MessageHook(TFrmmain &window) : m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress ||
            static_cast<QMouseEvent *>(event)->button() != Qt::RightButton ||
            !watched->isWidgetType() || watched->objectName() != QLatin1String(FlashWindowClass))
            return false;
        PostWindowMessage(&m_window, WindowMessage::UIContextMenu);
        return true;
    }

private:
    TFrmmain &m_window;
};

// The frameless window resizes by its edges and corners: a press within a few pixels of the
// border, on whatever child lies there, hands the resize to the window manager.
class TFrmmain::EdgeResizer final : public QObject {
public:
    explicit EdgeResizer(TFrmmain &window) : m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != &m_window || !m_window.isVisible() ||
            m_window.windowState() != Qt::WindowNoState)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = m_window.ResizeEdgesAt(widget->mapTo(&m_window, mouse->position().toPoint()));
        if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            if (edges)
                m_window.setCursor(cursorFor(edges));
            else
                m_window.unsetCursor();
            return false;
        }
        if (type == QEvent::MouseButtonPress && edges && mouse->button() == Qt::LeftButton) {
            if (QWindow *handle = m_window.windowHandle())
                handle->startSystemResize(edges);
            return true;
        }
        return false;
    }

private:
    static Qt::CursorShape cursorFor(Qt::Edges edges)
    {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical)
            return edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)
                       ? Qt::SizeFDiagCursor
                       : Qt::SizeBDiagCursor;
        return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    TFrmmain &m_window;
};

// The commands of the editor UI, tested in this order; names match exactly.
const TFrmmain::Command TFrmmain::Commands[] = {
    {u"AddPhoto", &TFrmmain::CmdAddPhoto},
    {u"BuildSWF", &TFrmmain::CmdBuildSWF},
    {u"BuildEXE", &TFrmmain::CmdBuildEXE},
    {u"BuildSRC", &TFrmmain::CmdBuildSRC},
    {u"BuildHTML", &TFrmmain::CmdBuildHTML},
    {u"BuildEmail", &TFrmmain::CmdBuildEmail},
    {u"BuildWeb", &TFrmmain::CmdBuildWeb},
    {u"BuildSingle", &TFrmmain::CmdBuildSingle},
    {u"PlayMovie", &TFrmmain::CmdPlayMovie},
    {u"EditPhoto", &TFrmmain::CmdEditPhoto},
    {u"DelPhoto", &TFrmmain::CmdDelPhoto},
    {u"RefreshPhoto", &TFrmmain::CmdRefreshPhoto},
    {u"Menu_New", &TFrmmain::CmdMenuNew},
    {u"Menu_Open", &TFrmmain::CmdMenuOpen},
    {u"Menu_Save", &TFrmmain::CmdMenuSave},
    {u"Menu_SaveAs", &TFrmmain::CmdMenuSaveAs},
    {u"Menu_Exit", &TFrmmain::CmdMenuExit},
    {u"Menu_Help", &TFrmmain::CmdMenuHelp},
    {u"Menu_Support", &TFrmmain::CmdMenuSupport},
    {u"Menu_ABout", &TFrmmain::CmdMenuAbout},
    {u"Template_Selected", &TFrmmain::CmdTemplateSelected},
    {u"SetDesction", &TFrmmain::CmdSetDesction},
    {u"AddMusic", &TFrmmain::CmdAddMusic},
    {u"SetTemplate", &TFrmmain::CmdSetTemplate},
    {u"InitComplate", &TFrmmain::CmdInitComplate},
    {u"PreViewFlash", &TFrmmain::CmdPreViewFlash},
    {u"OpenRecent", &TFrmmain::CmdOpenRecent},
    {u"OpenOutput", &TFrmmain::CmdOpenOutput},
    {u"UploadWeb", &TFrmmain::CmdUploadWeb},
    {u"SortPhotos", &TFrmmain::CmdSortPhotos},
    {u"SetCaption", &TFrmmain::CmdSetCaption},
};

TFrmmain::TFrmmain(const FlashControlFactory &makeControl, QStringList parameters, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_features(std::make_unique<TMainFeatures>()),
      m_hook(std::make_unique<MessageHook>(*this)),
      m_resizer(std::make_unique<EdgeResizer>(*this)),
      m_parameters(std::move(parameters))
{
    setObjectName(QStringLiteral("Frmmain"));
    BuildControls();
    ApplyLanguage(this);
    qApp->installEventFilter(m_hook.get());
    qApp->installEventFilter(m_resizer.get());
    ResetObjectIds();
    m_project = std::make_unique<TProjItem>();
    ApplyProjectDefaults();
    ShapeWindow();
    CreateFlashControl(makeControl);
    QCoreApplication::setApplicationName(ProductTitle());
    BuildShortcuts();
    RefreshTitle();
    // The place and size of the last run, when that still fits a screen.
    restoreGeometry(TUserSettings::MainWindowGeometry());
}

TFrmmain::~TFrmmain()
{
    StopImport();
    qApp->removeEventFilter(m_hook.get());
    qApp->removeEventFilter(m_resizer.get());
}

void TFrmmain::SetFeatures(std::unique_ptr<TMainFeatures> features)
{
    m_features = std::move(features);
}

void TFrmmain::BuildControls()
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(985, 720);
    if (const QScreen *display = screen())
        move(display->availableGeometry().center() - rect().center());

    m_topPanel = new QWidget(this);
    m_topPanel->setObjectName(QStringLiteral("TopPanel"));
    m_topPanel->setFixedHeight(TitleHeight);
    m_image2 = MakeSkinPicture(m_topPanel, QStringLiteral("Image2"), SkinPicture::TitleLeft);
    m_image3 = MakeSkinPicture(m_topPanel, QStringLiteral("Image3"), SkinPicture::TitleMiddle);
    m_image1 = MakeSkinPicture(m_topPanel, QStringLiteral("Image1"), SkinPicture::TitleRight);
    auto *top = new QHBoxLayout(m_topPanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_image2);
    top->addWidget(m_image3, 1);
    top->addWidget(m_image1);
    m_imgIcon = MakeSkinPicture(m_topPanel, QStringLiteral("imgIcon"), SkinPicture::Icon);
    m_imgIcon->setGeometry(2, 2, 22, 22);
    m_labCaption = new QLabel(m_topPanel);
    m_labCaption->setObjectName(QStringLiteral("LabCaption"));
    m_labCaption->setFont(QFont(QStringLiteral("Tahoma"), 10, QFont::Bold));
    m_labCaption->setStyleSheet(QStringLiteral("color: rgb(230, 230, 230);"));
    m_labCaption->move(28, 5);
    m_btnMin = MakeSkinButton(m_topPanel, QStringLiteral("BtnMin"), SkinButton::Minimise);
    m_btnMax = MakeSkinButton(m_topPanel, QStringLiteral("Btnmax"), SkinButton::Maximise);
    m_btnNormal = MakeSkinButton(m_topPanel, QStringLiteral("BtnNormal"), SkinButton::Restore);
    m_btnClose = MakeSkinButton(m_topPanel, QStringLiteral("BtnClose"), SkinButton::Close);
    m_btnNormal->hide();
    connect(m_btnMax, &QToolButton::clicked, this, [this] { BtnmaxClick(); });
    connect(m_btnNormal, &QToolButton::clicked, this, [this] { BtnNormalClick(); });
    connect(m_btnMin, &QToolButton::clicked, this, [this] { BtnMinClick(); });
    connect(m_btnClose, &QToolButton::clicked, this, [this] { BtnCloseClick(); });
    m_topPanel->installEventFilter(this);

    m_pan = new QWidget(this);
    m_pan->setObjectName(QStringLiteral("Pan"));
    m_pan->setAutoFillBackground(true);
    QPalette dark = m_pan->palette();
    dark.setColor(QPalette::Window, QColor(48, 48, 48));
    m_pan->setPalette(dark);
    setAcceptDrops(true);
    m_dropHint = new QLabel(m_pan);
    m_dropHint->setObjectName(QStringLiteral("DropHint"));
    m_dropHint->setAlignment(Qt::AlignCenter);
    m_dropHint->setWordWrap(true);
    m_dropHint->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(24, 24, 26, 215); color: rgb(255, 214, 170); font-size: 18px;"
        " border: 3px dashed rgb(224, 122, 46); border-radius: 10px; }"));
    m_dropHint->hide();

    m_bottomPanel = new QWidget(this);
    m_bottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    m_bottomPanel->setFixedHeight(StatusHeight);
    m_bottomPanel->setAutoFillBackground(true);
    QPalette grey = m_bottomPanel->palette();
    grey.setColor(QPalette::Window, QColor(207, 204, 204));
    m_bottomPanel->setPalette(grey);
    m_image4 = MakeSkinPicture(m_bottomPanel, QStringLiteral("Image4"), SkinPicture::StatusLeft);
    m_image6 = MakeSkinPicture(m_bottomPanel, QStringLiteral("Image6"), SkinPicture::StatusMiddle);
    m_image5 = MakeSkinPicture(m_bottomPanel, QStringLiteral("Image5"), SkinPicture::StatusRight);
    m_lblFileName = new QLabel(m_bottomPanel);
    m_lblFileName->setObjectName(QStringLiteral("lblFileName"));
    m_lblStatus = new QLabel(m_bottomPanel);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_processAddImg = new QProgressBar(m_bottomPanel);
    m_processAddImg->setObjectName(QStringLiteral("ProcessAddImg"));
    m_processAddImg->setFixedSize(168, 14);
    m_processAddImg->setRange(0, 100);
    m_processAddImg->setTextVisible(false);
    m_processAddImg->hide();
    m_labImageCount = new QLabel(m_bottomPanel);
    m_labImageCount->setObjectName(QStringLiteral("LabImageCount"));
    auto *bottom = new QHBoxLayout(m_bottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(m_image4);
    bottom->addSpacing(6);
    bottom->addWidget(m_lblFileName);
    bottom->addSpacing(24);
    bottom->addWidget(m_lblStatus, 1);
    bottom->addWidget(m_processAddImg);
    bottom->addSpacing(12);
    bottom->addWidget(m_labImageCount);
    bottom->addSpacing(8);
    bottom->addWidget(m_image5);
    // The middle picture lies under the labels and stretches with the panel.
    m_image6->lower();
    m_bottomPanel->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topPanel);
    column->addWidget(m_pan, 1);
    column->addWidget(m_bottomPanel);

    for (QLabel *picture : {m_image1, m_image2, m_image3, m_image4, m_image5, m_image6, m_imgIcon})
        picture->installEventFilter(this);
    m_labCaption->installEventFilter(this);
}

void TFrmmain::BuildShortcuts()
{
    static const struct {
        QKeyCombination keys;
        const char16_t *command;
    } commandKeys[] = {
        {Qt::CTRL | Qt::Key_N, u"Menu_New"},
        {Qt::CTRL | Qt::Key_O, u"Menu_Open"},
        {Qt::CTRL | Qt::Key_S, u"Menu_Save"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, u"Menu_SaveAs"},
        {Qt::CTRL | Qt::Key_Q, u"Menu_Exit"},
        {QKeyCombination(Qt::Key_F1), u"Menu_Help"},
    };
    for (const auto &entry : commandKeys) {
        auto *shortcut = new QShortcut(QKeySequence(entry.keys), this);
        const QString command = QString::fromUtf16(entry.command);
        connect(shortcut, &QShortcut::activated, this, [this, command] { PostCommand(command); });
    }
    const auto onKeys = [this](QKeySequence keys, void (TFrmmain::*run)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, run] { RunGuarded([&] { (this->*run)(); }); });
    };
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_Z), &TFrmmain::Undo);
    onKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TFrmmain::Redo);
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_Y), &TFrmmain::Redo);
    for (int page = 0; page < 4; ++page) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + page)), this);
        connect(shortcut, &QShortcut::activated, this, [this, page] {
            RunGuarded([&] { CallUI(QStringLiteral("ChangMainIndex"), {QString::number(page)}); });
        });
    }
}

void TFrmmain::Undo()
{
    StepHistory(true);
}

void TFrmmain::Redo()
{
    StepHistory(false);
}

void TFrmmain::StepHistory(bool back)
{
    if (back ? !m_undo.canUndo() : !m_undo.canRedo()) {
        ShowStatus(back ? QStringLiteral("Nothing to undo") : QStringLiteral("Nothing to redo"));
        return;
    }
    const QString text = back ? m_undo.undoText() : m_undo.redoText();
    if (back)
        m_undo.undo();
    else
        m_undo.redo();
    ShowPassingNote((back ? QStringLiteral("Undone: ") : QStringLiteral("Redone: ")) + text);
    RefreshTitle();
}

void TFrmmain::ShowStatus(const QString &text)
{
    m_lblStatus->setText(text);
}

void TFrmmain::ShowPassingNote(const QString &text)
{
    constexpr int NoteMilliseconds = 4000;
    if (!m_passingNoteTimer) {
        m_passingNoteTimer = new QTimer(this);
        m_passingNoteTimer->setSingleShot(true);
        connect(m_passingNoteTimer, &QTimer::timeout, this, [this] { ShowPassingNote(QString()); });
    }
    // Only the note itself goes: a status shown since (an import's progress) stays.
    if (text.isEmpty() && m_lblStatus->text() == m_passingNote)
        ShowStatus(QString());
    else if (!text.isEmpty())
        ShowStatus(text);
    m_passingNote = text;
    if (text.isEmpty())
        m_passingNoteTimer->stop();
    else
        m_passingNoteTimer->start(NoteMilliseconds);
}

QString TFrmmain::StatusText() const
{
    return m_lblStatus->text();
}

void TFrmmain::ShowPhotoList()
{
    CallUI(QStringLiteral("ClearAllImage"));
    if (m_project->Images()->Count() > 0)
        CallUI(QStringLiteral("AddPhoto"), {MakePhotosXml(ShownPhotos(*m_project))});
    ShowPhotoDetails();
    RefreshPhotoCount();
    RequestReloadImages();
}

void TFrmmain::ShowPhotoDetails()
{
    if (m_project->Images()->Count() > 0)
        CallUI(QStringLiteral("SetPhotoDetails"), {MakePhotoDetailsXml(*m_project)});
}

void TFrmmain::PhotosDeleted(bool previewDeleted)
{
    RefreshPhotoCount();
    if (m_project->Images()->Count() == 0) {
        CopyDefaultPreviewImages();
        RequestReloadImages();
    } else if (previewDeleted) {
        RefillPreviewImages(*m_project);
        RequestReloadImages();
    }
}

void TFrmmain::PostCommand(const QString &name)
{
    PostWindowMessage(this, WindowMessage::UICommand, 0, 0, MakeInvokeText(name));
}

void TFrmmain::LayoutTitleButtons()
{
    // Btnmax and BtnNormal share one place; only one of them shows at a time.
    const int right = m_topPanel->width() - 6;
    m_btnClose->move(right - 19, 2);
    m_btnMax->move(right - 2 * 19 - 2, 2);
    m_btnNormal->move(m_btnMax->pos());
    m_btnMin->move(right - 3 * 19 - 4, 2);
    m_image6->setGeometry(0, 0, m_bottomPanel->width(), m_bottomPanel->height());
}

void TFrmmain::ApplyProjectDefaults()
{
    m_recentFolders.Load();
    ApplyStartupValues(*m_project, StartTemplateRange());
    CopyDefaultPreviewImages();
}

void TFrmmain::CreateFlashControl(const FlashControlFactory &makeControl)
{
    try {
        m_flash = std::make_unique<TShockwaveFlashEx>(makeControl());
    } catch (const std::exception &) {
        const PromptAnswer answer = Prompts().Message(
            nullptr, LangText(QStringLiteral("msg_you_need_the_last")),
            LangText(QStringLiteral("msg_flash_player_detection")), PromptButtons::OkCancel,
            PromptIcon::Warning);
        if (answer == PromptAnswer::Ok)
            openWebPage(flashDownloadPage());
        return;
    }
    QWidget *control = m_flash->Widget();
    // The control fills the panel through a layout, so it follows every size the window takes,
    // also one the screen's work area forces on it while it is being resized.
    auto *fill = new QVBoxLayout(m_pan);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(control);
    // Files dragged over the editor UI are the window's to take: a surface that accepted drops
    // itself would be the target of every drag over it and, the movie having no drop area,
    // refuse them all.
    control->setAcceptDrops(false);
    control->show();
    m_flash->SetOnFlashCall([this](const QString &request) { flashplayerFlashCall(request); });
    const QString movie = ProgramFolder() + QStringLiteral("libavcodec.dll");
    if (QFileInfo::exists(movie))
        m_flash->SetMovie(movie);
}

void TFrmmain::SetProjectFileName(const QString &path)
{
    const bool changed = path != m_projectFileName;
    m_projectFileName = path;
    m_lblFileName->setText(path.isEmpty() ? LangText(QStringLiteral("frm_main_untitle")) : path);
    RefreshTitle();
    if (changed && !path.isEmpty()) {
        TUserSettings::AddRecentProject(path);
        ShowRecentProjects();
    }
}

void TFrmmain::ShowProjectInfo()
{
    const TTemplate &templ = *m_project->Template();
    CallUI(QStringLiteral("SetTemplateInfo"), {MakeTemplateInfoXml(templ)});
    CallUI(QStringLiteral("SelectTemplate"), {QString::number(templ.TemplateID())});
    CallUI(QStringLiteral("SetMusicInfo"), {MakeMusicInfoXml(*m_project)});
    CallUI(QStringLiteral("SetPublishInfo"), {MakePublishInfoXml(*m_project)});
}

void TFrmmain::ShowRecentProjects()
{
    CallUI(QStringLiteral("SetRecentProjects"), {MakeRecentProjectsXml(TUserSettings::RecentProjects())});
}

Qt::Edges TFrmmain::ResizeEdgesAt(QPoint position) const
{
    constexpr int border = 5;
    Qt::Edges edges;
    if (position.x() < border)
        edges |= Qt::LeftEdge;
    if (position.x() >= width() - border)
        edges |= Qt::RightEdge;
    if (position.y() < border)
        edges |= Qt::TopEdge;
    if (position.y() >= height() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

QString TFrmmain::TitleText() const
{
    const bool untitled = m_projectFileName.isEmpty();
    // An empty untitled project has neither a name nor anything to lose.
    if (!m_project || (untitled && m_project->Images()->Count() == 0))
        return ProductTitle();
    const QString name = untitled ? LangText(QStringLiteral("frm_main_untitle"))
                                  : QFileInfo(m_projectFileName).completeBaseName();
    return (m_project->Modified() ? QStringLiteral("*") : QString()) + name + QStringLiteral(" - ") +
           ProductTitle();
}

void TFrmmain::RefreshTitle()
{
    const QString title = TitleText();
    if (title == windowTitle())
        return;
    m_labCaption->setText(title);
    m_labCaption->adjustSize();
    setWindowTitle(title);
}

void TFrmmain::ShapeWindow()
{
    setMask(roundedRegion(width() + 1, height() + 1, CornerEllipse));
}

void TFrmmain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        m_shownState = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    QWidget::changeEvent(event);
}

void TFrmmain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (const QScreen *display = screen()) {
        const QRect workArea = display->availableGeometry();
        setMaximumSize(workArea.size());
        if (isMaximized() && geometry() != workArea)
            setGeometry(workArea);
    }
    ShapeWindow();
}

bool TFrmmain::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_topPanel || watched == m_bottomPanel) && event->type() == QEvent::Resize) {
        LayoutTitleButtons();
        return false;
    }
    if (watched == m_image3 && event->type() == QEvent::MouseButtonDblClick) {
        if (windowState() != Qt::WindowNoState)
            BtnNormalClick();
        else
            BtnmaxClick();
        return true;
    }
    if (watched == m_topPanel || watched == m_bottomPanel)
        return false;
    // Dragging the title bar or status bar pictures moves the window. The move starts once the
    // pointer has moved a little, so that a double click still reaches the title bar.
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragStart = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        return true;
    }
    if (event->type() == QEvent::MouseMove && m_dragStart && !isMaximized()) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if ((at - *m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragStart.reset();
            if (QWindow *handle = windowHandle())
                handle->startSystemMove();
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease)
        m_dragStart.reset();
    return false;
}

void TFrmmain::BtnmaxClick()
{
    if (isMaximized())
        return;
    showMaximized();
    m_btnNormal->show();
    m_btnMax->hide();
}

void TFrmmain::BtnNormalClick()
{
    if (windowState() == Qt::WindowNoState)
        return;
    showNormal();
    m_btnNormal->hide();
    m_btnMax->show();
}

void TFrmmain::BtnMinClick()
{
    showMinimized();
}

void TFrmmain::BtnCloseClick()
{
    close();
}

void TFrmmain::RefreshPhotoCount()
{
    m_labImageCount->setText(QString::number(m_project->Images()->Count()) + u' ' +
                             LangText(QStringLiteral("frm_main_unit")));
}

bool TFrmmain::CloseQuery()
{
    return ConfirmDiscard(*this);
}

void TFrmmain::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    RunGuarded([&] { mayClose = CloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    StopImport();
    TUserSettings::SetMainWindowGeometry(saveGeometry());
    m_recentFolders.Save();
    DeleteFolder(WorkFolder());
    ReleaseLanguage();
    event->accept();
}

void TFrmmain::ShowDropHint(bool shown)
{
    if (shown) {
        m_dropHint->setGeometry(m_pan->rect().adjusted(24, 24, -24, -24));
        m_dropHint->raise();
    }
    m_dropHint->setVisible(shown);
}

void TFrmmain::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::none_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        return;
    event->acceptProposedAction();
    m_dropHint->setText(DropHintText(urls));
    ShowDropHint(true);
}

void TFrmmain::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void TFrmmain::dragLeaveEvent(QDragLeaveEvent *)
{
    ShowDropHint(false);
}

void TFrmmain::dropEvent(QDropEvent *event)
{
    ShowDropHint(false);
    event->acceptProposedAction();
    // The files are taken once the drop has ended, so the file manager is not kept waiting by
    // a question or a dialog.
    const QList<QUrl> urls = event->mimeData()->urls();
    QMetaObject::invokeMethod(this, [this, urls] { RunGuarded([&] { HandleDrop(urls); }); RefreshTitle(); },
                              Qt::QueuedConnection);
}

void TFrmmain::HandleDrop(const QList<QUrl> &urls)
{
    const TDroppedFiles dropped = SortDroppedFiles(urls);
    if (dropped.IsEmpty()) {
        ShowStatus(QStringLiteral("Nothing to add: %1 files are not pictures, projects or music").arg(dropped.skipped));
        return;
    }
    if (!dropped.projects.isEmpty()) {
        m_features->OpenProject(*this, dropped.projects.first());
        return;
    }
    if (!dropped.pictures.isEmpty() && CheckPhotoLimit(*m_project, this)) {
        m_recentFolders.SetFolder(TRecentFolders::PhotoFolder, QFileInfo(dropped.pictures.first()).absolutePath());
        ImportFiles(dropped.pictures, dropped.skipped);
    }
    if (!dropped.music.isEmpty()) {
        CallUI(QStringLiteral("ChangMainIndex"), {QStringLiteral("2")});
        m_features->AddMusicFiles(*this, dropped.music);
        CallUI(QStringLiteral("SetMusicInfo"), {MakeMusicInfoXml(*m_project)});
    }
}

void TFrmmain::CallUIText(const QString &invokeText)
{
    if (m_flash)
        m_flash->CallFunction(invokeText);
}

void TFrmmain::CallUI(const QString &function, const QStringList &arguments)
{
    CallUIText(MakeInvokeText(function, arguments));
}

void TFrmmain::RequestReloadImages()
{
    if (!m_templateSelected)
        return;
    CallUI(QStringLiteral("SetReLoadImage"));
    if (m_flash)
        m_flash->StopPlay();
}

void TFrmmain::flashplayerFlashCall(const QString &request)
{
    // The command runs later from the event loop, never inside the control's call.
    PostWindowMessage(this, WindowMessage::UICommand, 0, 0, request);
}

bool TFrmmain::event(QEvent *event)
{
    // Every change of the project arrives as a message (commands, dialogs they open, other
    // programs), so the title follows the project once each one is handled.
    const bool handled = HandleMessage(event);
    if (event->type() >= QEvent::User)
        RefreshTitle();
    return handled || QWidget::event(event);
}

bool TFrmmain::HandleMessage(QEvent *event)
{
    switch (int(event->type())) {
    case WindowMessage::UICommand: {
        const QString request = static_cast<TMessageEvent *>(event)->text();
        RunGuarded([&] { HandleUICommand(request); });
        return true;
    }
    case WindowMessage::UIContextMenu:
        RunGuarded([&] { CallUI(QStringLiteral("PopuRightMenu")); });
        return true;
    case WindowMessage::Repaint:
        repaint();
        return true;
    case WindowMessage::TemplateChanged: {
        const qint64 lParam = static_cast<TMessageEvent *>(event)->lParam();
        RunGuarded([&] {
            CallUI(QStringLiteral("SetTemplateInfo"), {MakeTemplateInfoXml(*m_project->Template())});
            if (lParam == 1)
                CallUI(QStringLiteral("ReLoadSelectedTemplate"));
        });
        return true;
    }
    case WindowMessage::PreviewReady:
        RunGuarded([&] {
            const QString movie = WorkFolder() + QStringLiteral("TempFlash.swf");
            if (QFileInfo::exists(movie))
                CallUI(QStringLiteral("PreViewFlash"), {movie});
            // The movie plays nowhere today: the preview opens as a web gallery in the browser.
            if (IsWebGalleryFolder(PreviewGalleryFolder()))
                Desktop().OpenUrl(WebGalleryPageUrl(PreviewGalleryFolder()));
        });
        return true;
    case WindowMessage::PhotoEdited: {
        auto *message = static_cast<TMessageEvent *>(event);
        RunGuarded([&] { m_features->PhotoEdited(*this, message->wParam(), message->lParam()); });
        return true;
    }
    case WindowMessage::Restore:
        RestoreApplication();
        return true;
    case WindowMessage::PublishWebGallery:
        RunGuarded([&] { PublishCommand(PublishKind::WebGallery); });
        return true;
    default:
        return false;
    }
}

void TFrmmain::HandleInstanceMessage(const InstanceMessage &message)
{
    switch (message.message) {
    case WindowMessage::CopyData:
        RunGuarded([&] { HandleCopyData(message.data); });
        break;
    case WindowMessage::PhotoEdited:
    case WindowMessage::Repaint:
    case WindowMessage::Restore:
        PostWindowMessage(this, int(message.message), message.wParam, message.lParam);
        break;
    default:
        break;
    }
}

void TFrmmain::HandleCopyData(const QByteArray &data)
{
    const QString path = TInstanceChannel::PathFromCopyData(data);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        m_features->OpenProject(*this, path);
    RestoreApplication();
}

void TFrmmain::RestoreApplication()
{
    if (isMinimized())
        setWindowState(m_shownState);
    raise();
    activateWindow();
}

void TFrmmain::HandleUICommand(const QString &request)
{
    if (!m_passingNote.isEmpty())
        ShowPassingNote(QString());
    const TFlashRequest parsed(request);
    for (const Command &command : Commands) {
        if (parsed.Name() == QStringView(command.name)) {
            (this->*command.run)(parsed);
            return;
        }
    }
}

QStringList TFrmmain::ChoosePhotoFiles()
{
    FileDialogRequest dialog;
    dialog.filter = PictureFileFilter();
    dialog.initialFolder = m_recentFolders.PhotoDialogFolder();
    dialog.multiSelect = true;
    dialog.title = QStringLiteral("Add Photos");
    dialog.acceptLabel = QStringLiteral("Add");
    const QStringList files = Prompts().OpenFiles(this, dialog);
    if (!files.isEmpty()) {
        m_recentFolders.SetFolder(TRecentFolders::PhotoFolder, QFileInfo(files.first()).absolutePath());
        repaint();
    }
    return files;
}

void TFrmmain::CmdAddPhoto(const TFlashRequest &)
{
    if (m_import) {
        ShowStatus(QStringLiteral("Still adding photos..."));
        return;
    }
    if (!CheckPhotoLimit(*m_project, this))
        return;
    const QStringList files = ChoosePhotoFiles();
    if (!files.isEmpty())
        ImportFiles(files);
}

void TFrmmain::ImportFiles(const QStringList &files, int skipped)
{
    if (m_import) {
        ShowStatus(QStringLiteral("Still adding photos..."));
        return;
    }
    const QStringList toImport = SkipPhotosAlreadyInProject(this, *m_project, files);
    const qsizetype known = files.size() - toImport.size();
    auto *import = new TPhotoImport(*m_project, toImport, this);
    ShowStatus(QStringLiteral("Adding %1 photos...").arg(import->Total()));
    RunPhotoImport(import, toImport.size() > 3, QStringLiteral("Adding photos: %1 of %2"), [this, skipped, known](int added) {
        QString status = added == 1 ? QStringLiteral("1 photo added") : QStringLiteral("%1 photos added").arg(added);
        if (known > 0)
            status += QStringLiteral(", %1 already in the project skipped").arg(known);
        if (skipped > 0)
            status += QStringLiteral(", %1 other files skipped").arg(skipped);
        ShowStatus(status);
        RunGuarded([&] {
            RequestReloadImages();
            CheckPhotoLimit(*m_project, this);
        });
    });
}

void TFrmmain::ShowProjectPhotos()
{
    StopImport();
    if (m_project->Images()->Count() == 0)
        return;
    RunPhotoImport(TPhotoImport::ShowingProject(*m_project, this), true, QStringLiteral("Opening photos: %1 of %2"),
                   [this](int) {
                       ShowStatus(QString());
                       RunGuarded([&] { RequestReloadImages(); });
                   });
}

void TFrmmain::RunPhotoImport(TPhotoImport *import, bool showBar, const QString &progressText,
                              const std::function<void(int added)> &whenDone)
{
    m_import = import;
    QProgressBar *bar = showBar ? m_processAddImg : nullptr;
    if (bar) {
        bar->setValue(0);
        bar->show();
    }
    connect(import, &TPhotoImport::photosAdded, this, [this](const QList<TShownPhoto> &photos) {
        RunGuarded([&] { CallUI(QStringLiteral("AddPhoto"), {MakePhotosXml(photos)}); });
        RefreshPhotoCount();
        RefreshTitle();
    });
    connect(import, &TPhotoImport::detailsKnown, this, [this](const QList<int> &ids) {
        RunGuarded([&] { CallUI(QStringLiteral("SetPhotoDetails"), {MakePhotoDetailsXml(*m_project, ids)}); });
    });
    connect(import, &TPhotoImport::thumbnailMade, this, [this](const QString &path, int position) {
        RunGuarded([&] { CallUI(QStringLiteral("UpdateThumbImg"), {path, QString::number(position)}); });
    });
    connect(import, &TPhotoImport::progress, this, [this, bar, progressText](int added, int all) {
        if (bar && all > 0)
            bar->setValue(qRound(added * 100.0 / all));
        ShowStatus(progressText.arg(added).arg(all));
    });
    connect(import, &TPhotoImport::finished, this, [this, whenDone] {
        const int added = m_import->Added();
        StopImport();
        whenDone(added);
    });
    import->Start();
}

void TFrmmain::StopImport()
{
    if (!m_import)
        return;
    m_import->disconnect(this);
    m_import->Cancel();
    m_import->deleteLater();
    m_import = nullptr;
    m_processAddImg->hide();
}

void TFrmmain::PublishCommand(PublishKind kind)
{
    if (!CheckHasPhotos(*m_project, this))
        return;
    const std::optional<PublishChoice> choice = m_features->PublishSettings(*this, kind);
    m_project->SetOutputKind(kind);
    if (!choice)
        return;
    repaint();
    TSeting *seting = m_project->Seting();
    seting->SetWidth(int(std::lround(choice->width)));
    seting->SetHeight(int(std::lround(choice->height)));
    static constexpr int qualities[] = {50, 85, 100};
    if (choice->qualityIndex >= 0 && choice->qualityIndex < 3)
        seting->SetImgQuality(qualities[choice->qualityIndex]);
    seting->SetOutPut(choice->outputFolder);
    seting->SetOutType(choice->aspect == PublishChoice::Wide169     ? st_169
                       : choice->aspect == PublishChoice::Classic43 ? st_43
                                                                    : st_Custom);
    m_features->Export(*this, kind);
    CallUI(QStringLiteral("SetPublishInfo"), {MakePublishInfoXml(*m_project)});
}

void TFrmmain::CmdBuildSWF(const TFlashRequest &) { PublishCommand(PublishKind::Movie); }
void TFrmmain::CmdBuildEXE(const TFlashRequest &) { PublishCommand(PublishKind::Program); }
void TFrmmain::CmdBuildHTML(const TFlashRequest &) { PublishCommand(PublishKind::WebPage); }
void TFrmmain::CmdBuildEmail(const TFlashRequest &) { PublishCommand(PublishKind::Email); }
void TFrmmain::CmdBuildWeb(const TFlashRequest &) { PublishCommand(PublishKind::WebGallery); }
void TFrmmain::CmdBuildSingle(const TFlashRequest &) { PublishCommand(PublishKind::SingleFile); }

void TFrmmain::CmdPlayMovie(const TFlashRequest &)
{
    FileDialogRequest dialog;
    dialog.filter = LangText(QStringLiteral("msg_play_filter"));
    dialog.title = QStringLiteral("Play a Gallery Movie");
    dialog.acceptLabel = QStringLiteral("Play");
    const QStringList chosen = Prompts().OpenFiles(this, dialog);
    if (chosen.isEmpty())
        return;
    // A file that is no published movie raises the reason, which the default handler shows.
    const QString page = PlayedGallery(chosen.first());
    if (!Desktop().OpenUrl(QUrl::fromLocalFile(page)))
        ShowMessage(this, LangText(QStringLiteral("msg_play_no_browser")).arg(page), PromptIcon::Information);
}

void TFrmmain::CmdBuildSRC(const TFlashRequest &)
{
    // A screen saver always plays by itself and loops; the project keeps its own choice.
    TTemplate *templ = m_project->Template();
    const bool autoPlay = templ->AutoPlay();
    const bool autoLoop = templ->AutoLoop();
    templ->SetAutoPlay(true);
    templ->SetAutoLoop(true);
    struct Restore {
        TTemplate *templ;
        bool autoPlay, autoLoop;
        ~Restore()
        {
            templ->SetAutoPlay(autoPlay);
            templ->SetAutoLoop(autoLoop);
        }
    } restore{templ, autoPlay, autoLoop};
    PublishCommand(PublishKind::ScreenSaver);
}

void TFrmmain::CmdEditPhoto(const TFlashRequest &request)
{
    m_features->EditPhoto(*this, request.IntArgument(0));
}

void TFrmmain::CmdDelPhoto(const TFlashRequest &request)
{
    auto command = std::make_unique<TDeletePhotosCommand>(*this, request.Argument(0), request.IntArgument(1));
    m_undo.push(command.release());
}

void TFrmmain::CmdRefreshPhoto(const TFlashRequest &request)
{
    std::vector<int> before = PhotoOrder(*m_project);
    ReorderPhotos(*m_project, request.Argument(0));
    std::vector<int> after = PhotoOrder(*m_project);
    if (after != before)
        m_undo.push(std::make_unique<TReorderPhotosCommand>(*this, std::move(before), std::move(after)).release());
    RequestReloadImages();
}

void TFrmmain::CmdMenuNew(const TFlashRequest &) { m_features->NewProject(*this); }
void TFrmmain::CmdMenuOpen(const TFlashRequest &) { m_features->OpenProjectDialog(*this); }
void TFrmmain::CmdMenuSave(const TFlashRequest &) { m_features->SaveProject(*this); }
void TFrmmain::CmdMenuSaveAs(const TFlashRequest &) { m_features->SaveProjectAs(*this); }
void TFrmmain::CmdMenuExit(const TFlashRequest &) { close(); }

void TFrmmain::CmdMenuHelp(const TFlashRequest &)
{
    OpenHelpFile();
}

void TFrmmain::CmdMenuSupport(const TFlashRequest &)
{
    openWebPage(ReadProductLink(QStringLiteral("Support")));
}

void TFrmmain::CmdMenuAbout(const TFlashRequest &) { m_features->ShowAbout(*this); }

void TFrmmain::CmdTemplateSelected(const TFlashRequest &request)
{
    TTemplate *templ = m_project->Template();
    templ->SetTemplateID(request.IntArgumentOr(2, 0));
    templ->SetSelectOffset(uint32_t(request.Int64Argument(0)));
    templ->SetSelectSize(uint32_t(request.Int64Argument(1)));
    m_templateSelected = true;
}

void TFrmmain::CmdSetDesction(const TFlashRequest &request)
{
    const int position = request.IntArgument(0);
    TPhotoTexts before(*m_project);
    m_features->EditDescription(*this, position);
    TPhotoTexts after(*m_project);
    if (after == before)
        return;
    const TImageObj *photo = PhotoAt(*m_project, position);
    const QString name = photo ? QFileInfo(photo->SrcFile()).fileName() : QString();
    m_undo.push(std::make_unique<TCaptionCommand>(*this, std::move(before), std::move(after), name).release());
}

void TFrmmain::CmdSortPhotos(const TFlashRequest &request)
{
    if (m_import) {
        ShowStatus(QStringLiteral("Still adding photos..."));
        return;
    }
    const std::optional<PhotoSortKey> key = PhotoSortKeyNamed(request.Argument(0));
    if (!key)
        throw AppError(QStringLiteral("'%1' is no way to sort photos").arg(request.Argument(0)));
    if (std::unique_ptr<QUndoCommand> sort = MakeSortCommand(*this, *key))
        m_undo.push(sort.release());
    else
        ShowStatus(QStringLiteral("The photos are in that order already"));
}

void TFrmmain::CmdSetCaption(const TFlashRequest &request)
{
    if (std::unique_ptr<QUndoCommand> edit = MakeCaptionEdit(*this, request.IntArgument(0), request.Argument(1)))
        m_undo.push(edit.release());
}

void TFrmmain::CmdAddMusic(const TFlashRequest &)
{
    m_features->MusicSettings(*this);
    CallUI(QStringLiteral("SetMusicInfo"), {MakeMusicInfoXml(*m_project)});
}

void TFrmmain::CmdOpenRecent(const TFlashRequest &request)
{
    const QString path = request.Argument(0);
    if (QFileInfo(path).isFile())
        m_features->OpenProject(*this, path);
    else
        ShowStatus(QStringLiteral("The project is no longer there: ") + path);
}

void TFrmmain::CmdOpenOutput(const TFlashRequest &)
{
    const QString output = m_project->OutputPath();
    if (!output.isEmpty() && QFileInfo(output).isFile())
        Desktop().ShowInFileManager(output);
    else if (QFileInfo(m_project->Seting()->OutPut()).isDir())
        Desktop().OpenUrl(QUrl::fromLocalFile(m_project->Seting()->OutPut()));
}

void TFrmmain::CmdUploadWeb(const TFlashRequest &)
{
    m_features->UploadWebGallery(*this);
    CallUI(QStringLiteral("SetPublishInfo"), {MakePublishInfoXml(*m_project)});
}
void TFrmmain::CmdSetTemplate(const TFlashRequest &) { m_features->TemplateSettings(*this); }

void TFrmmain::CmdInitComplate(const TFlashRequest &)
{
    ShowProjectInfo();
    ShowRecentProjects();
    if (m_parameters.isEmpty())
        return;
    if (m_flash)
        m_flash->Widget()->repaint();
    if (QFileInfo(m_parameters.first()).isFile())
        m_features->OpenProject(*this, m_parameters.first());
}

void TFrmmain::CmdPreViewFlash(const TFlashRequest &)
{
    if (!CheckHasPhotos(*m_project, this))
        return;
    TSeting *seting = m_project->Seting();
    const int width = seting->Width();
    const int height = seting->Height();
    m_project->SetOutputKind(PublishKind::Preview);
    // The preview fits the editor UI: 55 pixels for its frame, then 16:9 less a margin.
    // nearbyint rounds halves to even.
    const int controlHeight = m_flash ? m_flash->Widget()->height() : 0;
    const int previewHeight = int(std::nearbyint((controlHeight - 55) * 0.75));
    seting->SetHeight(previewHeight);
    seting->SetWidth(int(std::nearbyint(previewHeight * 16.0 / 9.0 - 120)));
    struct Restore {
        TSeting *seting;
        int width, height;
        ~Restore()
        {
            seting->SetWidth(width);
            seting->SetHeight(height);
        }
    } restore{seting, width, height};
    m_features->Export(*this, PublishKind::Preview);
}

QString DefaultNotifyEndpoint()
{
    return TInstanceChannel::DefaultName();
}

std::optional<int> CheckBeforeWindow(const FlashControlFactory &makeControl,
                                     const QStringList &parameters, TInstanceChannel &channel)
{
    try {
        makeControl();
    } catch (const std::exception &) {
        const PromptAnswer answer = Prompts().Message(
            nullptr, LangText(QStringLiteral("msg_adobe_flash_player")),
            LangText(QStringLiteral("msg_flash_player_detection")), PromptButtons::OkCancel,
            PromptIcon::Warning);
        if (answer == PromptAnswer::Ok)
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(ProgramFile(QStringLiteral("install_flash_player_ax.exe"))));
        return 1;
    }
    if (channel.Claim())
        return std::nullopt;
    QList<InstanceMessage> messages{{WindowMessage::Restore, 0, 0, {}}};
    // The running instance has a working folder of its own: a relative path is resolved here.
    if (!parameters.isEmpty())
        messages << TInstanceChannel::CopyDataMessage(QFileInfo(parameters.first()).absoluteFilePath());
    channel.Forward(messages);
    return 0;
}

int RunGalleryMaker(int argc, char **argv)
{
    TApplication app(argc, argv);
    // Ties the windows to the installed desktop entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("lumivue"));
    // The software scene graph draws the editor UI everywhere, also where OpenGL is missing.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QStringList parameters = app.arguments().mid(1);
    const FlashControlFactory makeControl = [] {
        return std::unique_ptr<TShockwaveFlash>(std::make_unique<TQuickFlashPlayer>());
    };
    LoadProgramLanguage();
    TInstanceChannel channel;
    if (const std::optional<int> exitCode = CheckBeforeWindow(makeControl, parameters, channel))
        return *exitCode;
    try {
        StartRunFolder();
    } catch (const AppError &error) {
        ShowMessage(nullptr, error.message(), PromptIcon::Error);
        return 1;
    }

    TFrmmain window(makeControl, parameters);
    window.SetNotifyEndpoint(channel.Name());
    QObject::connect(&channel, &TInstanceChannel::messageReceived, &window,
                     [&window](const InstanceMessage &message) {
                         window.HandleInstanceMessage(message);
                     });
    window.show();
    return app.exec();
}
