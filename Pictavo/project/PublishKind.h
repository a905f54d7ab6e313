#pragma once
// What a publish makes. The numbers are the output kinds the editor UI and the publish dialog
// pass around (0 … 5), followed by the two gallery outputs added later; keep them when adding
// a kind. What each kind does differently is said in one place, publish/PublishKindTraits.h.

#include <cstdint>

enum class PublishKind : uint8_t {
    Movie = 0,       // the Flash movie (.swf)
    Program = 1,     // the stand-alone program
    WebPage = 2,     // the web page with its movie beside it
    Email = 3,       // the movie and its one-file gallery, handed to the e-mail program
    ScreenSaver = 4, // the screen saver (.scr)
    Preview = 5,     // the preview inside the editor UI
    WebGallery = 6,  // the web gallery folder
    SingleFile = 7,  // the one-file gallery (.html)
};
