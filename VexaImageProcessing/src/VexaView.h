#pragma once
// The editing view: owner of the command history, the editing mode, the current text style and
// the effect list, and of the geometry that maps the view onto the shown picture (zoom, offset,
// crop selection). Every edit of the exports goes through it. This class works without a
// window; a window view derives from it and paints, scrolls and takes input through the hooks.

#include "CommandHistory.h"
#include "EffectInfoList.h"
#include "ImageDocument.h"

#include <QPoint>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

// The host's notification callback with its user data.
struct CNotifier {
    NotifyCallback callback = nullptr;
    void *userData = nullptr;
    void Send(int32_t code, int64_t value) const;
};

constexpr int64_t kNotifyCommitted = std::numeric_limits<int64_t>::min();
constexpr int64_t kNotifyCleared = std::numeric_limits<int64_t>::max();

// The browser's current effect record lives on its own 64 KiB-aligned block, so that the effect
// notification can carry its address in 32 bits (VexaPickedEffect in the public header).
struct alignas(VEXA_EFFECT_RECORD_ALIGNMENT) CEffectRecordSlot {
    EffectParams record{-1, 0, 0, 0};
};
// The effect notification's value for a picked record: its address in the high word, the
// number of parameters of the picked effect in the low word.
int64_t EffectPickValue(const EffectParams *record, int parameterCount);

class CVexaView {
public:
    enum Mode { kModeNone = 0, kModeCrop = 1, kModeText = 2, kModeEffect = 3 };
    // The order of the two history notifications after a push.
    enum NotifyOrder { kRedoFirst, kUndoFirst };

    explicit CVexaView(CNotifier notifier);
    virtual ~CVexaView();

    CVexaView(const CVexaView &) = delete;
    CVexaView &operator=(const CVexaView &) = delete;

    // Binds the document the view shows and edits (made after the view).
    void SetDocument(CImageDocument *document) { m_document = document; }

    // The document's shown size after a change.
    virtual void ImageSizeChanged(int width, int height);
    // The view's size; 0 x 0 takes the parent's client size.
    virtual bool ResizeCanvas(int width, int height);
    // Clamps the zoom to 0.08 .. 32 and applies it; returns it.
    virtual double SetZoom(double zoom);
    // Fits the shown picture into the view; returns the zoom used.
    double AutoZoom();

    bool Undo();
    bool Redo();
    void ClearHistory();
    void Push(std::unique_ptr<CImageCommand> command, NotifyOrder order = kRedoFirst);

    void Flip(int flags);
    void Rotate(int turns);
    void RestoreRotate();

    bool BeginCrop();
    bool EndCrop(bool commit);
    bool RestoreCrop();
    // In crop mode: the selection from fractions of the shown picture, clipped to it; clipped
    // receives it back in fractions. False outside crop mode.
    bool SetCropSelection(VexaRect rect, VexaRect *clipped);

    int Mode() const { return m_mode; }

    bool BeginText(const FontInfo &font);
    bool NewText();
    bool EndNewText();
    void SetFont(const FontInfo &font, int changeFlags);
    bool EndText();
    void DeleteText(int id);
    void DeleteSelText();

    void BeginEffect();
    // False for an id that is not in the effect list.
    bool ExecuteEffect(int id, const int32_t *values, int count);
    void EndEffect(bool commit);
    bool RestoreEffect();

    const CCommandHistory &History() const { return m_history; }
    double Zoom() const { return m_zoom; }
    QPoint PictureOffset() const { return m_offset; }
    QSize PictureSize() const { return m_pictureSize; }
    QSize ViewSize() const { return m_viewSize; }
    QRectF CropSelection() const { return m_selection; }
    const FontInfo &CurrentFont() const { return m_font; }
    const EffectParams &CurrentEffect() const { return m_effect; }
    CEffectInfoList &Effects() { return m_effects; }

protected:
    // Window hooks; without a window there is nothing to draw, scroll or type into.
    virtual void Repaint() {}
    // The parent's client size.
    virtual QSize ParentSize() const { return QSize(0, 0); }
    // The area a fitted picture fills: the view, or its window with no scroll bar.
    virtual QSize FitArea() const { return m_viewSize; }
    // Puts the scroll bars and the picture offset after a change of sizes or zoom.
    virtual void LayoutPicture();
    // The text-entry box: its text, the view point a new text starts at, hiding it, its font.
    virtual std::u16string EntryText() const { return {}; }
    virtual QPointF EntryOrigin() const { return QPointF(); }
    virtual void HideEntry() {}
    virtual void EntryFontChanged() {}
    // The effect browser: laid out and drawn, one cell previewed, closed.
    virtual void BrowserOpened() {}
    virtual void BrowserPreview(CEffectInfo &) {}
    virtual void BrowserClosed() {}

    // Ends an open text entry, adding its text as a layer (or the re-edited layer back).
    void CommitEntry();
    // Ends an open text entry without adding anything; a re-edited layer goes back unchanged.
    void CancelEntry();
    // A view point in shown-picture pixels.
    QPointF ViewToShown(QPointF point) const;
    void Notify(int32_t code, int64_t value) const { m_notifier.Send(code, value); }
    void NotifyHistory(NotifyOrder order) const;

    CNotifier m_notifier;
    CImageDocument *m_document = nullptr;
    CCommandHistory m_history;
    CEffectInfoList m_effects;
    std::unique_ptr<CEffectRecordSlot> m_effectSlot = std::make_unique<CEffectRecordSlot>();
    EffectParams &m_effect = m_effectSlot->record; // the current effect record of the browser
    int m_mode = kModeNone;
    FontInfo m_font = DefaultFontInfo();
    double m_zoom = 1.0;
    QSize m_viewSize;
    QSize m_pictureSize;
    QPoint m_offset; // the shown picture's top-left corner in the view
    QRectF m_selection; // crop selection, view pixels
    bool m_placing = false;    // a click places a new text
    bool m_entryShown = false; // the entry box is open
    std::optional<CTextLayer> m_pending; // a layer taken out for re-editing
    size_t m_pendingIndex = 0;           // its place in the drawing order
};
