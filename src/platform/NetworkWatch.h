#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Whether the machine can reach a network, as the player watches it to reconnect when it returns. An
// implementation reports on the thread that made it, only on a change.
class NetworkWatch : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<NetworkWatch>()>;

    using QObject::QObject;

    virtual bool isReachable() const = 0;

Q_SIGNALS:
    void reachabilityChanged(bool reachable);
};
