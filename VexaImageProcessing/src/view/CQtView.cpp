/*
 * Runs the Qt editing view: with a QWidget host under a QApplication it makes a CViewWindow and
 * wires the entry box's end, cancel and change callbacks; otherwise it runs windowless on the
 * base's behaviour. LayoutPicture works out the scaled picture size and which scroll bars it
 * needs, then sets m_offset and m_scrollLimit, which scrolling, panning and painting all read.
 * Mouse and key handlers dispatch on m_mode to crop, text or effect-browser routines. A press
 * starts a drag kept in the m_drag* fields, moves update it from those fields, and a release
 * records or reverts it and clears them. Every paint is drawn into m_frame and then copied onto
 * the window.
 */
#include "CQtView.h"

#include "CQtImageImp.h"
#include "ImageLog.h"
#include "TextCommands.h"
#include "ViewWindow.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kBackground = 0xFFE5E5E5u;
constexpr QRgb kSelectionColor = 0xFF0000FFu;
constexpr int kScrollUnit = 10;   // pixels per scroll bar unit of the picture
constexpr int kScrollPage = 30;   // the bars' page (thumb) in units
constexpr int kWheelUnits = 3;    // picture units per wheel step
constexpr int kBrowserWheel = 40; // browser pixels per wheel step

// Why no window can be made, as the log's error code.
enum WindowError { kNoWidgetApplication = 1, kParentNotWidget = 2 };

// A null parent returns null without a log line, so the view silently runs windowless. Otherwise
// it logs an error code and returns null when the running application is not a QApplication or
// when parent is not a QWidget.
QWidget *ParentWidget(void *parent)
{
    if (!parent)
        return nullptr;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        ImageLog("Create Windows Error Code: %d", kNoWidgetApplication);
        return nullptr;
    }
    auto *widget = qobject_cast<QWidget *>(static_cast<QObject *>(parent));
    if (!widget)
        ImageLog("Create Windows Error Code: %d", kParentNotWidget);
    return widget;
}

// Scrolled size and the centring offset of one axis.
int ScaledLength(int picture, double zoom)
{
    // Truncates toward zero: a 333-pixel side at zoom 1.5 gives int(499.5) = 499.
    return int(picture * zoom);
}

} // namespace

CQtView::CQtView(CNotifier notifier, void *parent) : CVexaView(notifier)
{
    QWidget *host = ParentWidget(parent);
    // Without a usable host m_window stays null and the view runs windowless; many methods below
    // test m_window before touching it.
    if (!host)
        return;
    m_window = new CViewWindow(*this, host);
    CEntryBox &entry = m_window->Entry();
    entry.onEnd = [this] { CommitEntry(); };
    entry.onCancel = [this] { CancelEntry(); };
    entry.onChanged = [this] { Repaint(); };
    // The window fills the host from its top-left corner, and m_viewSize starts as its client area
    // until LayoutPicture places the bars.
    m_window->setGeometry(QRect(QPoint(0, 0), host->size()));
    m_viewSize = m_window->ClientSize();
    m_window->show();
    // Once the host's start-up has run, the bars are put for whatever the view then shows.
    QMetaObject::invokeMethod(
        m_window, [this] { LayoutPicture(); Repaint(); }, Qt::QueuedConnection);
}

CQtView::~CQtView()
{
    // m_window is a QPointer, so data() is null if Qt already destroyed the window along with its
    // host, and deleting null does nothing.
    delete m_window.data();
}

QWidget *CQtView::Window() const
{
    return m_window.data();
}

QSize CQtView::ParentSize() const
{
    QWidget *parent = m_window ? m_window->parentWidget() : nullptr;
    // Gives (0, 0) when there is no window or the window has no parent.
    return parent ? parent->size() : QSize(0, 0);
}

QSize CQtView::FitArea() const
{
    // A fitted picture needs no scroll bar, so it may take their room.
    return m_window ? m_window->size() : m_viewSize;
}

void CQtView::Repaint()
{
    if (m_window)
        m_window->update();
}

