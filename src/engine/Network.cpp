/*
 * Hands out one network manager per thread, builds requests and tells a failed connection from an
 * HTTP error answer.
 */
#include "engine/Network.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>

namespace net {

// A QNetworkAccessManager may be used only in its own thread. The application owns the main
// thread's; QThreadStorage deletes the others when their threads end.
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
    if (reply->error() == QNetworkReply::NoError)
        return false;
    // A 404 is an error with a status, so it gives false; a refused connection has no status,
    // which reads as 0.
    return statusCode(reply) == 0;
}

int statusCode(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace net
