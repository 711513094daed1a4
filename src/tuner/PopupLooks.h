#pragma once

#include "tuner/PopupPose.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The two rows of pop-up constants as the QML singleton `PopupLooks`: `PopupLooks.oi` and `PopupLooks.dub`.
class PopupLooks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(PopupLook oi READ oi CONSTANT)
    Q_PROPERTY(PopupLook dub READ dub CONSTANT)

public:
    using QObject::QObject;

    static PopupLook oi() { return PopupLook::oi(); }
    static PopupLook dub() { return PopupLook::dub(); }
};