bool CQtView::ResizeCanvas(int width, int height)
{
    if (!m_window)
        return CVexaView::ResizeCanvas(width, height);
    // Asking for 0 by 0 means follow the host: the window takes the parent's size.
    const QSize size = width != 0 || height != 0 ? QSize(width, height) : ParentSize();
    m_window->setGeometry(QRect(QPoint(0, 0), size));
    WindowResized(); // a hidden window gets its resize event only when shown
    return true;
}

void CQtView::WindowResized()
{
    LayoutPicture();
    Repaint();
}

void CQtView::ImageSizeChanged(int width, int height)
{
    const QSize size(width, height);
    // The layout is redone only when the size really changed, and never in effect mode, where the
    // browser grid fills the view instead of the picture.
    if (size != m_pictureSize) {
        m_pictureSize = size;
        if (m_mode != kModeEffect)
            LayoutPicture();
    }
    // In effect mode the grid is redrawn from the document's effect thumbnail on every call,
    // whether or not the size changed.
    if (m_mode == kModeEffect && m_window)
        m_browser.Draw(m_document->EffectThumbnail(), m_effects.Nodes(), m_effect.id);
    Repaint();
}

// ---- Layout and scrolling ----------------------------------------------------------------------

void CQtView::SetOffset(QPoint offset)
{
    // The selection and its drag-start copy are view-pixel rectangles, so both move by the same
    // delta and stay over the same picture pixels while a crop drag is in progress.
    const QPoint moved = offset - m_offset;
    m_offset = offset;
    if (moved.isNull())
        return;
    m_selection.translate(moved);
    m_selectionAtDragStart.translate(moved);
    if (m_window && m_entryShown)
        m_window->Entry().move(m_window->Entry().pos() + moved);
}

QRectF CQtView::PictureRect() const
{
    // Unlike ScaledLength this keeps fractions, so a 333-pixel side at zoom 1.5 is 499.5 wide
    // here.
    return QRectF(m_offset.x(), m_offset.y(), m_pictureSize.width() * m_zoom,
                  m_pictureSize.height() * m_zoom);
}

void CQtView::LayoutPicture()
{
    if (!m_window) {
        CVexaView::LayoutPicture();
        return;
    }
    if (m_mode == kModeEffect) {
        LayoutBrowser();
        return;
    }
    const QSize scaled(ScaledLength(m_pictureSize.width(), m_zoom),
                       ScaledLength(m_pictureSize.height(), m_zoom));
    // A bar takes room from the other axis, which may then need its bar too.
    const QSize full = m_window->size(), bars = m_window->BarExtents();
    // Example with 16-pixel bars: a view of 400x300 and a scaled picture of 390x310 need the
    // vertical bar (310 > 300), and that bar then makes the width overflow (390 > 400 - 16), so
    // the horizontal bar is needed too. Two passes let either added bar recheck the other axis.
    bool horizontal = scaled.width() > full.width(), vertical = scaled.height() > full.height();
    for (int pass = 0; pass < 2; ++pass) {
        vertical = vertical || (horizontal && scaled.height() > full.height() - bars.height());
        horizontal = horizontal || (vertical && scaled.width() > full.width() - bars.width());
    }
    // PlaceBars shows the chosen bars, and the size it returns becomes m_viewSize for the picture.
    m_viewSize = m_window->PlaceBars(horizontal, vertical);
    QPoint offset;
    const auto axis = [&](Qt::Orientation orientation, int picture, int view, bool shown,
                          int &limit) {
        QScrollBar &bar = m_window->Bar(orientation);
        if (!shown) {
            limit = 0;
            // A picture smaller than the view gets a positive offset: view 400 and picture 300
            // give 50.
            return (view - picture) / 2; // centred
        }
        // Positions 0 .. (S - V) / 10 + 29 with a page of 30: the last one shows the end.
        limit = (picture - view) / kScrollUnit;
        // The bar's signals are blocked so that setting its range and value here emits nothing
        // while the layout is being built.
        const QSignalBlocker quiet(bar);
        bar.setRange(0, limit);
        bar.setPageStep(kScrollPage);
        bar.setValue(0);
        bar.setEnabled(limit > 0); // shown disabled when it cannot scroll
        return 0;
    };
    int limitX = 0, limitY = 0;
    offset.setX(axis(Qt::Horizontal, scaled.width(), m_viewSize.width(), horizontal, limitX));
    offset.setY(axis(Qt::Vertical, scaled.height(), m_viewSize.height(), vertical, limitY));
    // Every layout returns a scrollable picture to its top-left, which matches the bar values
    // reset to 0 above.
    m_scrollLimit = QSize(limitX, limitY);
    SetOffset(offset);
}

