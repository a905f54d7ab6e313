// The screen-saver host. A screen saver is this file, the prepared gallery, the movie's length
// (32-bit big-endian), the movie, and the offset of that length (32-bit little-endian). Run as
// an XScreenSaver display mode it draws the gallery's photos itself; otherwise it opens the
// gallery in the web browser, in full screen.
#include "HostCommand.h"
#include "SaverDisplay.h"
#include "GalleryBundleFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Passed to every attached:: call, so that they read this program file in the screen-saver layout:
// the movie's length, then the movie, then the offset of that length at the very end.
constexpr attached::Host SaverHost{"Saverhost", attached::Layout::ScreenSaver, true};

void PrintUsage(std::FILE *to, const char *program)
{
    std::fprintf(to,
                 "usage: %s [-root | -window-id ID | -window | /s | /p ID] [-delay SECONDS] [-display NAME]\n"
                 "       %s [/c | --web FOLDER | --extract PATH | --help]\n"
                 "Shows the photos of the gallery this screen saver carries, one after another.\n"
                 "  -root            draw on the root window, or XScreenSaver's window ($XSCREENSAVER_WINDOW)\n"
                 "  -window-id ID    draw into the window ID (decimal or 0x hexadecimal); /p ID does the same\n"
                 "  -window          draw in a window of its own\n"
                 "  /s               full screen until a key, a click or a move of the mouse\n"
                 "  -delay SECONDS   how long each photo is shown (default 6)\n"
                 "  (no option), /c  open the gallery in the web browser, in full screen\n"
                 "  --web FOLDER     write the gallery as a web gallery folder FOLDER (new or empty)\n"
                 "  --extract PATH   write the gallery's movie (.swf) as PATH\n"
                 "  --help           show this text\n",
                 program, program);
}

// strtoul with base 0 takes decimal, 0x hexadecimal and leading-zero octal; "0x1a00003" gives
// 27262979. It returns false for empty text, for trailing characters ("12ab") and for 0.
bool ParseWindow(const char *text, unsigned long &window)
{
    char *end = nullptr;
    window = std::strtoul(text, &end, 0);
    return *text && !*end && window != 0;
}

// The display mode the arguments ask for; nothing when they ask for none, a problem otherwise.
std::optional<saver::Options> DisplayMode(const std::vector<std::string> &arguments, std::string &problem)
{
    saver::Options options;
    bool placed = false;
    // The loop stops at the first problem, so only the first bad argument is reported.
    for (size_t i = 0; i < arguments.size() && problem.empty(); ++i) {
        const std::string &a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // The lambda reports a second place only after a first one was given; otherwise it leaves
        // the problem empty, which it already is while the loop runs.
        const auto place = [&](saver::Place where) {
            problem = placed ? "more than one place to draw is given" : "";
            options.Where = where;
            placed = true;
        };
        if (a == "-root" || a == "--root") {
            place(saver::Place::Root);
        } else if (a == "-window" || a == "--window") {
            place(saver::Place::OwnWindow);
        } else if (a == "/s" || a == "/S" || a == "-s") {
            place(saver::Place::FullScreen);
        } else if ((a == "-window-id" || a == "--window-id" || a == "/p" || a == "/P") && hasValue) {
            place(saver::Place::GivenWindow);
            if (!ParseWindow(arguments[++i].c_str(), options.Window))
                problem = "not a window id: " + arguments[i];
        } else if ((a.rfind("/p:", 0) == 0 || a.rfind("/P:", 0) == 0) && a.size() > 3) {
            place(saver::Place::GivenWindow);
            if (!ParseWindow(a.c_str() + 3, options.Window))
                problem = "not a window id: " + a.substr(3);
        } else if ((a == "-delay" || a == "--delay") && hasValue) {
            char *end = nullptr;
            options.SecondsPerPhoto = std::strtod(arguments[++i].c_str(), &end);
            // The negated range test also rejects NaN. An empty value parses to 0 with nothing
            // left over, so the range test rejects it too.
            if (*end || !(options.SecondsPerPhoto >= 0.5 && options.SecondsPerPhoto <= 3600))
                problem = "the delay must be between 0.5 and 3600 seconds: " + arguments[i];
        } else if ((a == "-display" || a == "--display") && hasValue) {
            options.Display = arguments[++i];
        } else {
            problem = "unknown argument " + a;
        }
    }
    // Arguments that name no place, such as "-delay 10" on its own, are an error rather than a
    // silent switch to the browser.
    if (problem.empty() && !placed && !arguments.empty())
        problem = "no place to draw is given (-root, -window-id ID, -window, /s or /p ID)";
    // With no arguments this returns nothing and reports no problem. main sends that case to the
    // browser before it gets here.
    if (!problem.empty() || !placed)
        return std::nullopt;
    return options;
}

