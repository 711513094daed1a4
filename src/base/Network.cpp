#include "base/Network.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>

namespace net {

QNetworkAccessManager &sharedManager()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        static QPointer<QNetworkAccessManager> mainManager;
        if (!mainManager)
            mainManager = new QNetworkAccessManager(app);
        return *mainManager;
    }
    static QThreadStorage<QNetworkAccessManager *> perThread;
    if (!perThread.hasLocalData())
        perThread.setLocalData(new QNetworkAccessManager);
    return *perThread.localData();
}

QNetworkRequest request(const QUrl &url, const QByteArray &agent, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setTransferTimeout(timeoutMs);
    return request;
}

bool isTransportFailure(const QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    if (statusCode(reply) == 0)
        return true;
    // A transfer that broke off after the head (dropped, timed out, aborted, garbled) leaves a body that is not
    // the answer: cut short, and after a dropped connection Qt hands the part that arrived back twice. A redirect
    // that is not followed is an answer, its 3xx status the result.
    const bool brokeOff = error < QNetworkReply::TooManyRedirectsError || error == QNetworkReply::UnknownNetworkError
        || error == QNetworkReply::ProtocolFailure;
    return brokeOff;
}

bool isRedirectOnTheWay(const QNetworkReply *reply)
{
    const int status = statusCode(reply);
    return status >= 300 && status <= 399 && !reply->isFinished();
}

bool isCutShort(const QNetworkReply *reply, qint64 bodyBytes)
{
    if (reply->operation() == QNetworkAccessManager::HeadOperation || reply->hasRawHeader("Content-Encoding"))
        return false;
    bool ok = false;
    const qint64 length = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && bodyBytes < length;
}

int statusCode(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace net
