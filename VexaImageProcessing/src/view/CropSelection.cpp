/*
 * Works on the crop selection in view pixels: the empty test, the handle hit test, the reshaping
 * on each drag move, and the packed value sent in notifications. CropHandleAt chooses the CropDrag
 * kind at a press, and DragCropSelection applies that kind on every move, always starting from the
 * selection at the press.
 */
#include "CropSelection.h"

#include <algorithm>

namespace {

constexpr double kEmpty = 1.1920929e-7;

// Half-open: the right and bottom edges belong to the next rectangle.
bool Contains(double x, double y, double w, double h, QPointF p)
{
    return x <= p.x() && p.x() < x + w && y <= p.y() && p.y() < y + h;
}

} // namespace

bool IsEmptyCropSelection(const QRectF &selection)
{
    // A rectangle with negative, zero or tiny width or height counts as empty.
    return !(selection.width() > kEmpty && selection.height() > kEmpty);
}

CropDrag CropHandleAt(const QRectF &r, QPointF p)
{
    if (IsEmptyCropSelection(r))
        return kCropDragNone;
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Example with selection (100, 100, 200, 50): the top band covers x 102..298 and y 100..104.
    // Bottom and right bands straddle their edge by 2 pixels either side, top and left bands lie
    // just inside, and the exact corners grab nothing.
    if (Contains(x + 2, y, w - 4, 4, p))
        return kCropDragTop;
    if (Contains(x + 2, y + h - 2, w - 4, 4, p))
        return kCropDragBottom;
    if (Contains(x, y + 2, 4, h - 4, p))
        return kCropDragLeft;
    if (Contains(x + w - 2, y + 2, 4, h - 4, p))
        return kCropDragRight;
    if (Contains(x + 2, y + 2, w - 4, h - 4, p))
        return kCropDragMove;
    return kCropDragNone;
}

QRectF DragCropSelection(CropDrag kind, const QRectF &start, QPoint startPoint, QPoint current,
                         const QRectF &picture)
{
    const int dx = current.x() - startPoint.x(), dy = current.y() - startPoint.y();
    QRectF r = start;
    switch (kind) {
    case kCropDragTop: {
        // d is capped so at least one pixel stays: with height 50, a drag down of 80 gives d = 49
        // and height 1. setTop keeps the bottom edge fixed.
        const double d = std::min<double>(dy, r.height() - 1);
        r.setTop(r.top() + d);
        break;
    }
    case kCropDragBottom:
        // Shrinking is limited to height - 1, so height 50 dragged up by 80 keeps a height of 1.
        r.setHeight(r.height() + std::max<double>(dy, -(r.height() - 1)));
        break;
    case kCropDragLeft: {
        const double d = std::min<double>(dx, r.width() - 1);
        r.setLeft(r.left() + d);
        break;
    }
    case kCropDragRight:
        r.setWidth(r.width() + std::max<double>(dx, -(r.width() - 1)));
        break;
    case kCropDragMove:
        // A moved selection returns without being cut to the picture, so its size is kept.
        r.translate(dx, dy);
        // Pushed back inside the picture: the left and top edges first, then right and bottom.
        if (r.left() < picture.left())
            r.moveLeft(picture.left());
        if (r.top() < picture.top())
            r.moveTop(picture.top());
        if (r.right() > picture.right())
            r.moveRight(picture.right());
        if (r.bottom() > picture.bottom())
            r.moveBottom(picture.bottom());
        return r;
    case kCropDragNew:
        // Taking the smaller corner and the absolute deltas lets a drag go in any direction: a
        // start of (50, 40) and a current point of (20, 60) give (20, 40, 30, 20).
        r = QRectF(std::min(startPoint.x(), current.x()), std::min(startPoint.y(), current.y()),
                   std::abs(dx), std::abs(dy));
        break;
    case kCropDragNone:
        return r;
    }
    // Edge drags and new rectangles are cut to the picture.
    return r.intersected(picture);
}

int64_t PackCropSelection(const QRectF &r, QPoint offset, double zoom)
{
    // Each value is truncated toward zero and its low 32 bits are kept: x 130, offset 10 and zoom
    // 2 give (130 - 10) / 2 = 60.
    const auto field = [](double value) { return uint64_t(uint32_t(int(value))); };
    const uint64_t x = field((r.x() - offset.x()) / zoom), y = field((r.y() - offset.y()) / zoom);
    const uint64_t w = field(r.width() / zoom), h = field(r.height() / zoom);
    // Each field has 16 bits; a larger value runs into the next field.
    return int64_t(x << 48 | y << 32 | w << 16 | h);
}