bool AsksForBrowser(const std::vector<std::string> &arguments)
{
    // No arguments, or exactly one of "/c", "/C" or a "/c:..." or "/C:..." form, asks for the
    // browser. Any further argument makes it a display mode or an error.
    return arguments.empty() ||
           (arguments.size() == 1 && (arguments[0] == "/c" || arguments[0] == "/C" || arguments[0].rfind("/c:", 0) == 0 ||
                                      arguments[0].rfind("/C:", 0) == 0));
}

// The photos and captions of the slide list, in the gallery's order.
std::vector<saver::Slide> Slides(const std::vector<attached::BundleEntry> &entries)
{
    // If several entries carry the slide-list name, the last one wins. With none, the list stays
    // empty and so does the result.
    std::string_view list;
    for (const attached::BundleEntry &entry : entries)
        if (entry.Name == gallery_bundle::SlideListName)
            list = entry.Data;
    std::vector<saver::Slide> slides;
    while (!list.empty()) {
        // find returns npos on the last line when it has no newline; min turns that into the
        // list's end.
        const size_t end = std::min(list.find('\n'), list.size());
        const std::string_view line = list.substr(0, end);
        // This drops the line and its newline. A final trailing newline empties the list, so no
        // empty last line is processed.
        list.remove_prefix(std::min(end + 1, list.size()));
        // Each line is "name\tcaption"; a line without a tab is all name and gets an empty
        // caption. For "a.jpg\tSea\nb.jpg" the result is {a.jpg, "Sea"} and {b.jpg, ""}.
        const size_t tab = std::min(line.find('\t'), line.size());
        // Every entry of that name adds a slide, and a name with no entry adds none. Jpeg views
        // the entry's data, so the entries must outlive the slides.
        for (const attached::BundleEntry &entry : entries)
            if (entry.Name == line.substr(0, tab))
                slides.push_back({entry.Data, std::string(line.substr(std::min(tab + 1, line.size())))});
    }
    return slides;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    std::string problem;
    // Browser requests and file commands skip DisplayMode. mode stays empty and problem stays
    // empty for them.
    const std::optional<saver::Options> mode =
        AsksForBrowser(arguments) || attached::IsFileCommand(arguments) ? std::nullopt : DisplayMode(arguments, problem);
    // Bad arguments end the program with status 2 before the program file is read at all.
    if (!problem.empty()) {
        attached::Complain(SaverHost, problem + ".");
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    attached::Carried carried(argv[0]);
    // A file that cannot be loaded gives status 1.
    if (!attached::LoadCarried(SaverHost, carried))
        return 1;
    int status = 0;
    // RunFileCommand returns true when the arguments were a file command it ran, such as --web or
    // --extract, and then sets status.
    if (attached::RunFileCommand(SaverHost, carried, arguments, status))
        return status;
    if (mode)
        return saver::ShowSlides(*mode, Slides(carried.Entries));
    return attached::OpenGallery(SaverHost, carried);
}
