/*
 * Works on files by their byte names through POSIX calls, so names whose bytes are not valid UTF-8
 * still reach the file they name. EncodedFileName and DecodedFileName carry a QString path to
 * bytes and back, and every helper here passes its paths through them. Other helpers make such
 * names printable or escaped and back again. The rest stat, create, rename, swap, list and remove
 * files and folders, and open files so that only regular files are read. Failures come back as
 * false or empty values, and a few helpers add text from errno.
 */
#include "platform/RegularFile.h"

#include "FileNameBytes.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray EncodedFileName(const QString &path)
{
    // QString stores UTF-16, so its code units are handed over as they are, lone surrogates
    // included.
    const std::string bytes = FileNameBytes(std::u16string_view(reinterpret_cast<const char16_t *>(path.utf16()), size_t(path.size())));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString DecodedFileName(const QByteArray &bytes)
{
    const std::u16string text = FileNameText(std::string_view(bytes.constData(), size_t(bytes.size())));
    return QString::fromStdU16String(text);
}

QString ShownFileName(const QString &path)
{
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A valid surrogate pair is skipped whole. Only a lone half becomes U+FFFD, so the shown
        // name has the same length as the path.
        if (shown[i].isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate())
            ++i;
        else if (shown[i].isSurrogate())
            shown[i] = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

QByteArray PercentEncodedFileName(const QString &path, std::string_view escaped, bool *notUtf8)
{
    const QByteArray bytes = EncodedFileName(path);
    std::string_view rest(bytes.constData(), size_t(bytes.size()));
    QByteArray text;
    bool found = false;
    // Each byte becomes "%" followed by two upper-case hex digits: 0x0A gives "%0A", and 0xFF
    // gives "%FF".
    const auto escape = [&text](unsigned char byte) { text += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0'); };
    while (!rest.empty()) {
        char32_t point = 0;
        // A length of 0 means the bytes at the front are not a well-formed UTF-8 sequence.
        const size_t length = file_names::WellFormedUtf8(rest, point);
        // A sequence is copied unescaped only if it is well-formed, not a control character, not
        // U+FFFE or U+FFFF, and not "%". ASCII characters listed in `escaped` are also escaped,
        // while non-ASCII characters never are. Escaping "%" itself keeps the result decodable:
        // "%" becomes "%25".
        const bool carried = length > 0 && point >= 0x20 && point != 0xFFFE && point != 0xFFFF &&
                             point != '%' && (point >= 0x80 || escaped.find(char(point)) == std::string_view::npos);
        if (carried) {
            text.append(rest.data(), qsizetype(length));
            rest.remove_prefix(length);
            continue;
        }
        // Only malformed bytes set the flag. Escaped control characters and listed characters
        // still count as UTF-8.
        found |= length == 0;
        // A malformed byte is escaped on its own, and the next sequence is tried from the byte
        // after it. A well-formed sequence that is not carried has all its bytes escaped.
        const size_t count = length > 0 ? length : 1;
        for (size_t i = 0; i < count; ++i)
            escape(static_cast<unsigned char>(rest[i]));
        rest.remove_prefix(count);
    }
    if (notUtf8)
        *notUtf8 = found;
    return text;
}

QString PortableFileName(const QString &name)
{
    QString portable = name;
    for (qsizetype i = 0; i < portable.size(); ++i) {
        // The same walk as ShownFileName, but a lone half becomes "_" instead of U+FFFD.
        if (portable[i].isHighSurrogate() && i + 1 < portable.size() && portable[i + 1].isLowSurrogate())
            ++i; // a character beyond the first 65536, kept
        else if (portable[i].isSurrogate())
            portable[i] = QLatin1Char('_');
    }
    return portable;
}

QString LocalFileOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // For a URL with a host, the toolkit's own conversion is used, and the byte decoding below is
    // skipped.
    if (!url.host().isEmpty())
        return url.toLocalFile(); // a share's "//host/path"
    // The path is taken fully percent-encoded and decoded to raw bytes, so "%FF" in the URL
    // becomes byte 0xFF of the file name rather than a replacement character.
    return DecodedFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString FileNameBytesText(const QString &path)
{
    // Attribute values turn tabs and line ends into spaces, so every control character goes
    // escaped.
    bool needed = false;
    const QByteArray text = PercentEncodedFileName(path, {}, &needed);
    // Empty when every byte of the name is well-formed UTF-8. Otherwise the escaped text, which
    // FromFileNameBytesText turns back into the same bytes.
    return needed ? QString::fromUtf8(text) : QString();
}

QString FromFileNameBytesText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes += utf8[i];
            continue;
        }
        const QByteArray digits = utf8.mid(i + 1, 2);
        // A "%" not followed by two hex digits makes the whole text invalid, and the result is
        // empty. Either case of digits is accepted.
        if (digits.size() != 2 || !std::isxdigit(uchar(digits[0])) || !std::isxdigit(uchar(digits[1])))
            return {};
        // "%FFa" gives the bytes 0xFF and "a".
        bytes += char(digits.toInt(nullptr, 16));
        i += 2;
    }
    return DecodedFileName(bytes);
}

