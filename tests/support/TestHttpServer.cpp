/*
 * Serves scripted HTTP answers on loopback from a thread of its own. A request is collected until
 * complete, recorded, matched to a route or else to the handler, and answered by sendHead and then
 * pump, which feeds the body piece by piece and can pace, freeze or cut it. Sockets and timers
 * belong to the worker thread; routes, handler and recorded requests are shared with the test's
 * thread under the worker's mutex. Each connection answers one request.
 */
#include "support/TestHttpServer.h"

#include "support/Wait.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>

namespace testsupport {

namespace {

constexpr qint64 sendWindow = 64 * 1024; // keep at most this much unsent, so endless bodies follow the reader

// HTTP header names are case-insensitive, so content-length matches Content-Length.
bool headerIs(const std::pair<QByteArray, QByteArray> &header, const QByteArray &name)
{
    return header.first.compare(name, Qt::CaseInsensitive) == 0;
}

QByteArray reasonFor(int code)
{
    switch (code) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

// Returns the first match. A missing header and an empty one both give an empty value; hasHeader
// tells them apart.
QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (headerIs(h, name))
            return h.second;
    }
    return {};
}

bool TestHttpServer::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &h) { return headerIs(h, name); });
}

QString TestHttpServer::Request::queryValue(const QString &key) const
{
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return {};
}

// Appends without replacing, so the same name can be sent twice. Returning the response itself
// lets calls be chained.
TestHttpServer::Response &TestHttpServer::Response::header(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

TestHttpServer::Response TestHttpServer::Response::ok(const QByteArray &body, const QByteArray &contentType)
{
    Response r;
    r.body = body;
    r.header("Content-Type", contentType);
    return r;
}

TestHttpServer::Response TestHttpServer::Response::status(int code, const QByteArray &body)
{
    Response r;
    // For 404 this gives "HTTP/1.1 404 Not Found"; a code not in the table gets the word Status.
    r.statusLine = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonFor(code);
    r.body = body;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::redirect(int code, const QByteArray &location)
{
    Response r = status(code);
    r.header("Location", location);
    return r;
}

// Builds an endless body: metaint bytes of audio, then one metadata block, over and over.
// titleForBlock receives the block's number, counted from 0.
TestHttpServer::Response TestHttpServer::Response::icyStream(const QByteArray &audio, int metaint,
                                                            std::function<QByteArray(qint64 block)> titleForBlock,
                                                            const QByteArray &contentType)
{
    Response r;
    r.header("Content-Type", contentType);
    r.header("icy-metaint", QByteArray::number(metaint));
    r.header("icy-name", "Test Radio");
    // Each connection runs its own copy of this state.
    qint64 audioPos = 0;
    qint64 block = 0;
    // The lambda holds the counters by value, and every connection copies the response, so each
    // listener starts at audio position 0 and block 0.
    r.source = [audio, metaint, titleForBlock, audioPos, block](qint64) mutable -> QByteArray {
        // An empty piece ends the body in pump; the check also keeps the modulo below from
        // dividing by zero.
        if (audio.isEmpty() || metaint <= 0)
            return {};
        QByteArray piece;
        piece.reserve(metaint + 64);
        // The audio repeats without a seam: with 5 bytes and metaint 3, the first piece takes
        // bytes 0, 1, 2 and the second 3, 4, 0.
        for (int i = 0; i < metaint; ++i)
            piece.append(audio.at((audioPos + i) % audio.size()));
        audioPos += metaint;
        piece.append(icyMetaBlock(titleForBlock ? titleForBlock(block) : QByteArray()));
        ++block;
        return piece;
    };
    return r;
}

// The first byte gives the text's length in units of 16 bytes, and zeros fill the last unit. The
// title "A - B" makes a text of 20 bytes, so 2 units, 12 zeros and 33 bytes in all. One byte can
// count at most 255 units, so the text must not exceed 4080 bytes.
QByteArray icyMetaBlock(const QByteArray &title)
{
    // A single zero byte is a block of length 0, which tells the player that the title has not
    // changed.
    if (title.isEmpty())
        return QByteArray(1, '\0');
    QByteArray text = "StreamTitle='" + title + "';";
    const int units = int((text.size() + 15) / 16);
    text.append(QByteArray(units * 16 - text.size(), '\0'));
    return char(units) + text;
}

// Finite counterpart of icyStream. metaint must be positive, as it is the loop's step.
QByteArray icyInterleave(const QByteArray &audio, int metaint, const std::function<QByteArray(qint64 block)> &title)
{
    QByteArray out;
    qint64 block = 0;
    for (qsizetype pos = 0; pos < audio.size(); pos += metaint) {
        const QByteArray part = audio.mid(pos, metaint);
        out.append(part);
        // A short last part gets no block, because a block is due after metaint full bytes: 10
        // bytes with metaint 4 give parts of 4, 4 and 2, and two blocks.
        if (part.size() == metaint)
            out.append(icyMetaBlock(title ? title(block++) : QByteArray()));
    }
    return out;
}

// Owns the thread and everything that lives on it. The public fields are reached from both sides:
// mutex guards routes, handler and requests, while the rest follow rules of their own.
class TestHttpServer::Worker
{
public:
    Worker()
    {
        m_thread.setObjectName(QStringLiteral("TestHttpServer"));
        m_thread.start();
        // An object living on the worker thread, used to run code there and as parent of the
        // server and sockets.
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        // Blocks until listen has run, so the port is known when the constructor returns.
        QMetaObject::invokeMethod(m_context, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }

    ~Worker()
    {
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                // Goes first, so that no new connection arrives during the teardown.
                delete m_server;
                for (const QPointer<QAbstractSocket> &socket : std::as_const(m_sockets)) {
                    if (socket)
                        socket->abort();
                }
                delete m_context; // owns every socket and timer
            },
            Qt::BlockingQueuedConnection);
        // The thread may stop once its objects are gone; wait keeps the QThread member from being
        // destroyed while still running.
        m_thread.quit();
        m_thread.wait();
    }

    // Written once before the constructor returns and only read afterwards, so it needs no lock.
    quint16 port = 0;
    mutable QMutex mutex;
    QHash<QString, Response> routes;
    Handler handler;
    QList<Request> requests;
    // Changed on the worker thread and read from others, hence atomic.
    std::atomic<int> open{0};

    void closeAll()
    {
        // Waits for the worker thread. Calling this from a handler or a body source would
        // deadlock, since they run on that very thread.
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                for (const QPointer<QAbstractSocket> &socket : std::as_const(m_sockets)) {
                    if (socket)
                        socket->abort();
                }
            },
            Qt::BlockingQueuedConnection);
    }

