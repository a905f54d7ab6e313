#pragma once
// The web-gallery output of the gallery maker: after the publish stages wrote the movie, the
// worker turns it into a web gallery folder, for the web-gallery kind at the output path and for
// the preview in PreviewGalleryFolder() (platform/FileLocations.h), which the browser then opens.

#include "publish/WebGalleryPhotos.h"

#include <QString>
#include <QUrl>
#include <cstdint>

class TProgressReceiver;
class TProjItem;

// The page title of the project's gallery: the project file's name, or for an untitled project the
// gallery folder's name.
QString WebGalleryTitle(const TProjItem &project, const QString &folder);

// Writes the web gallery of the published movie `movie` to `folder` with the program folder's
// player, reporting progress within stage 3 and stopping at the project's cancel request.
void WriteProjectWebGallery(TProjItem &project, const QString &movie, const QString &folder, TProgressReceiver &progress);

// The photos' scaler of a project's gallery: the image library's re-encode at JPEG `quality`, as
// for the packed photos, so orientation and quality match theirs.
TScalePhoto PublishedPhotoScaler(int quality);

// The address of a web gallery's page.
QUrl WebGalleryPageUrl(const QString &folder);
