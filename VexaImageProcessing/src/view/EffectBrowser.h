#pragma once
// The effect browser: a grid of the picture's thumbnail, each cell with one effect of the list
// applied and its name under it, drawn into a bitmap as wide as the view and as tall as the
// grid, scrolled vertically, with a hover frame and a selection frame.

#include "EffectInfoList.h"

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>

class CVexaImageImp;
class QPainter;

class CEffectBrowser {
public:
    static constexpr int kCellWidth = 160, kCellHeight = 140;

    // Columns and grid height for the view and the list; the scroll offset goes back to 0 and
    // the bitmap is kept when it still has the size needed.
    void Layout(QSize view, int nodeCount);
    // Draws every cell from the thumbnail (none: background only), sets the nodes' cells and
    // puts the selection frame on the cell of currentId.
    void Draw(CVexaImageImp *thumbnail, std::vector<CEffectInfo> &nodes, int currentId);
    // Redraws one cell's picture with the effect record applied (its name stays).
    void Preview(CVexaImageImp *thumbnail, const CEffectInfo &node, const EffectParams &record);

    // The node under a view point, or -1. Cells are half-open, so a point on the line between
    // two cells belongs to the lower or right one.
    int NodeAt(QPointF viewPoint, const std::vector<CEffectInfo> &nodes) const;
    // The frame of a node's cell in view coordinates.
    QRectF FrameOf(const CEffectInfo &node) const;
    void SetHover(const QRectF &frame) { m_hover = frame; }
    void SetSelection(const QRectF &frame) { m_selection = frame; }
    void ClearFrames() { m_hover = m_selection = QRectF(); }

    // The largest scroll distance (0 when the grid fits the view).
    int ScrollLimit() const;
    // Scrolls so that the content is drawn `offset` pixels up (0 or negative, limited); the
    // frames move with the content.
    void ScrollTo(int offset);

    // The view's picture: the bitmap at the scroll offset and the two frames.
    void Paint(QPainter &painter) const;

    int Columns() const { return m_columns; }
    int GridHeight() const { return m_gridHeight; }
    int ScrollOffset() const { return m_scroll; }
    const QImage &Bitmap() const { return m_bitmap; }
    QRectF HoverFrame() const { return m_hover; }
    QRectF SelectionFrame() const { return m_selection; }

private:
    QPoint CellOrigin(int index) const;
    void DrawThumbnail(const QImage &thumbnail, const EffectParams &record, QPoint origin);

    QSize m_view;
    int m_columns = 1;
    int m_gridHeight = 0;
    int m_scroll = 0;
    QImage m_bitmap;
    QRectF m_hover, m_selection;
};

// The current values of a node's parameters as an effect record of its id.
EffectParams NodeRecord(const CEffectInfo &node);
