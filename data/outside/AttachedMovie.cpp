/*
 * Finds the gallery movie attached to the running program's own file and serves it in one of three
 * ways. Run maps the program file, lets the caller's Locator pick the movie's offset and length,
 * then writes the raw movie, writes a web gallery into a named folder, or writes one into a kept
 * temporary folder and hands its index page to a browser opener. The movie stays a view into the
 * mapped file, so the QFile must outlive every use of it.
 */
#include "AttachedMovie.h"

#include "platform/AppError.h"
#include "publish/WebGallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace attached {

namespace {

void Complain(const char *programName, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", programName, text.toLocal8Bit().constData());
}

bool WriteMovie(const QString &path, QByteArrayView movie)
{
    QFile out(path);
    // True only when the whole movie was written and flushed; after a short write the file may
    // already exist, truncated.
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(movie.data(), movie.size()) == movie.size() &&
           out.flush();
}

void WriteGallery(QByteArrayView movie, const QString &folder, Show show)
{
    TWebGalleryOptions options;
    // The gallery is named like the program file it came with ("trip" for trip.exe).
    options.Title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    options.PlayerFolder = QStringLiteral(":/GalleryPlayer");
    options.FullScreen = show == Show::FullScreen;
    MakeWebGallery(movie, folder, options);
}

bool OpenInBrowser(const QString &page, Show show)
{
    // Full percent-encoding keeps spaces or non-ASCII characters in the temporary path intact in a
    // single argument.
    QString address = QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
    if (show == Show::FullScreen)
        address += QStringLiteral("#fullscreen");
    QString opener = qEnvironmentVariable("LUMIVUE_XDG_OPEN");
    if (opener.isEmpty())
        opener = QStringLiteral("xdg-open");
    // QProcess::execute waits for the opener to exit; a nonzero exit, or a failure to start
    // (negative result), counts as no browser.
    return QProcess::execute(opener, {address}) == 0;
}

} // namespace

// Lowest byte first: the bytes 56 34 12 FA give 0xFA123456. The caller must keep at + 4 within the
// bytes, since nothing here checks it.
quint32 LittleEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Highest byte first: the bytes 00 00 01 00 give 256.
quint32 BigEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

int Run(const char *programName, int argc, char **argv, Locator locate, Show show)
{
    QCoreApplication app(argc, argv);
    QFile self(QCoreApplication::applicationFilePath());
    // An unreadable or empty program file leaves bytes empty, so the locator finds nothing and the
    // "no gallery movie" message follows.
    const uchar *mapped = self.open(QIODevice::ReadOnly) && self.size() > 0 ? self.map(0, self.size()) : nullptr;
    const QByteArrayView bytes(reinterpret_cast<const char *>(mapped), mapped ? self.size() : 0);
    qsizetype offset = 0;
    qsizetype length = 0;
    if (!locate(bytes, offset, length)) {
        Complain(programName, QStringLiteral("no gallery movie is attached to this program."));
        return 1;
    }
    // sliced relies on the locator to keep offset and length within the mapped bytes.
    const QByteArrayView movie = bytes.sliced(offset, length);
    const QStringList arguments = app.arguments().mid(1);
    // Only exactly two arguments can select extract or web; any other count falls through to the
    // browser path.
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--extract")) {
        if (WriteMovie(arguments[1], movie))
            return 0;
        Complain(programName, QStringLiteral("cannot write %1.").arg(arguments[1]));
        return 1;
    }
    try {
        if (arguments.size() == 2 && arguments[0] == QLatin1String("--web")) {
            WriteGallery(movie, arguments[1], show);
            return 0;
        }
        // The folder stays: the browser reads it after this program has ended.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/lumivue-gallery-XXXXXX"));
        if (!folder.isValid())
            throw AppError(QStringLiteral("cannot make a temporary folder: %1").arg(folder.errorString()));
        folder.setAutoRemove(false);
        WriteGallery(movie, folder.path(), show);
        const QString page = folder.path() + QStringLiteral("/index.html");
        if (!OpenInBrowser(page, show)) {
            Complain(programName, QStringLiteral("no web browser could be started. The gallery was saved in %1; open "
                                                 "index.html there with a web browser.")
                                      .arg(folder.path()));
            return 1;
        }
        return 0;
    } catch (const AppError &error) {
        Complain(programName, error.message());
        return 1;
    }
}

} // namespace attached
