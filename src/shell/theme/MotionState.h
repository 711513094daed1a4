#pragma once

#include "platform/ReduceMotion.h"
#include "shell/ExistingSingleton.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The desktop's reduce-motion wish as the QML singleton `Motion`: `Motion.reduced` is the one value the
// visualizer, the level meter and the tuner read.
class MotionState : public QObject, public ExistingSingleton<MotionState>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)

public:
    explicit MotionState(ReduceMotion &source, QObject *parent = nullptr);

    bool reduced() const { return m_source && m_source->isReduced(); }

Q_SIGNALS:
    void reducedChanged();

private:
    QPointer<ReduceMotion> m_source;
};
