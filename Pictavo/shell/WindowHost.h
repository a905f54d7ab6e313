#pragma once
// What the main window's features, project commands and the dialogs they open use of the window:
// the project with its file name, the recent folders, the editor UI, the photo list with its
// import and undo history. TFrmmain implements it; the features and commands take this instead
// of the window, so they depend on what they use, not on everything the window is.

#include "photos/UPhotoUndo.h"

#include <QString>
#include <QStringList>

class QUndoStack;
class QWidget;
class TRecentFolders;

class TWindowHost : public TPhotoListHost {
public:
    // The window itself: the owner dialogs are placed over, and the receiver of its messages.
    virtual QWidget *Widget() = 0;
    virtual TRecentFolders &RecentFolders() = 0;
    // Save As, and saving to `path`, done by the window's features (which a test may stand in
    // for); true when a file was written.
    virtual bool SaveProjectAs() = 0;
    virtual bool SaveProjectTo(const QString &path) = 0;

    // The current project file; empty for an untitled project.
    virtual const QString &ProjectFileName() const = 0;
    // Names the project in the title and status bars; a new name joins the recent projects.
    virtual void SetProjectFileName(const QString &path) = 0;
    // Where other programs reach the window (the photo editor's --notifyHandle).
    virtual const QString &NotifyEndpoint() const = 0;

    // Calls the editor UI function with string arguments.
    virtual void CallUI(const QString &function, const QStringList &arguments = {}) = 0;
    // "SetReLoadImage", then StopPlay, once a template was selected.
    virtual void RequestReloadImages() = 0;
    // The editor UI's pages told the project's template, music and last output.
    virtual void ShowProjectInfo() = 0;
    virtual void RefreshPhotoCount() = 0;

    // The photos of the project just opened go into the editor UI, their thumbnails made meanwhile.
    virtual void ShowProjectPhotos() = 0;
    // Stops a running import; the photos added so far stay.
    virtual void StopImport() = 0;
    // The photo list's undo history.
    virtual QUndoStack &UndoStack() = 0;
};
