/*
 * Carries out the view's edits on its bound document: each edit builds a command, runs it on the
 * document and pushes it onto the history, and the host is then told whether undo and redo are
 * possible. The zoom, the view size and the picture size together decide the picture offset, which
 * LayoutPicture recomputes after any of them changes, followed by a Repaint. Crop, text and effect
 * edits happen inside a mode that a Begin call sets and an End call leaves. Between those calls
 * the modes share the crop selection, the open text entry and the browser's effect record.
 * SetDocument must come before any edit, since every command is made from the document.
 */
#include "VexaView.h"

#include "ImageLog.h"
#include "TextCommands.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr double kMinZoom = double(0.08f); // the smallest zoom is held in single precision
constexpr double kMaxZoom = 32.0;
// A selection at most this wide or high (view pixels) is no selection.
constexpr double kEmptySelection = 1.1920929e-7;
// VexaSetFont's change flags when only the alpha changed.
constexpr int kAlphaOnly = 8;

// A NaN width or height fails both comparisons, so such a selection also counts as empty.
bool IsEmptySelection(const QRectF &rect)
{
    return !(rect.width() > kEmptySelection && rect.height() > kEmptySelection);
}

} // namespace

// The two records must agree in size and in where their values start, so that either one can be
// read through the other.
static_assert(sizeof(VexaEffectRecord) == sizeof(EffectParams) &&
              offsetof(VexaEffectRecord, values) == offsetof(EffectParams, param1));

int64_t EffectPickValue(const EffectParams *record, int parameterCount)
{
    const auto address = uint64_t(reinterpret_cast<uintptr_t>(record));
    // The record's alignment leaves the low 16 bits free and user space ends below 2^48, so
    // the address shifted right by 16 fits the high word whole.
    const uint64_t high = address >> 16;
    // Example: a record at 0x7F1234560000 with 3 parameters gives a high part of 0x7F123456, and
    // the result 0x7F12345600000003.
    return int64_t(high << 32 | uint32_t(parameterCount));
}

void CNotifier::Send(int32_t code, int64_t value) const
{
    // Without a callback the notification is dropped; the user data goes back to the host
    // unchanged.
    if (callback)
        callback(code, value, userData);
}

CVexaView::CVexaView(CNotifier notifier) : m_notifier(notifier) {}

CVexaView::~CVexaView() = default;

void CVexaView::ImageSizeChanged(int width, int height)
{
    const QSize size(width, height);
    // Only a real change of size lays the picture out again, so the same size reported twice keeps
    // the offset; the repaint happens in both cases.
    if (size != m_pictureSize) {
        m_pictureSize = size;
        LayoutPicture();
    }
    Repaint();
}

void CVexaView::LayoutPicture()
{
    // A picture larger than the view starts at its top-left corner (scrolled to 0); a smaller
    // one is centred.
    const auto axis = [](int picture, double zoom, int view) {
        // Example: a 400-pixel side at zoom 0.5 scales to 200, and in a 300-pixel view it is
        // offset by (300 - 200) / 2 = 50; at zoom 1 it scales to 400 and is placed at 0.
        const int scaled = int(picture * zoom);
        return scaled > view ? 0 : (view - scaled) / 2;
    };
    m_offset = QPoint(axis(m_pictureSize.width(), m_zoom, m_viewSize.width()),
                      axis(m_pictureSize.height(), m_zoom, m_viewSize.height()));
}

bool CVexaView::ResizeCanvas(int width, int height)
{
    // Only 0 x 0 asks the hook for the parent's size; a size with just one zero is taken as given.
    m_viewSize = width != 0 || height != 0 ? QSize(width, height) : ParentSize();
    LayoutPicture();
    Repaint();
    return true;
}

double CVexaView::SetZoom(double zoom)
{
    m_zoom = zoom >= kMinZoom ? std::min(zoom, kMaxZoom) : kMinZoom; // NaN takes the smallest
    // The crop selection is held in view pixels, so a new zoom drops it rather than leave it over
    // another part of the picture; an open text entry is committed.
    if (m_mode == kModeCrop)
        m_selection = QRectF();
    if (m_mode == kModeText && m_entryShown)
        CommitEntry();
    LayoutPicture();
    Repaint();
    return m_zoom;
}

