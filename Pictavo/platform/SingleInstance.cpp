/*
 * Keeps one running instance per user over a local socket. Claim either listens on the name or
 * finds a running instance that answers it. Forward connects and writes each message as a 24-byte
 * header followed by its data. The listening side refuses peers of other users, splits the byte
 * stream into frames and queues them; a queued call then emits them one at a time, so a receiver
 * never runs inside a socket signal. CopyDataMessage and PathFromCopyData pack a path into a
 * message's data and take it out again.
 */
#include "SingleInstance.h"

#include "WindowMessages.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// quint32 message, qint64 wParam, qint64 lParam and quint32 size, as QDataStream writes them: 24
// bytes.
constexpr qsizetype HeaderSize = 4 + 8 + 8 + 4;
// 1048576 bytes; a frame announcing more aborts the connection before its data is read.
constexpr quint32 MaxDataSize = 1 << 20;
constexpr int ConnectTimeoutMs = 2000;

// Reads the peer's credentials with SO_PEERCRED; when they cannot be read, the peer counts as
// another user and is refused.
bool fromSameUser(const QLocalSocket *socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == getuid();
}

QByteArray frame(const InstanceMessage &message)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, the order that readFrames reads back.
    out << message.message << message.wParam << message.lParam << quint32(message.data.size());
    bytes += message.data;
    return bytes;
}

} // namespace

QString TInstanceChannel::DefaultName()
{
    // A user with id 1000 gets "VexaLumivue-1000", so each user has a separate instance.
    return QStringLiteral("VexaLumivue-%1").arg(getuid());
}

TInstanceChannel::TInstanceChannel(QString name) : m_name(std::move(name)) {}

TInstanceChannel::~TInstanceChannel() = default;

bool TInstanceChannel::Claim()
{
    // Either listen() wins the name or a running instance answers; an instance that is just
    // ending may do neither for a moment, hence the few retries.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (server->listen(m_name)) {
            m_server = std::move(server);
            connect(m_server.get(), &QLocalServer::newConnection, this,
                    &TInstanceChannel::acceptConnections);
            return true;
        }
        // Listening failed, so a connection that succeeds means another instance owns the name and
        // this one must forward to it.
        QLocalSocket probe;
        probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        probe.connectToServer(m_name);
        if (probe.waitForConnected(ConnectTimeoutMs))
            return false;
        QThread::msleep(50);
    }
    // After 20 failed rounds of up to about 2 s each, true lets the program run as the instance
    // although nothing listens.
    std::fprintf(stderr, "single instance: cannot claim %s; running without it\n",
                 qPrintable(m_name));
    return true;
}

bool TInstanceChannel::Forward(const QList<InstanceMessage> &messages)
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    for (const InstanceMessage &message : messages)
        socket.write(frame(message));
    // No event loop runs here, so the buffered frames go out only during these waits; a wait that
    // times out gives false.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(ConnectTimeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

void TInstanceChannel::acceptConnections()
{
    // One newConnection signal may stand for several connections, so every pending one is taken.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!fromSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The disconnected handler reads what is still buffered before the socket is deleted.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrames(socket);
            socket->deleteLater();
        });
        // Data can arrive before these connections exist, so it is read once now.
        readFrames(socket);
    }
}

void TInstanceChannel::readFrames(QLocalSocket *socket)
{
    QList<InstanceMessage> complete;
    while (socket->bytesAvailable() >= HeaderSize) {
        InstanceMessage message;
        quint32 size = 0;
        // Peeking leaves the bytes buffered: with 30 bytes available and a size of 10, 34 are
        // needed, so the loop stops and the frame stays whole for the next readyRead.
        QDataStream header(socket->peek(HeaderSize));
        header >> message.message >> message.wParam >> message.lParam >> size;
        if (size > MaxDataSize) {
            // Frames already read in this call are still delivered.
            socket->abort();
            break;
        }
        if (socket->bytesAvailable() < HeaderSize + qint64(size))
            break;
        socket->skip(HeaderSize);
        message.data = socket->read(size);
        complete << message;
    }
    if (complete.isEmpty())
        return;
    // A receiver may run a nested event loop (a prompt), in which this socket can disconnect and
    // be deleted: the messages are handed over later from the event loop, when nothing here
    // touches the socket any more.
    m_pending << complete;
    QMetaObject::invokeMethod(this, &TInstanceChannel::deliverPending, Qt::QueuedConnection);
}

void TInstanceChannel::deliverPending()
{
    // One message at a time and in order, also when a receiver's nested event loop lets more
    // arrive: the delivery already running takes them when its receiver returns.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_pending.isEmpty())
        emit messageReceived(m_pending.takeFirst());
    m_delivering = false;
}

InstanceMessage TInstanceChannel::CopyDataMessage(const QString &path)
{
    // The path "a" gives "a##" and a zero, 4 UTF-16 units or 8 bytes in the host's byte order.
    const QString text = path + QStringLiteral("##") + QChar(0);
    InstanceMessage message;
    message.message = WindowMessage::CopyData;
    message.data = QByteArray(reinterpret_cast<const char *>(text.utf16()),
                              text.size() * qsizetype(sizeof(char16_t)));
    return message;
}

QString TInstanceChannel::PathFromCopyData(const QByteArray &data)
{
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()),
                                      data.size() / qsizetype(sizeof(char16_t)));
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    // A path that itself holds "##" is cut at the first one.
    const qsizetype marks = text.indexOf(QStringLiteral("##"));
    return marks < 0 ? QString() : text.left(marks);
}
