#pragma once
// The photo editor's window: the library's editing view of the current photo, the tool panels
// beside it, the strip of photos below, and the commands in menus and a tool bar.

#include "EditContext.h"
#include "EditPhotoList.h"
#include "EditorOptions.h"

#include <QMainWindow>
#include <QMap>

class QAction;
class QActionGroup;
class QLabel;
class QStackedWidget;
class TCropPanel;
class TEditorMessages;
class TEffectPanel;
class TPhotoStrip;
class TTextPanel;
class TToolPanel;

class TPhotoEditorWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit TPhotoEditorWindow(QWidget *parent = nullptr);
    ~TPhotoEditorWindow() override;

    // Questions and messages go to `messages` (not owned) instead of message boxes.
    void SetMessages(TEditorMessages *messages);

    // Opens the gallery maker's list of photos on the photo at its "def", or the user's files.
    void Start(const TEditorOptions &options);
    // Adds photos for `files` and opens the first of them.
    void AddFiles(const QStringList &files);

    // Opens the photo at `row`, first asking about unsaved changes; false when the user cancelled.
    bool OpenPhoto(int row);
    // Saves the current photo and reports it; false when nothing was saved.
    bool Save();
    void SaveAndNext();

    int CurrentRow() const { return m_current; }
    const QList<TEditPhoto> &Photos() const { return m_photos; }
    TEditContext &Context() { return m_context; }
    QWidget *Canvas() const { return m_canvas; }
    TPhotoStrip *Strip() const { return m_strip; }
    TCropPanel *CropPanel() const { return m_cropPanel; }
    TTextPanel *TextPanel() const { return m_textPanel; }
    TEffectPanel *EffectPanel() const { return m_effectPanel; }
    // The command of that object name ("crop", "rotateLeft", "save", ...), or null.
    QAction *Command(const QString &name) const { return m_commands.value(name); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *AddCommand(const QString &name, const QString &text, const QList<QKeySequence> &keys,
                        void (TPhotoEditorWindow::*run)());
    void BuildCommands();
    void BuildMenus();
    void BuildToolBar();
    QWidget *BuildStartPage();

    // Leaves an active tool: a typed text is kept, an unapplied crop or effect dropped.
    void EndTool();
    void ToolToggled(QAction *action, bool on);
    void ToolFinished();
    // Asks about unsaved changes of the current photo; false when the user cancelled.
    bool MaySwitch();
    void ShowPhotoState();
    // The restore commands are offered when there is something of their kind to take back.
    void ShowRestoreCommands();
    void ShowZoom(double zoom);
    void Report(const TEditPhoto &photo);

    void OpenFiles();
    void Undo();
    void Redo();
    void RotateLeft();
    void RotateRight();
    void FlipHorizontal();
    void FlipVertical();
    void RestoreRotation();
    void RestoreCrop();
    void RestoreEffects();
    void ZoomToFit();
    void ZoomActual();
    void ZoomIn();
    void ZoomOut();
    void PreviousPhoto();
    void NextPhoto();
    void SaveCommand();

    TEditorMessages *m_messages;
    QWidget *m_canvas;
    TEditContext m_context;
    QLabel *m_canvasMessage;
    QStackedWidget *m_panels;
    TCropPanel *m_cropPanel;
    TTextPanel *m_textPanel;
    TEffectPanel *m_effectPanel;
    TPhotoStrip *m_strip;
    QLabel *m_position, *m_size, *m_zoomLabel;
    QMap<QString, QAction *> m_commands;
    QActionGroup *m_tools;
    QMap<QAction *, TToolPanel *> m_toolPanels;

    QList<TEditPhoto> m_photos;
    QString m_endpoint;
    int m_current = -1;
    double m_zoom = 1.0;
    bool m_fit = true;
};
