/*
 * Keeps the effect grid drawn once into m_bitmap: each cell shows the thumbnail with that node's
 * effect applied through VexaDoEffect, plus its name. Paint shows the bitmap at the scroll offset
 * with the hover and selection frames on top. Layout must run first, because it sets the column
 * count, grid height and bitmap; Draw does nothing until the bitmap exists. Draw stores each
 * node's cell in bitmap coordinates, which NodeAt, FrameOf and Preview use. m_scroll lies between
 * -ScrollLimit() and 0 and converts between view and bitmap coordinates.
 */
#include "EffectBrowser.h"

#include "CQtImageImp.h"
#include "ImageDocument.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr QRgb kBackground = 0xFFE5E5E5u;
constexpr QRgb kThumbnailFrame = 0xFFF9F8F2u;
constexpr QRgb kFrameColor = 0xFF0000FFu;
constexpr int kNameHeight = 18;
constexpr int kGridMargin = 20;
constexpr double kEmpty = 1.1920929e-7;

bool IsEmptyFrame(const QRectF &frame)
{
    return !(frame.width() > kEmpty && frame.height() > kEmpty);
}

const QImage *PictureOf(CVexaImageImp *image)
{
    auto *picture = dynamic_cast<CQtImageImp *>(image);
    return picture ? &picture->Picture() : nullptr;
}

QFont NameFont()
{
    FontInfo info = DefaultFontInfo();
    info.size = 10;
    return MakeQtFont(info);
}

} // namespace

EffectParams NodeRecord(const CEffectInfo &node)
{
    // Parameters past parameterCount stay 0.
    EffectParams record{node.entry.id, 0, 0, 0};
    int32_t *values[] = {&record.param1, &record.param2, &record.param3};
    for (int i = 0; i < node.parameterCount; ++i)
        *values[i] = node.parameters[i].defaultValue;
    return record;
}

void CEffectBrowser::Layout(QSize view, int nodeCount)
{
    m_view = view;
    // There is always at least one column, even when the view is narrower than a cell plus the
    // margin.
    m_columns = std::max(1, (view.width() - kGridMargin) / kCellWidth);
    m_gridHeight = kCellHeight * (nodeCount + m_columns - 1) / m_columns;
    m_scroll = 0;
    // The bitmap is at least as tall as both the view and the grid, and never 0 in either side.
    const QSize size(std::max(1, view.width()), std::max({1, view.height(), m_gridHeight}));
    if (m_bitmap.size() != size)
        m_bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
}

QPoint CEffectBrowser::CellOrigin(int index) const
{
    return QPoint(index % m_columns * kCellWidth, index / m_columns * kCellHeight);
}

void CEffectBrowser::DrawThumbnail(const QImage &thumbnail, const EffectParams &record,
                                   QPoint origin)
{
    // bits() on the non-const cell detaches it from the thumbnail, so the effect writes only into
    // this cell's copy.
    QImage cell = thumbnail.convertToFormat(QImage::Format_ARGB32);
    ::EffectImage pixels{cell.bits(), cell.width(), cell.height(), int32_t(cell.bytesPerLine()),
                         int32_t(cell.sizeInBytes()), {}};
    VexaDoEffect(&pixels, nullptr, &record);
    QPainter painter(&m_bitmap);
    // The thumbnail sits 4 pixels in from the cell's left edge, at the cell's top, with its name
    // drawn below it.
    const QRect place(origin.x() + 4, origin.y(), kEffectThumbnailWidth, kEffectThumbnailHeight);
    painter.fillRect(place, QColor::fromRgba(kBackground));
    painter.drawImage(place.topLeft(), cell);
    painter.setPen(QPen(QColor::fromRgba(kThumbnailFrame), 1.0));
    painter.drawRect(QRectF(place));
}

void CEffectBrowser::Draw(CVexaImageImp *thumbnail, std::vector<CEffectInfo> &nodes,
                          int currentId)
{
    if (m_bitmap.isNull())
        return; // not laid out yet
    m_bitmap.fill(kBackground);
    const QImage *picture = PictureOf(thumbnail);
    const QFont font = NameFont();
    for (size_t i = 0; i < nodes.size(); ++i) {
        CEffectInfo &node = nodes[i];
        const QPoint origin = CellOrigin(int(i));
        if (picture)
            DrawThumbnail(*picture, NodeRecord(node), origin);
        {
            QPainter painter(&m_bitmap);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(origin.x(), origin.y() + kEffectThumbnailHeight, kCellWidth,
                                    kNameHeight),
                             Qt::AlignCenter, QString::fromUtf16(node.entry.name));
        }
        // Cells are kept in bitmap coordinates, independent of the scroll.
        node.cell = QRectF(origin.x(), origin.y(), kCellWidth, kCellHeight);
        // The selection frame is restored for the node whose id matches the current effect.
        if (node.entry.id == currentId)
            m_selection = FrameOf(node);
    }
}

void CEffectBrowser::Preview(CVexaImageImp *thumbnail, const CEffectInfo &node,
                             const EffectParams &record)
{
    const QImage *picture = PictureOf(thumbnail);
    // Redraws only this node's cell, with the values being tried instead of the node's defaults.
    if (picture && !m_bitmap.isNull())
        DrawThumbnail(*picture, record, node.cell.topLeft().toPoint());
}

int CEffectBrowser::NodeAt(QPointF viewPoint, const std::vector<CEffectInfo> &nodes) const
{
    // The view point is moved into bitmap coordinates: view y 50 with a scroll of -120 tests
    // bitmap y 170.
    const QPointF p(viewPoint.x(), viewPoint.y() - m_scroll);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const QRectF &cell = nodes[i].cell;
        if (cell.left() <= p.x() && p.x() < cell.right() && cell.top() <= p.y() &&
            p.y() < cell.bottom())
            return int(i);
    }
    return -1;
}

QRectF CEffectBrowser::FrameOf(const CEffectInfo &node) const
{
    // This is the reverse of NodeAt: the cell is inset 4 pixels on the left and top, shrunk by 8
    // in each side, and shifted by the scroll into view coordinates.
    return QRectF(node.cell.x() + 4, node.cell.y() + m_scroll, node.cell.width() - 8,
                  node.cell.height() - 8);
}

int CEffectBrowser::ScrollLimit() const
{
    return std::max(0, m_gridHeight - m_view.height());
}

void CEffectBrowser::ScrollTo(int offset)
{
    // The hover and selection frames are in view coordinates, so they move by the same amount as
    // the scroll; empty ones stay empty.
    offset = std::clamp(offset, -ScrollLimit(), 0);
    const double moved = offset - m_scroll;
    m_scroll = offset;
    if (!IsEmptyFrame(m_selection))
        m_selection.translate(0, moved);
    if (!IsEmptyFrame(m_hover))
        m_hover.translate(0, moved);
}

void CEffectBrowser::Paint(QPainter &painter) const
{
    // The bitmap is drawn at y = m_scroll, so rows scrolled past the top fall outside the view.
    painter.drawImage(QPoint(0, m_scroll), m_bitmap);
    if (!IsEmptyFrame(m_hover)) {
        painter.setPen(QPen(QColor::fromRgba(kFrameColor), 1.0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_hover);
    }
    if (!IsEmptyFrame(m_selection)) {
        painter.setPen(QPen(QColor::fromRgba(kFrameColor), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_selection);
    }
}
