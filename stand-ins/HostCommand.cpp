/*
 * Code the hosts share. LoadCarried reads the host's own file and fills Found and Entries, which
 * the other calls read. After that, RunFileCommand handles "--web" and "--extract", or OpenGallery
 * writes the cached gallery and hands its page to a browser. Failures are printed through Complain
 * and turned into exit statuses.
 */
#include "HostCommand.h"

#include "GalleryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace attached {

namespace {

// Runs `program` with one argument and waits for it: its exit status, 127 when it cannot be run.
int RunAndWait(const char *program, const std::string &argument)
{
    // Only execlp and _exit run in the child. _exit skips the parent's stdio flushing and exit
    // handlers. 127 is the shell's code for a command that cannot be run.
    const pid_t child = fork();
    if (child < 0)
        return 127;
    if (child == 0) {
        execlp(program, program, argument.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    // waitpid is retried until it reports the child, for example after EINTR. A child killed by a
    // signal counts as status 1.
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

bool OpenInBrowser(const std::string &address)
{
    // A non-empty LUMIVUE_XDG_OPEN replaces the whole list. If it fails, the standard openers are
    // not tried.
    if (const char *chosen = std::getenv("LUMIVUE_XDG_OPEN"); chosen && *chosen)
        return RunAndWait(chosen, address) == 0;
    // The openers are tried in order and the first that exits with 0 wins. A missing command
    // yields 127, and the next one is tried.
    for (const char *opener : {"xdg-open", "sensible-browser", "x-www-browser"})
        if (RunAndWait(opener, address) == 0)
            return true;
    return false;
}

} // namespace

void Complain(const Host &host, const std::string &text)
{
    std::fprintf(stderr, "%s: %s\n", host.Name, text.c_str());
}

bool LoadCarried(const Host &host, Carried &carried)
{
    // SelfImage leaves the path empty when no file could be opened.
    if (carried.Self.Path().empty()) {
        Complain(host, "cannot read this program's own file.");
        return false;
    }
    if (!Locate(carried.Self.Bytes(), host.FileLayout, carried.Found)) {
        Complain(host, "no gallery movie is attached to this program.");
        return false;
    }
    // Entries are views into the mapped file, so they are valid only while Self lives.
    if (!ReadBundle(carried.Found.Bundle, carried.Found.Movie, carried.Entries)) {
        Complain(host, "the gallery attached to this program is damaged.");
        return false;
    }
    return true;
}

bool IsFileCommand(const std::vector<std::string> &arguments)
{
    return arguments.size() == 2 && (arguments[0] == "--web" || arguments[0] == "--extract");
}

bool RunFileCommand(const Host &host, const Carried &carried, const std::vector<std::string> &arguments, int &status)
{
    if (!IsFileCommand(arguments))
        return false;
    // "--web" writes the gallery entries. "--extract" writes only the movie and passes the
    // program's own path so the program cannot overwrite itself.
    const std::string problem = arguments[0] == "--web"
                                    ? WriteGalleryFolder(carried.Entries, arguments[1])
                                    : WriteFileSafely(carried.Found.Movie, arguments[1], carried.Self.Path());
    if (!problem.empty())
        Complain(host, problem);
    status = problem.empty() ? 0 : 1;
    return true;
}

int OpenGallery(const Host &host, const Carried &carried)
{
    std::string error;
    const std::string cache = CacheFolder(error);
    // CachedGallery is skipped when there is no cache folder, which leaves CacheFolder's error for
    // the message.
    const std::string folder = cache.empty() ? std::string() : CachedGallery(cache, carried.Found, carried.Entries, error);
    if (folder.empty()) {
        Complain(host, error);
        return 1;
    }
    // Pruning runs only once the current gallery is in place, and it excludes that gallery by
    // name.
    ClearOldGalleries(cache, CachedGalleryName(carried.Found), std::time(nullptr));
    const std::string page = folder + "/index.html";
    // "#fullscreen" is a URL fragment, read by the page and ignored by the file system.
    if (!OpenInBrowser(FileUrl(page) + (host.FullScreen ? "#fullscreen" : ""))) {
        Complain(host, "no web browser could be started. The gallery is in " + folder +
                           "; open index.html there with a web browser.");
        return 1;
    }
    return 0;
}

std::string FileUrl(const std::string &path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const char c : path) {
        const auto byte = uint8_t(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (plain) {
            address += c;
        } else {
            address += '%';
            address += digits[byte >> 4];
            address += digits[byte & 15];
        }
    }
    return address;
}

} // namespace attached
