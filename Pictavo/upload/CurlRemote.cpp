/*
 * Gives the upload code a remote folder over SFTP or WebDAV through one libcurl easy handle, and
 * OpenRemoteFolder hands out a local folder instead when the target asks for one. Each operation
 * calls Prepare to reset the handle and set the shared options, adds its own options, performs the
 * request and passes the curl code and any answer to Check, which throws a TRemoteFailure of a
 * matching kind. Files go up under a ".part" name and are then moved into place. Over SFTP a
 * rename does not replace, so the old name is removed in the same batch of commands. The host key
 * check stores the key type, its fingerprint and whether it changed, and Check builds its message
 * from them.
 */
#include "upload/CurlRemote.h"

#include "upload/FolderRemote.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <curl/curl.h>

#include <cstdio>

namespace {

// curl_global_init is not thread-safe; done once before the first handle.
void InitCurlOnce()
{
    // The initializer of a function-local static runs once per process, and the language makes
    // concurrent first calls wait for it, so only the first TCurlRemote built pays for the init.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Write callback: appends each chunk to the QByteArray given as WRITEDATA; returning size * count
// tells curl the whole chunk was taken.
size_t AppendTo(char *data, size_t size, size_t count, void *buffer)
{
    static_cast<QByteArray *>(buffer)->append(data, qsizetype(size * count));
    return size * count;
}

// Read callback for uploads: fills curl's buffer from the QFile. A return of 0 at end of file ends
// the upload, and a read error aborts the transfer.
size_t ReadFrom(char *data, size_t size, size_t count, void *file)
{
    const qint64 read = static_cast<QFile *>(file)->read(data, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Seek callback, used when curl must send the body again; origin follows fseek. For example,
// offset -10 from SEEK_END on a 100-byte file seeks to 90.
int SeekIn(void *file, curl_off_t offset, int origin)
{
    auto *in = static_cast<QFile *>(file);
    const qint64 to = origin == SEEK_SET ? offset : origin == SEEK_CUR ? in->pos() + offset : in->size() + offset;
    return in->seek(to) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

// Only the bytes sent are reported. An empty TSendProgress never cancels; one that returns false
// makes this return 1, which aborts the transfer with CURLE_ABORTED_BY_CALLBACK, and Check reports
// that as Cancelled.
int ReportSent(void *progress, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    const auto *report = static_cast<const TSendProgress *>(progress);
    return !*report || (*report)(qint64(sent)) ? 0 : 1;
}

// Check calls this only for a non-OK curl code that is not a login or host key failure. Network
// drops, timeouts and failed SSH or TLS sessions count as Transient; every other code counts as
// Other.
bool IsTransient(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSH:
    case CURLE_SSL_CONNECT_ERROR:
        return true;
    default:
        return false;
    }
}

// Quotes a path for an SFTP command: in double quotes, with '"' and '\' escaped.
QByteArray QuotedPath(const QString &path)
{
    // Backslashes are doubled before quotes are escaped, so the backslash put before a quote is
    // not doubled again: a"b becomes "a\"b".
    QByteArray text = path.toUtf8();
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + text + '"';
}

// The key file libssh2 is given: the first of the usual names that exists.
QString PrivateKeyFile()
{
    // The names are tried in this order, so with both id_ed25519 and id_rsa present only
    // id_ed25519 is given to libcurl.
    for (const char *name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        const QString path = QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
        if (QFileInfo::exists(path))
            return path;
    }
    // With no key file found, Prepare sets no key file options, and only the agent remains among
    // the allowed ways.
    return {};
}

// From this many files arriving in one folder on, listing it costs fewer round trips than
// removing each name blindly.
constexpr int ListedFolderMoves = 4;

// Gives the key type name used in the host key messages; RSA1 is shown as ssh-rsa, and one name
// covers every CURLKHTYPE_ECDSA key.
const char *KeyTypeName(int type)
{
    switch (type) {
    case CURLKHTYPE_RSA1:
    case CURLKHTYPE_RSA: return "ssh-rsa";
    case CURLKHTYPE_DSS: return "ssh-dss";
    case CURLKHTYPE_ECDSA: return "ecdsa-sha2";
    case CURLKHTYPE_ED25519: return "ssh-ed25519";
    default: return "unknown";
    }
}

// Chooses SFTP or WebDAV once, in Sftp, from the target's protocol. Every request goes through the
// one Handle, which is reset but kept between requests so its connection can be reused.
class TCurlRemote final : public TRemoteFolder {
public:
    TCurlRemote(TUploadTarget target, TRemoteLogin login)
        : Target(std::move(target)), Login(std::move(login)), Sftp(Target.Protocol == TUploadProtocol::Sftp)
    {
        // The global init comes before curl_easy_init. Throwing when no handle is made lets every
        // method use Handle without a null check.
        InitCurlOnce();
        Handle = curl_easy_init();
        if (!Handle)
            throw TRemoteFailure{TRemoteFailureKind::Other, QStringLiteral("Cannot start a transfer (out of memory)")};
    }
    ~TCurlRemote() override { curl_easy_cleanup(Handle); }
    // Copying is deleted because two copies would both clean up the same handle.
    TCurlRemote(const TCurlRemote &) = delete;
    TCurlRemote &operator=(const TCurlRemote &) = delete;

    // Returns nullopt for a missing file, as Missing decides for each protocol, throws for any
    // other failure, and otherwise returns the whole body.
    std::optional<QByteArray> Read(const QString &name) override
    {
        QByteArray body;
        Prepare(Target.UrlOf(name));
        curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, AppendTo);
        curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &body);
        const CURLcode code = curl_easy_perform(Handle);
        if (Missing(code))
            return std::nullopt;
        Check(code, QStringLiteral("read %1").arg(name), body);
        return body;
    }

    // A folder that is not there lists as empty.
    QStringList List(const QString &folder) override { return ListIfThere(folder).value_or(QStringList()); }

    // The names in `folder`, or nothing when there is no such folder.
    std::optional<QStringList> ListIfThere(const QString &folder)
    {
        QByteArray body;
        Prepare(FolderUrl(folder));
        curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, AppendTo);
        curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &body);
        curl_slist *headers = nullptr;
        // SFTP's DIRLISTONLY gives bare names, one per line. WebDAV's PROPFIND with Depth 1
        // returns XML for the folder and its direct children. These options last only until the
        // next Prepare resets the handle.
        if (Sftp) {
            curl_easy_setopt(Handle, CURLOPT_DIRLISTONLY, 1L);
        } else {
            curl_easy_setopt(Handle, CURLOPT_CUSTOMREQUEST, "PROPFIND");
            headers = curl_slist_append(headers, "Depth: 1");
            curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, headers);
        }
        const CURLcode code = curl_easy_perform(Handle);
        // The header list has to outlive curl_easy_perform, so it is freed only afterwards.
        curl_slist_free_all(headers);
        if (Missing(code))
            return std::nullopt;
        Check(code, QStringLiteral("list the folder %1").arg(folder), body);
        return Sftp ? SftpNames(body) : DavNames(body, folder);
    }

    // Sends localFile to name + ".part" and then moves it to `name`, so `name` is replaced in one
    // step. The progress callback sees the bytes sent and can cancel the transfer.
    void Put(const QString &localFile, const QString &name, const TSendProgress &progress) override
    {
        QFile in(localFile);
        if (!in.open(QIODevice::ReadOnly))
            throw TRemoteFailure{TRemoteFailureKind::Other, QStringLiteral("Cannot read %1: %2").arg(localFile, in.errorString())};
        // WebDAV needs the parent folders made first, and KnownFolders saves repeat requests. SFTP
        // makes missing folders itself through CURLOPT_FTP_CREATE_MISSING_DIRS below.
        if (!Sftp)
            MakeFolder(QFileInfo(name).path());
        // For example, "img/a.jpg" travels as "img/a.jpg.part".
        const QString part = name + QStringLiteral(".part");
        QByteArray answer;
        Prepare(Target.UrlOf(part));
        curl_easy_setopt(Handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(Handle, CURLOPT_READFUNCTION, ReadFrom);
        curl_easy_setopt(Handle, CURLOPT_READDATA, &in);
        // The seek callback lets curl rewind the file when it has to send the body again.
        curl_easy_setopt(Handle, CURLOPT_SEEKFUNCTION, SeekIn);
        curl_easy_setopt(Handle, CURLOPT_SEEKDATA, &in);
        curl_easy_setopt(Handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(in.size()));
        // Large writes (curl takes at most 2 MB) let SFTP keep many packets in flight instead of
        // waiting for the answer to each.
        curl_easy_setopt(Handle, CURLOPT_UPLOAD_BUFFERSIZE, 2L * 1024 * 1024);
        // Missing folders on the way to the file are made, with the directory permissions below.
        curl_easy_setopt(Handle, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
        curl_easy_setopt(Handle, CURLOPT_NEW_FILE_PERMS, 0644L);
        curl_easy_setopt(Handle, CURLOPT_NEW_DIRECTORY_PERMS, 0755L);
        curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, AppendTo);
        curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &answer);
        // Progress calls are off by default; turning them on is what makes curl call ReportSent.
        curl_easy_setopt(Handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(Handle, CURLOPT_XFERINFOFUNCTION, ReportSent);
        curl_easy_setopt(Handle, CURLOPT_XFERINFODATA, &progress);
        // Over SFTP the rename rides on the transfer's own request, after the file is closed:
        // one round trip per file instead of a request of its own. It fails only where the
        // name is taken (SFTP renames do not replace), which the separate request below mends.
        curl_slist *rename = nullptr;
        if (Sftp)
            rename = curl_slist_append(rename, RenameCommand(part, name).constData());
        // Also set when the list is null (WebDAV), which leaves no commands after the transfer.
        curl_easy_setopt(Handle, CURLOPT_POSTQUOTE, rename);
        const CURLcode code = curl_easy_perform(Handle);
        curl_slist_free_all(rename);
        // With the upload done, a quote error here is the rename meeting a name that is taken.
        // MoveAll then removes the old file and renames in one request, and this failed code is
        // not passed to Check.
        if (Sftp && code == CURLE_QUOTE_ERROR) {
            MoveAll({{part, name}});
            return;
        }
        Check(code, QStringLiteral("send %1").arg(name), answer);
        // The WebDAV PUT went to the .part name, and MoveAll's MOVE with "Overwrite: T" replaces
        // `name`.
        if (!Sftp)
            MoveAll({{part, name}});
    }

    void MakeFolder(const QString &name) override
    {
        // "" and "." both stand for the target's own folder.
        const bool root = name.isEmpty() || name == QLatin1String(".");
        if (Sftp && root)
            return; // made with the first file sent
        if (Sftp) {
            // The leading '*' makes libcurl go on when the command fails, so a folder that already
            // exists is no error.
            SftpCommands({"*mkdir " + QuotedPath(Target.PathOf(name))}, QStringLiteral("make the folder %1").arg(name));
            return;
        }
        // Folders made or found once are remembered for the life of this object, so more files
        // sent into one folder cost no more MKCOL requests.
        if (KnownFolders.contains(name))
            return;
        // The recursion makes the parents first: for "a/b/c" MKCOL goes to the root, then "a",
        // "a/b" and "a/b/c". QFileInfo("a").path() is ".", which ends the chain at the root.
        if (!root)
            MakeFolder(QFileInfo(name).path());
        // 405: the folder is there already.
        DavRequest("MKCOL", root ? QString() : name, {}, QStringLiteral("make the folder %1").arg(root ? Target.Address.path() : name), {405}, true);
        KnownFolders.insert(name);
    }

    void MoveAll(const std::vector<std::pair<QString, QString>> &moves) override
    {
        if (moves.empty())
            return;
        if (!Sftp) {
            // A MOVE replaces its destination in one step on the server.
            for (const auto &[from, to] : moves) {
                MakeFolder(QFileInfo(to).path());
                // The Destination header needs a full URL; RemoveUserInfo keeps the user name and
                // password out of it.
                DavRequest("MOVE", from, {"Destination: " + QUrl(QString::fromUtf8(Target.UrlOf(to))).toEncoded(QUrl::RemoveUserInfo), "Overwrite: T"},
                           QStringLiteral("rename %1 to %2").arg(from, to), {});
            }
            return;
        }
        // SFTP servers do not replace on rename, so an old file is removed right before its new
        // one takes its name; all in one request, to keep the gap short. Every command is a
        // round trip: a folder that receives many files is listed first (a few round trips),
        // so that only the names it holds are removed and it is not made again.
        QHash<QString, int> arriving;
        // Counts the files arriving in each folder. For example, five moves into "img" and one
        // into "." give img = 5 and . = 1, and with ListedFolderMoves at 4 only "img" is listed.
        for (const auto &move : moves)
            ++arriving[QFileInfo(move.second).path()];
        QHash<QString, QSet<QString>> listed;
        // A folder that cannot be listed stays out of `listed`, so its files keep the blind "*rm"
        // and the folder is made below.
        for (auto folder = arriving.cbegin(); folder != arriving.cend(); ++folder)
            if (folder.value() >= ListedFolderMoves)
                if (const auto names = ListIfThere(folder.key() == QLatin1String(".") ? QString() : folder.key()))
                    listed.insert(folder.key(), QSet<QString>(names->begin(), names->end()));
        // Folders not known to be there are made, with those above them, from the top down.
        QSet<QString> folders;
        // Walks up from each destination folder and stops at ".", at a folder already collected or
        // at a listed one. For "a/b/c" with nothing listed this adds "a/b/c", "a/b" and "a".
        for (const auto &move : moves)
            for (QString folder = QFileInfo(move.second).path();
                 folder != QLatin1String(".") && !folders.contains(folder) && !listed.contains(folder);
                 folder = QFileInfo(folder).path())
                folders.insert(folder);
        QStringList sorted(folders.begin(), folders.end());
        // A parent's path is a prefix of its child's, so sorting by length puts each parent's
        // mkdir before its children's.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.size() < b.size(); });
        std::vector<QByteArray> commands;
        for (const QString &folder : sorted)
            commands.push_back("*mkdir " + QuotedPath(Target.PathOf(folder)));
        for (const auto &[from, to] : moves) {
            const QFileInfo place(to);
            const auto names = listed.constFind(place.path());
            // In a listed folder only names that are there are removed. Anywhere else every
            // destination gets "*rm", and its '*' ignores the failure when nothing is there.
            if (names == listed.cend() || names->contains(place.fileName()))
                commands.push_back("*rm " + QuotedPath(Target.PathOf(to)));
            commands.push_back(RenameCommand(from, to));
        }
        SftpCommands(commands, QStringLiteral("put the new files in place"));
    }

    // SFTP's rm has no '*', so a missing file fails; WebDAV treats 404 as already removed.
    void Remove(const QString &name) override
    {
        if (Sftp)
            SftpCommands({"*rm " + QuotedPath(Target.PathOf(name))}, QStringLiteral("remove %1").arg(name));
        else
            DavRequest("DELETE", name, {}, QStringLiteral("remove %1").arg(name), {404});
    }

    // rmdir fails on a folder that still holds something. WebDAV lists the folder first and leaves
    // it alone when any name is left.
    void RemoveEmptyFolder(const QString &name) override
    {
        if (Sftp)
            SftpCommands({"*rmdir " + QuotedPath(Target.PathOf(name))}, QStringLiteral("remove the folder %1").arg(name));
        else if (List(name).isEmpty()) // DELETE on a WebDAV folder removes all it holds
            DavRequest("DELETE", name, {}, QStringLiteral("remove the folder %1").arg(name), {404}, true);
    }

private:
    // Has no '*', so a failed rename stops the request with a quote error. Put relies on that to
    // detect a name that is taken.
    QByteArray RenameCommand(const QString &from, const QString &to) const
    {
        return "rename " + QuotedPath(Target.PathOf(from)) + ' ' + QuotedPath(Target.PathOf(to));
    }

    // Resets the handle (keeping its connection) and sets what every request shares.
    void Prepare(const QByteArray &url)
    {
        // Clearing ErrorText keeps a message from an earlier request out of Check.
        curl_easy_reset(Handle);
        ErrorText[0] = '\0';
        curl_easy_setopt(Handle, CURLOPT_URL, url.constData());
        curl_easy_setopt(Handle, CURLOPT_ERRORBUFFER, ErrorText);
        // Keeps libcurl from using signals, which a program with more than one thread needs.
        curl_easy_setopt(Handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(Handle, CURLOPT_CONNECTTIMEOUT, 30L);
        // A connection that carries nothing for a minute counts as dropped.
        curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_TIME, 60L);
        // Far beyond any one file's transfer, but a deadline: without one libcurl's SFTP steps
        // after a transfer (closing the file, the rename) poll the socket without waiting, and
        // spin the processor against the very server they wait for.
        curl_easy_setopt(Handle, CURLOPT_TIMEOUT, 24L * 3600);
        if (Sftp) {
            // SFTP signs in only with a key file or the agent; no password is offered.
            curl_easy_setopt(Handle, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_AGENT));
            const QString key = PrivateKeyFile();
            if (!key.isEmpty()) {
                curl_easy_setopt(Handle, CURLOPT_SSH_PRIVATE_KEYFILE, QFile::encodeName(key).constData());
                const QString publicKey = key + QStringLiteral(".pub");
                // An empty public key name lets libssh2 work out the public key from the private
                // one.
                curl_easy_setopt(Handle, CURLOPT_SSH_PUBLIC_KEYFILE,
                                 QFileInfo::exists(publicKey) ? QFile::encodeName(publicKey).constData() : "");
            }
            // The known hosts file the key callback's match is based on; keys the callback accepts
            // are added to it.
            KnownHosts = QFile::encodeName(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
            curl_easy_setopt(Handle, CURLOPT_SSH_KNOWNHOSTS, KnownHosts.constData());
            curl_easy_setopt(Handle, CURLOPT_SSH_KEYFUNCTION, HostKeyCallback);
            curl_easy_setopt(Handle, CURLOPT_SSH_KEYDATA, this);
        } else {
            // The user name and password are set only when a user is given. With both Basic and
            // Digest allowed, curl uses whichever the server asks for.
            const QByteArray user = Target.User().toUtf8(), password = Login.Password.toUtf8();
            if (!user.isEmpty()) {
                curl_easy_setopt(Handle, CURLOPT_USERNAME, user.constData());
                curl_easy_setopt(Handle, CURLOPT_PASSWORD, password.constData());
                curl_easy_setopt(Handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
            }
        }
    }

    // WebDAV folders are addressed with a trailing '/'; an empty name means the target's root.
    QByteArray FolderUrl(const QString &name) const
    {
        return name.isEmpty() ? Target.UrlOf(QString()) : Target.UrlOf(name + QLatin1Char('/'));
    }

    // curl calls a plain function, so `self`, set through CURLOPT_SSH_KEYDATA, leads back to this
    // object.
    static int HostKeyCallback(CURL *, const curl_khkey *, const curl_khkey *found, curl_khmatch match, void *self)
    {
        return static_cast<TCurlRemote *>(self)->CheckHostKey(found, match);
    }

    int CheckHostKey(const curl_khkey *found, curl_khmatch match)
    {
        if (match == CURLKHMATCH_OK)
            return CURLKHSTAT_FINE;
        // A len of 0 means the key is NUL-terminated base64 text; otherwise it is raw bytes. The
        // unpadded base64 of its SHA-256 is the fingerprint format OpenSSH shows.
        const QByteArray blob = found->len ? QByteArray(found->key, qsizetype(found->len))
                                           : QByteArray::fromBase64(QByteArray(found->key));
        const QByteArray hash = QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toBase64(QByteArray::OmitTrailingEquals);
        HostKeyType = QString::fromLatin1(KeyTypeName(found->keytype));
        HostKeyFingerprint = QStringLiteral("SHA256:") + QString::fromLatin1(hash);
        HostKeyChanged = match == CURLKHMATCH_MISMATCH;
        // A changed key is always refused. An unknown key is taken only when AskHostKey exists and
        // agrees. A refusal ends the request with CURLE_PEER_FAILED_VERIFICATION, and Check builds
        // its message from the values stored here.
        if (HostKeyChanged || !Login.AskHostKey || !Login.AskHostKey(Target.Server(), HostKeyType, HostKeyFingerprint))
            return CURLKHSTAT_REJECT;
        // Makes ~/.ssh and leaves it to the owner only before curl appends the accepted key to
        // known_hosts there.
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
        QFile::setPermissions(QDir::homePath() + QStringLiteral("/.ssh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return CURLKHSTAT_FINE_ADD_TO_FILE;
    }

    void SftpCommands(const std::vector<QByteArray> &commands, const QString &what)
    {
        curl_slist *list = nullptr;
        for (const QByteArray &command : commands)
            list = curl_slist_append(list, command.constData());
        // The commands run before a transfer that NOBODY leaves out; the target folder's
        // parent is always there, so the request itself cannot fail on a missing folder.
        QUrl base = Target.Address;
        // The request goes to "/" only to carry the commands; with NOBODY set no file is
        // transferred.
        base.setPath(QStringLiteral("/"));
        Prepare(base.toEncoded());
        curl_easy_setopt(Handle, CURLOPT_QUOTE, list);
        curl_easy_setopt(Handle, CURLOPT_NOBODY, 1L);
        const CURLcode code = curl_easy_perform(Handle);
        curl_slist_free_all(list);
        Check(code, what, {});
    }

    // Sends a request without a body; `folder` addresses `name` as a folder (with a trailing "/").
    void DavRequest(const char *method, const QString &name, const std::vector<QByteArray> &headerLines,
                    const QString &what, std::initializer_list<long> alsoFine, bool folder = false)
    {
        QByteArray answer;
        Prepare(folder ? FolderUrl(name) : Target.UrlOf(name));
        curl_easy_setopt(Handle, CURLOPT_CUSTOMREQUEST, method);
        curl_slist *headers = nullptr;
        for (const QByteArray &line : headerLines)
            headers = curl_slist_append(headers, line.constData());
        curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, AppendTo);
        curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &answer);
        const CURLcode code = curl_easy_perform(Handle);
        curl_slist_free_all(headers);
        long status = 0;
        curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && std::find(alsoFine.begin(), alsoFine.end(), status) != alsoFine.end())
            return;
        Check(code, what, answer);
    }

    // A missing SFTP file is a curl code, while a missing HTTP resource is a successful transfer
    // with status 404.
    bool Missing(CURLcode code) const
    {
        if (Sftp)
            return code == CURLE_REMOTE_FILE_NOT_FOUND;
        long status = 0;
        curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &status);
        return code == CURLE_OK && status == 404;
    }

    // Throws for a failed request: curl's code, or for HTTP an answer of 400 or more.
    void Check(CURLcode code, const QString &what, const QByteArray &answer)
    {
        // For SFTP status stays 0, so only the curl code decides there.
        long status = 0;
        if (!Sftp)
            curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && status < 400)
            return;
        const QString server = Target.Server();
        TRemoteFailure failure;
        // curl's error buffer is more specific than the text of the general code, so it is used
        // when curl filled it.
        const QString detail = ErrorText[0] ? QString::fromUtf8(ErrorText) : QString::fromUtf8(curl_easy_strerror(code));
        if (code == CURLE_ABORTED_BY_CALLBACK) {
            failure = {TRemoteFailureKind::Cancelled, QStringLiteral("Cancelled")};
        } else if (code == CURLE_PEER_FAILED_VERIFICATION && !HostKeyFingerprint.isEmpty()) {
            failure.Kind = HostKeyChanged ? TRemoteFailureKind::ChangedHost : TRemoteFailureKind::UnknownHost;
            failure.Message = HostKeyChanged
                ? QStringLiteral("The server %1 answered with a %2 key (%3) that differs from the one ~/.ssh/known_hosts "
                                 "holds for it. Someone may be in between; nothing was sent. If the server's key really "
                                 "changed, remove its old line with: ssh-keygen -R %4")
                      .arg(server, HostKeyType, HostKeyFingerprint, KnownHostsName())
                : QStringLiteral("The server %1 is not in ~/.ssh/known_hosts; its %2 key has the fingerprint %3. If that "
                                 "is your server's key, accept it by connecting once with ssh (ssh%5 %4) or with: "
                                 "ssh-keyscan%5 %6 >> ~/.ssh/known_hosts")
                      .arg(server, HostKeyType, HostKeyFingerprint, Target.User() + QLatin1Char('@') + Target.Address.host(),
                           Target.Address.port() > 0 ? QStringLiteral(" -p %1").arg(Target.Address.port()) : QString(),
                           Target.Address.host());
        } else if (code == CURLE_LOGIN_DENIED || status == 401) {
            failure.Kind = TRemoteFailureKind::Login;
            failure.Message = Sftp
                ? QStringLiteral("The server %1 refused user %2: none of your SSH keys (~/.ssh/id_ed25519, id_ecdsa, "
                                 "id_rsa or the agent's) is accepted there (%3)")
                      .arg(server, Target.User(), detail)
                : QStringLiteral("The server %1 refused the user name or password for %2 (%3)")
                      .arg(server, Target.User().isEmpty() ? QStringLiteral("this address") : Target.User(), ServerAnswer(status, answer));
        } else if (code != CURLE_OK) {
            // For example, CURLE_COULDNT_CONNECT gives "Could not send a.jpg on <server>: ..."
            // with the kind Transient.
            failure.Kind = IsTransient(code) ? TRemoteFailureKind::Transient : TRemoteFailureKind::Other;
            failure.Message = QStringLiteral("Could not %1 on %2: %3").arg(what, server, detail);
        } else {
            // Reached for a successful transfer with status 400 or more: 5xx counts as Transient,
            // 4xx as Other.
            failure.Kind = status >= 500 ? TRemoteFailureKind::Transient : TRemoteFailureKind::Other;
            failure.Message = QStringLiteral("Could not %1 on %2: the server answered %3").arg(what, server, ServerAnswer(status, answer));
        }
        throw failure;
    }

    QString KnownHostsName() const
    {
        // An entry for a non-default port is written as [host]:port, quoted for the shell.
        return Target.Address.port() > 0 ? QStringLiteral("'[%1]:%2'").arg(Target.Address.host()).arg(Target.Address.port())
                                         : Target.Address.host();
    }

    // "403 Forbidden" and the first line of text the server sent with it.
    static QString ServerAnswer(long status, const QByteArray &answer)
    {
        // Tags are stripped, whitespace is collapsed and the text is cut to 200 characters. For
        // example, 403 with "<h1>Forbidden</h1>" gives: HTTP 403, "Forbidden".
        QString text = QString::fromUtf8(answer);
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        text = text.simplified().left(200);
        return text.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : QStringLiteral("HTTP %1, \"%2\"").arg(status).arg(text);
    }

    static QStringList SftpNames(const QByteArray &listing)
    {
        QStringList names;
        for (const QByteArray &line : listing.split('\n')) {
            // trimmed() also drops a trailing '\r'.
            const QString name = QString::fromUtf8(line.trimmed());
            if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."))
                names << name;
        }
        return names;
    }

    // The last part of every href below `folder` in a PROPFIND answer, the folder itself left out.
    static QStringList DavNames(const QByteArray &answer, const QString &folder)
    {
        // The namespace prefix is optional, so both <D:href> and <href> match.
        static const QRegularExpression href(QStringLiteral("<(?:[A-Za-z0-9]+:)?href>([^<]*)</(?:[A-Za-z0-9]+:)?href>"));
        QStringList names;
        for (auto match = href.globalMatch(QString::fromUtf8(answer)); match.hasNext();) {
            const QString path = QUrl::fromPercentEncoding(match.next().captured(1).toUtf8());
            // An href that ends in '/' is a collection, the listed folder among them, so only
            // names without a trailing '/' are returned.
            if (path.endsWith(QLatin1Char('/')))
                continue;
            // Takes the last segment: "/dav/site/img/a.jpg" gives "a.jpg".
            const QString name = path.section(QLatin1Char('/'), -1);
            if (!name.isEmpty() && name != folder)
                names << name;
        }
        return names;
    }

    TUploadTarget Target;
    TRemoteLogin Login;
    bool Sftp;
    CURL *Handle = nullptr;
    // curl writes its message for a failed request here; Prepare clears it before each request.
    char ErrorText[CURL_ERROR_SIZE] = {};
    // Kept as a member so the path handed to CURLOPT_SSH_KNOWNHOSTS stays valid after Prepare
    // returns.
    QByteArray KnownHosts;
    // Filled by CheckHostKey when a key does not match, and used by Check for the host key
    // messages.
    QString HostKeyType, HostKeyFingerprint;
    bool HostKeyChanged = false;
    // Folders made or found over WebDAV during this object's life.
    QSet<QString> KnownFolders;
};

} // namespace

std::unique_ptr<TRemoteFolder> OpenCurlRemote(const TUploadTarget &target, const TRemoteLogin &login)
{
    return std::make_unique<TCurlRemote>(target, login);
}

// A target of the Folder protocol is opened as a local folder through its file URL; every other
// protocol goes to libcurl.
std::unique_ptr<TRemoteFolder> OpenRemoteFolder(const TUploadTarget &target, const TRemoteLogin &login)
{
    if (target.Protocol == TUploadProtocol::Folder)
        return OpenFolderRemote(target.Address.toLocalFile());
    return OpenCurlRemote(target, login);
}
