// The stand-alone gallery player. A gallery program is this file, the prepared gallery, the movie,
// the number 0xFA123456 and the movie's length (both 32-bit little-endian). It is linked
// statically: it runs on any Linux computer, with nothing else installed.
#include "HostCommand.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr attached::Host Player{"Slideplay", attached::Layout::Program, false};

void PrintUsage(std::FILE *to, const char *program)
{
    std::fprintf(to,
                 "usage: %s [--web FOLDER | --extract PATH | --help]\n"
                 "Shows the photo gallery this program carries in your web browser.\n"
                 "  (no option)      open the gallery in the web browser\n"
                 "  --web FOLDER     write the gallery as a web gallery folder FOLDER (new or empty)\n"
                 "  --extract PATH   write the gallery's movie (.swf) as PATH\n"
                 "  --help           show this text\n",
                 program);
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    if (!arguments.empty() && !attached::IsFileCommand(arguments)) {
        attached::Complain(Player, "unknown arguments.");
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    attached::Carried carried(argv[0]);
    if (!attached::LoadCarried(Player, carried))
        return 1;
    int status = 0;
    if (attached::RunFileCommand(Player, carried, arguments, status))
        return status;
    return attached::OpenGallery(Player, carried);
}
