#pragma once
// Which files the program takes for photos and for music: the extensions it knows them by, and
// the filter of the picture open dialogs.

#include <QString>

// Whether the name ends in one of the extensions the photo and music choosers offer (any case).
bool IsPictureFile(const QString &path);
bool IsMusicFile(const QString &path);

// The filter of the picture open dialogs (photo import, background picture).
QString PictureFileFilter();
