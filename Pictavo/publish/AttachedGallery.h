#pragma once
// The gallery a stand-alone program or a screen saver carries beside its movie
// (GalleryBundleFormat.h): the movie's web gallery folder, made here where the toolkit
// is at hand, so that the small host programs only write it out; and for the screen saver the
// list of its photos as JPEG pictures with their captions, which it draws itself.

#include "publish/UWriteFile.h"

#include <QByteArray>
#include <QString>

class TProjItem;

// Which host the gallery is for: the screen saver's asks the browser for full screen and lists
// its slides.
enum class TAttachedHost { Program, ScreenSaver };

// The bundle, footer included, for the published movie at `moviePath`, titled `title`, with the
// program folder's gallery player. Raises AppError when the movie holds no gallery, "Cancel"
// when `cancelled` answers true.
QByteArray AttachedGallery(const QString &moviePath, const QString &title, TAttachedHost host,
                           const TCancelCheck &cancelled = {});

// The title of the gallery of `project` published to `output`: the project's name, or for an
// untitled project the output's name without extension.
QString AttachedGalleryTitle(const TProjItem &project, const QString &output);
