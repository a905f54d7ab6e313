/*
 * Builds and runs the frameless main window: its drawn title and status bars, the editor UI
 * control in the middle panel, shortcuts, sizing, shaping and closing, and the calls out to the
 * editor UI. The constructor keeps an order: controls, language, the application-wide filters, a
 * fresh project, the shape, the control, then the title and the saved geometry. Two
 * application-wide filters see every widget's mouse events: MessageHook turns right presses on the
 * control into a context-menu message, and EdgeResizer resizes the window from its edges. The
 * window's own eventFilter moves it when its bar pictures are dragged. CallUI and CallUIText are
 * the one way out to the editor UI and do nothing while there is no control.
 */
#include "UMain.h"

#include "UMainFeatures.h"
#include "UProjectCommands.h"
#include "photos/UPhotoList.h"
#include "platform/DefaultErrorHandler.h"
#include "platform/Desktop.h"
#include "platform/FileLocations.h"
#include "platform/Multilingual.h"
#include "platform/Prompts.h"
#include "platform/UCommonPart.h"
#include "platform/ULanguage.h"
#include "platform/UMainSkin.h"
#include "platform/UPublicFunction.h"
#include "platform/WindowMessages.h"
#include "project/ObjectIds.h"
#include "project/ProjectDefaults.h"
#include "project/UDataDef.h"
#include "project/UUserSettings.h"
#include "shell/bridge/ParseFlashFunc.h"
#include "shell/bridge/ShockwaveEx.h"
#include "shell/bridge/UEditorInfo.h"
#include "templates/TemplateCatalog.h"
#include "templates/TemplateInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

namespace {

constexpr int TitleHeight = 26;
constexpr int StatusHeight = 24;
// The diameter of the corner ellipse; roundedRegion halves it, so 11 gives corners with a radius
// of 5.5 pixels.
constexpr int CornerEllipse = 11;

QString flashDownloadPage()
{
    return QStringLiteral("https://www.vexasoft.com/player/");
}

// A rounded-rectangle region from (0, 0) to (right, bottom) with corner ellipses of the given
// size, as the window region takes it.
QRegion roundedRegion(int right, int bottom, int ellipse)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, right, bottom), ellipse / 2.0, ellipse / 2.0);
    // The curved path is flattened to a polygon, which is the form a QRegion can take.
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
        // Every other event passes on untouched; only a right press on a widget with the control's
        // object name is taken.
        if (event->type() != QEvent::MouseButtonPress ||
            static_cast<QMouseEvent *>(event)->button() != Qt::RightButton ||
            !watched->isWidgetType() || watched->objectName() != QLatin1String(FlashWindowClass))
            return false;
        // The message is posted, so the menu is handled later from the event loop; returning true
        // keeps the press from the control.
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
        // Only widgets of this window, while it is visible and in the normal state; a maximised,
        // minimised or full-screen window is not resized by its edges.
        if (!widget || widget->window() != &m_window || !m_window.isVisible() ||
            m_window.windowState() != Qt::WindowNoState)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The event comes in the watched child's coordinates, so it is mapped to the window's
        // before the edges are tested.
        const Qt::Edges edges = m_window.ResizeEdgesAt(widget->mapTo(&m_window, mouse->position().toPoint()));
        // A move with no button held only sets the cursor, and returns false so the child still
        // gets the move.
        if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            if (edges)
                m_window.setCursor(cursorFor(edges));
            else
                m_window.unsetCursor();
            return false;
        }
        // A left press on an edge is swallowed, even when there is no native handle, so the child
        // under it never sees the press.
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
        // Left+Top or Right+Bottom gives the "\" diagonal (FDiag); Right+Top or Left+Bottom gives
        // the "/" one (BDiag).
        if (horizontal && vertical)
            return edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)
                       ? Qt::SizeFDiagCursor
                       : Qt::SizeBDiagCursor;
        return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }

    TFrmmain &m_window;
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
    // Filters on qApp see events for every object in the program; the destructor removes both
    // again.
    qApp->installEventFilter(m_hook.get());
    qApp->installEventFilter(m_resizer.get());
    ResetObjectIds();
    m_project = std::make_unique<TProjItem>();
    ApplyProjectDefaults();
    ShapeWindow();
    // The control is made after BuildControls because it is laid into m_pan.
    CreateFlashControl(makeControl);
    QCoreApplication::setApplicationName(ProductTitle());
    BuildShortcuts();
    // TitleText reads m_project, so the title is set only once the project exists.
    RefreshTitle();
    // The place and size of the last run, when that still fits a screen.
    restoreGeometry(TUserSettings::MainWindowGeometry());
}

TFrmmain::~TFrmmain()
{
    // The running import is stopped before the filters are removed and the members are destroyed.
    StopImport();
    qApp->removeEventFilter(m_hook.get());
    qApp->removeEventFilter(m_resizer.get());
}

void TFrmmain::SetFeatures(std::unique_ptr<TMainFeatures> features)
{
    m_features = std::move(features);
}

