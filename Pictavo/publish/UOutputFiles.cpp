/*
 * Builds the files a publish produces and runs the steps that follow it. The program and the
 * screen saver are made by appending the prepared gallery bytes and the movie to a host executable
 * through TWriteFile, then a trailer that lets a reader find the movie. The web page's markup is
 * generated here and written into a TPartialFile, and ReplaceTogether then installs it together
 * with a copy of the movie. Nothing is replaced until Commit or ReplaceTogether runs with the
 * caller's cancel check, and failures surface as AppError.
 */
#include "publish/UOutputFiles.h"

#include "platform/UCommonPart.h"
#include "platform/ULanguage.h"
#include "platform/AppError.h"
#include "platform/Desktop.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "platform/RegularFile.h"
#include "publish/SingleFileGallery.h"
#include "publish/StreamIO.h"
#include "publish/UWriteFile.h"
#include "publish/WebGallery.h"
#include "publish/XScreenSaverList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// These have external linkage only because the header's extern declaration is seen first; a
// namespace-scope const would otherwise stay private to this file. WebPageText puts them in the
// object's codebase and the embed's pluginspage attributes.
const char *const FlashPlayerInstallerUrl =
    "http://fpdownload.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=9.0.0.0";
const char *const FlashPlayerPluginPageUrl = "http://www.adobe.com/go/getflashplayer";

namespace {

// MakeProgram writes this as the next-to-last 4 bytes of the program, so a reader can check it
// before trusting the movie length in the last 4 bytes.
constexpr uint32_t ProgramTrailerMagic = 0xFA123456;

// Copies `source` to `target` through a temporary file, so the target is either the old file or
// the complete copy.
void ReplaceFileWithCopy(const QString &source, const QString &target)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing target never matches
    // an existing source and the copy goes ahead.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open %1: %2").arg(source, input.errorString()));
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(target, output.errorString()));
    while (!input.atEnd()) {
        // Copies at most 1 MiB (1 << 20 = 1048576 bytes) at a time, so a large screen saver is not
        // held in memory whole.
        const QByteArray chunk = input.read(1 << 20);
        // An empty chunk before atEnd means the read failed, and a short write means the disk
        // refused. Either one throws before commit, so QSaveFile discards its temporary file and
        // the old target stays.
        if (chunk.isEmpty() || output.write(chunk) != chunk.size())
            throw AppError(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    }
    // The target changes only here, when the finished temporary file is renamed over it.
    if (!output.commit())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(target, output.errorString()));
}

// AppendRange reads from a device, so the bytes are wrapped in a read-only QBuffer and appended
// whole, from offset 0.
void AppendBytes(TWriteFile &file, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    file.AppendRange(buffer, bytes.size(), 0);
}

} // namespace

// Output layout, in order: the player, then the gallery bytes, then the movie, then the magic,
// then the movie's length. The length comes from the block AppendRange reports. For a 3000-byte
// movie, the file ends with the magic followed by 3000.
void MakeProgram(const QString &movie, const QString &output, const QString &player, const QByteArray &gallery,
                 const TCancelCheck &cancelled)
{
    QFile movieFile(movie);
    // The movie is opened before the program is begun, so an unreadable movie raises before any
    // product writing starts.
    OpenForReading(movieFile);
    TWriteFile program(player, output);
    AppendBytes(program, gallery);
    const TBlockPlace place = program.AppendRange(movieFile, movieFile.size(), 0);
    program.WriteInt32(ProgramTrailerMagic);
    program.WriteInt32(place.Length);
    // Until this point nothing replaces `output`. Cancelling by now leaves the old file in place.
    program.Commit(cancelled);
}

