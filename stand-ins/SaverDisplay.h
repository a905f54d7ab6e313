#pragma once
// The screen saver proper: the gallery's photos one after another, each fitted to the window with
// its caption below, cross-fading into the next, in a window of X until it is ended.

#include <string>
#include <string_view>
#include <vector>

namespace saver {

enum class Place {
    Root,      // the root window, or the one $XSCREENSAVER_WINDOW names (XScreenSaver's "-root")
    GivenWindow, // a window of another program ("-window-id ID", "/p ID")
    FullScreen,  // a window of its own over the whole screen, ended by a key, click or mouse move ("/s")
    OwnWindow,   // an ordinary window of its own, ended when it is closed ("-window")
};

struct Options {
    Place Where = Place::Root;
    unsigned long Window = 0;   // for GivenWindow
    double SecondsPerPhoto = 6; // the fade included
    std::string Display;        // "" for $DISPLAY
};

struct Slide {
    std::string_view Jpeg;
    std::string Caption;
};

// Runs until SIGTERM, SIGINT or SIGHUP, the window's end, or (full screen) the user's input.
// Exit status: 0 when ended so, 1 with a message on standard error when it cannot show anything.
int ShowSlides(const Options &options, const std::vector<Slide> &slides);

} // namespace saver
