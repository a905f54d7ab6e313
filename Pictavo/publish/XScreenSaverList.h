#pragma once
// The user's XScreenSaver list: the "programs:" entry of ~/.xscreensaver, to which an installed
// screen saver is added so that XScreenSaver offers it (and, in a new file, chooses it).

#include <QByteArray>
#include <QString>

// ~/.xscreensaver.
QString XScreenSaverListPath();

// The settings text `text` with a display-mode entry named `name` that runs `saver` with
// "-root", as the first of its "programs:"; `text` unchanged when that program is listed already.
// An empty `text` gives a new file that lists only it and chooses it.
QByteArray WithScreenSaverEntry(const QByteArray &text, const QString &name, const QString &saver);

// Adds `saver` under `name` to the list at `listPath`, replacing the file in one step and keeping
// its permissions; a link is followed to the file it names. Raises AppError when the list cannot
// be read or written, or is not a regular file; the file then stays as it was.
void AddToXScreenSaverList(const QString &listPath, const QString &name, const QString &saver);

// True when an XScreenSaver runs for this user: `xscreensaver-command -version` answers, or a
// process of the user is named "xscreensaver".
bool XScreenSaverRuns();
