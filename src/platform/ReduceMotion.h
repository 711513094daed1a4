#pragma once

#include <QObject>

#include <functional>
#include <memory>

// The desktop's accessibility wish for less motion. Views that animate on their own (the visualizer, the level
// meter, the tuner) stand still or jump while it is on. An implementation reports on the thread that made it,
// only on a change.
class ReduceMotion : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<ReduceMotion>()>;

    using QObject::QObject;

    virtual bool isReduced() const = 0;

Q_SIGNALS:
    void reducedChanged(bool reduced);
};