bool TFrmmain::SaveProjectAs()
{
    return m_features->SaveProjectAs(*this);
}

bool TFrmmain::SaveProjectTo(const QString &path)
{
    return m_features->SaveProjectTo(*this, path);
}

void TFrmmain::BuildControls()
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // A default size, centred on the screen's work area; the saved geometry restored in the
    // constructor may replace it.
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
    // The icon and the caption are placed by hand, over the layout's pictures; the caption starts
    // at x 28, just right of the 22-pixel icon.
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
    // Max and Normal share one place (see LayoutTitleButtons); the window starts with only Max
    // shown.
    m_btnNormal->hide();
    connect(m_btnMax, &QToolButton::clicked, this, [this] { BtnmaxClick(); });
    connect(m_btnNormal, &QToolButton::clicked, this, [this] { BtnNormalClick(); });
    connect(m_btnMin, &QToolButton::clicked, this, [this] { BtnMinClick(); });
    connect(m_btnClose, &QToolButton::clicked, this, [this] { BtnCloseClick(); });
    // The panels' Resize events re-lay the title buttons and the status picture in eventFilter.
    m_topPanel->installEventFilter(this);

    m_pan = new QWidget(this);
    m_pan->setObjectName(QStringLiteral("Pan"));
    m_pan->setAutoFillBackground(true);
    QPalette dark = m_pan->palette();
    dark.setColor(QPalette::Window, QColor(48, 48, 48));
    m_pan->setPalette(dark);
    // The window takes drops; the control inside refuses them itself (see CreateFlashControl).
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
    // m_image6 is outside the status layout, so its size is set by hand on each resize of this
    // panel.
    m_bottomPanel->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topPanel);
    column->addWidget(m_pan, 1);
    column->addWidget(m_bottomPanel);

    // Presses on these pictures and on the caption start a window move in eventFilter; m_image3
    // also takes the double click.
    for (QLabel *picture : {m_image1, m_image2, m_image3, m_image4, m_image5, m_image6, m_imgIcon})
        picture->installEventFilter(this);
    m_labCaption->installEventFilter(this);
}

void TFrmmain::BuildShortcuts()
{
    // The menu keys go through PostCommand, the same path as a command sent by the editor UI.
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
        // Undo and Redo run inside RunGuarded, so an error they raise is handled there.
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, run] { RunGuarded([&] { (this->*run)(); }); });
    };
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_Z), &TFrmmain::Undo);
    onKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TFrmmain::Redo);
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_Y), &TFrmmain::Redo);
    // Ctrl+1 to Ctrl+4 send the page indexes 0 to 3; for example Ctrl+3 sends "2" to
    // ChangMainIndex.
    for (int page = 0; page < 4; ++page) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + page)), this);
        connect(shortcut, &QShortcut::activated, this, [this, page] {
            RunGuarded([&] { CallUI(QStringLiteral("ChangMainIndex"), {QString::number(page)}); });
        });
    }
}

void TFrmmain::ShowStatus(const QString &text)
{
    m_lblStatus->setText(text);
}

QString TFrmmain::StatusText() const
{
    return m_lblStatus->text();
}

void TFrmmain::ShowPhotoDetails()
{
    // Nothing is sent while the project has no photos.
    if (m_project->Images()->Count() > 0)
        CallUI(QStringLiteral("SetPhotoDetails"), {MakePhotoDetailsXml(*m_project)});
}

void TFrmmain::LayoutTitleButtons()
{
    // Btnmax and BtnNormal share one place; only one of them shows at a time.
    const int right = m_topPanel->width() - 6;
    // With a panel 600 wide, right is 594: Close goes at x 575, Max/Normal at 554 and Min at 533,
    // 19-pixel buttons with a 2-pixel gap between them.
    m_btnClose->move(right - 19, 2);
    m_btnMax->move(right - 2 * 19 - 2, 2);
    m_btnNormal->move(m_btnMax->pos());
    m_btnMin->move(right - 3 * 19 - 4, 2);
    // The status picture is stretched over the whole bottom panel, under the labels.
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
    // If the factory raises, the window carries on without a control: m_flash stays null and every
    // CallUI is then dropped.
    try {
        m_flash = std::make_unique<TShockwaveFlashEx>(makeControl());
    } catch (const std::exception &) {
        const PromptAnswer answer = Prompts().Message(
            nullptr, LangText(QStringLiteral("msg_you_need_the_last")),
            LangText(QStringLiteral("msg_flash_player_detection")), PromptButtons::OkCancel,
            PromptIcon::Warning);
        if (answer == PromptAnswer::Ok)
            Desktop().OpenUrl(QUrl(flashDownloadPage()));
        return;
    }
    // Reached only when the control was made; the rest sets it up inside m_pan.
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
    // Requests from the editor UI come back into the window through flashplayerFlashCall.
    m_flash->SetOnFlashCall([this](const QString &request) { flashplayerFlashCall(request); });
    const QString movie = ProgramFolder() + QStringLiteral("libavcodec.dll");
    // Without this file in the program folder, no movie is loaded and the control stays empty.
    if (QFileInfo::exists(movie))
        m_flash->SetMovie(movie);
}