private:
    // State of one client. The lambdas connected to its socket share ownership, so it lives as
    // long as those connections do.
    struct Connection
    {
        QTcpSocket *socket = nullptr;
        // Bytes received so far; a request may arrive in several parts.
        QByteArray input;
        bool answered = false;
        bool headOnly = false;
        Response response;
        // Body bytes handed to the socket so far, which is also the position for the next piece.
        qint64 offset = 0;
        bool bodyDone = false;
        QTimer *pace = nullptr;
    };

    void listen()
    {
        m_server = new QTcpServer(m_context);
        // Port 0 lets the system choose a free port, so servers running in parallel don't collide.
        m_server->listen(QHostAddress::LocalHost, 0);
        port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_context, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                accept(socket);
        });
    }

    void accept(QTcpSocket *socket)
    {
        // A pending socket is a child of the server. The new parent keeps it alive when the server
        // is deleted first.
        socket->setParent(m_context);
        m_sockets.append(socket);
        ++open;
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        // As a child of the socket, the timer can't fire after the socket is gone.
        connection->pace = new QTimer(socket);
        connection->pace->setSingleShot(true);
        QObject::connect(connection->pace, &QTimer::timeout, socket, [this, connection] { pump(*connection); });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { readRequest(*connection); });
        // Refills the send window as the client reads. Paced bodies are left to the timer, or they
        // would go out faster than asked.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, connection] {
            if (!connection->pace->isActive() && connection->response.chunkDelayMs == 0)
                pump(*connection);
        });
        // A socket deleted with the worker says it is disconnected from its QAbstractSocket destructor: by then
        // it is no QTcpSocket, so it is looked for as the base it still is.
        QAbstractSocket *base = socket;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, base] {
            --open;
            m_sockets.removeAll(base);
            base->deleteLater();
        });
    }

    void readRequest(Connection &c)
    {
        c.input.append(c.socket->readAll());
        // Later bytes on the same connection are collected but not answered.
        if (c.answered)
            return;
        // Without the blank line the head is incomplete; the next readyRead tries again from the
        // start of the input.
        const qsizetype headEnd = c.input.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = c.input.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qint64 contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Skips lines without a colon or without a name before it.
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (headerIs(request.headers.last(), "Content-Length"))
                contentLength = request.headers.last().second.toLongLong();
        }
        // The 4 is the blank line's length. With the head ending at 50 and a Content-Length of 10,
        // at least 64 bytes must have arrived.
        if (c.input.size() - (headEnd + 4) < contentLength)
            return;
        request.body = c.input.mid(headEnd + 4, contentLength);
        // "/search?term=a%20b" splits into the path /search and the raw query term=a%20b; the
        // decoded pairs are kept beside the raw form.
        const qsizetype q = request.target.indexOf('?');
        const QByteArray rawPath = q >= 0 ? request.target.left(q) : request.target;
        request.rawQuery = q >= 0 ? request.target.mid(q + 1) : QByteArray();
        request.path = QUrl::fromPercentEncoding(rawPath);
        const QUrlQuery query(QString::fromLatin1(request.rawQuery));
        request.query = query.queryItems(QUrl::FullyDecoded);
        c.answered = true;
        c.headOnly = request.method == "HEAD";

        bool routed = false;
        Handler currentHandler;
        {
            QMutexLocker lock(&mutex);
            // Recorded before any answer goes out, so a client that has its reply will also find
            // its request in the list.
            requests.append(request);
            routed = routes.contains(request.path);
            if (routed)
                c.response = routes.value(request.path);
            else
                currentHandler = handler;
        }
        // The handler runs outside the lock, so it may call requestCount and the like without
        // deadlocking. A route wins over it.
        if (!routed)
            c.response = currentHandler ? currentHandler(request) : Response::status(404, "not found");

        // The connection stays open in silence, which lets a client's timeout be tested.
        if (c.response.neverAnswer)
            return;
        if (c.response.headDelayMs > 0) {
            // The socket is the timer's context: if it is destroyed first, the call is dropped and
            // c is not touched.
            QTimer::singleShot(c.response.headDelayMs, c.socket, [this, &c] { sendHead(c); });
        } else {
            sendHead(c);
        }
    }

    void sendHead(Connection &c)
    {
        const Response &r = c.response;
        QByteArray head = r.statusLine + "\r\n";
        bool hasLength = false;
        bool hasConnection = false;
        for (const auto &h : r.headers) {
            head += h.first + ": " + h.second + "\r\n";
            // A Transfer-Encoding header counts as a length too, since the two must not be sent
            // together.
            hasLength = hasLength || headerIs(h, "Content-Length") || headerIs(h, "Transfer-Encoding");
            hasConnection = hasConnection || headerIs(h, "Connection");
        }
        // A generated body has no known size; its end is marked by closing the connection.
        if (!hasLength && r.contentLength && !r.source)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        // A status line of another protocol, such as "ICY 200 OK", gets no such header.
        if (!hasConnection && r.statusLine.startsWith("HTTP/1.1"))
            head += "Connection: close\r\n";
        head += "\r\n";
        c.socket->write(head);
        // HEAD receives the same headers, including the length, but no body.
        if (c.headOnly) {
            finish(c);
            return;
        }
        pump(c);
    }

    // Writes body pieces until the window is full, the body ends or a pause is due. It is entered
    // from sendHead, from the timer and from bytesWritten, so it must be able to stop and resume
    // at offset.
    void pump(Connection &c)
    {
        if (c.bodyDone || c.socket->state() != QAbstractSocket::ConnectedState)
            return;
        const Response &r = c.response;
        while (c.socket->bytesToWrite() < sendWindow) {
            QByteArray piece;
            if (r.source) {
                piece = c.response.source(c.offset);
            } else {
                const qsizetype size = r.chunkSize > 0 ? r.chunkSize : r.body.size();
                // Past the end mid returns nothing, and that empty piece leads to finish below.
                piece = r.body.mid(c.offset, size);
            }
            // With a limit of 10 and chunks of 4, the third piece would reach 12, so 2 bytes are
            // sent. Then the body stalls while the connection stays open.
            if (r.freezeAfterBytes >= 0 && c.offset + piece.size() >= r.freezeAfterBytes) {
                c.socket->write(piece.left(r.freezeAfterBytes - c.offset));
                c.bodyDone = true;
                return;
            }
            if (r.dropAfterBytes >= 0 && c.offset + piece.size() >= r.dropAfterBytes) {
                // Done before the flush, whose bytesWritten comes back into pump() at once.
                c.bodyDone = true;
                c.socket->write(piece.left(r.dropAfterBytes - c.offset));
                // abort throws away unsent data, so the bytes before the cut are pushed out first.
                c.socket->flush();
                c.socket->abort();
                return;
            }
            if (piece.isEmpty()) {
                finish(c);
                return;
            }
            c.socket->write(piece);
            c.offset += piece.size();
            if (r.chunkDelayMs > 0) {
                // Sends the chunk now instead of waiting for the event loop, then lets the timer
                // fetch the next one.
                c.socket->flush();
                c.pace->start(r.chunkDelayMs);
                return;
            }
        }
    }

    void finish(Connection &c)
    {
        c.bodyDone = true;
        // Still sends what is buffered before closing, unlike abort.
        c.socket->disconnectFromHost();
    }

    QThread m_thread;
    QObject *m_context = nullptr;
    QTcpServer *m_server = nullptr;
    // QPointer turns null when its socket is deleted, so a stale entry can be recognised.
    QList<QPointer<QAbstractSocket>> m_sockets;
};

