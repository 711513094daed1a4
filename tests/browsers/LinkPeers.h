#pragma once

#include "services/DirectTrackLinkResolver.h"
#include "support/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>
#include <memory>

namespace browsertest {

// The music catalogue and the link service on loopback, each its own server, behind the app's shared resolver.
// The catalogue finds every song at `appleLink` except one whose search text holds "Ukjent"; the link service
// answers with the links set last, and while it is held its answers wait (its server alone stands still).
class LinkPeers
{
public:
    static inline const QString appleLink = QStringLiteral("https://music.apple.com/no/album/eple/1?i=2");

    LinkPeers()
    {
        DirectTrackLinkResolver::configureShared(catalogue.url(QStringLiteral("/")), links.url(QStringLiteral("/")));
        catalogue.setHandler([](const testsupport::TestHttpServer::Request &request) {
            QJsonArray results;
            if (!request.queryValue(QStringLiteral("term")).contains(QLatin1String("Ukjent")))
                results.append(QJsonObject {{"trackViewUrl", appleLink}});
            return json(QJsonObject {{"results", results}});
        });
        links.setHandler([shared = m_shared](const testsupport::TestHttpServer::Request &) {
            bool held = false;
            {
                const QMutexLocker lock(&shared->mutex);
                held = shared->held;
            }
            if (held)
                shared->gate.acquire();
            const QMutexLocker lock(&shared->mutex);
            return json(QJsonObject {{"linksByPlatform", shared->links}});
        });
    }
    ~LinkPeers() { release(); }
    LinkPeers(const LinkPeers &) = delete;
    LinkPeers &operator=(const LinkPeers &) = delete;

    // The link service's answer: a URL per platform name ("spotify", "tidal", "youtubeMusic", ...).
    void answerLinks(const QList<std::pair<const char *, QString>> &byPlatform)
    {
        QJsonObject object;
        for (const auto &[platform, url] : byPlatform)
            object.insert(QLatin1String(platform), QJsonObject {{"url", url}});
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->links = object;
    }

    void holdLinks()
    {
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->held = true;
        m_shared->gate.tryAcquire(m_shared->gate.available());
    }

    void release()
    {
        {
            const QMutexLocker lock(&m_shared->mutex);
            m_shared->held = false;
        }
        m_shared->gate.release(64);
    }

    testsupport::TestHttpServer catalogue;
    testsupport::TestHttpServer links;

private:
    struct Shared
    {
        QMutex mutex;
        QJsonObject links;
        bool held = false;
        QSemaphore gate;
    };

    static testsupport::TestHttpServer::Response json(const QJsonObject &object)
    {
        return testsupport::TestHttpServer::Response::ok(
            QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json");
    }

    // The link server's handler keeps its own hold on it.
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace browsertest