double CVexaView::AutoZoom()
{
    const QSize area = FitArea();
    const double viewWidth = area.width(), viewHeight = area.height();
    const double width = m_pictureSize.width(), height = m_pictureSize.height();
    if (width <= 0 || height <= 0)
        return m_zoom; // nothing to fit
    // The smaller of the two ratios wins. Example: an 800 x 600 picture in a 400 x 400 area gives
    // 400*800 = 320000, which is not less than 400*600 = 240000, so the width decides and the zoom
    // is 400 / 800 = 0.5.
    return SetZoom(viewHeight * width < viewWidth * height ? viewHeight / height : viewWidth / width);
}

void CVexaView::NotifyHistory(NotifyOrder order) const
{
    // Both flags are read before the first notification goes out, so the two values sent describe
    // the same history state.
    const int64_t canRedo = m_history.CanRedo(), canUndo = m_history.CanUndo();
    if (order == kRedoFirst) {
        Notify(VEXA_NOTIFY_CAN_REDO, canRedo);
        Notify(VEXA_NOTIFY_CAN_UNDO, canUndo);
    } else {
        Notify(VEXA_NOTIFY_CAN_UNDO, canUndo);
        Notify(VEXA_NOTIFY_CAN_REDO, canRedo);
    }
}

void CVexaView::Push(std::unique_ptr<CImageCommand> command, NotifyOrder order)
{
    m_history.Push(std::move(command));
    NotifyHistory(order);
}

bool CVexaView::Undo()
{
    CImageCommand *command = m_history.StepBack();
    NotifyHistory(kRedoFirst); // before the document changes
    // When the history has no step to give, the result is false and the document is left alone;
    // otherwise Toggle applies or reverts the command and decides the result.
    return command && command->Toggle();
}

bool CVexaView::Redo()
{
    CImageCommand *command = m_history.StepForward();
    NotifyHistory(kRedoFirst);
    return command && command->Toggle();
}

void CVexaView::ClearHistory()
{
    m_history.Clear();
    // The zoom returns to 1 without a new layout or repaint; the next size or zoom change updates
    // the offset.
    m_zoom = 1.0;
    NotifyHistory(kUndoFirst);
}

void CVexaView::Flip(int flags)
{
    // Each command here runs before it is pushed, so whatever reaches the history has already
    // changed the document.
    auto command = std::make_unique<CFlipCommand>(*m_document);
    command->Execute(flags);
    Push(std::move(command));
}

void CVexaView::Rotate(int turns)
{
    auto command = std::make_unique<CRotateCommand>(*m_document);
    command->Execute(turns);
    Push(std::move(command));
}

void CVexaView::RestoreRotate()
{
    auto command = std::make_unique<CRestoreRotateCommand>(*m_document);
    command->Execute();
    Push(std::move(command));
}

bool CVexaView::BeginCrop()
{
    m_mode = kModeCrop;
    m_selection = QRectF();
    Repaint();
    return true;
}

bool CVexaView::EndCrop(bool commit)
{
    m_mode = kModeNone;
    // The selection is taken and cleared first, so leaving crop mode never leaves a selection
    // behind, whether or not a crop is made.
    const QRectF selection = m_selection;
    m_selection = QRectF();
    const double shownWidth = m_pictureSize.width(), shownHeight = m_pictureSize.height();
    // An empty selection or a picture without size makes no command, and the result is still true.
    if (commit && !IsEmptySelection(selection) && shownWidth > 0 && shownHeight > 0) {
        // Example: offset 50, zoom 0.5, picture width 400, selection x 150 and width 100 give x =
        // (150 - 50) / 0.5 / 400 = 0.5 and width = 100 / 0.5 / 400 = 0.5.
        const VexaRect rect{(selection.x() - m_offset.x()) / m_zoom / shownWidth,
                            (selection.y() - m_offset.y()) / m_zoom / shownHeight,
                            selection.width() / m_zoom / shownWidth,
                            selection.height() / m_zoom / shownHeight};
        auto command = std::make_unique<CCropCommand>(*m_document);
        command->Execute(rect);
        Push(std::move(command));
        return true;
    }
    Repaint();
    return true;
}