void TFrmmain::SetProjectFileName(const QString &path)
{
    // The change is worked out before the name is replaced. Only a change to a non-empty path goes
    // into the recent list, so saving again to the same file does not touch it.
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
    // Dereferences the project's template, so the project must have one when this is called.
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
    // A 5-pixel band: in an 800-wide window, x 797 gives RightEdge, and (2, 2) gives LeftEdge and
    // TopEdge together for the corner.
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
    // completeBaseName drops only the last suffix, so a modified "trip.2024.vlpj" shows as
    // "*trip.2024 - " followed by the product title.
    return (m_project->Modified() ? QStringLiteral("*") : QString()) + name + QStringLiteral(" - ") +
           ProductTitle();
}

void TFrmmain::RefreshTitle()
{
    const QString title = TitleText();
    // An unchanged title leaves the caption label as it is, with no new size.
    if (title == windowTitle())
        return;
    m_labCaption->setText(title);
    m_labCaption->adjustSize();
    setWindowTitle(title);
}

void TFrmmain::ShapeWindow()
{
    // One pixel is added to each side so that the region still covers the last column and the last
    // row.
    setMask(roundedRegion(width() + 1, height() + 1, CornerEllipse));
}

void TFrmmain::changeEvent(QEvent *event)
{
    // The state is not recorded while minimised, so it keeps the state from before; the mask
    // leaves only the maximised and full-screen flags, which is none at all for a normal window.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        m_shownState = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    QWidget::changeEvent(event);
}

void TFrmmain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (const QScreen *display = screen()) {
        const QRect workArea = display->availableGeometry();
        // The window can never grow beyond the screen's work area, and a maximised window that
        // differs from it is put back onto it.
        setMaximumSize(workArea.size());
        if (isMaximized() && geometry() != workArea)
            setGeometry(workArea);
    }
    // The mask follows the size, so it is made again after every resize.
    ShapeWindow();
}

bool TFrmmain::eventFilter(QObject *watched, QEvent *event)
{
    // Returns false so the panels still handle their own resize.
    if ((watched == m_topPanel || watched == m_bottomPanel) && event->type() == QEvent::Resize) {
        LayoutTitleButtons();
        return false;
    }
    // A double click on the middle title picture toggles between maximised and normal.
    if (watched == m_image3 && event->type() == QEvent::MouseButtonDblClick) {
        if (windowState() != Qt::WindowNoState)
            BtnNormalClick();
        else
            BtnmaxClick();
        return true;
    }
    // Other events on the panels themselves pass on, so only the pictures and the caption move the
    // window.
    if (watched == m_topPanel || watched == m_bottomPanel)
        return false;
    // Dragging the title bar or status bar pictures moves the window. The move starts once the
    // pointer has moved a little, so that a double click still reaches the title bar.
    if (event->type() == QEvent::MouseButtonPress) {
        // The press is only recorded and swallowed; the move starts on a later mouse move.
        m_dragStart = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        return true;
    }
    if (event->type() == QEvent::MouseMove && m_dragStart && !isMaximized()) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // The start position is cleared, so a single press starts at most one system move. A
        // maximised window does not move at all.
        if ((at - *m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragStart.reset();
            if (QWindow *handle = windowHandle())
                handle->startSystemMove();
        }
        return true;
    }
    // A release clears the start, so a later move with no press does not drag; the release itself
    // passes on.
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
    // Any state other than the normal one (maximised, minimised or full screen) is brought back to
    // normal.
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
    // For example, 12 photos show as "12 " followed by the unit text of the language.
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
    // An error raised during the question is handled in RunGuarded and leaves mayClose false, so
    // the window stays open.
    RunGuarded([&] { mayClose = CloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Once closing is agreed: the import is stopped, the geometry is saved for the next start, the
    // recent folders are written, the work folder is deleted and the language is released.
    StopImport();
    TUserSettings::SetMainWindowGeometry(saveGeometry());
    m_recentFolders.Save();
    DeleteFolder(WorkFolder());
    ReleaseLanguage();
    event->accept();
}

void TFrmmain::CallUIText(const QString &invokeText)
{
    // Without a control the call is dropped without a word.
    if (m_flash)
        m_flash->CallFunction(invokeText);
}

void TFrmmain::CallUI(const QString &function, const QStringList &arguments)
{
    CallUIText(MakeInvokeText(function, arguments));
}

void TFrmmain::RequestReloadImages()
{
    // Nothing is sent before a template has been selected; afterwards the reload request is
    // followed by stopping the control's playback.
    if (!m_templateSelected)
        return;
    CallUI(QStringLiteral("SetReLoadImage"));
    if (m_flash)
        m_flash->StopPlay();
}
