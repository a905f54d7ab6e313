#pragma once
// Shared by the stand-in player and screen-saver host: find the gallery movie attached to this
// program file, write it as a web gallery into a temporary folder and open that in the user's
// browser. The gallery player travels inside the program as resources.

#include <QByteArrayView>

namespace attached {

quint32 LittleEndian32(QByteArrayView bytes, qsizetype at);
quint32 BigEndian32(QByteArrayView bytes, qsizetype at);

// Finds the movie (offset and length) in the program's own bytes; false when there is none.
using Locator = bool (*)(QByteArrayView self, qsizetype &offset, qsizetype &length);

enum class Show { Window, FullScreen };

// Runs the stand-in. Arguments: "--extract PATH" only writes the movie to PATH; "--web FOLDER"
// only writes the web gallery as FOLDER; anything else (a screen-saver daemon's own options too)
// opens the gallery in the browser, asking for full screen with Show::FullScreen. The browser is started through xdg-open, or the program the
// environment variable LUMIVUE_XDG_OPEN names (tests, unusual desktops).
int Run(const char *programName, int argc, char **argv, Locator locate, Show show);

} // namespace attached