TestHttpServer::TestHttpServer()
    : m_worker(std::make_unique<Worker>())
{}

// Defined here because the unique_ptr needs the complete Worker type to delete it.
TestHttpServer::~TestHttpServer() = default;

void TestHttpServer::route(const QString &path, const Response &response)
{
    QMutexLocker lock(&m_worker->mutex);
    // Matched against the decoded path without its query; a second route for the same path
    // replaces the first.
    m_worker->routes.insert(path, response);
}

// The handler is called on the server's thread, so state it shares with the test needs a lock of
// its own.
void TestHttpServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->handler = std::move(handler);
}

quint16 TestHttpServer::port() const
{
    return m_worker->port;
}

QUrl TestHttpServer::url(const QString &pathAndQuery) const
{
    // The path is filled in last, so a %20 in it is not taken for a placeholder. It has to begin
    // with a slash, as none is added after the port.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->requests;
}

// An empty path counts all requests since the last clearRequests.
int TestHttpServer::requestCount(const QString &path) const
{
    QMutexLocker lock(&m_worker->mutex);
    if (path.isEmpty())
        return int(m_worker->requests.size());
    return int(std::count_if(m_worker->requests.begin(), m_worker->requests.end(),
                             [&](const Request &r) { return r.path == path; }));
}

void TestHttpServer::clearRequests()
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->requests.clear();
}

// Counts requests on all paths, including those recorded before this call.
bool TestHttpServer::waitForRequests(int n, int timeoutMs) const
{
    return waitFor([&] { return requestCount() >= n; }, timeoutMs);
}

int TestHttpServer::openConnections() const
{
    return m_worker->open.load();
}

bool TestHttpServer::waitForNoConnections(int timeoutMs) const
{
    return waitFor([&] { return openConnections() == 0; }, timeoutMs);
}

void TestHttpServer::closeAllConnections()
{
    m_worker->closeAll();
}

} // namespace testsupport
