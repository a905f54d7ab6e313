/*
 * Keeps one image-editing library handle per opened photo. Open makes a fresh handle bound to the
 * canvas and to this object, and the library's callbacks come back through Notified into Notify,
 * which re-emits them as Qt signals. Beside the library's undo history the context keeps its own
 * rotation per history step, moved by Rotate, Undo, Redo and the can-undo notification, so that
 * ShownSize can swap the sides for odd quarter turns.
 */
#include "EditContext.h"

#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <limits>

namespace {

// Shared by every context and replaced by each diagnostic line, so LastError gives the latest line
// from any handle.
QString lastError;

void logLine(const char16_t *message)
{
    const QString line = QString::fromUtf16(message);
    std::fprintf(stderr, "%s\n", qPrintable(line));
    // Shown to the user as the reason of a failure: without the library's name in front.
    const qsizetype prefix = line.indexOf(QStringLiteral(": "));
    // For example "Vexa Core: file not found" becomes "file not found"; a line not starting with
    // "Vexa " is kept whole.
    lastError = prefix >= 0 && line.startsWith(QStringLiteral("Vexa ")) ? line.mid(prefix + 2) : line;
}

const char16_t *wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

} // namespace

TEditContext::TEditContext(QWidget *canvas) : m_canvas(canvas)
{
    m_canvas->installEventFilter(this);
}

TEditContext::~TEditContext()
{
    Close();
}

QString TEditContext::LastError()
{
    return lastError;
}

void TEditContext::Close()
{
    // std::exchange nulls m_handle before the deinit, so a second Close or the destructor does
    // nothing more.
    if (m_handle)
        VexaDeinitImageProcessing(std::exchange(m_handle, nullptr));
    m_modified = false;
}

bool TEditContext::Open(const TEditPhoto &photo)
{
    Close();
    m_savedSinceOpen = false;
    // A single history entry: the edit script's turns for a script, 0 for an unedited picture.
    m_turns = {photo.kind == TEditPhoto::Script ? photo.turns : 0};
    m_done = 0;
    m_handle = VexaInitImageProcessing(&TEditContext::Notified, this, m_canvas, &logLine);
    if (!m_handle)
        return false;
    VexaResizeImageCanvas(0, 0, m_handle);
    // Cleared after the handle is made, so after a failed load LastError holds only this load's
    // reason.
    lastError.clear();
    bool loaded = false;
    if (photo.kind == TEditPhoto::Script) {
        VexaSetOutSettings(nullptr, wide(photo.scriptFile), -1, m_handle);
        loaded = VexaLoadFromXML(wide(photo.scriptFile), m_handle) == 1;
    } else {
        VexaSetOutSettings(wide(photo.desFile), wide(photo.scriptFile), VEXA_OUT_JPEG, m_handle);
        loaded = VexaLoadImage(wide(photo.srcFile), m_handle) == 1;
    }
    return loaded;
}

bool TEditContext::HasPicture() const
{
    int32_t width = 0, height = 0;
    return m_handle && VexaGetImageSize(&width, &height, m_handle) == 1;
}

bool TEditContext::Save()
{
    if (!m_handle)
        return false;
    if (VexaSaveImage(nullptr, VEXA_OUT_JPEG, m_handle) != 1)
        return false;
    m_modified = false;
    m_savedSinceOpen = true;
    return true;
}

QSize TEditContext::ShownSize() const
{
    int32_t width = 0, height = 0;
    if (!m_handle || VexaGetImageSize(&width, &height, m_handle) != 1)
        return {};
    // Odd turns swap the sides: a 4000 x 3000 picture after one quarter turn shows as 3000 x 4000.
    return m_turns[m_done] % 2 ? QSize(height, width) : QSize(width, height);
}

void TEditContext::Rotate(int quarterTurns)
{
    // Set only while VexaRotateImage runs, so the can-undo notification it raises records the new
    // rotation; 3 turns plus 1 gives 0.
    m_nextTurns = (m_turns[m_done] + quarterTurns) % 4;
    VexaRotateImage(quarterTurns, m_handle);
    m_nextTurns.reset();
}

void TEditContext::RestoreRotation()
{
    m_nextTurns = 0;
    VexaRestoreRotate(m_handle);
    m_nextTurns.reset();
}

void TEditContext::Undo()
{
    // Keeps the can-undo notification that the undo raises from being taken as a new step; m_done
    // moves back only when the library undid and an earlier entry exists.
    m_steppingHistory = true;
    if (VexaUndo(m_handle) && m_done > 0)
        --m_done;
    m_steppingHistory = false;
}

void TEditContext::Redo()
{
    m_steppingHistory = true;
    if (VexaRedo(m_handle) && m_done + 1 < m_turns.size())
        ++m_done;
    m_steppingHistory = false;
}

QWidget *TEditContext::View() const
{
    return m_handle ? m_canvas->findChild<QWidget *>(QStringLiteral("Image Processing Class"),
                                                     Qt::FindDirectChildrenOnly)
                    : nullptr;
}

bool TEditContext::eventFilter(QObject *watched, QEvent *event)
{
    // Only refits the library's view; the event still goes on to the canvas.
    if (watched == m_canvas && event->type() == QEvent::Resize && m_handle)
        VexaResizeImageCanvas(0, 0, m_handle);
    return QObject::eventFilter(watched, event);
}

void TEditContext::Notified(int32_t code, int64_t value, void *self)
{
    static_cast<TEditContext *>(self)->Notify(code, value);
}

void TEditContext::Notify(int32_t code, int64_t value)
{
    // Sentinels of the text-selection notification: ended means text entry finished, none or 0
    // means nothing selected.
    constexpr int64_t ended = std::numeric_limits<int64_t>::max();
    constexpr int64_t none = std::numeric_limits<int64_t>::min();
    switch (code) {
    case VEXA_NOTIFY_CROP:
        emit cropSelectionChanged(value);
        break;
    case VEXA_NOTIFY_EFFECT:
        emit effectPicked(value);
        break;
    case VEXA_NOTIFY_CAN_UNDO:
        // Told after every step pushed: the steps that could be redone are gone.
        if (!m_steppingHistory) {
            const int turns = m_nextTurns.value_or(m_turns[m_done]);
            // Drops the redoable entries past the current step, then appends the new step's
            // rotation t: {0,1,2} with m_done 1 becomes {0,1,t} with m_done 2.
            m_turns.resize(++m_done);
            m_turns.push_back(turns);
        }
        // With nothing to undo the picture is the one opened: changed only when another was
        // saved since.
        m_modified = value != 0 || m_savedSinceOpen;
        emit canUndoChanged(value != 0);
        break;
    case VEXA_NOTIFY_CAN_REDO:
        emit canRedoChanged(value != 0);
        break;
    case VEXA_NOTIFY_TEXT_SEL:
        if (value == ended)
            emit textEntryEnded();
        else if (value == none || value == 0)
            emit textSelectionChanged(std::nullopt);
        else
            emit textSelectionChanged(*reinterpret_cast<const FontInfo *>(static_cast<intptr_t>(value)));
        break;
    default:
        break;
    }
}
