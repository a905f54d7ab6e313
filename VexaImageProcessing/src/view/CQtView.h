#pragma once
// The editing view over Qt Widgets: the view of the editing context with a window inside the
// host's. It paints the picture at the zoom through a frame image, scrolls it, and turns mouse
// and keys into crop selections, text layers and effect picks.

#include "CropSelection.h"
#include "EffectBrowser.h"
#include "VexaView.h"

#include <QImage>
#include <QPointer>

#include <vector>

class CViewWindow;
class QPainter;

class CQtView final : public CVexaView {
public:
    // Makes the window inside parent (a QWidget under a QApplication); without one the view
    // works as its base, windowless, after logging why.
    CQtView(CNotifier notifier, void *parent);
    ~CQtView() override;

    // The view's window, or null.
    QWidget *Window() const;
    const CEffectBrowser &Browser() const { return m_browser; }

    // From the window.
    void Paint(QPainter &painter);
    void WindowResized();
    void MousePress(QPoint point, Qt::KeyboardModifiers modifiers);
    void MouseMove(QPoint point, bool buttonHeld);
    void MouseRelease(QPoint point);
    void MouseDoubleClick(QPoint point);
    // True when the key was used.
    bool KeyPress(int key, Qt::KeyboardModifiers modifiers);
    void Wheel(Qt::Orientation orientation, int steps);
    void Scrolled(Qt::Orientation orientation, int position);

    void ImageSizeChanged(int width, int height) override;
    bool ResizeCanvas(int width, int height) override;

protected:
    void Repaint() override;
    QSize ParentSize() const override;
    QSize FitArea() const override;
    void LayoutPicture() override;
    std::u16string EntryText() const override;
    QPointF EntryOrigin() const override;
    void HideEntry() override;
    void EntryFontChanged() override;
    void BrowserOpened() override;
    void BrowserPreview(CEffectInfo &node) override;
    void BrowserClosed() override;

private:
    // Moves the picture's top-left corner in the view; the crop selection and an open entry
    // move with the picture.
    void SetOffset(QPoint offset);
    // The scrolled picture in view pixels.
    QRectF PictureRect() const;
    void LayoutBrowser();
    void PaintPicture(QPainter &painter);
    void UpdateCursor(QPoint point);

    void CropPress(QPoint point);
    void CropMove(QPoint point);
    void CommitCrop();

    void TextPress(QPoint point, Qt::KeyboardModifiers modifiers);
    void TextDrag(QPoint point);
    void TextRelease(QPoint point);
    // Pans the picture by the drag in the axes where it is larger than the view.
    void Pan(QPoint point);
    // The drag's move in source-picture pixels, in single precision.
    QPointF SourceMove(QPoint point) const;
    void Reedit(int id);
    void OpenEntry(QPoint at, const QString &text);
    void NotifySelectedFont(const FontInfo &font);

    void BrowserHover(QPoint point);
    void BrowserPick(QPoint point);

    QPointer<CViewWindow> m_window;
    QImage m_frame; // the view-sized image every paint is drawn through
    CEffectBrowser m_browser;
    QSize m_scrollLimit; // image scroll range in bar units (10 pixels) per axis

    // The drag of the left button.
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_offsetAtDragStart;
    CropDrag m_cropDrag = kCropDragNone;
    QRectF m_selectionAtDragStart;
    int m_hitLayer = -1;
    std::vector<int> m_dragIds;
    std::vector<QPointF> m_dragStarts;
    bool m_layersMoved = false;
};
