#pragma once
// The main window: a frameless window with its own drawn title bar and status bar, hosting the
// editor UI control, and the host side of the editor UI bridge.
//
// Its definitions are split by job: UMain.cpp the window itself (controls, title and status bar,
// sizing, closing, calling the editor UI), MainCommands.cpp the editor UI's commands,
// MainImport.cpp the photo import, MainHistory.cpp undo and redo, MainDrops.cpp dropped files,
// MainMessages.cpp the window messages, ProgramStart.cpp the program's start.

#include "project/URecentFolders.h"
#include "shell/WindowHost.h"
#include "shell/bridge/ShockwaveFlash.h"
#include "project/PublishKind.h"

#include <QPoint>
#include <QStringList>
#include <QUrl>
#include <QUndoStack>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;
class TFlashRequest;
class TPhotoImport;
class TMainFeatures;
class TProjItem;
class TShockwaveFlashEx;
class TInstanceChannel;
struct InstanceMessage;

// The single-instance channel's usual name, where the window is reached unless told otherwise.
QString DefaultNotifyEndpoint();

class TFrmmain final : public QWidget, public TWindowHost {
    Q_OBJECT
public:
    // `makeControl` makes the editor UI control; when it raises, the window opens without one.
    // `parameters`: the command line after the program name.
    TFrmmain(const FlashControlFactory &makeControl, QStringList parameters,
             QWidget *parent = nullptr);
    ~TFrmmain() override;

    TProjItem &Project() override { return *m_project; }
    QWidget *Widget() override { return this; }
    TRecentFolders &RecentFolders() override { return m_recentFolders; }
    // The editor UI control; null when it could not be made.
    TShockwaveFlashEx *FlashControl() { return m_flash.get(); }
    QProgressBar *ProgressBar() { return m_processAddImg; }
    TMainFeatures &Features() { return *m_features; }
    void SetFeatures(std::unique_ptr<TMainFeatures> features);
    bool SaveProjectAs() override;
    bool SaveProjectTo(const QString &path) override;

    // The current project file; empty for an untitled project.
    const QString &ProjectFileName() const override { return m_projectFileName; }
    void SetProjectFileName(const QString &path) override;
    bool TemplateSelected() const { return m_templateSelected; }
    // The name of the local endpoint where other programs reach this window (the photo editor's
    // --notifyHandle).
    const QString &NotifyEndpoint() const override { return m_notifyEndpoint; }
    void SetNotifyEndpoint(const QString &name) { m_notifyEndpoint = name; }

    // Calls the editor UI function with string arguments; does nothing without a control.
    void CallUI(const QString &function, const QStringList &arguments = {}) override;
    // Sends an invoke text built elsewhere.
    void CallUIText(const QString &invokeText);
    // "SetReLoadImage", then StopPlay, once a template was selected.
    void RequestReloadImages() override;
    void RefreshPhotoCount() override;
    // The caption and the application title: the project's name, a mark while it has unsaved
    // changes, and the product title.
    void RefreshTitle();
    QString TitleText() const;
    // The window's rounded region.
    void ShapeWindow();
    // The photo list's undo history: what Ctrl+Z and Ctrl+Shift+Z take back and redo.
    QUndoStack &UndoStack() override { return m_undo; }
    void Undo();
    void Redo();
    // A short note in the status bar.
    void ShowStatus(const QString &text);
    // A note about what just happened ("Undone: ..."), which goes after a few seconds or with the
    // next command, whichever comes first.
    void ShowPassingNote(const QString &text);
    QString StatusText() const;

    // Imports picture files like "Add Photos" (after its dialog): the photos fill the editor UI
    // as their thumbnails are made, with the progress in the status bar. One import at a time.
    // `skipped`: dropped files that were not pictures, named when the import ends.
    void ImportFiles(const QStringList &files, int skipped = 0);
    // The photos of the project just opened go into the editor UI, their thumbnails made
    // meanwhile, with the progress in the status bar.
    void ShowProjectPhotos() override;
    // An import is running, or an opened project's thumbnails are being made.
    bool Importing() const { return m_import != nullptr; }
    // Stops a running import; the photos added so far stay.
    void StopImport() override;

    // The editor UI's pages told the project's template, music and last output, and the recent
    // projects (after start, New and Open).
    void ShowProjectInfo() override;
    void ShowRecentProjects();
    // The window edges at `position` (window coordinates) that a press there resizes.
    Qt::Edges ResizeEdgesAt(QPoint position) const;

    // TPhotoListHost
    void ShowPhotoList() override;
    void PhotosDeleted(bool previewDeleted) override;
    void ShowPhotoDetails() override;

    // Whether the window may close (asks to save a changed project).
    bool CloseQuery();

    // Delivered by the single-instance channel.
    void HandleInstanceMessage(const InstanceMessage &message);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class MessageHook;
    class EdgeResizer;

    void BuildControls();
    // Keys for the menu commands, the pages, undo and redo.
    void BuildShortcuts();
    // Runs an editor UI command from the event loop, as if the movie had sent it.
    void PostCommand(const QString &name);
    // One step back (undo) or forward (redo) in the photo list's history, told in the status bar.
    void StepHistory(bool back);
    void LayoutTitleButtons();
    void ApplyProjectDefaults();
    // Runs `import` as the window's one import: its photos and thumbnails go to the editor UI,
    // its progress to the progress bar (when `showBar`) and the status bar (`progressText` with
    // the count done and the total); `whenDone` gets the count once it has ended.
    void RunPhotoImport(TPhotoImport *import, bool showBar, const QString &progressText,
                        const std::function<void(int added)> &whenDone);
    void CreateFlashControl(const FlashControlFactory &makeControl);

