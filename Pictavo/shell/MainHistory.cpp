// The main window's photo list history: undo and redo told in the status bar, and the photo
// list shown again from the project when a command of the history changed it.

#include "UMain.h"

#include "photos/UPhotoList.h"
#include "project/UDataDef.h"
#include "shell/bridge/UEditorInfo.h"

#include <QLabel>
#include <QTimer>
#include <QUndoStack>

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

void TFrmmain::ShowPhotoList()
{
    CallUI(QStringLiteral("ClearAllImage"));
    if (m_project->Images()->Count() > 0)
        CallUI(QStringLiteral("AddPhoto"), {MakePhotosXml(ShownPhotos(*m_project))});
    ShowPhotoDetails();
    RefreshPhotoCount();
    RequestReloadImages();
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
