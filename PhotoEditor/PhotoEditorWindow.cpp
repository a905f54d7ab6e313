/*
 * Builds the editor window and drives the editing of a list of photos through one shared edit
 * context. The constructor lays out the canvas, a stack of tool panels and the photo strip, then
 * creates named commands that the menus, tool bar and start page all look up by name. Start or
 * AddFiles fills m_photos and the strip, and OpenPhoto moves the context to one photo once
 * MaySwitch has settled its unsaved changes. Commands act on the context or its handle and then
 * refresh the enabled states through ShowPhotoState; Save writes the edit, marks it in the strip
 * and reports it to the endpoint.
 */
#include "PhotoEditorWindow.h"

#include "EditorMessages.h"
#include "PhotoStrip.h"
#include "SingleInstance.h"
#include "ToolPanels.h"
#include "WindowMessages.h"
#include "platform/RegularFile.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Zoom In multiplies and Zoom Out divides the current zoom by this: from 100 % one step in gives
// 125 %, two steps give about 156 %.
constexpr double ZoomStep = 1.25;
// The panel stack has this fixed width, so only the canvas, added with stretch 1, grows with the
// window.
constexpr int PanelWidth = 290;
const QString ProductName = QStringLiteral("Lumivue Photo Editor");

} // namespace

// m_context is built on m_canvas, which works only because m_canvas is declared before m_context
// in the class and so is created first.
TPhotoEditorWindow::TPhotoEditorWindow(QWidget *parent)
    : QMainWindow(parent), m_messages(&DefaultEditorMessages()), m_canvas(new QWidget),
      m_context(m_canvas)
{
    setObjectName(QStringLiteral("photoEditor"));
    setWindowTitle(ProductName);
    resize(1180, 800);

    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setMinimumSize(320, 240);
    // Lets eventFilter refit a fitted photo when the canvas is resized.
    m_canvas->installEventFilter(this);
    auto *canvasLayout = new QVBoxLayout(m_canvas);
    // Text shown over the canvas when there is no picture; ShowPhotoState shows, hides and raises
    // it.
    m_canvasMessage = new QLabel(m_canvas);
    m_canvasMessage->setAlignment(Qt::AlignCenter);
    m_canvasMessage->setWordWrap(true);
    m_canvasMessage->setMargin(24);
    canvasLayout->addWidget(m_canvasMessage);

    m_panels = new QStackedWidget;
    m_panels->setFixedWidth(PanelWidth);
    // The panels share m_context with the window; they must exist before BuildCommands, whose tool
    // table holds their pointers.
    m_cropPanel = new TCropPanel(m_context);
    m_textPanel = new TTextPanel(m_context);
    m_effectPanel = new TEffectPanel(m_context);
    for (TToolPanel *panel : {static_cast<TToolPanel *>(m_cropPanel), static_cast<TToolPanel *>(m_textPanel),
                              static_cast<TToolPanel *>(m_effectPanel)}) {
        m_panels->addWidget(panel);
        // A panel that ends by itself is left through ToolFinished, which unchecks its tool.
        connect(panel, &TToolPanel::finished, this, &TPhotoEditorWindow::ToolFinished);
    }

    m_strip = new TPhotoStrip;
    // If OpenPhoto refuses, because the user cancelled or the row is out of range, the strip's
    // selection goes back to the open photo.
    connect(m_strip, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!OpenPhoto(m_strip->row(item)))
            m_strip->setCurrentRow(m_current);
    });

    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(m_canvas, 1);
    row->addWidget(m_panels);
    column->addLayout(row, 1);
    column->addWidget(m_strip);
    setCentralWidget(central);

    // The commands come first: menus, tool bar and start page fetch them from m_commands by name,
    // and a name not yet added would give a null action.
    BuildCommands();
    BuildMenus();
    BuildToolBar();
    // Inserted at index 0 in front of the tool panels, so index 0 always means the start page.
    m_panels->insertWidget(0, BuildStartPage());
    m_panels->setCurrentIndex(0);

    m_position = new QLabel;
    m_position->setObjectName(QStringLiteral("photoPosition"));
    m_size = new QLabel;
    m_size->setObjectName(QStringLiteral("photoSize"));
    m_zoomLabel = new QLabel;
    m_zoomLabel->setObjectName(QStringLiteral("zoom"));
    for (QLabel *label : {m_position, m_size, m_zoomLabel}) {
        label->setMinimumWidth(90);
        statusBar()->addPermanentWidget(label);
    }

    // The undo command exists here because BuildCommands has already run.
    connect(&m_context, &TEditContext::canUndoChanged, this, [this](bool can) {
        m_commands[QStringLiteral("undo")]->setEnabled(can);
        setWindowModified(m_context.IsModified());
        // Told before an undo or redo changes the picture: what it holds is read afterwards.
        QTimer::singleShot(0, this, &TPhotoEditorWindow::ShowRestoreCommands);
    });
    connect(&m_context, &TEditContext::canRedoChanged, m_commands[QStringLiteral("redo")], &QAction::setEnabled);
    // Sets the empty state: with no photos, the canvas asks the user to open one and the photo
    // commands are disabled.
    ShowPhotoState();
}