void CQtView::LayoutBrowser()
{
    // The browser always shows its vertical bar, disabled when the grid fits.
    m_viewSize = m_window->PlaceBars(false, true);
    // Layout resets the browser's scroll to 0, which matches the bar value set below; the hover
    // frame is cleared because cell positions may have moved.
    m_browser.Layout(m_viewSize, int(m_effects.Nodes().size()));
    m_browser.SetHover(QRectF());
    m_browser.Draw(m_document->EffectThumbnail(), m_effects.Nodes(), m_effect.id);
    QScrollBar &bar = m_window->Bar(Qt::Vertical);
    const QSignalBlocker quiet(bar);
    bar.setRange(0, m_browser.ScrollLimit());
    bar.setPageStep(kScrollPage);
    bar.setValue(0);
    bar.setEnabled(m_browser.ScrollLimit() > 0);
}

void CQtView::Scrolled(Qt::Orientation orientation, int position)
{
    // The browser bar counts pixels (its range is ScrollLimit), so its position is passed through
    // directly, negated.
    if (m_mode == kModeEffect) {
        if (orientation == Qt::Vertical)
            m_browser.ScrollTo(-position);
    } else {
        QPoint offset = m_offset;
        if (orientation == Qt::Horizontal)
            offset.setX(-kScrollUnit * std::clamp(position, 0, m_scrollLimit.width()));
        else
            offset.setY(-kScrollUnit * std::clamp(position, 0, m_scrollLimit.height()));
        SetOffset(offset);
    }
    Repaint();
}

void CQtView::Wheel(Qt::Orientation orientation, int steps)
{
    if (!m_window)
        return;
    QScrollBar &bar = m_window->Bar(orientation);
    if (!bar.isVisible() || !bar.isEnabled())
        return;
    // Wheel only moves the bar, which clamps the value to its range. A positive step scrolls
    // toward the start, by 3 units (30 pixels) for the picture or 40 pixels in the browser.
    bar.setValue(bar.value() - steps * (m_mode == kModeEffect ? kBrowserWheel : kWheelUnits));
}

// ---- Painting ----------------------------------------------------------------------------------

void CQtView::Paint(QPainter &painter)
{
    const QSize client = m_window->ClientSize();
    if (client.isEmpty())
        return;
    // m_frame is reallocated only when the client size changes; every paint refills it with the
    // background first.
    if (m_frame.size() != client)
        m_frame = QImage(client, QImage::Format_ARGB32_Premultiplied);
    m_frame.fill(kBackground);
    {
        // The inner painter must end before m_frame is drawn onto the window, hence the block
        // scope.
        QPainter frame(&m_frame);
        if (m_mode == kModeEffect)
            m_browser.Paint(frame);
        else
            PaintPicture(frame);
    }
    painter.drawImage(0, 0, m_frame);
}

