#pragma once
// The web gallery: a folder that plays a published gallery in any current browser, from file://
// or a static web host, with nothing to install:
//   index.html        the player's page, titled, with the gallery data as an inline JSON block
//   player/           the player's scripts and style sheet
//   photos/0001.jpg…  the published photos, as packed, for a gallery made from a movie alone;
//   photos/640/…      a project's photos in several sizes instead (publish/WebGalleryPhotos.h)
//   thumbs/0001.jpg…  the same photos fitting 320 × 240, which the scene shows first
//   background.jpg    the background picture, when the gallery uses one and it was packed
//   music.mp3         the mixed music, when there is any
// It is made from a published movie (player movie, "*****", project XML block, data pack block),
// so the gallery maker, the stand-alone program and the screen saver write the same folder. Only
// the gallery's own texts travel into it, never a path of the machine it was made on.
//
// Shared by the gallery maker and the stand-alone stand-ins, so it needs no more than QtCore,
// QtGui's image files and pugixml. Errors are AppError; a cancelled run raises AppError("Cancel").

#include "photos/ExifDetails.h"
#include "publish/WebGalleryPhotos.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The box every thumbnail fits into.
constexpr int WebThumbnailWidth = 320;
constexpr int WebThumbnailHeight = 240;

// The blocks of a published movie, as views into its bytes.
struct TPublishedMovie {
    QByteArrayView Xml;
    QByteArrayView Pack;
};

// Finds the project XML and data pack blocks behind the player movie. The player's header gives
// a plain movie's length; a compressed player's length is stored nowhere, so the first marker
// followed by well-formed blocks is taken. Raises AppError with a message for the viewer.
TPublishedMovie ReadPublishedMovie(QByteArrayView movie);

// One file of the gallery: its name inside the folder and its bytes (a view into the movie).
struct TWebGalleryFile {
    QString Name;
    QByteArrayView Data;
};

// What a published movie holds for the web: the gallery data (without its title) and the files
// it names. Photos are "photos/NNNN.jpg" with thumbnails "thumbs/NNNN.jpg"; a photo whose block
// is missing from the pack is left out.
struct TWebGalleryContent {
    QJsonObject Data;
    std::vector<TWebGalleryFile> Photos;
    std::vector<int> Positions; // of each photo in the project's photo list
    std::vector<TWebGalleryFile> Others; // background.jpg, music.mp3
};

// Reads the project document and the pack into the gallery's content. Raises AppError when the
// document is not a gallery project or leaves no photo to show.
TWebGalleryContent WebGalleryContent(const TPublishedMovie &movie);

// A line about the gallery for search results and link previews: its title, how many photos it
// holds and the first captions.
QString WebGalleryDescription(const QString &title, const QJsonArray &photos);

// The page: the player's page template with its title placeholder replaced by `title`, escaped
// for HTML, and its data placeholder by `data` as JSON that cannot end the script block. The
// player's files are named in player/, and the first photo's thumbnail is asked for in the head.
// Where the template has places for them, the head gets the description (the data's, else
// WebGalleryDescription) and link-preview tags, and the body a plain list of links to the photos
// with their thumbnails and captions, which is the page without JavaScript. Every text is escaped.
QByteArray WebGalleryPage(const QByteArray &pageTemplate, const QString &title, const QJsonObject &data);

// The player's files its page template (index.html) names, in the order the page loads them. The
// page is the one list of the player's files: the web gallery copies what it names, the web page
// and the one-file gallery carry it.
struct TPlayerFiles {
    QStringList Styles;  // style sheets
    QStringList Scripts; // scripts, in the order they run
};
TPlayerFiles PlayerFilesNamedBy(const QByteArray &pageTemplate);

// One photo of the project the gallery is published from.
struct TWebPhotoSource {
    QString Picture;       // the file its sizes are made from: its edited copy, else its original
    TPhotoDetails Details; // from its original's EXIF
};

struct TWebGalleryOptions {
    // The page title: the project's name.
    QString Title;
    // The player: index.html (the page template) and the files beside it that it names. A Qt
    // resource folder (":/…") does as well as a folder on disk.
    QString PlayerFolder;
    // The gallery asks for full screen at the first gesture (the screen saver).
    bool FullScreen = false;
    // The project's photos, in the order of its photo list, and how to scale them. Without them
    // (a gallery made from a movie alone) the packed photos are published as they are.
    std::vector<TWebPhotoSource> Sources;
    TScalePhoto ScalePhoto;
    // The viewer sees each photo's details (Sources' Details).
    bool PhotoDetails = false;
    // The viewer may download each photo in its largest size.
    bool AllowDownload = false;
    // Polled between photos; true cancels.
    std::function<bool()> Cancelled;
    // 0..100 as the photos are written, on the calling thread.
    std::function<void(int percent)> Progress;
};

// Writes the web gallery of `movie` (a published movie's bytes) as the folder `target`. The folder
// is made in a partial folder beside the target (PartialFolder.h) and swapped into place at the
// end, so a failed, cancelled or killed run leaves no half folder and an earlier gallery as it
// was. An existing target is replaced only when it is an empty folder or a web gallery holding
// nothing but what its manifest lists (GalleryFolder.h); anything else there is kept and the run
// fails with the reason.
void MakeWebGallery(QByteArrayView movie, const QString &target, const TWebGalleryOptions &options);

// True when `folder` looks like a web gallery (its index.html has the gallery data block), the
// way the preview finds its own.
bool IsWebGalleryFolder(const QString &folder);

// True when a web gallery may be written at `path`: nothing is there, an empty folder, or a web
// gallery that holds only what it wrote (WebGalleryReplaceProblem tells why not).
bool MayHoldWebGallery(const QString &path);
