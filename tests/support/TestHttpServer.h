#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

// A loopback HTTP server for scripted answers. It runs on its own thread, so answers keep flowing while a test
// blocks or spins the main event loop. Handlers are called on the server thread.
class TestHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: path and raw query
        QString path;      // percent-decoded path
        QByteArray rawQuery;
        QList<std::pair<QString, QString>> query; // decoded items, in the order sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Case-insensitive header lookup; empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        QString queryValue(const QString &key) const;
    };

    // Supplies endless or generated bodies: given the offset of the next byte, returns the next piece
    // (empty ends the body).
    using BodySource = std::function<QByteArray(qint64 offset)>;

    struct Response
    {
        QByteArray statusLine = "HTTP/1.1 200 OK"; // any status line, "ICY 200 OK" included
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        BodySource source;           // used instead of body when set (endless streams)
        int headDelayMs = 0;         // wait before the status line
        int chunkSize = 0;           // write the body in pieces of this size (0: at once)
        int chunkDelayMs = 0;        // wait between pieces
        qint64 dropAfterBytes = -1;  // close the connection after this many body bytes
        qint64 freezeAfterBytes = -1; // send nothing more after this many body bytes; the connection stays open
        bool neverAnswer = false;    // accept the request and say nothing until the connection closes
        bool contentLength = true;   // add Content-Length for a fixed body when no header gives one

        Response &header(const QByteArray &name, const QByteArray &value);

        static Response ok(const QByteArray &body, const QByteArray &contentType = "text/plain");
        static Response status(int code, const QByteArray &body = {});
        static Response redirect(int code, const QByteArray &location);
        // An endless audio stream with ICY metadata: `audio` loops for ever; every `metaint` audio bytes a
        // block carries `titleForBlock(n)` (an empty text gives the length byte 0).
        static Response icyStream(const QByteArray &audio, int metaint,
                                  std::function<QByteArray(qint64 block)> titleForBlock,
                                  const QByteArray &contentType = "audio/mpeg");
    };

    using Handler = std::function<Response(const Request &)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    // A fixed answer for a path (query ignored). Unrouted paths answer 404 unless a handler is set.
    void route(const QString &path, const Response &response);
    // Called for paths without a route.
    void setHandler(Handler handler);

    quint16 port() const;
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    QList<Request> requests() const;
    int requestCount(const QString &path = {}) const; // all requests when path is empty
    void clearRequests();
    // Spins the caller's event loop until at least n requests arrived.
    bool waitForRequests(int n, int timeoutMs = 5000) const;

    int openConnections() const;
    // Waits until no connection is open (the client closed or aborted every transfer).
    bool waitForNoConnections(int timeoutMs = 5000) const;
    // Drops every open connection at once.
    void closeAllConnections();

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

// One ICY metadata block: the length byte (in 16-byte units) and the zero-padded "StreamTitle='...';" text.
// An empty title gives the single byte 0.
QByteArray icyMetaBlock(const QByteArray &title);

// Interleaves metadata blocks into audio bytes: after every `metaint` audio bytes comes block n.
QByteArray icyInterleave(const QByteArray &audio, int metaint, const std::function<QByteArray(qint64 block)> &title);

} // namespace testsupport