    void BtnmaxClick();
    void BtnNormalClick();
    void BtnMinClick();
    void BtnCloseClick();

    // The window messages of the program; false for any other event.
    bool HandleMessage(QEvent *event);
    void flashplayerFlashCall(const QString &request);
    void HandleUICommand(const QString &request);
    void HandleCopyData(const QByteArray &data);
    void RestoreApplication();

    // Commands of the editor UI.
    void CmdAddPhoto(const TFlashRequest &request);
    void CmdBuildSWF(const TFlashRequest &request);
    void CmdBuildEXE(const TFlashRequest &request);
    void CmdBuildSRC(const TFlashRequest &request);
    void CmdBuildHTML(const TFlashRequest &request);
    void CmdBuildEmail(const TFlashRequest &request);
    void CmdBuildWeb(const TFlashRequest &request);
    void CmdBuildSingle(const TFlashRequest &request);
    // "Play a Gallery Movie…": a published movie chosen by the user plays in the browser.
    void CmdPlayMovie(const TFlashRequest &request);
    void CmdEditPhoto(const TFlashRequest &request);
    void CmdDelPhoto(const TFlashRequest &request);
    void CmdRefreshPhoto(const TFlashRequest &request);
    void CmdMenuNew(const TFlashRequest &request);
    void CmdMenuOpen(const TFlashRequest &request);
    void CmdMenuSave(const TFlashRequest &request);
    void CmdMenuSaveAs(const TFlashRequest &request);
    void CmdMenuExit(const TFlashRequest &request);
    void CmdMenuHelp(const TFlashRequest &request);
    void CmdMenuSupport(const TFlashRequest &request);
    void CmdMenuAbout(const TFlashRequest &request);
    void CmdTemplateSelected(const TFlashRequest &request);
    void CmdSetDesction(const TFlashRequest &request);
    void CmdAddMusic(const TFlashRequest &request);
    void CmdSetTemplate(const TFlashRequest &request);
    void CmdInitComplate(const TFlashRequest &request);
    void CmdPreViewFlash(const TFlashRequest &request);
    void CmdOpenRecent(const TFlashRequest &request);
    void CmdOpenOutput(const TFlashRequest &request);
    void CmdUploadWeb(const TFlashRequest &request);
    // "SortPhotos" with "taken", "name" or "filedate", and "SetCaption" with a position and the
    // caption typed in the grid; both undoable.
    void CmdSortPhotos(const TFlashRequest &request);
    void CmdSetCaption(const TFlashRequest &request);

    void PublishCommand(PublishKind kind);
    // Dropped files: pictures and folders are imported, a project opened, music added.
    void HandleDrop(const QList<QUrl> &urls);
    void ShowDropHint(bool shown);
    QStringList ChoosePhotoFiles();

    struct Command {
        const char16_t *name;
        void (TFrmmain::*run)(const TFlashRequest &);
    };
    static const Command Commands[];

    std::unique_ptr<TProjItem> m_project;
    std::unique_ptr<TMainFeatures> m_features;
    std::unique_ptr<TShockwaveFlashEx> m_flash;
    std::unique_ptr<MessageHook> m_hook;
    std::unique_ptr<EdgeResizer> m_resizer;
    TRecentFolders m_recentFolders;
    QUndoStack m_undo;
    TPhotoImport *m_import = nullptr; // a child of the window while it runs
    QStringList m_parameters;
    QString m_projectFileName;
    QString m_notifyEndpoint = DefaultNotifyEndpoint();
    bool m_templateSelected = false;
    // The state the window was last shown in (normal, maximised or full screen): a minimised
    // window comes back in it, also where the window system forgets it while minimised.
    Qt::WindowStates m_shownState = Qt::WindowNoState;
    std::optional<QPoint> m_dragStart; // where a press on the title or status bar began

    QWidget *m_topPanel = nullptr;
    QWidget *m_pan = nullptr;
    QWidget *m_bottomPanel = nullptr;
    QLabel *m_image1 = nullptr, *m_image2 = nullptr, *m_image3 = nullptr;
    QLabel *m_image4 = nullptr, *m_image5 = nullptr, *m_image6 = nullptr;
    QLabel *m_imgIcon = nullptr;
    QLabel *m_labCaption = nullptr;
    QLabel *m_lblFileName = nullptr;
    QLabel *m_lblStatus = nullptr;
    QString m_passingNote; // the status bar's note that goes by itself
    QTimer *m_passingNoteTimer = nullptr;
    QLabel *m_dropHint = nullptr; // over the editor UI while files are dragged over the window
    QLabel *m_labImageCount = nullptr;
    QProgressBar *m_processAddImg = nullptr;
    QToolButton *m_btnMax = nullptr, *m_btnMin = nullptr, *m_btnNormal = nullptr,
                *m_btnClose = nullptr;
};

// The checks before the main window is made: a control can be created (otherwise the player
// message, exit code 1) and no other instance runs (otherwise it gets this start's first
// parameter and comes to the front, exit code 0). Nothing when the window may be made.
std::optional<int> CheckBeforeWindow(const FlashControlFactory &makeControl,
                                     const QStringList &parameters, TInstanceChannel &channel);

// The program's start with its window: language, control check, single instance, main window,
// event loop. Returns the exit code.
int RunGalleryMaker(int argc, char **argv);
