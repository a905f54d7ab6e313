#pragma once
// When a photo was taken: the camera's date (EXIF DateTimeOriginal), else the time the file was
// last written. Read from the start of the file only, so it is cheap enough for every import.

#include <QString>

// Local date and time as "yyyy-MM-ddTHH:mm:ss" (texts of this form sort as the times do); empty
// when the file cannot be read.
QString ReadDateTaken(const QString &path);

// The date taken as the photo grid shows it: "yyyy-MM-dd HH:mm" ("yyyy-MM-dd" at midnight).
QString ShownDateTaken(const QString &dateTaken);
