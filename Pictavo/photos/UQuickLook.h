#pragma once
// A first look at a photo for the photo grid, made in a fraction of the time its thumbnail takes:
// the small picture that cameras embed in a JPEG's EXIF block, turned as the photo is turned, when
// it has the photo's shape; else the picture decoded at reduced size (JPEG scales while it
// decodes). Both are only shown; the thumbnail that is stored is made from the photo itself.

#include <QImage>
#include <QSize>
#include <QString>

// The first look at the picture file `path`, at most about `box` when it is decoded; a null
// image when the file is no picture that can be read.
QImage QuickLook(const QString &path, QSize box);
