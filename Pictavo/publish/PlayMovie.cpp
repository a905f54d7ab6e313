/*
 * Carries out the --play command: it checks the command line, has PlayedGallery write the gallery
 * page for the movie, then starts the browser detached on the page's file URL, printing the page's
 * path instead when no browser starts.
 */
#include "publish/PlayMovie.h"

#include "platform/AppError.h"
#include "publish/SingleFileOutput.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int ExitPlayed = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

} // namespace

QString BrowserProgram()
{
    // $BROWSER may name a list of programs, the first found being used.
    const QStringList named = qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Entries from $BROWSER are tried first, then the fixed programs in this order; the first one
    // findExecutable resolves wins.
    for (const QString &program : named + QStringList{QStringLiteral("xdg-open"), QStringLiteral("sensible-browser"),
                                                      QStringLiteral("x-www-browser")})
        if (const QString found = QStandardPaths::findExecutable(program); !found.isEmpty())
            return found;
    return {};
}

int RunPlayMovie(const QStringList &arguments)
{
    // arguments[0] is "--play", so exactly one non-empty movie must follow; "--play" alone or with
    // two movies gets ExitUsage.
    if (arguments.size() != 2 || arguments[1].isEmpty()) {
        std::fprintf(stderr, "Pictavo: --play needs one movie\nusage: Pictavo --play MOVIE.swf\n");
        return ExitUsage;
    }
    const QString &movie = arguments[1];
    QString page;
    try {
        page = PlayedGallery(movie);
    } catch (const AppError &error) {
        std::fprintf(stderr, "Pictavo: %s: %s\n", movie.toLocal8Bit().constData(), error.message().toLocal8Bit().constData());
        return ExitFailed;
    }
    const QString browser = BrowserProgram();
    const QByteArray shown = page.toLocal8Bit();
    // A detached start lets the browser outlive this command; a start that fails is handled like a
    // missing browser.
    if (browser.isEmpty() || !QProcess::startDetached(browser, {QUrl::fromLocalFile(page).toString()})) {
        std::printf("No browser was found to open the gallery. Open this page in a browser:\n%s\n", shown.constData());
        // Still status 0: the gallery was written and its path is printed for the user to open.
        return ExitPlayed;
    }
    std::printf("Playing the gallery in the browser: %s\n", shown.constData());
    return ExitPlayed;
}
