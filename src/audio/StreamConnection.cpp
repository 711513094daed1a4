/*
 * Fetches one stream by hand-written HTTP/1.1 over a plain or TLS socket. connectTo opens the
 * socket and sends the request, onReadyRead passes what arrives to readHead until the blank line,
 * and from then on the owner pulls the body with read. A redirect goes back through connectTo with
 * a new socket. Normal ends, errors and timeouts all meet in finish, which reports only the first
 * of them; m_finished silences whatever comes later.
 */
#include "audio/StreamConnection.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

constexpr qsizetype maxHeadBytes = 64 * 1024;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

StreamConnection::StreamConnection(QUrl url, Headers headers, int idleTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_requestHeaders(std::move(headers))
    , m_idleTimeoutMs(idleTimeoutMs)
    , m_url(std::move(url))
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &StreamConnection::onIdle);
}

StreamConnection::~StreamConnection()
{
    abort();
}

void StreamConnection::abort()
{
    // Set first, so that a finish that read has already queued returns without emitting.
    m_finished = true;
    m_idle.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void StreamConnection::start()
{
    connectTo(m_url);
}

QByteArray StreamConnection::header(const QByteArray &name) const
{
    // The first header of a repeated name wins. A missing header and one with an empty value both
    // give an empty array.
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void StreamConnection::setGatherBytes(int bytes)
{
    // Asked after every read; the socket is told only of a change.
    bytes = std::max(1, bytes);
    if (bytes == m_gatherBytes)
        return;
    m_gatherBytes = bytes;
    applyGathering();
}

void StreamConnection::applyGathering()
{
    // Before the connection there is no descriptor to set; the value stays in m_gatherBytes and
    // the connected handler applies it.
    if (!m_socket || m_socket->socketDescriptor() < 0)
        return;
    // While the head is awaited one byte must be enough to wake us: with a mark of 4000, a head of
    // 300 bytes would lie unnoticed until more followed.
    const int lowWater = m_inHead ? 1 : m_gatherBytes;
    ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_RCVLOWAT, &lowWater, sizeof lowWater);
}

void StreamConnection::connectTo(const QUrl &url)
{
    if (m_socket) {
        // Disconnected before the abort, or the old socket's closing would reach finish and end
        // the transfer in the middle of a redirect.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater(); // this may run inside one of its signals
    }
    m_url = url;
    // All state of the previous response is reset here, but m_redirects is not: it has to count
    // across the hops.
    m_inHead = true;
    m_statusLine.clear();
    m_headers.clear();
    m_status = 0;
    m_remaining = -1;
    m_chunked = false;
    m_chunkLeft = 0;
    m_chunkTrailer = false;

    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure) {
        auto *socket = new QSslSocket;
        m_socket.reset(socket);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    QAbstractSocket *socket = m_socket.get();
    socket->setReadBufferSize(readBufferBytes);
    connect(socket, &QAbstractSocket::connected, this, [this, socket] {
        applyGathering();
        QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (m_url.hasQuery())
            target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
        // What is left after the removals is "//host:8000"; mid(2) drops the two slashes. A port
        // given in the URL stays in the Host header.
        const QByteArray host = m_url.toEncoded(
            QUrl::RemoveUserInfo | QUrl::RemoveScheme | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
        QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host.mid(2) + "\r\n";
        for (const auto &[name, value] : m_requestHeaders)
            request += name + ": " + value + "\r\n";
        request += "Connection: close\r\n\r\n";
        // With HTTPS, connected comes before the handshake is done; the socket keeps the request
        // until it can send it encrypted.
        socket->write(request);
        m_idle.start(m_idleTimeoutMs);
    });
    connect(socket, &QIODevice::readyRead, this, &StreamConnection::onReadyRead);
    connect(socket, &QAbstractSocket::disconnected, this, [this] {
        // A server that closes a body cut short ends it as a network manager does: without an error.
        finish(m_inHead ? QStringLiteral("The server closed the connection before it answered") : QString());
    });
    // A close by the server is left to the disconnected handler, which decides by m_inHead whether
    // it is an error.
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            finish(socket->errorString());
    });
    // Already running during name lookup and connecting, so a host that never answers times out
    // too.
    m_idle.start(m_idleTimeoutMs);
    if (secure)
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(url.host(), port);
    else
        socket->connectToHost(url.host(), port);
}

void StreamConnection::onReadyRead()
{
    if (m_finished)
        return;
    m_idle.start(m_idleTimeoutMs);
    m_heldAtIdleCheck = 0;
    // False also after a redirect, when m_socket is already the new connection.
    if (m_inHead && !readHead())
        return;
    if (hasBody())
        Q_EMIT readyRead();
}

