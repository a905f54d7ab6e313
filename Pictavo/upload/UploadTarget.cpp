#include "upload/UploadTarget.h"

QString TUploadTarget::Server() const
{
    return Address.port() > 0 ? QStringLiteral("%1:%2").arg(Address.host()).arg(Address.port()) : Address.host();
}

QByteArray TUploadTarget::UrlOf(const QString &name) const
{
    QUrl url = Address;
    // The stored path has no trailing slash, so /www and photos/a.jpg join as /www/photos/a.jpg;
    // toEncoded percent-encodes characters such as spaces.
    url.setPath(Address.path() + QLatin1Char('/') + name);
    return url.toEncoded();
}

QString TUploadTarget::PathOf(const QString &name) const
{
    return Address.path() + QLatin1Char('/') + name;
}

std::optional<TUploadTarget> ParseUploadTarget(const QString &text, QString &problem)
{
    // Strict mode leaves malformed percent-encoding and other invalid characters as an invalid
    // URL, which the check below reports once the scheme is known.
    QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    TUploadTarget target;
    if (scheme == QLatin1String("sftp"))
        target.Protocol = TUploadProtocol::Sftp;
    else if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        target.Protocol = TUploadProtocol::WebDav;
    else if (scheme == QLatin1String("file"))
        target.Protocol = TUploadProtocol::Folder;
    else {
        problem = QStringLiteral("\"%1\" is not an upload address: it should begin with sftp://, https:// or file://")
                      .arg(text);
        return std::nullopt;
    }
    if (!url.isValid()) {
        problem = QStringLiteral("\"%1\" is not a valid address: %2").arg(text, url.errorString());
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        // The message shows the address without its password, so the password is not repeated in
        // it.
        problem = QStringLiteral("The address %1 holds a password; give it without one (it would be kept in the "
                                 "project): the password is asked for or taken from the secret store")
                      .arg(url.toString(QUrl::RemovePassword));
        return std::nullopt;
    }
    if (url.hasQuery() || url.hasFragment()) {
        problem = QStringLiteral("The address %1 may not have a query (?) or a fragment (#)").arg(text);
        return std::nullopt;
    }
    if (target.Protocol == TUploadProtocol::Folder ? !url.host().isEmpty() : url.host().isEmpty()) {
        problem = target.Protocol == TUploadProtocol::Folder
                      ? QStringLiteral("The address %1 names a host; a folder is written file:///path").arg(text)
                      : QStringLiteral("The address %1 names no server").arg(text);
        return std::nullopt;
    }
    if (target.Protocol == TUploadProtocol::Sftp && url.userName().isEmpty()) {
        problem = QStringLiteral("The address %1 names no user: write sftp://user@host/path").arg(text);
        return std::nullopt;
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        problem = QStringLiteral("The address %1 needs a folder path below the server, without \"..\"").arg(text);
        return std::nullopt;
    }
    url.setPath(path);
    target.Address = url;
    return target;
}
