#pragma once
// The few operations an upload needs on the folder it uploads to, whatever carries them.

#include "upload/UploadTarget.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Why an operation failed. Transient failures (a dropped or refused connection, a time-out) are
// worth trying again; the others are not.
enum class TRemoteFailureKind { Transient, Login, UnknownHost, ChangedHost, Cancelled, Other };

struct TRemoteFailure {
    TRemoteFailureKind Kind = TRemoteFailureKind::Other;
    QString Message; // plain words for the user, with the server's answer where there is one
};

// Told the bytes of the current file sent so far; returns false to stop the transfer.
using TSendProgress = std::function<bool(qint64 sent)>;

// Asked once about a server whose host key is not known: `server`, the key's type and its
// SHA-256 fingerprint ("SHA256:..."). True accepts it and records it in ~/.ssh/known_hosts.
using THostKeyQuestion = std::function<bool(const QString &server, const QString &keyType, const QString &fingerprint)>;

// A folder on a server (or a mounted share). Names are relative to the target, "/" between folders.
// Every operation throws TRemoteFailure.
class TRemoteFolder {
public:
    virtual ~TRemoteFolder() = default;
    // The file's content, or nothing when there is no such file.
    virtual std::optional<QByteArray> Read(const QString &name) = 0;
    // The names of the files in `folder`; empty when it does not exist.
    virtual QStringList List(const QString &folder) = 0;
    // Sends the local file as `name`, making the folders it needs. It is written as `name`.part
    // and takes its name only once complete (in the same request where the protocol allows), so
    // a file under its name is always whole; one there already is replaced.
    virtual void Put(const QString &localFile, const QString &name, const TSendProgress &progress) = 0;
    virtual void MakeFolder(const QString &name) = 0; // nothing when it exists
    // Renames each first name to its second, replacing what is there; in one request where the
    // protocol allows, so that they become visible together.
    virtual void MoveAll(const std::vector<std::pair<QString, QString>> &moves) = 0;
    virtual void Remove(const QString &name) = 0; // nothing when it is not there
    virtual void RemoveEmptyFolder(const QString &name) = 0; // leaves a folder that is not empty
};

struct TRemoteLogin {
    QString Password; // WebDAV only; SFTP signs in with the user's keys and agent
    THostKeyQuestion AskHostKey; // SFTP only; none refuses unknown hosts
};

std::unique_ptr<TRemoteFolder> OpenRemoteFolder(const TUploadTarget &target, const TRemoteLogin &login);
