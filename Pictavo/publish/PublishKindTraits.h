#pragma once
// What each publish kind does differently, in one table: its name on the command line, the
// extension of its output, where the publish engine writes the movie, which gallery is made from
// the movie, and which product is built around it. The publisher, the publish dialog, the output
// check and the command line read it here instead of testing kind numbers.

#include "project/PublishKind.h"

#include <QString>
#include <optional>

// The gallery a kind makes from the published movie, within stage 3.
enum class MadeGallery {
    None,
    OneFileAtOutput,    // the one-file gallery is the output
    OneFileBesideMovie, // the e-mail's one-file gallery, beside its movie
    WebGalleryAtOutput, // the web gallery folder is the output
    PreviewWebGallery,  // the web gallery the editor's preview opens, in the work folder
};

// The product built around the published movie once the stages have run.
enum class Packaging { None, Program, WebPage, ScreenSaver };

struct TPublishKindTraits {
    PublishKind Kind;
    const char *CommandName; // the value of --kind; null for the preview, which has none
    const char *Extension;   // forced on the output's name; empty for a folder
    bool MovieAtOutput;      // the engine writes the movie to the output path itself
    MadeGallery Gallery;
    Packaging Package;
};

const TPublishKindTraits &KindTraits(PublishKind kind);

// The kind named `name` on the command line ("swf", "web", …); nothing for another name.
std::optional<PublishKind> KindOfCommandName(const QString &name);

// The output is a folder rather than a file.
inline bool PublishesFolder(PublishKind kind)
{
    return KindTraits(kind).Gallery == MadeGallery::WebGalleryAtOutput;
}
