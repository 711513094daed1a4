#include "base/HttpFetch.h"

#include "base/Network.h"

#include <QCoroNetworkReply>
#include <QTimer>

#include <algorithm>

namespace net {

namespace {

constexpr qint64 readBufferBytes = 256 * 1024;

} // namespace

QCoro::Task<Fetched> fetch(QNetworkRequest request, qint64 bodyLimit, int deadlineMs, const QObject *owner)
{
    Fetched result;
    ReplyPtr reply(sharedManager().get(request));
    QNetworkReply *raw = reply.get();
    // Without a bound the HTTP thread keeps reading the socket into the reply however slowly this thread takes
    // the data, so a fast endless answer would pile up in memory before the cap below ever sees it.
    raw->setReadBufferSize(readBufferBytes);
    const QObject guard; // ends the reactions below before the reply is let go

    // Reads what fits; once the limit is reached and more is waiting, the rest is refused.
    const auto take = [raw, bodyLimit, &result] {
        if (!raw->isOpen()) // aborted
            return;
        // Only what has arrived: QIODevice::read allocates the size it is asked for, which is megabytes here.
        const qint64 room = std::min(bodyLimit - result.body.size(), raw->bytesAvailable());
        if (room > 0)
            result.body += raw->read(room);
        if (result.body.size() >= bodyLimit && raw->bytesAvailable() > 0) {
            result.capped = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::readyRead, &guard, take);
    if (deadlineMs > 0)
        QTimer::singleShot(deadlineMs, &guard, [raw] { raw->abort(); });
    if (owner)
        QObject::connect(owner, &QObject::destroyed, &guard, [raw] { raw->abort(); });

    co_await raw;
    if (!result.capped)
        take();
    result.status = statusCode(raw);
    result.transportFailure = !result.capped && (isTransportFailure(raw) || isCutShort(raw, result.body.size()));
    if (raw->error() != QNetworkReply::NoError)
        result.errorText = raw->errorString();
    co_return result;
}

} // namespace net
