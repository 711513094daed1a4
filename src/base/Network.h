#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

// Shared HTTP plumbing of the clients: one manager per thread, the request form every client builds, and the
// line between a transport failure and an HTTP error status.
namespace net {

namespace userAgent {
inline const QByteArray directory = "Quillbrassa/1.1.0 (Linux)"; // directory, catalogue, feeds, artwork, playlists
inline const QByteArray healthProbe = "Quillbrassa/2.0.0 (Linux)";
inline const QByteArray trackLinks = "Quillbrassa/2.0.1 (Linux)";
inline const QByteArray stream = "Quillbrassa/2.3 (Linux)"; // decoder and recorder
} // namespace userAgent

// The calling thread's manager. The main thread's lives as long as the application object.
QNetworkAccessManager &sharedManager();

// A GET-style request with a User-Agent and an idle time-out (the time allowed without any data arriving).
QNetworkRequest request(const QUrl &url, const QByteArray &agent, int timeoutMs);

// True when the request failed on the way (no connection, time-out, abort), also after the head arrived, as
// opposed to an HTTP answer with an error status, whose body is still there to read.
bool isTransportFailure(const QNetworkReply *reply);

// True while the answer is a redirect the manager is about to follow: its own status arrives first, before the
// redirection target is set. A redirect it does not follow ends the reply and is the answer.
bool isRedirectOnTheWay(const QNetworkReply *reply);

// True when a finished reply delivered fewer body bytes than its Content-Length said. Qt ends a reply whose
// connection closes mid-body without an error, so a cut answer would otherwise pass for a whole one. A compressed
// answer's length counts the compressed bytes and is not judged.
bool isCutShort(const QNetworkReply *reply, qint64 bodyBytes);

// HTTP status code of the answer, 0 when there was none.
int statusCode(const QNetworkReply *reply);

// Aborts an unfinished transfer and deletes the reply later. It leaves the reply's connections alone: cutting
// them from inside the reply's own finished signal would keep the abort from reaching the HTTP thread, and the
// connection would stay open. Reactions that touch the owner's state use a context object that dies first.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

} // namespace net