bool StatFile(const QString &path, struct stat &info)
{
    // stat follows symbolic links, so these checks are about the target. An empty path is never
    // found.
    return !path.isEmpty() && ::stat(EncodedFileName(path).constData(), &info) == 0;
}

bool IsRegularFile(const QString &path)
{
    struct stat info {};
    return StatFile(path, info) && S_ISREG(info.st_mode);
}

bool SameFile(const QString &first, const QString &second)
{
    struct stat a {}, b {};
    // The same device and inode means both names lead to one file, for example a hard link or a
    // path with "..".
    return StatFile(first, a) && StatFile(second, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool PathExists(const QString &path)
{
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return !path.isEmpty() && ::lstat(EncodedFileName(path).constData(), &info) == 0;
}

bool MakeFolders(const QString &path)
{
    const QByteArray bytes = EncodedFileName(path);
    // The search starts at index 1, so for "/a/b" the first prefix is "/a" rather than an empty
    // root. A relative "a/b" gives "a" first. The final round, with end at -1, takes the whole
    // path.
    for (qsizetype end = bytes.indexOf('/', 1); ; end = bytes.indexOf('/', end + 1)) {
        const QByteArray folder = end < 0 ? bytes : bytes.left(end);
        struct stat info {};
        // Folders that already exist are passed over. EEXIST is accepted too, for a folder made by
        // someone else between stat and mkdir. The mode 0777 is narrowed by the umask.
        if (!folder.isEmpty() && ::stat(folder.constData(), &info) != 0 && ::mkdir(folder.constData(), 0777) != 0 &&
            errno != EEXIST)
            return false;
        if (end < 0)
            break;
    }
    struct stat info {};
    if (::stat(bytes.constData(), &info) != 0)
        return false;
    // The path may already exist as a file, so the final check asks for a folder and otherwise
    // sets errno to ENOTDIR for the caller.
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool RemoveFile(const QString &path)
{
    return ::unlink(EncodedFileName(path).constData()) == 0;
}

bool RemoveTree(const QString &path)
{
    // What cannot be removed is passed over, so the rest still goes; the tree is gone or not.
    const auto remove = [](const char *name, const struct stat *, int type, struct FTW *) {
        (void)(type == FTW_DP ? ::rmdir(name) : ::unlink(name));
        return 0;
    };
    ::nftw(EncodedFileName(path).constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
    return !PathExists(path);
}

bool OpenNewFile(QFile &file, QString *why)
{
    // An existing file is truncated to zero length, and a new one gets mode 0666 narrowed by the
    // umask.
    const int fd = ::open(EncodedFileName(file.fileName()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (why)
            *why = SystemErrorText(errno);
        return false;
    }
    file.setObjectName(file.fileName()); // as in OpenRegularFile
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

bool RenamePath(const QString &from, const QString &to)
{
    // On POSIX systems an existing file at `to` is replaced.
    return std::rename(EncodedFileName(from).constData(), EncodedFileName(to).constData()) == 0;
}

bool ExchangePaths(const QString &first, const QString &second)
{
    // Both names must exist. RENAME_EXCHANGE swaps them in a single step, so neither name is ever
    // missing. Relative names are taken from the current folder.
    return ::renameat2(AT_FDCWD, EncodedFileName(first).constData(), AT_FDCWD, EncodedFileName(second).constData(),
                       RENAME_EXCHANGE) == 0;
}

bool MakeUniqueFolder(const QString &prefix, QString &made)
{
    // 62 letters and digits, and sizeof minus one keeps the terminating NUL out of the draw.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray start = EncodedFileName(prefix);
    // mkdtemp would make the folder private whatever the umask; mkdir gives it the usual mode.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = start;
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        if (::mkdir(name.constData(), 0777) == 0) {
            made = DecodedFileName(name);
            return true;
        }
        // Only a name clash is retried, up to 100 times. Any other mkdir failure ends the attempt
        // with errno kept.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

QString AbsolutePath(const QString &path)
{
    QByteArray bytes = EncodedFileName(path);
    if (!bytes.startsWith('/')) {
        char *here = ::getcwd(nullptr, 0);
        // If the current folder cannot be read, the root is used in its place.
        bytes = QByteArray(here ? here : "/") + '/' + bytes;
        std::free(here);
    }
    QList<QByteArray> parts;
    // Purely textual, and symbolic links are not resolved. With current folder "/home/u",
    // "a/../b/./c" gives "/home/u/b/c". A ".." at the root is dropped, so "/.." gives "/".
    for (const QByteArray &part : bytes.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return DecodedFileName('/' + parts.join('/'));
}

namespace {

bool ListTreeBytes(const QByteArray &folder, const QByteArray &relative, QStringList &entries)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    std::vector<std::pair<QByteArray, bool>> found;
    // All names are read and the folder is closed before any recursion, so only one directory
    // stream is open at a time however deep the tree goes.
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QByteArray name(entry->d_name);
        struct stat info {};
        // lstat keeps links to folders as plain entries, so the walk never follows a link and
        // cannot loop through one.
        const bool isFolder = ::lstat((folder + '/' + name).constData(), &info) == 0 && S_ISDIR(info.st_mode);
        found.emplace_back(name, isFolder);
    }
    ::closedir(dir);
    for (const auto &[name, isFolder] : found) {
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        // Each entry is listed before its contents, relative to the starting folder and joined
        // with "/". The starting folder itself is not listed.
        entries << DecodedFileName(path);
        // An unreadable subfolder stops the walk with false, and the entries found up to then stay
        // in the list.
        if (isFolder && !ListTreeBytes(folder + '/' + name, path, entries))
            return false;
    }
    return true;
}

} // namespace

bool ListTree(const QString &folder, QStringList &entries)
{
    return ListTreeBytes(EncodedFileName(folder), {}, entries);
}

bool OpenRegularFile(QFile &file, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer; it is cleared once the
    // file is known to be regular.
    const int fd = ::open(EncodedFileName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(SystemErrorText(errno));
    struct stat info {};
    // fstat checks the descriptor itself, so the type tested is that of the file actually opened.
    if (fstat(fd, &info) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(fd);
        return fail(SystemErrorText(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        // Folders get their own reason. FIFOs, devices and sockets are refused as "not a regular
        // file".
        return fail(S_ISDIR(info.st_mode) ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file"));
    }
    // Opened by its descriptor, a QFile forgets its name: the name stays as the object's name,
    // where messages about the file take it from.
    file.setObjectName(file.fileName());
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

QByteArray ReadAtMost(QFile &file, qint64 limit)
{
    // QIODevice::read(n) reserves n bytes up front whatever the file holds, so each piece asks
    // only for what is left, and one byte more to see the end or a file that grew.
    QByteArray bytes;
    // Up to limit + 1 bytes are returned, so a size above `limit` tells the caller the file is too
    // large. With limit 10 and a 20-byte file, the first read asks for 11 bytes, gets 11, and the
    // loop stops.
    while (bytes.size() <= limit) {
        // With limit 10 and a 4-byte file, the first read asks for 5 bytes and gets 4. The next
        // asks for 1, gets nothing, and the loop ends with 4 bytes.
        const qint64 left = std::max<qint64>(file.size() - file.pos(), 0);
        const QByteArray piece = file.read(std::min(left + 1, limit + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes;
}