bool CVexaView::RestoreCrop()
{
    auto command = std::make_unique<CRestoreCropCommand>(*m_document);
    // A restore with nothing to do is not pushed and so makes no undo step; the result is true
    // either way.
    if (command->Execute())
        Push(std::move(command));
    return true;
}

bool CVexaView::SetCropSelection(VexaRect rect, VexaRect *clipped)
{
    if (m_mode != kModeCrop)
        return false;
    const double width = m_pictureSize.width(), height = m_pictureSize.height();
    const QRectF picture(m_offset.x(), m_offset.y(), width * m_zoom, height * m_zoom);
    const QRectF wanted(m_offset.x() + width * rect.x * m_zoom, m_offset.y() + height * rect.y * m_zoom,
                        width * rect.width * m_zoom, height * rect.height * m_zoom);
    // normalized turns a negative width or height into a proper rectangle before the clip.
    // Example: x -0.25 with width 0.5 is clipped to x 0 with width 0.25; a rectangle wholly
    // outside the picture leaves an empty selection.
    m_selection = wanted.normalized() & picture;
    // For a picture without size clipped is not written, since the conversion would divide by
    // zero.
    if (clipped && width > 0 && height > 0)
        *clipped = VexaRect{(m_selection.x() - m_offset.x()) / m_zoom / width,
                            (m_selection.y() - m_offset.y()) / m_zoom / height,
                            m_selection.width() / m_zoom / width,
                            m_selection.height() / m_zoom / height};
    Repaint();
    return true;
}

QPointF CVexaView::ViewToShown(QPointF point) const
{
    // This undoes the layout. Example: view point (150, 70) with offset (50, 20) at zoom 0.5 gives
    // (200, 100).
    return (point - QPointF(m_offset)) / m_zoom;
}

bool CVexaView::BeginText(const FontInfo &font)
{
    m_mode = kModeText;
    m_font = font;
    m_placing = false;
    EntryFontChanged();
    return true;
}

bool CVexaView::NewText()
{
    if (m_mode != kModeText)
        return false;
    // A text still being placed is committed first, so a new text never drops typed text. The host
    // hears kNotifyCommitted and the document is marked changed only when something was actually
    // selected.
    if (m_entryShown && m_placing)
        CommitEntry();
    m_placing = true;
    if (m_document->Texts().DeselectAll()) {
        Notify(VEXA_NOTIFY_TEXT_SEL, kNotifyCommitted);
        m_document->Changed();
    }
    return true;
}

bool CVexaView::EndNewText()
{
    // Outside text mode, or when no text is being placed, nothing happens and the result is still
    // true.
    if (m_placing && m_mode == kModeText) {
        m_placing = false;
        CommitEntry();
    }
    return true;
}

bool CVexaView::EndText()
{
    if (m_entryShown)
        CommitEntry();
    m_mode = kModeNone;
    m_placing = false;
    EntryFontChanged();
    return true;
}

void CVexaView::CommitEntry()
{
    const std::u16string text = EntryText();
    // An empty entry adds no command. When re-editing, the command puts the taken-out layer back
    // with the new text and font; otherwise a new selected layer goes at the entry origin in
    // shown-picture pixels.
    if (!text.empty()) {
        auto command = std::make_unique<CAddTextCommand>(*m_document);
        if (m_pending) {
            command->ExecuteReedit(*m_pending, m_font, text);
        } else {
            CTextLayer layer;
            layer.caption = text;
            layer.font = m_font;
            layer.selected = true;
            command->ExecuteNew(std::move(layer), ViewToShown(EntryOrigin()));
        }
        Push(std::move(command));
        Notify(VEXA_NOTIFY_TEXT_SEL, kNotifyCleared);
        // This is cleared after the push so that CancelEntry below does not insert the old layer
        // as well.
        m_pending.reset();
    }
    CancelEntry(); // an entry emptied while re-editing puts the layer back as it was
}

