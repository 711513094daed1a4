#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

namespace net {

// The outcome of one GET whose body the caller reads as a whole.
struct Fetched
{
    QByteArray body; // what arrived, at most the limit
    bool transportFailure = false; // no answer: refused, reset, timed out or aborted (a capped body is not one)
    bool capped = false; // the body reached the limit; the rest was not read and the transfer was stopped
    int status = 0; // HTTP status, 0 without an answer
    QString errorText;
};

// GETs the request over the calling thread's shared manager and reads at most `bodyLimit` bytes of the body.
// `deadlineMs` bounds the whole transfer (0: only the request's own idle time-out applies). Destroying `owner`
// aborts the transfer, so a caller that goes away never leaves its request, or the coroutine awaiting it, behind.
QCoro::Task<Fetched> fetch(
    QNetworkRequest request, qint64 bodyLimit, int deadlineMs = 0, const QObject *owner = nullptr);

} // namespace net
