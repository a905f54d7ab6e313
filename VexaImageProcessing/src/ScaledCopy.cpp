/*
 * Makes a transparent image of the requested size and draws the whole source into it, scaled to
 * fit the box with sourceSize's proportions and centred on the other axis.
 */
#include "ScaledCopy.h"

#include "ImageLog.h"

std::unique_ptr<CQtImageImp> ScaledCopy(CQtImageImp &source, QSize size, QSize sourceSize)
{
    auto copy = std::make_unique<CQtImageImp>();
    if (!copy->Create(size.width(), size.height(), kPixelFormatARGB32)) {
        ImageLog("error size: %dx%d", size.width(), size.height());
        return nullptr;
    }
    const double w = sourceSize.width(), h = sourceSize.height();
    const double boxWidth = size.width(), boxHeight = size.height();
    VexaRectF dest{};
    // Cross products pick the limiting axis: a 400x200 picture in a 100x100 box fails the test, so
    // dest is 100x50 at y 25.
    if (w * boxHeight < h * boxWidth) {
        dest.height = boxHeight;
        dest.width = w * boxHeight / h;
        dest.x = (boxWidth - dest.width) / 2;
    } else {
        dest.width = boxWidth;
        dest.height = h * boxWidth / w;
        dest.y = (boxHeight - dest.height) / 2;
    }
    // The decoded image's own size; only the shape comes from sourceSize.
    const VexaRectF whole{0, 0, double(source.GetWidth()), double(source.GetHeight())};
    if (!copy->DrawImageRect(&source, dest, whole, kInterpolationBicubic))
        return nullptr;
    return copy;
}