void CVexaView::CancelEntry()
{
    // The layer taken out for re-editing goes back at its old place in the drawing order.
    if (m_pending)
        m_document->InsertLayer(m_pendingIndex, *m_pending);
    m_pending.reset();
    HideEntry();
    m_placing = false;
    m_entryShown = false;
}

void CVexaView::SetFont(const FontInfo &font, int changeFlags)
{
    m_font = font;
    EntryFontChanged();
    // The style is stored for the entry box even when nothing is selected; only selected texts get
    // a command.
    std::vector<int> ids = m_document->Texts().SelectedIds();
    if (ids.empty())
        return;
    if (changeFlags != kAlphaOnly) {
        auto command = std::make_unique<CChangeFontCommand>(*m_document);
        command->Execute(std::move(ids), font);
        Push(std::move(command));
        return;
    }
    // A run of alpha changes to the same texts (a slider drag) is one step: the last command,
    // when it is that change and still applied, takes the new alpha.
    auto *last = m_history.Current() == m_history.Last()
                     ? dynamic_cast<CTextAlphaCommand *>(m_history.Last())
                     : nullptr;
    // Merging needs the history not to be stepped back, since current must equal last, and the
    // same ids. Example: a drag from 255 to 200 to 150 on one selection leaves a single undo step.
    if (last && last->Ids() == ids) {
        last->Execute(ids, font.alpha, false);
        return;
    }
    auto command = std::make_unique<CTextAlphaCommand>(*m_document);
    command->Execute(std::move(ids), font.alpha, true);
    Push(std::move(command));
}

void CVexaView::DeleteText(int id)
{
    auto command = std::make_unique<CDeleteTextCommand>(*m_document);
    command->Execute({id});
    Push(std::move(command));
}

void CVexaView::DeleteSelText()
{
    std::vector<int> ids = m_document->Texts().SelectedIds();
    // With no selected text no command is made, so no empty undo step appears.
    if (ids.empty())
        return;
    auto command = std::make_unique<CDeleteTextCommand>(*m_document);
    command->Execute(std::move(ids));
    Push(std::move(command));
}

void CVexaView::BeginEffect()
{
    m_mode = kModeEffect;
    // An id of -1 means no effect has been picked yet; ExecuteEffect and EndEffect both test for
    // it.
    m_effect = EffectParams{-1, 0, 0, 0};
    BrowserOpened();
    Repaint();
    Notify(VEXA_NOTIFY_EFFECT, 0);
}

bool CVexaView::ExecuteEffect(int id, const int32_t *values, int count)
{
    if (m_mode != kModeEffect || id == -1)
        return true;
    CEffectInfo *node = m_effects.Find(id);
    if (!node) {
        ImageLog("Error Effect id.");
        return false;
    }
    m_effect.id = id;
    int32_t *parameters[] = {&m_effect.param1, &m_effect.param2, &m_effect.param3};
    // At most three values are taken, and parameters past count keep their earlier values.
    // Example: count 5 takes 3, count -1 takes none, and a null values pointer changes nothing.
    const int taken = values ? std::clamp(count, 0, 3) : 0;
    for (int i = 0; i < taken; ++i)
        *parameters[i] = values[i];
    BrowserPreview(*node);
    Repaint();
    return true;
}

void CVexaView::EndEffect(bool commit)
{
    m_mode = kModeNone;
    BrowserClosed();
    if (commit && m_effect.id != -1) {
        auto command = std::make_unique<CFilterCommand>(*m_document);
        command->Execute(m_effect);
        // Filter steps send undo before redo, the reverse of the other edits.
        Push(std::move(command), kUndoFirst);
        return;
    }
    Repaint();
}

bool CVexaView::RestoreEffect()
{
    auto command = std::make_unique<CRestoreEffect>(*m_document);
    // Unlike RestoreCrop, a restore with nothing to do reports false.
    if (!command->Execute())
        return false;
    Push(std::move(command), kUndoFirst);
    return true;
}