void CQtView::PaintPicture(QPainter &painter)
{
    // Only a CQtImageImp can be drawn; any other image, or no document, leaves only the
    // background.
    const auto *shown = dynamic_cast<const CQtImageImp *>(m_document ? m_document->Shown() : nullptr);
    if (!shown)
        return;
    painter.save();
    // Smoothing is used only when shrinking, so enlarged pixels stay sharp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1.0);
    painter.scale(m_zoom, m_zoom);
    // The painter is scaled, so the view-pixel offset is divided by the zoom: an offset of (50,
    // 20) at zoom 2 draws at (25, 10) in picture units.
    painter.drawImage(QPointF(m_offset) / m_zoom, shown->Picture());
    painter.restore();
    // The selection is drawn after restore because it is already in view pixels.
    if (m_mode == kModeCrop && !IsEmptyCropSelection(m_selection)) {
        painter.setPen(QPen(QColor::fromRgba(kSelectionColor), 1.0, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_selection);
    }
}

// ---- Mouse and keys ----------------------------------------------------------------------------

void CQtView::MousePress(QPoint point, Qt::KeyboardModifiers modifiers)
{
    switch (m_mode) {
    case kModeCrop:
        CropPress(point);
        break;
    case kModeEffect:
        BrowserPick(point);
        break;
    default:
        // While placing text, a click either commits the open entry or opens an empty one at the
        // click. In mode none, or in text mode when not placing, the click selects texts and
        // starts a drag.
        if (m_mode == kModeText && m_placing) {
            if (m_entryShown)
                CommitEntry();
            else
                OpenEntry(point, QString());
        } else {
            TextPress(point, modifiers);
        }
        break;
    }
}

void CQtView::MouseMove(QPoint point, bool buttonHeld)
{
    // Without a drag, or once the button is no longer held, a move only updates the cursor and, in
    // the browser, the hover frame.
    if (!m_dragging || !buttonHeld) {
        UpdateCursor(point);
        if (m_mode == kModeEffect)
            BrowserHover(point);
        return;
    }
    if (m_mode == kModeCrop)
        CropMove(point);
    else if (m_mode != kModeEffect)
        TextDrag(point);
}

void CQtView::MouseRelease(QPoint point)
{
    if (!m_dragging)
        return;
    // Only modes none and text can record a text move, but every mode clears the drag state and
    // cursor afterwards.
    if (m_mode == kModeNone || m_mode == kModeText)
        TextRelease(point);
    m_dragging = false;
    m_cropDrag = kCropDragNone;
    m_dragIds.clear();
    m_dragStarts.clear();
    UpdateCursor(point);
}

void CQtView::MouseDoubleClick(QPoint point)
{
    switch (m_mode) {
    case kModeCrop:
        if (!IsEmptyCropSelection(m_selection))
            CommitCrop();
        break;
    case kModeEffect:
        // An id of -1 means nothing is picked, so there is nothing to commit.
        if (m_effect.id != -1) {
            EndEffect(true);
            Notify(VEXA_NOTIFY_EFFECT, kNotifyCommitted);
        }
        break;
    case kModeText:
        // Outside text mode a text is only selected; it is edited again in text mode.
        if (!m_placing) {
            // The hit test uses shown-picture coordinates, not view pixels.
            const int id = m_document->HitTest(ViewToShown(point));
            if (id != -1)
                Reedit(id);
        }
        break;
    default:
        break;
    }
}

bool CQtView::KeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    // Delete, Return and Escape count as used in every mode even when they do nothing. Ctrl+R and
    // Ctrl+Z count as used whenever Control is held, even with nothing to redo or undo.
    const bool control = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        DeleteSelText();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_mode == kModeCrop && !IsEmptyCropSelection(m_selection))
            CommitCrop();
        return true;
    case Qt::Key_Escape:
        if (m_mode == kModeCrop) {
            m_selection = QRectF();
            Repaint();
            Notify(VEXA_NOTIFY_CROP, kNotifyCleared);
        }
        return true;
    case Qt::Key_R:
        if (control && m_history.CanRedo())
            Redo();
        return control;
    case Qt::Key_Z:
        if (control && m_history.CanUndo())
            Undo();
        return control;
    default:
        return false;
    }
}

void CQtView::UpdateCursor(QPoint point)
{
    if (!m_window)
        return;
    QCursor cursor(Qt::ArrowCursor);
    if (m_mode == kModeCrop) {
        switch (CropHandleAt(m_selection, point)) {
        case kCropDragTop:
        case kCropDragBottom: cursor = QCursor(Qt::SizeVerCursor); break;
        case kCropDragLeft:
        case kCropDragRight: cursor = QCursor(Qt::SizeHorCursor); break;
        case kCropDragMove: cursor = QCursor(Qt::OpenHandCursor); break;
        // Off every handle, including when there is no selection, the crop cursor is shown.
        default: cursor = CropCursor(); break;
        }
    } else if (m_mode == kModeText && m_placing) {
        cursor = QCursor(Qt::IBeamCursor);
    } else if (m_mode != kModeEffect && m_document->HitTest(ViewToShown(point)) != -1) {
        cursor = QCursor(Qt::SizeAllCursor);
    }
    m_window->setCursor(cursor);
}

