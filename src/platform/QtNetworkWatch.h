#pragma once

#include "platform/NetworkWatch.h"

namespace platform {

// Reachability from QNetworkInformation (on Linux the glib backend, that is GNetworkMonitor). Only a
// disconnected network counts as unreachable: a local or captive network may still carry the stream. Without a
// backend the network counts as always reachable.
class QtNetworkWatch final : public NetworkWatch
{
    Q_OBJECT

public:
    explicit QtNetworkWatch(QObject *parent = nullptr);

    static Factory factory();

    bool isReachable() const override { return m_reachable; }

private:
    bool m_reachable = true;
};

} // namespace platform
