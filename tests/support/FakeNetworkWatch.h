#pragma once

#include "platform/NetworkWatch.h"

#include <QPointer>

namespace testsupport {

// A network watch the test switches; `factory` hands out one and points `made` at it.
class FakeNetworkWatch : public NetworkWatch
{
    Q_OBJECT

public:
    bool reachable = true;

    bool isReachable() const override { return reachable; }

    void report(bool now)
    {
        reachable = now;
        Q_EMIT reachabilityChanged(now);
    }

    static Factory factory(QPointer<FakeNetworkWatch> *made)
    {
        return [made] {
            auto watch = std::make_unique<FakeNetworkWatch>();
            *made = watch.get();
            return std::unique_ptr<NetworkWatch>(std::move(watch));
        };
    }
};

} // namespace testsupport
