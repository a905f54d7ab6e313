#pragma once
// Pictures held in memory under the path of a file that is still being written. The editor UI is
// shown the held picture in place of the file, so a photo can appear before its thumbnail exists.
// Safe to use from any thread.

#include <QImage>
#include <QString>

void HoldPicture(const QString &path, const QImage &picture);
void ReleasePicture(const QString &path);
// The picture held under `path`; a null image when none is.
QImage HeldPicture(const QString &path);
