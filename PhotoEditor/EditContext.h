#pragma once
// The image editing library's context for the photo being edited: its view on the canvas widget,
// the photo loaded into it, saving, and the library's notifications as signals. Each photo gets
// a context of its own, so that undo never reaches into another photo's edit.

#include "EditPhotoList.h"
#include "VexaImageProcessing.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

class TEditContext final : public QObject {
    Q_OBJECT
public:
    // The view fills `canvas` and follows its size.
    explicit TEditContext(QWidget *canvas);
    ~TEditContext() override;

    // Null before the first Open.
    EditHandle *Handle() const { return m_handle; }

    // A fresh context with `photo` loaded: a picture with its output and script set to the
    // photo's, or an edit script rebuilt. False (the view then stays empty) when it cannot be
    // loaded; LastError() tells why.
    bool Open(const TEditPhoto &photo);
    // Drops the context: the view shows nothing.
    void Close();
    bool HasPicture() const;

    // Writes the edit script, then the picture, where the photo's settings say. False when the
    // picture could not be written.
    bool Save();

    // Whether the picture differs from the one last opened or saved.
    bool IsModified() const { return m_modified; }

    // The picture's size as it is shown, turned; empty without a picture.
    QSize ShownSize() const;
    // The steps that turn the picture, and undo and redo, go through here: the library reports
    // the picture's size before its turn and does not tell how it is turned, so the context
    // follows the turns of every step in the history itself.
    void Rotate(int quarterTurns);
    void RestoreRotation();
    void Undo();
    void Redo();

    // The library's last diagnostic line.
    static QString LastError();

    // The library's view widget on the canvas, or null.
    QWidget *View() const;

signals:
    void cropSelectionChanged(qint64 value);
    void effectPicked(qint64 value);
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    // The selected text's style; nothing when no text is selected.
    void textSelectionChanged(std::optional<FontInfo> font);
    void textEntryEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void Notified(int32_t code, int64_t value, void *self);
    void Notify(int32_t code, int64_t value);

    QWidget *m_canvas;
    EditHandle *m_handle = nullptr;
    bool m_modified = false;
    bool m_savedSinceOpen = false;
    // The picture's rotation (quarter turns, 0 to 3) after each step of the library's history
    // from the opened picture on, and how many of those steps are done.
    std::vector<int> m_turns{0};
    size_t m_done = 0;
    std::optional<int> m_nextTurns; // the rotation the next step pushed leaves, when it turns
    bool m_steppingHistory = false; // an undo or redo runs: what it reports is no new step
};