// ---- Crop --------------------------------------------------------------------------------------

void CQtView::CropPress(QPoint point)
{
    m_cropDrag = CropHandleAt(m_selection, point);
    // A press off every handle starts a new rectangle from the press point.
    if (m_cropDrag == kCropDragNone)
        m_cropDrag = kCropDragNew;
    m_dragging = true;
    m_dragStart = point;
    // Each move recomputes the shape from this press-time selection and press point rather than
    // from the last move.
    m_selectionAtDragStart = m_selection;
    if (m_cropDrag == kCropDragMove && m_window)
        m_window->setCursor(Qt::ClosedHandCursor);
}

void CQtView::CropMove(QPoint point)
{
    m_selection = DragCropSelection(m_cropDrag, m_selectionAtDragStart, m_dragStart, point,
                                    PictureRect());
    // A new rectangle is reported only once it has area, so a click with no movement sends
    // nothing.
    if (m_cropDrag != kCropDragNew || !IsEmptyCropSelection(m_selection))
        Notify(VEXA_NOTIFY_CROP, PackCropSelection(m_selection, m_offset, m_zoom));
    Repaint();
}

void CQtView::CommitCrop()
{
    m_dragging = false;
    EndCrop(true);
    Notify(VEXA_NOTIFY_CROP, kNotifyCommitted);
}

// ---- Texts -------------------------------------------------------------------------------------

void CQtView::NotifySelectedFont(const FontInfo &font)
{
    const FontInfo copy = font; // valid during the call
    // The notification value is the local copy's address cast to an integer, so a receiver must
    // copy the font before Notify returns.
    Notify(VEXA_NOTIFY_TEXT_SEL, int64_t(reinterpret_cast<intptr_t>(&copy)));
}

void CQtView::TextPress(QPoint point, Qt::KeyboardModifiers modifiers)
{
    CTextList &texts = m_document->Texts();
    const int hit = m_document->HitTest(ViewToShown(point));
    bool deselected = false;
    // Control-click on a text adds it to the selection; a plain click, or any click off a text,
    // clears the selection first.
    if (!(modifiers & Qt::ControlModifier) || hit == -1)
        deselected = texts.DeselectAll();
    if (CTextLayer *layer = hit != -1 ? texts.Find(hit) : nullptr) {
        layer->selected = true;
        NotifySelectedFont(layer->font);
        m_document->Changed();
    } else if (deselected) {
        Notify(VEXA_NOTIFY_TEXT_SEL, kNotifyCommitted);
        m_document->Changed();
    }
    m_dragging = true;
    m_dragStart = point;
    m_offsetAtDragStart = m_offset;
    m_hitLayer = hit;
    m_layersMoved = false;
    // Every selected text follows the drag, not only the hit one. Their press-time positions are
    // kept in the same order as m_dragIds.
    m_dragIds = texts.SelectedIds();
    m_dragStarts.clear();
    for (int id : m_dragIds) {
        const CTextLayer *layer = texts.Find(id);
        m_dragStarts.emplace_back(layer->x, layer->y);
    }
}

QPointF CQtView::SourceMove(QPoint point) const
{
    // Both ends go from view to shown to source coordinates, so the move is in source-picture
    // pixels whatever the zoom and scroll.
    const QPointF from = m_document->ShownToSource(ViewToShown(m_dragStart));
    const QPointF to = m_document->ShownToSource(ViewToShown(point));
    return QPointF(float(to.x() - from.x()), float(to.y() - from.y()));
}

