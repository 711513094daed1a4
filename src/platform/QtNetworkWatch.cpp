#include "platform/QtNetworkWatch.h"

#include <QNetworkInformation>

namespace platform {

namespace {

bool reachable(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

QtNetworkWatch::QtNetworkWatch(QObject *parent)
    : NetworkWatch(parent)
{
    // Loading is process-wide and cheap after the first time. The default backend does not load on this stack;
    // asking by feature picks the one that reports reachability.
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *information = QNetworkInformation::instance();
    m_reachable = reachable(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) {
            const bool now = reachable(reachability);
            if (now == m_reachable)
                return;
            m_reachable = now;
            Q_EMIT reachabilityChanged(now);
        });
}

NetworkWatch::Factory QtNetworkWatch::factory()
{
    return [] { return std::unique_ptr<NetworkWatch>(new QtNetworkWatch); };
}

} // namespace platform
