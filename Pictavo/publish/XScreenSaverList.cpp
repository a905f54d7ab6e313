/*
 * Adds a screen saver to the user's XScreenSaver settings file. WithScreenSaverEntry works on the
 * text alone: it puts a quoted name and the saver's command with "-root" first in the "programs:"
 * value, or creates that value. AddToXScreenSaverList reads the file (following a link), passes
 * its text through WithScreenSaverEntry, and writes it back only if the text changed, replacing
 * the file through a save file and setting the old permissions again. XScreenSaverRuns checks
 * separately whether the daemon is up: first by asking xscreensaver-command, then by looking
 * through /proc.
 */
#include "publish/XScreenSaverList.h"

#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <unistd.h>

namespace {

// The saver's path as a shell word: quoted unless it is plain.
QByteArray ShellWord(const QString &path)
{
    // A path made only of letters, digits and _ . / + - needs no quoting, so /usr/lib/x.saver is
    // written as it is.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch())
        return path.toUtf8();
    QString quoted = path;
    // Inside single quotes only the quote itself is special, so each ' becomes '\'' (close,
    // escaped quote, reopen): My 'S' becomes 'My '\''S'\'''.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return "'" + quoted.toUtf8() + "'";
}

// One entry of the list: a quoted name the settings show, the command, and the value's line end.
QByteArray Entry(const QString &name, const QString &saver)
{
    QString shown = name;
    // Quotes, backslashes and line breaks are dropped because the name sits in double quotes on
    // one continued line; Say "hi" shows as Say hi.
    shown.remove(QRegularExpression(QStringLiteral("[\"\\\\\\n\\r]")));
    // The literal backslash-n ends this program inside the value. Callers add a trailing backslash
    // when more of the value follows.
    return "  \"" + shown.toUtf8() + "\"  " + ShellWord(saver) + " -root \\n";
}

bool IsProgramsLine(const QByteArray &line)
{
    // Leading whitespace is ignored, so an indented key is found too.
    return line.trimmed().startsWith("programs:");
}

} // namespace

QString XScreenSaverListPath()
{
    return QDir::homePath() + QStringLiteral("/.xscreensaver");
}

QByteArray WithScreenSaverEntry(const QByteArray &text, const QString &name, const QString &saver)
{
    const QByteArray entry = Entry(name, saver);
    // Blank or whitespace-only text gets a new file whose only program is this saver, with mode
    // one and selected 0 so it is the one chosen.
    if (text.trimmed().isEmpty())
        return "# XScreenSaver settings, begun by Lumivue with its screen saver chosen.\n"
               "mode:\t\tone\n"
               "selected:\t0\n"
               "programs:\t\t\\\n" +
               entry + "\n";
    // A space, the same shell word and " -root" anywhere in the text count as already listed. The
    // text comes back unchanged, and so the caller writes nothing.
    if (text.contains(" " + ShellWord(saver) + " -root"))
        return text;
    QList<QByteArray> lines = text.split('\n');
    // Only the first "programs:" line is changed.
    const auto programs = std::find_if(lines.begin(), lines.end(), IsProgramsLine);
    if (programs == lines.end()) {
        // A file without the entry has the built-in list; ours then stands alone in it.
        QByteArray result = text;
        // Makes sure the appended key starts on a line of its own.
        if (!result.endsWith('\n'))
            result += '\n';
        return result + "programs:\t\t\\\n" + entry + "\n";
    }
    const qsizetype at = programs - lines.begin();
    const QByteArray line = lines[at];
    // A trailing backslash means the value goes on in the following lines. Our entry goes right
    // below the key and ends in a backslash so that the chain stays joined.
    if (line.trimmed().endsWith('\\')) {
        // The value goes on below: ours comes first and continues into it.
        lines.insert(at + 1, entry + "\\");
    } else {
        // The whole value on the one line (or none): it moves below ours.
        const QByteArray value = line.mid(line.indexOf("programs:") + 9).trimmed();
        // Example: "programs: foo -root \n" becomes the bare key "programs:\t\t\", then our entry
        // with a backslash, then "\t\tfoo -root \n".
        lines[at] = "programs:\t\t\\";
        if (value.isEmpty()) {
            lines.insert(at + 1, entry);
        } else {
            lines.insert(at + 1, entry + "\\");
            lines.insert(at + 2, "\t\t" + value);
        }
    }
    // A trailing newline in the input survives as the last, empty element of the split.
    return lines.join('\n');
}

void AddToXScreenSaverList(const QString &listPath, const QString &name, const QString &saver)
{
    const QFileInfo info(listPath);
    // A link that resolves is replaced by its target's canonical path, so the save file replaces
    // the target and the link stays. A dangling link keeps listPath.
    const QString path = info.isSymLink() && info.exists() ? info.canonicalFilePath() : listPath;
    QByteArray text;
    // A new file gets owner read/write and read for group and others.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // isSymLink is checked as well so that a dangling link reaches the regular-file check and
    // raises instead of being overwritten.
    if (info.exists() || info.isSymLink()) {
        if (!QFileInfo(path).isFile())
            throw AppError(QStringLiteral("%1 is not a regular file").arg(listPath));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Cannot read %1: %2").arg(listPath, file.errorString()));
        text = file.readAll();
        permissions = file.permissions();
    }
    const QByteArray changed = WithScreenSaverEntry(text, name, saver);
    if (changed == text)
        return;
    // Creates the parent folder when the file is new.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // A short write counts as failure. Without commit, QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(changed) != changed.size() || !file.commit())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(listPath, file.errorString()));
    // Set after the commit, because the file that commit puts in place is new.
    QFile::setPermissions(path, permissions);
}

bool XScreenSaverRuns()
{
    QProcess command;
    command.start(QStringLiteral("xscreensaver-command"), {QStringLiteral("-version")});
    // An exit code of 0 within 5 seconds counts as running.
    if (command.waitForFinished(5000) && command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0)
        return true;
    // A command that hangs or failed is killed, with up to one more second to end, before the
    // fallback.
    command.kill();
    command.waitForFinished(1000);
    for (const QFileInfo &process : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(process.filePath() + QStringLiteral("/comm"));
        // /proc/<pid>/comm holds the process name. ownerId against getuid keeps this to the user's
        // own processes, and entries that cannot be opened are skipped.
        if (process.ownerId() == getuid() && name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "xscreensaver")
            return true;
    }
    return false;
}
