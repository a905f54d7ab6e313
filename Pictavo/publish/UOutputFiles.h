#pragma once
// The products made from a published movie: the stand-alone program, the web page with its movie,
// and the screen saver. Each raises AppError on failure and leaves no partial product behind.
// Then the hand-offs that finish a publish: installing the screen saver, sending the movie.

#include "publish/UWriteFile.h"

#include <QByteArray>
#include <QString>

// The address the web page's object element installs the player from, and the player's page
// that the embed element points to.
extern const char *const FlashPlayerInstallerUrl;
extern const char *const FlashPlayerPluginPageUrl;

// Each product replaces its files only when complete, and not when `cancelled` answers true
// by then ("Cancel").

// The program file: the player program, the prepared `gallery` (AttachedGallery), the movie,
// 0xFA123456 and the movie's length, both little-endian. Replaces `output`.
void MakeProgram(const QString &movie, const QString &output, const QString &player, const QByteArray &gallery,
                 const TCancelCheck &cancelled = {});

// The page's text for movie name `name` (the page's file name without extension) and stage size.
QByteArray WebPageText(const QString &name, int width, int height);

// What the page carries after its Flash markup, so that it plays its movie where no Flash player
// runs: the gallery player of `playerFolder` and the page script `pageScript`, each as a data:
// address. Raises AppError when one of them cannot be read.
QByteArray WebPagePlayerText(const QString &playerFolder, const QString &pageScript);

// The movie beside the web page `output`: the page's name with ".swf".
QString WebPageMoviePath(const QString &output);

// Writes the web page to `output`, its Flash markup followed by the program folder's gallery player,
// and copies `movie` beside it (WebPageMoviePath). Both files are replaced, or neither.
void MakeWebPage(const QString &movie, const QString &output, int width, int height,
                 const TCancelCheck &cancelled = {});

// The screen saver: the host program with its prepared `gallery` (AttachedGallery), the movie as
// a block (4-byte big-endian length, data), and the length of what comes before that block (host
// and gallery), little-endian. False, writing nothing, when `host` does not exist.
bool MakeScreenSaver(const QString &movie, const QString &output, const QString &host, const QByteArray &gallery,
                     const TCancelCheck &cancelled = {});

// The screen saver's installation: the file is copied into the user's screen-saver folder and
// added to the user's XScreenSaver list (a message says so when no XScreenSaver runs, or when the
// list cannot be written); then the desktop's screen-saver settings are opened where the desktop
// has them, otherwise the copy is shown in the file manager. False when the copy failed (nothing
// further happens then).
bool InstallScreenSaver(const QString &path);

// The folder screen savers are installed into: "screensavers" in the user's data folder.

// Starts the program folder's e-mail program on the movie. When it cannot be started, a message
// with the command line and the "msg_run_is_failed" text. False in that case.
bool SendByMail(const QString &path);