// True once the head of the final response is in (and announced).
bool StreamConnection::readHead()
{
    // Takes whole lines only. A partial line stays in the socket, and the next call goes on from
    // the state in m_statusLine and m_headers.
    while (m_socket->canReadLine()) {
        QByteArray line = m_socket->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (m_statusLine.isEmpty()) {
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            // "HTTP/1.1 200 OK" gives 200 from its second part; without a second part the
            // conversion fails and ok is false.
            m_status = parts.value(1).toInt(&ok);
            if (!line.startsWith("HTTP/1.") || !ok) {
                m_status = 0;
                finish(QStringLiteral("The server's answer is not HTTP"));
                return false;
            }
            m_statusLine = line;
            continue;
        }
        if (!line.isEmpty()) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            continue;
        }
        // The end of the head.
        const QByteArray location = header("Location");
        if (isRedirect(m_status) && !location.isEmpty()) {
            // Location may be relative: "/live" is resolved against the URL that sent it.
            const QUrl target = m_url.resolved(QUrl::fromEncoded(location));
            const bool downgrade = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                && target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
            const bool http = target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
                || target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
            // A redirect that is not followed falls through and is announced as the final
            // response, with its 3xx status.
            if (!downgrade && http) {
                // With a limit of 20, the 21st redirect ends the transfer.
                if (++m_redirects > maxRedirects) {
                    finish(QStringLiteral("Too many redirects"));
                    return false;
                }
                connectTo(target);
                return false;
            }
        }
        // Cleared before applyGathering and responded, as both the low-water mark and a read from
        // a slot depend on it.
        m_inHead = false;
        m_chunked = header("Transfer-Encoding").toLower().contains("chunked");
        bool known = false;
        const qint64 length = header("Content-Length").toLongLong(&known);
        // Chunked framing overrides a Content-Length. -1 means unknown: the body then lasts until
        // its last chunk or the close.
        m_remaining = !m_chunked && known && length >= 0 ? length : -1;
        applyGathering();
        Q_EMIT responded();
        if (m_remaining == 0)
            finish(QString());
        // A slot of responded may have called abort, so the flag is asked again.
        return !m_finished;
    }
    if (m_socket->bytesAvailable() > maxHeadBytes)
        finish(QStringLiteral("The server's answer has no end of its head"));
    return false;
}

// True is no promise of data: the waiting line may be only a chunk's line end or the closing size
// 0.
bool StreamConnection::hasBody() const
{
    if (!m_socket || m_inHead || m_remaining == 0 || m_chunkTrailer || m_socket->bytesAvailable() == 0)
        return false;
    // A chunk's size line that has not all arrived yields nothing yet.
    return !m_chunked || m_chunkLeft > 0 || m_socket->canReadLine();
}

QByteArray StreamConnection::readRaw(qint64 max)
{
    QByteArray bytes = m_socket->read(m_remaining >= 0 ? std::min(max, m_remaining) : max);
    if (m_remaining >= 0) {
        m_remaining -= bytes.size();
        if (m_remaining == 0)
            QMetaObject::invokeMethod(
                this, [this] { finish(QString()); }, Qt::QueuedConnection);
    }
    return bytes;
}

QByteArray StreamConnection::read(qint64 max)
{
    if (!m_socket || m_inHead)
        return {};
    if (!m_chunked)
        return readRaw(max);
    // Chunked: size line, data, line end, ... and a last chunk of size 0 with its trailer.
    QByteArray out;
    while (out.size() < max && !m_chunkTrailer) {
        // m_chunkLeft above 0 counts data still to come, 0 expects a size line and -1 the line end
        // after the data. For a chunk of 5, read(3) leaves 2, and the next call continues there.
        if (m_chunkLeft > 0) {
            const QByteArray part = m_socket->read(std::min(m_chunkLeft, max - out.size()));
            if (part.isEmpty())
                break;
            out += part;
            m_chunkLeft -= part.size();
            if (m_chunkLeft == 0)
                m_chunkLeft = -1; // the line end after the data comes next
            continue;
        }
        if (!m_socket->canReadLine())
            break;
        const QByteArray line = m_socket->readLine().trimmed();
        if (m_chunkLeft < 0) {
            m_chunkLeft = 0;
            if (line.isEmpty())
                continue;
        }
        bool ok = false;
        // An extension after the semicolon is cut off and the rest read as hexadecimal: "1a4;x=y"
        // gives 420.
        const qint64 size = line.left(line.indexOf(';') >= 0 ? line.indexOf(';') : line.size()).toLongLong(&ok, 16);
        if (!ok || size < 0) {
            QMetaObject::invokeMethod(
                this, [this] { finish(QStringLiteral("The server's chunked body is broken")); }, Qt::QueuedConnection);
            // Also set on broken framing, so that hasBody and read yield nothing more until the
            // queued finish runs.
            m_chunkTrailer = true;
            break;
        }
        if (size == 0) {
            m_chunkTrailer = true;
            QMetaObject::invokeMethod(
                this, [this] { finish(QString()); }, Qt::QueuedConnection);
            break;
        }
        m_chunkLeft = size;
    }
    return out;
}

void StreamConnection::onIdle()
{
    if (m_finished || !m_socket)
        return;
    // Bytes the socket holds back until it has gathered enough are not silence, as long as more keep coming.
    int held = 0;
    // FIONREAD counts the bytes waiting in the kernel. With 3000 held at one check and 9000 at the
    // next the wait is renewed; still 9000 at the third, it times out.
    if (m_socket->socketDescriptor() >= 0 && ::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &held) == 0
        && held > m_heldAtIdleCheck) {
        m_heldAtIdleCheck = held;
        m_idle.start(m_idleTimeoutMs);
        return;
    }
    finish(QStringLiteral("Operation timed out"));
}

void StreamConnection::finish(const QString &error)
{
    if (m_finished)
        return;
    // Set before the abort below, whose disconnected signal calls finish again.
    m_finished = true;
    m_error = error;
    m_idle.stop();
    // What arrived stays readable; only a failed transfer drops its connection.
    if (!error.isEmpty() && m_socket)
        m_socket->abort();
    Q_EMIT finished();
}