TPhotoEditorWindow::~TPhotoEditorWindow() = default;

void TPhotoEditorWindow::SetMessages(TEditorMessages *messages)
{
    // A null pointer brings back the message boxes.
    m_messages = messages ? messages : &DefaultEditorMessages();
}

QWidget *TPhotoEditorWindow::BuildStartPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(tr("Tools"), page);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    column->addWidget(title);
    auto *help = new QLabel(
        tr("<p><b>Crop</b> (C): keep part of the photo.</p>"
           "<p><b>Rotate</b> ([ and ]) and <b>Flip</b> (H and V): turn or mirror it.</p>"
           "<p><b>Text</b> (T): write a caption on it.</p>"
           "<p><b>Effects</b> (E): give it a look, such as Sepia.</p>"
           "<p>Every step can be undone (Ctrl+Z) and redone (Ctrl+Y). <b>Save</b> (Ctrl+S) keeps "
           "the edit; the original photo is never changed.</p>"),
        page);
    help->setWordWrap(true);
    column->addWidget(help);
    auto *restore = new QLabel(tr("Take back all of one kind of change:"), page);
    restore->setWordWrap(true);
    column->addWidget(restore);
    // The buttons share the restore actions, so they are enabled and disabled with them by
    // ShowRestoreCommands.
    for (const char *name : {"restoreCrop", "restoreRotation", "restoreEffects"}) {
        auto *button = new QToolButton(page);
        button->setDefaultAction(m_commands.value(QString::fromLatin1(name)));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(button);
    }
    column->addStretch();
    return page;
}

QAction *TPhotoEditorWindow::AddCommand(const QString &name, const QString &text,
                                        const QList<QKeySequence> &keys, void (TPhotoEditorWindow::*run)())
{
    // Each action is added to the window, so its shortcuts work whether or not a menu or tool bar
    // shows it.
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    if (!keys.isEmpty())
        action->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(u'&'), keys.first().toString(QKeySequence::NativeText)));
    // Commands without a function are connected by the caller.
    if (run)
        connect(action, &QAction::triggered, this, run);
    addAction(action);
    // A repeated name would replace the earlier action in the map.
    m_commands.insert(name, action);
    return action;
}

