#pragma once
// The crop selection's geometry in view pixels: which handle a point grabs, how each kind of
// drag reshapes the selection within the picture, and the packed rectangle that reports it.

#include <QPoint>
#include <QRectF>

#include <cstdint>

enum CropDrag : int {
    kCropDragNone = 0,
    kCropDragTop = 1,
    kCropDragBottom = 2,
    kCropDragMove = 3,
    kCropDragLeft = 4,
    kCropDragRight = 5,
    kCropDragNew = 6,
};

// A selection at most this wide or high is no selection.
bool IsEmptyCropSelection(const QRectF &selection);

// The handle of the selection under a point: its top, bottom, left and right edges (4 pixels
// wide) and its inside, tested in that order; kCropDragNone for none or an empty selection.
CropDrag CropHandleAt(const QRectF &selection, QPointF point);

// The selection after dragging by delta (whole pixels) from start, the selection when the drag
// began: edges keep at least one pixel, a moved selection stays inside the picture, and every
// other shape is cut to the picture. A new rectangle spans from the drag's start point to the
// current point.
QRectF DragCropSelection(CropDrag kind, const QRectF &start, QPoint startPoint, QPoint current,
                         const QRectF &picture);

// The selection in pixels of the shown picture (offset is the picture's top-left corner in the
// view), each field truncated and packed as x << 48 | y << 32 | width << 16 | height.
int64_t PackCropSelection(const QRectF &selection, QPoint offset, double zoom);
