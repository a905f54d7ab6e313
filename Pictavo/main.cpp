// Entry point of the gallery maker.

#include "platform/UCommonPart.h"
#include "shell/UMain.h"
#include "platform/UPublicFunction.h"
#include "platform/RegularFile.h"
#include "publish/HeadlessPublish.h"
#include "publish/PlayMovie.h"
#include "publish/HeadlessUpload.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

QString ownPath()
{
    return QCoreApplication::applicationFilePath();
}

int printVersion()
{
    // The version is read from the running executable's own file.
    std::printf("%s %s\n", qPrintable(ProductTitle()), qPrintable(ProgramVersion(ownPath())));
    return 0;
}

// Shared by --help and by the unknown-option error.
const char *const Usage =
    "usage: Pictavo [PROJECT.vlpj]\n"
    "       Pictavo --publish PROJECT.vlpj --kind swf|exe|html|scr|web|single|email --output PATH [--size WxH]\n"
    "                                [--upload URL] [--photo-details] [--allow-download]\n"
    "       Pictavo --upload URL --output WEB-GALLERY-FOLDER\n"
    "       Pictavo --play MOVIE.swf\n"
    "       Pictavo --version\n"
    "       Pictavo --help\n";

int printHelp()
{
    std::printf("%s\n", Usage);
    std::printf("Makes animated photo galleries: a Flash movie, a stand-alone program, a web page, a screen saver,\n"
                "a web gallery or a one-file gallery.\n"
                "\n"
                "  PROJECT.vlpj        open the gallery maker's window with this project\n"
                "  --publish PROJECT   publish the project without windows, then end\n"
                "    --kind KIND       what to make: swf (Flash movie), exe (stand-alone program),\n"
                "                      html (web page with its movie beside it), scr (screen saver),\n"
                "                      web (web gallery: a folder that plays in any browser),\n"
                "                      single (one-file gallery: one .html page with the photos inside,\n"
                "                      to send by mail or chat; its size is printed),\n"
                "                      email (the movie and its one-file gallery beside it, attached to a new\n"
                "                      message of the mail program; not made above 20 MB)\n"
                "    --output PATH     the file (for web the folder) to write; it is replaced only when\n"
                "                      the publish succeeds\n"
                "    --size WxH        the movie's stage in pixels, each side from 1 to 10000\n"
                "                      (default: the project's size)\n"
                "    --photo-details   web: show each photo's date taken, camera, lens and exposure\n"
                "                      (never its position; default: as the project chose, else not)\n"
                "    --allow-download  web: let viewers download each photo in its largest size\n"
                "                      (default: as the project chose, else not)\n"
                "    --upload URL      with --kind web: then upload the gallery there (see below)\n"
                "  --upload URL        upload the web gallery folder given by --output to URL:\n"
                "                      sftp://user@host[:port]/path (your SSH keys and agent; the host\n"
                "                      must be in ~/.ssh/known_hosts), https://[user@]host/path (WebDAV;\n"
                "                      the password from LUMIVUE_UPLOAD_PASSWORD, the desktop's secret\n"
                "                      store or the terminal) or file:///path (a mounted share). Only\n"
                "                      what changed is sent; an interrupted upload resumes\n"
                "  --play MOVIE.swf    play a movie published by Lumivue in the browser (prints where\n"
                "                      its page is when there is no browser)\n"
                "  --version           print the product title and version\n"
                "  --help              print this help\n"
                "\n"
                "Exit status of --publish and --upload: 0 done, 1 failed, 2 wrong command line,\n"
                "130 cancelled.\n"
                "Exit status of --play: 0 played, 1 not a published movie, 2 wrong command line.\n");
    return 0;
}

// True for an argument that does not start with "-" and ends in ".swf" in any case: "Trip.SWF" is
// true, "-x.swf" is false. An empty argument ends in nothing, so it is false.
bool isMovieName(const char *argument)
{
    return argument[0] != '-' && QByteArray(argument).toLower().endsWith(".swf");
}

int printUsage(const char *option)
{
    // The offending argument is printed as its raw bytes, and the exit status 2 is the one the
    // help gives for a wrong command line.
    std::fprintf(stderr, "Pictavo: unknown option \"%s\"\n%s", option, Usage);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // A movie given in place of a project (the desktop opens .swf files with the program) plays in
    // the browser.
    if (argc == 2 && isMovieName(argv[1])) {
        QCoreApplication app(argc, argv);
        // Handled as if "--play MOVIE" had been given.
        return RunPlayMovie({QStringLiteral("--play"), DecodedFileName(QByteArray(argv[1]))});
    }
    // Without an option the gallery maker opens its window (with an optional project path).
    if (argc < 2 || argv[1][0] != '-') {
        // Only the first argument may be a plain path; any later one starting with "-" is
        // rejected. "Pictavo a.vlpj --publish" reports "--publish".
        for (int i = 2; i < argc; ++i) {
            if (argv[i][0] == '-')
                return printUsage(argv[i]);
        }
        // Gets argc and argv unchanged; no QCoreApplication is made on this path.
        return RunGalleryMaker(argc, argv);
    }
    QCoreApplication app(argc, argv);
    // Set before any command runs.
    QCoreApplication::setApplicationName(ProductTitle());
    // Taken from argv as they are: a path that is not UTF-8 keeps its bytes.
    QStringList arguments;
    // Starts at argv[1], so arguments[0] is the option itself.
    for (int i = 1; i < argc; ++i)
        arguments << DecodedFileName(QByteArray(argv[i]));
    if (arguments.value(0) == QLatin1String("--version"))
        return printVersion();
    // "-h" is accepted as well as "--help".
    if (arguments.value(0) == QLatin1String("--help") || arguments.value(0) == QLatin1String("-h"))
        return printHelp();
    if (arguments.value(0) == QLatin1String("--publish"))
        return RunHeadlessPublish(arguments);
    if (arguments.value(0) == QLatin1String("--play"))
        return RunPlayMovie(arguments);
    if (arguments.value(0) == QLatin1String("--upload"))
        return RunUploadCommand(arguments);
    // Any other argument starting with "-" is unknown.
    return printUsage(argv[1]);
}
