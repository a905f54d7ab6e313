#pragma once
// Where a web gallery is uploaded to: the user's web space over SFTP or WebDAV, or a folder of a
// mounted share.
//
//   sftp://user@host[:port]/path     SSH keys and agent of the user, host checked in known_hosts
//   https://[user@]host[:port]/path  WebDAV (http:// as well, for servers on the local network)
//   file:///path                     a folder, e.g. a mounted share
//
// A password is never part of a target: one given in the address is refused, so that the address
// can be kept in the project and the recent list as it stands.

#include <QString>
#include <QUrl>

#include <optional>

enum class TUploadProtocol { Sftp, WebDav, Folder };

struct TUploadTarget {
    TUploadProtocol Protocol = TUploadProtocol::Folder;
    QUrl Address; // without a trailing "/" on its path

    // The address as the user gives it and sees it.
    QString Text() const { return Address.toString(); }
    // The server as named in messages and in the secret store: "host" or "host:port".
    QString Server() const;
    QString User() const { return Address.userName(); }
    // The address of `name` below the target ("photos/0001.jpg"), percent-encoded.
    QByteArray UrlOf(const QString &name) const;
    // The path of `name` on the server, as SFTP commands take it.
    QString PathOf(const QString &name) const;
};

// Reads an address; on failure returns nothing and sets `problem` to a message for the user.
std::optional<TUploadTarget> ParseUploadTarget(const QString &text, QString &problem);
