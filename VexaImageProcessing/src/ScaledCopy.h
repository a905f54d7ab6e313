#pragma once
// A picture fitted into a box of its own: scaled to fill the box along one axis, centred along
// the other, transparent around it.

#include "CQtImageImp.h"

#include <QSize>

#include <memory>

// A copy of source in a new transparent image of the given size; sourceSize is the picture's
// full size when source was decoded smaller. Null (and "error size: %dx%d" logged) when an
// image of that size cannot be made.
std::unique_ptr<CQtImageImp> ScaledCopy(CQtImageImp &source, QSize size, QSize sourceSize);