void CQtView::TextDrag(QPoint point)
{
    // Texts follow when the press hit one, or in text mode when any are selected. Otherwise a drag
    // pans in mode none and does nothing in text mode.
    const bool follow = m_hitLayer != -1 || (m_mode == kModeText && !m_dragIds.empty());
    if (!follow) {
        if (m_mode == kModeNone)
            Pan(point);
        return;
    }
    const QPointF move = SourceMove(point);
    // Each move sets positions from the press-time positions plus the whole move, overwriting the
    // last step instead of adding to it.
    for (size_t i = 0; i < m_dragIds.size(); ++i)
        if (CTextLayer *layer = m_document->Texts().Find(m_dragIds[i])) {
            layer->x = m_dragStarts[i].x() + move.x();
            layer->y = m_dragStarts[i].y() + move.y();
        }
    m_layersMoved = true;
    m_document->Changed();
}

void CQtView::TextRelease(QPoint point)
{
    if (!m_layersMoved)
        return;
    const QPointF move = SourceMove(point);
    // Example: a move of (0.6, 0.4) is dropped, while (1.0, 0) becomes an undoable command built
    // from the press-time positions and the move.
    if (std::fabs(move.x()) >= 1 || std::fabs(move.y()) >= 1) {
        auto command = std::make_unique<CMoveTextCommand>(*m_document);
        command->Execute(m_dragIds, m_dragStarts, move);
        Push(std::move(command));
        return;
    }
    // A move under one picture pixel is not recorded, so the texts stay where they were.
    for (size_t i = 0; i < m_dragIds.size(); ++i)
        if (CTextLayer *layer = m_document->Texts().Find(m_dragIds[i])) {
            layer->x = m_dragStarts[i].x();
            layer->y = m_dragStarts[i].y();
        }
    m_document->Changed();
}

void CQtView::Pan(QPoint point)
{
    // wanted is the press-time offset plus the mouse travel. An axis moves only when the picture
    // is more than one pixel larger than the view, clamped between -10·limit and 0; a limit of 60
    // allows -600 to 0.
    const QPoint wanted = point - m_dragStart + m_offsetAtDragStart;
    QPoint offset = m_offset;
    const QSize scaled(ScaledLength(m_pictureSize.width(), m_zoom),
                       ScaledLength(m_pictureSize.height(), m_zoom));
    if (scaled.width() > m_viewSize.width() + 1)
        offset.setX(std::clamp(wanted.x(), -kScrollUnit * m_scrollLimit.width(), 0));
    if (scaled.height() > m_viewSize.height() + 1)
        offset.setY(std::clamp(wanted.y(), -kScrollUnit * m_scrollLimit.height(), 0));
    if (offset == m_offset)
        return;
    SetOffset(offset);
    if (m_window) {
        // The bars follow the offset by integer division: an offset of -75 puts the bar at 7.
        m_window->SetBarPosition(Qt::Horizontal, -offset.x() / kScrollUnit);
        m_window->SetBarPosition(Qt::Vertical, -offset.y() / kScrollUnit);
    }
    Repaint();
}

void CQtView::Reedit(int id)
{
    CTextList &texts = m_document->Texts();
    const CTextLayer *layer = texts.Find(id);
    if (!layer)
        return;
    m_dragging = false;
    // The index and a copy of the layer are taken while it still exists, and the caption is copied
    // at 574 before RemoveLayer, which may invalidate layer.
    m_pendingIndex = texts.IndexOf(id);
    m_pending = *layer;
    m_font = layer->font;
    m_placing = true;
    // The entry opens where the text shows: at the top-left corner of its shown rectangle.
    QPointF corner(1e300, 1e300);
    // All four corners go through SourceToShown, and the smallest x and y give the shown
    // rectangle's top-left even if the mapping swaps or mirrors corners. Starting at 1e300 lets
    // the first corner always win.
    for (const QPointF &p : {QPointF(layer->x, layer->y), QPointF(layer->x + layer->width, layer->y),
                             QPointF(layer->x, layer->y + layer->height),
                             QPointF(layer->x + layer->width, layer->y + layer->height)}) {
        const QPointF shown = m_document->SourceToShown(p);
        corner = QPointF(std::min(corner.x(), shown.x()), std::min(corner.y(), shown.y()));
    }
    // Shown pixels become view pixels as zoom times the point plus the offset.
    const QPoint at = (corner * m_zoom + QPointF(m_offset)).toPoint();
    const QString caption = QString::fromStdU16String(layer->caption);
    m_document->RemoveLayer(id);
    if (m_window)
        OpenEntry(at - m_window->Entry().TextOffset(), caption);
    Notify(VEXA_NOTIFY_TEXT_SEL, kNotifyCommitted);
    Notify(VEXA_NOTIFY_TEXT_SEL, 0);
}