// The page is fixed markup with the name, link and stage size spliced in. The result is UTF-8 with
// CRLF line ends. For the name "Trip", the title reads Trip and both the param and the embed point
// at Trip.swf, the file MakeWebPage copies beside the page.
QByteArray WebPageText(const QString &name, int width, int height)
{
    // The title shows the name (a byte that is not UTF-8 as U+FFFD); the links carry its bytes,
    // percent-encoded where they are not UTF-8 or would end the attribute, the script's string or
    // the path.
    const QString n = ShownFileName(name).toHtmlEscaped();
    const QString link = QString::fromUtf8(PercentEncodedFileName(name, "\"#&'<>?\\"));
    const QString w = QString::number(width);
    const QString h = QString::number(height);
    // Latin-1 decoding is enough because both addresses are plain ASCII literals.
    const QString installer = QString::fromLatin1(FlashPlayerInstallerUrl);
    const QString pluginPage = QString::fromLatin1(FlashPlayerPluginPageUrl);
    // Each entry becomes exactly one line of the page, in this order. The document.write lines
    // rebuild the object element from inside the script.
    const QString lines[] = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>"),
        n,
        QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body bgcolor=\"#FFFFFF\" onload=\"javascript: vexa.focus()\">"),
        QStringLiteral("<table width=100% height=100%>"),
        QStringLiteral("<tr>"),
        QStringLiteral("<td>"),
        QStringLiteral("<center>"),
        QStringLiteral(" <script language=\"javascript\">"),
        QStringLiteral("      document.write('<object classid=\"clsid:A763FB1D-703C-40AA-9FFD-4F23ED8D8641\" codebase=\"")
            + installer + QStringLiteral("\"width=\" ") + w + QStringLiteral("\" height=\"") + h
            + QStringLiteral("\" ID=\"vexa\" VIEWASTEXT>');  "),
        QStringLiteral("      document.write('  <param name=\"movie\" value=\"") + link + QStringLiteral(".swf\"")
            + QStringLiteral(" />');  "),
        QStringLiteral("      document.write('  <param name=\"quality\" value=\"high\" />');  "),
        QStringLiteral("      document.write('  <param name=\"wmode\" value=\"window\" />');  "),
        QStringLiteral("      document.write('  <param name=\"allowScriptAccess\" value=\"always\" />'); "),
        QStringLiteral("      document.write('  <param name=\"allowFullScreen\" value=\"True\" />');  "),
        QStringLiteral("      document.write('  <embed src=\"") + link
            + QStringLiteral(".swf\" quality=\"high\" name=\"vexa\" allowScriptAccess=\"always\" allowFullScreen=\"true\" pluginspage=\"")
            + pluginPage + QStringLiteral("\" type=\"application/x-shockwave-flash\" ") + QStringLiteral("width=\"") + w
            + QStringLiteral("\" height=\"") + h + QStringLiteral("\"></embed>');  "),
        QStringLiteral("      document.write('</object>');  "),
        QStringLiteral("</script> "),
        QStringLiteral("</center>"),
        QStringLiteral("</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    QByteArray text;
    // Every line, the last included, gets CRLF, so the 30 entries give 30 line ends.
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

QByteArray WebPagePlayerText(const QString &playerFolder, const QString &pageScript)
{
    // The player's own page names its scripts in the order they run; the last one starts the page
    // and is held back until the movie has been read into gallery data.
    QFile pageTemplate(playerFolder + QStringLiteral("/index.html"));
    // A missing or unreadable index.html raises here, before anything is written.
    if (!pageTemplate.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("File Not Found %1").arg(pageTemplate.fileName()));
    const TPlayerFiles files = PlayerFilesNamedBy(pageTemplate.readAll());
    QStringList scripts = files.Scripts;
    // value(0) gives an empty string when the template names no style sheet, and that case is
    // caught on the next line together with an empty script list.
    const QString style = files.Styles.value(0);
    if (scripts.isEmpty() || style.isEmpty())
        throw AppError(QStringLiteral("The gallery player's page %1 names no scripts or style sheet").arg(pageTemplate.fileName()));
    // The starter is removed from the list so it is not loaded directly. For scripts [a.js, b.js,
    // main.js], a.js and b.js get plain script tags and main.js only appears in data-player.
    const QString starter = scripts.takeLast();

    QByteArray text = "<!-- Where no Flash player runs, the gallery player below plays the movie beside this page. -->\r\n";
    for (const QString &script : scripts)
        text += "<script src=\"" + PlayerFileAddress(playerFolder, script) + "\"></script>\r\n";
    const QFileInfo own(pageScript);
    // The page script is the one tag that runs on its own. Its data-style and data-player
    // attributes carry the addresses it needs to load the style sheet and the starter.
    text += "<script id=\"lumivue-page-player\" data-style=\"" + PlayerFileAddress(playerFolder, style) +
            "\" data-player=\"" + PlayerFileAddress(playerFolder, starter) + "\" src=\"" +
            PlayerFileAddress(own.absolutePath(), own.fileName()) + "\"></script>\r\n";
    return text;
}

// The page's folder and its complete base name with ".swf". For "/home/u/Trip.page.html", this is
// "/home/u/Trip.page.swf", because completeBaseName keeps everything before the last dot.
QString WebPageMoviePath(const QString &output)
{
    const QFileInfo page(output);
    return page.absolutePath() + QLatin1Char('/') + page.completeBaseName() + QStringLiteral(".swf");
}

void MakeWebPage(const QString &movie, const QString &output, int width, int height, const TCancelCheck &cancelled)
{
    const QString movieCopy = WebPageMoviePath(output);
    // A page whose own extension is ".swf" would be given the same path as its movie copy, for
    // example "a.swf" for both. The check refuses that before anything is written.
    if (QFileInfo(output).absoluteFilePath() == movieCopy)
        throw AppError(QStringLiteral("The web page %1 would be overwritten by its movie").arg(output));
    TPartialFile page(output);
    // The page text is written in full into the partial file first. The name passed is the same
    // complete base name WebPageMoviePath uses, so the page's links match the copied movie.
    WriteAll(page.File(), WebPageText(QFileInfo(output).completeBaseName(), width, height) +
                              WebPagePlayerText(ProgramFile(QStringLiteral("GalleryPlayer")),
                                                ProgramFile(QStringLiteral("WebPage/webpage.js"))));
    TWriteFile copy(movie, movieCopy);
    // Both the movie copy and the page are replaced in one step, after the cancel check. A
    // cancelled or failed run leaves both old files as they were.
    ReplaceTogether({&copy.Partial(), &page}, cancelled);
}

bool MakeScreenSaver(const QString &movie, const QString &output, const QString &host, const QByteArray &gallery,
                     const TCancelCheck &cancelled)
{
    const QFileInfo hostInfo(host);
    // Returns before any output file is opened, so a missing host leaves `output` untouched.
    if (!hostInfo.isFile())
        return false;
    // Readers find the movie's block from this number, so it counts the gallery too.
    const qint64 movieBlock = hostInfo.size() + gallery.size();
    TWriteFile saver(host, output);
    AppendBytes(saver, gallery);
    saver.AppendFile(movie);
    // The offset is stored in 32 bits as the saver's last 4 bytes.
    saver.WriteInt32(static_cast<uint32_t>(movieBlock));
    saver.Commit(cancelled);
    return true;
}

bool InstallScreenSaver(const QString &path)
{
    // The copy keeps the file name of `path`, so installing the same saver again replaces the
    // earlier copy.
    const QString target = ScreenSaverFolder() + QLatin1Char('/') + QFileInfo(path).fileName();
    try {
        // The result of mkpath is not checked. A folder that cannot be made shows up as
        // ReplaceFileWithCopy failing to create the target, which returns false.
        QDir().mkpath(ScreenSaverFolder());
        ReplaceFileWithCopy(path, target);
        // Copies the source's permission bits so the installed copy keeps, for example, its
        // executable bit.
        QFile::setPermissions(target, QFile::permissions(path));
    } catch (const AppError &) {
        return false;
    }
    // From here on, failures only produce messages. Once the copy exists, the install counts as
    // done and true is returned.
    try {
        AddToXScreenSaverList(XScreenSaverListPath(), QStringLiteral("Lumivue: ") + QFileInfo(path).completeBaseName(),
                              target);
        if (!XScreenSaverRuns())
            Prompts().Message(nullptr, LangText(QStringLiteral("msg_saver_not_running")).arg(target, XScreenSaverListPath()),
                              ProductTitle(), PromptButtons::Ok, PromptIcon::Information);
    } catch (const AppError &error) {
        Prompts().Message(nullptr, LangText(QStringLiteral("msg_saver_not_listed")).arg(target, error.message()),
                          ProductTitle(), PromptButtons::Ok, PromptIcon::Warning);
    }
    // The settings programs of the desktops that have them.
    static const QStringList settings = {QStringLiteral("xfce4-screensaver-preferences"),
                                         QStringLiteral("mate-screensaver-preferences"),
                                         QStringLiteral("cinnamon-screensaver-preferences"),
                                         QStringLiteral("xscreensaver-settings"), QStringLiteral("xscreensaver-demo")};
    // FindProgram is given the candidates in this order. When none is found or the one found
    // cannot be started, the file manager is opened on the installed copy instead.
    const QString program = Desktop().FindProgram(settings);
    if (program.isEmpty() || !Desktop().StartProgram(program, {}))
        Desktop().ShowInFileManager(target);
    return true;
}

bool SendByMail(const QString &path)
{
    const QString program = ProgramFile(QStringLiteral("Mailsend.exe"));
    // The path is passed as a single argument, so spaces in it need no quoting.
    if (Desktop().StartProgram(program, {path}))
        return true;
    // This quoted command line is only built for the message, so the user can see what failed to
    // run.
    const QString commandLine = program + QStringLiteral(" \"") + path + QLatin1Char('"');
    Prompts().Message(nullptr, commandLine + LangText(QStringLiteral("msg_run_is_failed")), ProductTitle(),
                      PromptButtons::Ok, PromptIcon::Error);
    return false;
}