void TPhotoEditorWindow::BuildCommands()
{
    using W = TPhotoEditorWindow;
    AddCommand(QStringLiteral("open"), tr("&Open…"), {QKeySequence::Open}, &W::OpenFiles);
    AddCommand(QStringLiteral("save"), tr("&Save"), {QKeySequence::Save}, &W::SaveCommand);
    AddCommand(QStringLiteral("saveAndNext"), tr("Save and &Next"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
               &W::SaveAndNext);
    AddCommand(QStringLiteral("previous"), tr("&Previous Photo"), {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_PageUp)},
               &W::PreviousPhoto);
    AddCommand(QStringLiteral("next"), tr("Ne&xt Photo"), {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_PageDown)},
               &W::NextPhoto);
    // Quit goes through close and so through closeEvent, which asks about unsaved changes.
    QAction *quit = AddCommand(QStringLiteral("quit"), tr("&Quit"), {QKeySequence::Quit}, nullptr);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    // Undo and redo start disabled per photo in OpenPhoto and are enabled by the context's
    // canUndoChanged and canRedoChanged signals.
    AddCommand(QStringLiteral("undo"), tr("&Undo"), {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &W::Undo);
    AddCommand(QStringLiteral("redo"), tr("&Redo"),
               {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_R)},
               &W::Redo);

    m_tools = new QActionGroup(this);
    // At most one tool is checked at a time, and unchecking the checked one leaves none, which
    // returns to the start page.
    m_tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const struct {
        const char *name;
        QString text;
        Qt::Key key;
        TToolPanel *panel;
    } tools[] = {{"crop", tr("&Crop"), Qt::Key_C, m_cropPanel},
                 {"text", tr("&Text"), Qt::Key_T, m_textPanel},
                 {"effects", tr("&Effects"), Qt::Key_E, m_effectPanel}};
    for (const auto &tool : tools) {
        QAction *action = AddCommand(QString::fromLatin1(tool.name), tool.text, {QKeySequence(tool.key)}, nullptr);
        action->setCheckable(true);
        m_tools->addAction(action);
        m_toolPanels.insert(action, tool.panel);
        // Both checking and unchecking go through ToolToggled, which begins or ends the tool's
        // panel.
        connect(action, &QAction::toggled, this, [this, action](bool on) { ToolToggled(action, on); });
    }
    AddCommand(QStringLiteral("restoreCrop"), tr("Restore C&rop"), {}, &W::RestoreCrop);
    AddCommand(QStringLiteral("rotateLeft"), tr("Rotate &Left"), {QKeySequence(Qt::Key_BracketLeft)}, &W::RotateLeft);
    AddCommand(QStringLiteral("rotateRight"), tr("Rotate R&ight"), {QKeySequence(Qt::Key_BracketRight)}, &W::RotateRight);
    AddCommand(QStringLiteral("flipHorizontal"), tr("Flip &Horizontal"), {QKeySequence(Qt::Key_H)}, &W::FlipHorizontal);
    AddCommand(QStringLiteral("flipVertical"), tr("Flip &Vertical"), {QKeySequence(Qt::Key_V)}, &W::FlipVertical);
    AddCommand(QStringLiteral("restoreRotation"), tr("Restore R&otation"), {}, &W::RestoreRotation);
    AddCommand(QStringLiteral("restoreEffects"), tr("Restore E&ffects"), {}, &W::RestoreEffects);

    AddCommand(QStringLiteral("zoomFit"), tr("Zoom to &Fit"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &W::ZoomToFit);
    AddCommand(QStringLiteral("zoomActual"), tr("&Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_1)}, &W::ZoomActual);
    AddCommand(QStringLiteral("zoomIn"), tr("Zoom &In"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &W::ZoomIn);
    AddCommand(QStringLiteral("zoomOut"), tr("Zoom &Out"), {QKeySequence::ZoomOut}, &W::ZoomOut);
}

void TPhotoEditorWindow::BuildMenus()
{
    const auto add = [this](const QString &title, const QStringList &names) {
        QMenu *menu = menuBar()->addMenu(title);
        for (const QString &name : names) {
            if (name.isEmpty())
                menu->addSeparator();
            else
                menu->addAction(m_commands.value(name));
        }
    };
    // An empty name stands for a separator.
    add(tr("&File"), {"open", "", "save", "saveAndNext", "", "previous", "next", "", "quit"});
    add(tr("&Edit"), {"undo", "redo"});
    add(tr("&Image"), {"crop", "restoreCrop", "", "rotateLeft", "rotateRight", "flipHorizontal", "flipVertical",
                       "restoreRotation", "", "text", "", "effects", "restoreEffects"});
    add(tr("&View"), {"zoomFit", "zoomActual", "zoomIn", "zoomOut"});
}

void TPhotoEditorWindow::BuildToolBar()
{
    QToolBar *bar = addToolBar(tr("Tools"));
    bar->setObjectName(QStringLiteral("tools"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QStringList names = {"open", "save", "saveAndNext", "", "undo", "redo", "", "crop", "rotateLeft", "rotateRight",
                               "flipHorizontal", "flipVertical", "", "text", "effects", "", "zoomFit", "zoomActual",
                               "zoomIn", "zoomOut"};
    for (const QString &name : names) {
        if (name.isEmpty()) {
            bar->addSeparator();
            continue;
        }
        QAction *action = m_commands.value(name);
        bar->addAction(action);
        // Each button gets the object name of its command plus "Button", for example "cropButton".
        bar->widgetForAction(action)->setObjectName(name + QStringLiteral("Button"));
    }
}

// The endpoint is kept in both cases, but with a list file given the plain files are not opened.
void TPhotoEditorWindow::Start(const TEditorOptions &options)
{
    m_endpoint = options.endpoint;
    if (options.listFile.isEmpty()) {
        AddFiles(options.files);
        return;
    }
    QString error;
    const std::optional<THandOffList> list = ReadHandOffFile(options.listFile, error);
    if (!list) {
        // The empty state is shown first, so the window behind the error already offers File ▸
        // Open.
        ShowPhotoState();
        m_messages->Error(this, error + tr("\n\nYou can still open photos with File ▸ Open."));
        return;
    }
    m_photos = list->photos;
    QStringList pictures, names;
    for (const TEditPhoto &photo : m_photos) {
        pictures << photo.shownFile;
        names << DisplayName(photo);
    }
    m_strip->SetPhotos(pictures, names);
    if (m_photos.isEmpty()) {
        ShowPhotoState();
        return;
    }
    // A "def" outside the list falls back to the first photo: with 3 photos and def 5, row 0
    // opens.
    OpenPhoto(list->def >= 0 && list->def < m_photos.size() ? list->def : 0);
}

void TPhotoEditorWindow::AddFiles(const QStringList &files)
{
    if (files.isEmpty()) {
        ShowPhotoState();
        return;
    }
    // New photos are appended: with 4 photos and 2 files added, first is 4 and the fifth photo
    // opens.
    const int first = int(m_photos.size());
    for (const TEditPhoto &photo : PhotosFromFiles(files)) {
        m_photos << photo;
        m_strip->AddPhoto(photo.shownFile, DisplayName(photo));
    }
    // Nothing new to open, or the switch was cancelled: the state is refreshed for the photos
    // already there.
    if (!OpenPhoto(first))
        ShowPhotoState();
}

bool TPhotoEditorWindow::MaySwitch()
{
    // An active tool is ended first, so a typed text belongs to the edit that is asked about and
    // saved.
    EndTool();
    if (m_current < 0 || !m_context.IsModified())
        return true;
    switch (m_messages->AskToSave(this, DisplayName(m_photos[m_current]))) {
    case TEditorMessages::Answer::Save:
        // Switching goes on only when the save succeeded.
        return Save();
    case TEditorMessages::Answer::Discard:
        return true;
    case TEditorMessages::Answer::Cancel:
        return false;
    }
    // Reached only for an answer outside the enum; it keeps the current photo.
    return false;
}

bool TPhotoEditorWindow::OpenPhoto(int row)
{
    if (row < 0 || row >= m_photos.size())
        return false;
    // The same row without a handle, for example after a failed load, is tried again.
    if (row == m_current && m_context.Handle())
        return true;
    if (!MaySwitch())
        return false;
    // m_current changes only after MaySwitch agreed, so a cancel leaves the old photo fully in
    // place.
    m_current = row;
    m_strip->setCurrentRow(row);
    const TEditPhoto &photo = m_photos[row];
    // A newly opened photo has no history yet; the context's signals enable these again.
    m_commands[QStringLiteral("undo")]->setEnabled(false);
    m_commands[QStringLiteral("redo")]->setEnabled(false);
    // Every photo opens fitted to the canvas, and the fitting zoom the library returns becomes the
    // shown zoom.
    m_fit = true;
    if (m_context.Open(photo)) {
        ShowZoom(VexaAutoSizeImage(m_context.Handle()));
    } else {
        m_context.Close();
        m_strip->ShowFailed(row);
        // The error names the file actually read: the script for a Script photo, otherwise the
        // source picture.
        const QString file = photo.kind == TEditPhoto::Script ? photo.scriptFile : photo.srcFile;
        const QString reason = TEditContext::LastError();
        m_canvasMessage->setText(tr("This photo cannot be opened:\n%1%2")
                                     .arg(ShownFileName(QDir::toNativeSeparators(file)),
                                          reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason));
    }
    ShowPhotoState();
    // True also when the load failed: the switch itself took place and the canvas tells why.
    return true;
}

void TPhotoEditorWindow::ShowPhotoState()
{
    // Recomputes every state from m_context and m_current, so it can be called after any change.
    const bool picture = m_context.HasPicture();
    // The canvas text is only replaced when there are no photos, so a failed load's reason stays
    // visible.
    if (m_photos.isEmpty())
        m_canvasMessage->setText(tr("No photo is open.\nOpen one with File ▸ Open (Ctrl+O)."));
    m_canvasMessage->setVisible(!picture);
    m_canvasMessage->raise();
    for (const char *name : {"save", "crop", "rotateLeft", "rotateRight", "flipHorizontal", "flipVertical", "text",
                             "effects", "zoomFit", "zoomActual", "zoomIn", "zoomOut"})
        m_commands[QString::fromLatin1(name)]->setEnabled(picture);
    m_commands[QStringLiteral("saveAndNext")]->setEnabled(picture);
    ShowRestoreCommands();
    m_commands[QStringLiteral("previous")]->setEnabled(m_current > 0);
    // With 3 photos and m_current 2, 2 + 1 < 3 is false and Next is disabled; Previous needs
    // m_current above 0.
    m_commands[QStringLiteral("next")]->setEnabled(m_current >= 0 && m_current + 1 < m_photos.size());
    if (m_current >= 0) {
        const TEditPhoto &photo = m_photos[m_current];
        // "[*]" is where Qt shows the modified mark set by setWindowModified.
        setWindowTitle(QStringLiteral("%1[*] — %2").arg(DisplayName(photo), ProductName));
        m_position->setText(tr("Photo %1 of %2").arg(m_current + 1).arg(m_photos.size()));
    } else {
        setWindowTitle(ProductName);
        m_position->clear();
    }
    if (const QSize shown = m_context.ShownSize(); picture && !shown.isEmpty())
        m_size->setText(tr("%1 × %2").arg(shown.width()).arg(shown.height()));
    else
        m_size->clear();
    if (!picture)
        m_zoomLabel->clear();
    setWindowModified(m_context.IsModified());
}

void TPhotoEditorWindow::ShowRestoreCommands()
{
    EditHandle *handle = m_context.HasPicture() ? m_context.Handle() : nullptr;
    m_commands[QStringLiteral("restoreCrop")]->setEnabled(VexaCanRestoreCrop(handle));
    m_commands[QStringLiteral("restoreRotation")]->setEnabled(VexaCanRestoreRotate(handle));
    m_commands[QStringLiteral("restoreEffects")]->setEnabled(VexaCanRestoreEffect(handle));
}

void TPhotoEditorWindow::ShowZoom(double zoom)
{
    // Stored so Zoom In and Zoom Out step from the zoom last returned; the label rounds it, so
    // 1.5625 shows as 156 %.
    m_zoom = zoom;
    m_zoomLabel->setText(tr("%1 %").arg(qRound(zoom * 100)));
}

void TPhotoEditorWindow::EndTool()
{
    // Ending the panel here and blocking the action's signals keeps ToolToggled from ending it a
    // second time.
    if (QAction *active = m_tools->checkedAction()) {
        m_toolPanels.value(active)->End();
        const QSignalBlocker block(active);
        active->setChecked(false);
        m_panels->setCurrentIndex(0);
    }
}

void TPhotoEditorWindow::ToolToggled(QAction *action, bool on)
{
    TToolPanel *panel = m_toolPanels.value(action);
    if (!on) {
        panel->End();
        // When switching tools, another may already be checked; only with none left is the start
        // page shown.
        if (!m_tools->checkedAction())
            m_panels->setCurrentIndex(0);
        return;
    }
    panel->Begin();
    m_panels->setCurrentWidget(panel);
    // Focus goes to the editing view so the tool's keys reach it.
    if (QWidget *view = m_context.View())
        view->setFocus();
}

void TPhotoEditorWindow::ToolFinished()
{
    // The panel has ended itself, so its action is unchecked without signals and End is not called
    // again.
    if (QAction *active = m_tools->checkedAction()) {
        const QSignalBlocker block(active);
        active->setChecked(false);
    }
    m_panels->setCurrentIndex(0);
    ShowPhotoState();
}

bool TPhotoEditorWindow::Save()
{
    if (m_current < 0 || !m_context.HasPicture())
        return false;
    // Ending the tool first keeps a typed text and drops an unapplied crop or effect before
    // writing.
    EndTool();
    TEditPhoto &photo = m_photos[m_current];
    // A destination that is another photo's original is refused before anything is written.
    if (const QString original = OriginalWrittenOver(photo, m_photos); !original.isEmpty()) {
        m_messages->Error(this, tr("The edit cannot be saved to %1: that is the original photo %2, and an original "
                                   "is never changed.\n\nNothing was written, and your changes are still here.")
                                    .arg(ShownFileName(QDir::toNativeSeparators(photo.desFile)),
                                         ShownFileName(QDir::toNativeSeparators(original))));
        return false;
    }
    // Missing folders of the destination and the script are created; empty names are skipped.
    for (const QString &file : {photo.desFile, photo.scriptFile}) {
        if (!file.isEmpty())
            QDir().mkpath(QFileInfo(file).absolutePath());
    }
    if (!m_context.Save()) {
        const QString reason = TEditContext::LastError();
        m_messages->Error(this, tr("The photo could not be saved to %1.%2\n\nYour changes are still here: "
                                   "free some space or make the folder writable, then save again.")
                                    .arg(QDir::toNativeSeparators(photo.desFile),
                                         reason.isEmpty() ? QString() : QStringLiteral(" ") + reason));
        return false;
    }
    MarkSaved(photo);
    // The strip reloads the thumbnail from the photo's shown file, read after MarkSaved.
    m_strip->ShowSaved(m_current, photo.shownFile);
    // The photo by its own name: where the edit is kept is the gallery's business.
    statusBar()->showMessage(tr("Saved %1").arg(DisplayName(photo)), 6000);
    setWindowModified(false);
    Report(photo);
    return true;
}

void TPhotoEditorWindow::Report(const TEditPhoto &photo)
{
    // Reports only when an endpoint was given and the photo carries a notify parameter.
    if (m_endpoint.isEmpty() || !photo.notifyParam)
        return;
    const InstanceMessage message{quint32(WindowMessage::PhotoEdited), 1, *photo.notifyParam, {}};
    // The photo is already saved, so a failed report is only a warning and Save still succeeds.
    if (!TInstanceChannel(m_endpoint).Forward({message}))
        m_messages->Warning(this, tr("The photo was saved to %1, but the gallery that sent it could not be told: "
                                     "its window has closed. The edit stays on disk; add the saved picture "
                                     "to the gallery again to use it.")
                                      .arg(QDir::toNativeSeparators(photo.desFile)));
}

void TPhotoEditorWindow::SaveCommand() { Save(); }

void TPhotoEditorWindow::SaveAndNext()
{
    // On the last photo, or when saving failed, the editor stays where it is.
    if (Save() && m_current + 1 < m_photos.size())
        OpenPhoto(m_current + 1);
}

// From the first photo, row -1 is asked for and OpenPhoto refuses it, so nothing changes.
void TPhotoEditorWindow::PreviousPhoto() { OpenPhoto(m_current - 1); }
void TPhotoEditorWindow::NextPhoto() { OpenPhoto(m_current + 1); }

void TPhotoEditorWindow::OpenFiles()
{
    // The dialog opens in the current photo's source folder, or in the home folder when none is
    // open.
    const QString folder = m_current >= 0 ? QFileInfo(m_photos[m_current].srcFile).absolutePath() : QDir::homePath();
    AddFiles(m_messages->ChooseFiles(this, folder));
}

void TPhotoEditorWindow::Undo()
{
    // An entry being typed is a step of its own: it is ended first, then undone.
    if (m_textPanel->Active())
        VexaEndNewText(0, m_context.Handle());
    m_context.Undo();
    ShowPhotoState();
}

void TPhotoEditorWindow::Redo()
{
    m_context.Redo();
    ShowPhotoState();
}

void TPhotoEditorWindow::RotateLeft() { m_context.Rotate(1); ShowPhotoState(); }
void TPhotoEditorWindow::RotateRight() { m_context.Rotate(3); ShowPhotoState(); }
void TPhotoEditorWindow::FlipHorizontal() { VexaFlipImage(1, m_context.Handle()); }
void TPhotoEditorWindow::FlipVertical() { VexaFlipImage(2, m_context.Handle()); }
void TPhotoEditorWindow::RestoreRotation() { m_context.RestoreRotation(); ShowPhotoState(); }

void TPhotoEditorWindow::RestoreCrop()
{
    // An open crop is ended and dropped before the crop is restored.
    EndTool();
    VexaRestoreCrop(m_context.Handle());
    ShowPhotoState();
}

void TPhotoEditorWindow::RestoreEffects()
{
    EndTool();
    VexaRestoreEffect(m_context.Handle());
}

void TPhotoEditorWindow::ZoomToFit()
{
    // While m_fit is set, canvas resizes refit the photo; the other zoom commands clear it so
    // their scale is kept.
    m_fit = true;
    ShowZoom(VexaAutoSizeImage(m_context.Handle()));
}

void TPhotoEditorWindow::ZoomActual()
{
    m_fit = false;
    ShowZoom(VexaScaleImage(1.0, m_context.Handle()));
}

void TPhotoEditorWindow::ZoomIn()
{
    m_fit = false;
    // Steps from the stored zoom: 0.8 × 1.25 gives 1.0; whatever the library returns is stored for
    // the next step.
    ShowZoom(VexaScaleImage(m_zoom * ZoomStep, m_context.Handle()));
}

void TPhotoEditorWindow::ZoomOut()
{
    m_fit = false;
    ShowZoom(VexaScaleImage(m_zoom / ZoomStep, m_context.Handle()));
}

bool TPhotoEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A fitted photo stays fitted when the window changes size (after the view has followed).
    if (watched == m_canvas && event->type() == QEvent::Resize && m_fit && m_context.HasPicture())
        QTimer::singleShot(0, this, [this] {
            if (m_fit && m_context.HasPicture())
                ShowZoom(VexaAutoSizeImage(m_context.Handle()));
        });
    // The event always goes on to the base class, so the filter never hides it.
    return QMainWindow::eventFilter(watched, event);
}

void TPhotoEditorWindow::closeEvent(QCloseEvent *event)
{
    // Cancelling the save question keeps the window open.
    if (MaySwitch())
        event->accept();
    else
        event->ignore();
}