void CQtView::OpenEntry(QPoint at, const QString &text)
{
    if (!m_window)
        return;
    m_entryShown = true;
    EntryFontChanged();
    m_window->Entry().Open(at, text);
}

std::u16string CQtView::EntryText() const
{
    return m_window ? m_window->Entry().toPlainText().toStdU16String() : std::u16string();
}

QPointF CQtView::EntryOrigin() const
{
    return m_window ? QPointF(m_window->Entry().TextOrigin()) : QPointF();
}

void CQtView::HideEntry()
{
    if (!m_window)
        return;
    CEntryBox &entry = m_window->Entry();
    // Focus is read before hide(), since hiding a focused widget moves focus elsewhere; it is then
    // given back to the view window.
    const bool hadFocus = entry.hasFocus();
    entry.hide();
    entry.clear();
    if (hadFocus)
        m_window->setFocus(Qt::OtherFocusReason);
    Repaint();
}

void CQtView::EntryFontChanged()
{
    if (!m_window)
        return;
    FontInfo screen = m_font;
    // The entry shows text at screen size: a 12-point font at zoom 1.5 shows at 18.
    screen.size = float(m_font.size * m_zoom);
    m_window->Entry().SetScreenFont(MakeQtFont(screen), QColor::fromRgb(m_font.color));
}

// ---- Effect browser ----------------------------------------------------------------------------

void CQtView::BrowserOpened()
{
    if (!m_window)
        return;
    LayoutBrowser();
    m_browser.ClearFrames();
}

void CQtView::BrowserPreview(CEffectInfo &node)
{
    if (m_window)
        m_browser.Preview(m_document->EffectThumbnail(), node, m_effect);
}

void CQtView::BrowserClosed()
{
    // Leaving the browser lays the picture out again, which resets the bars the browser used.
    if (m_window)
        LayoutPicture();
}

void CQtView::BrowserHover(QPoint point)
{
    const int index = m_browser.NodeAt(point, m_effects.Nodes());
    const QRectF frame = index < 0 ? QRectF() : m_browser.FrameOf(m_effects.Nodes()[size_t(index)]);
    // Repaints only when the hovered frame actually changes.
    if (frame == m_browser.HoverFrame())
        return;
    m_browser.SetHover(frame);
    Repaint();
}

void CQtView::BrowserPick(QPoint point)
{
    std::vector<CEffectInfo> &nodes = m_effects.Nodes();
    // The values tried on the current effect stay with its node.
    if (CEffectInfo *current = m_effect.id != -1 ? m_effects.Find(m_effect.id) : nullptr) {
        // Before the pick changes, the values tried on the current effect are stored as its node's
        // defaults, so NodeRecord gives them back when that node is picked again.
        const int32_t values[] = {m_effect.param1, m_effect.param2, m_effect.param3};
        for (int i = 0; i < current->parameterCount; ++i)
            current->parameters[i].defaultValue = values[i];
    }
    const int index = m_browser.NodeAt(point, nodes);
    // A click outside every cell clears the pick, and id -1 then marks no effect.
    if (index < 0) {
        m_browser.SetSelection(QRectF());
        m_effect.id = -1;
        Notify(VEXA_NOTIFY_EFFECT, 0);
    } else {
        const CEffectInfo &node = nodes[size_t(index)];
        m_browser.SetSelection(m_browser.FrameOf(node));
        m_effect = NodeRecord(node);
        // The parameter count is passed only for nodes whose entry has an enumerator; other nodes
        // pass 0.
        Notify(VEXA_NOTIFY_EFFECT,
               EffectPickValue(&m_effect, node.entry.enumerator ? node.parameterCount : 0));
    }
    Repaint();
}
