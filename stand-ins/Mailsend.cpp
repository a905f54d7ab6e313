// Stand-in for the e-mail program: `Mailsend.exe MOVIE` opens the user's mail program with a new
// message that carries the gallery, through the desktop's xdg-email. Attached are the one-file
// gallery beside the movie (the movie's name with ".html"), which any browser plays, and the movie
// itself; the subject is the gallery's title and the body tells the recipient how to open it.
// The exit status is xdg-email's, 2 for a wrong command line, 127 when xdg-email cannot be run.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsFile(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string BaseName(const std::string &path)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The page's title, its character references (&#38; …) turned back into characters; empty when
// the page has none.
std::string PageTitle(const std::string &page)
{
    std::ifstream file(page, std::ios::binary);
    std::string head(64 * 1024, '\0');
    file.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(file.gcount()));
    const size_t open = head.find("<title>");
    const size_t close = open == std::string::npos ? open : head.find("</title>", open);
    if (close == std::string::npos)
        return {};
    const std::string raw = head.substr(open + 7, close - open - 7);
    std::string title;
    for (size_t i = 0; i < raw.size(); ++i) {
        const size_t end = raw.compare(i, 2, "&#") == 0 ? raw.find(';', i) : std::string::npos;
        const long code = end == std::string::npos ? 0 : std::strtol(raw.c_str() + i + 2, nullptr, 10);
        if (code > 0 && code < 128) {
            title += char(code);
            i = end;
        } else {
            title += raw[i];
        }
    }
    return title;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: Mailsend.exe MOVIE\n");
        return 2;
    }
    const std::string movie = argv[1];
    if (!IsFile(movie)) {
        std::fprintf(stderr, "Mailsend: %s is not a file\n", argv[1]);
        return 2;
    }
    const size_t dot = movie.find_last_of('.');
    const size_t slash = movie.find_last_of('/');
    const std::string page =
        (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? movie : movie.substr(0, dot)) + ".html";
    const bool withPage = IsFile(page);
    std::string title = withPage ? PageTitle(page) : std::string();
    if (title.empty())
        title = BaseName(movie);
    const std::string pageName = BaseName(page) + ".html", movieName = BaseName(movie) + ".swf";
    const std::string body =
        withPage ? "Here is my photo gallery \"" + title + "\".\n\nOpen the attached " + pageName +
                       " with a double-click: it plays in any web browser, also offline, with nothing to install. "
                       "(" + movieName + " is the same gallery as a movie, for Lumivue.)\n"
                 : "Here is my photo gallery \"" + title + "\" as a movie, " + movieName +
                       ". Lumivue plays it in the browser (\"Play a Gallery Movie\").\n";

    // The environment variable names another mailer command for tests and unusual desktops.
    const char *mailer = std::getenv("LUMIVUE_XDG_EMAIL");
    if (!mailer || !*mailer)
        mailer = "xdg-email";
    std::vector<std::string> arguments = {mailer, "--subject", title, "--body", body};
    if (withPage)
        arguments.insert(arguments.end(), {"--attach", page});
    arguments.insert(arguments.end(), {"--attach", movie});
    std::vector<char *> command;
    for (std::string &argument : arguments)
        command.push_back(argument.data());
    command.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0)
        return 127;
    if (child == 0) {
        execvp(mailer, command.data());
        std::perror(mailer);
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
