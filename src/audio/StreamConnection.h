#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

class QAbstractSocket;

// One HTTP or HTTPS GET of an endless stream, on the socket of the calling thread itself.
//
// A network manager reads every piece the network delivers on its own thread and hands each one over to the
// caller's: two wake-ups per packet, some forty a second for a 128 kbit/s station. Here the socket can be told to
// gather a number of bytes before it wakes its reader (`setGatherBytes`), so a playing stream is read a few times a
// second in large pieces.
//
// Redirects (301, 302, 303, 307, 308) are followed up to 20 times, but not from HTTPS to plain HTTP, whose answer
// is then the response. The body is read as sent, de-chunked when it comes chunked. A status line that is not
// HTTP's (an old "ICY 200 OK" server) is an error, as it is to a network manager.
class StreamConnection : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // `idleTimeoutMs`: the time allowed without any data arriving.
    StreamConnection(QUrl url, Headers headers, int idleTimeoutMs, QObject *parent = nullptr);
    ~StreamConnection() override;

    void start();
    // Closes the connection at once; nothing is reported afterwards.
    void abort();

    // The final response's status (0 before it, or when none came) and header lookup, names without regard to case.
    int status() const { return m_status; }
    QByteArray header(const QByteArray &name) const;

    // Body bytes that have arrived, at most `max`.
    QByteArray read(qint64 max);
    // Whether body bytes are waiting (a chunked body's framing may hold none).
    bool hasBody() const;

    // Bytes of the body the socket holds back before it wakes this connection (the end of the stream wakes it at
    // once); the head is always read as it comes.
    void setGatherBytes(int bytes);

    bool isFinished() const { return m_finished; }
    // After finished: empty when the body ended normally (the server closed it, or all of its length arrived).
    QString errorString() const { return m_error; }

    static constexpr int maxRedirects = 20;
    static constexpr qint64 readBufferBytes = 64 * 1024; // what the socket takes in before the server is held back

Q_SIGNALS:
    void responded(); // the final response head arrived
    void readyRead(); // body bytes arrived
    void finished(); // the transfer ended, normally or not; nothing follows

private:
    void connectTo(const QUrl &url);
    void onReadyRead();
    bool readHead();
    void finish(const QString &error);
    void onIdle();
    void applyGathering();
    QByteArray readRaw(qint64 max);

    Headers m_requestHeaders;
    int m_idleTimeoutMs;
    QUrl m_url;
    int m_redirects = 0;
    std::unique_ptr<QAbstractSocket> m_socket;
    QTimer m_idle;
    int m_gatherBytes = 1;
    int m_heldAtIdleCheck = 0; // bytes the socket held back at the last idle check

    bool m_inHead = true;
    QByteArray m_statusLine;
    Headers m_headers;
    int m_status = 0;
    qint64 m_remaining = -1; // body bytes still to come when the length is known
    bool m_chunked = false;
    qint64 m_chunkLeft = 0; // of the current chunk
    bool m_chunkTrailer = false; // after the last chunk
    bool m_finished = false;
    QString m_error;
};
