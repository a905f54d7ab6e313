#pragma once
// What the stand-alone program and the screen saver share: finding what they carry, the
// commands that write it out, and opening the gallery in the user's web browser.

#include "AttachedMovie.h"

#include <string>
#include <vector>

namespace attached {

struct Host {
    const char *Name;  // for messages: "Slideplay"
    Layout FileLayout; // how the movie is attached
    bool FullScreen;   // the gallery asks the browser for full screen
};

// The running program's file with what it carries.
struct Carried {
    explicit Carried(const char *argv0) : Self(argv0) {}
    SelfImage Self;
    Attachment Found;
    std::vector<BundleEntry> Entries;
};

// Prints "NAME: text" on standard error.
void Complain(const Host &host, const std::string &text);

// Finds the movie and the gallery; false after saying what is missing.
bool LoadCarried(const Host &host, Carried &carried);

// True for "--web FOLDER" and "--extract PATH".
bool IsFileCommand(const std::vector<std::string> &arguments);

// "--web FOLDER" writes the web gallery as FOLDER, "--extract PATH" the movie as PATH. True when
// `arguments` is one of them, with the exit status in `status`.
bool RunFileCommand(const Host &host, const Carried &carried, const std::vector<std::string> &arguments, int &status);

// Writes the gallery into the user's cache (reusing the movie's earlier copy, clearing old ones)
// and opens its page in the browser: xdg-open, else sensible-browser, else x-www-browser, or the
// one command $LUMIVUE_XDG_OPEN names. Without a browser, says where the page is. Exit status.
int OpenGallery(const Host &host, const Carried &carried);

// The file:// address of a local path, percent-encoded.
std::string FileUrl(const std::string &path);

} // namespace attached
