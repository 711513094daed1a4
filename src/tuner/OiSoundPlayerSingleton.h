#pragma once

#include "audio/OiSoundPlayer.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

// The app's one pop-up sound player as the QML singleton `OiSoundPlayer`: a pop-up calls
// `OiSoundPlayer.play("oi-shout")` as it appears. The engine never owns the player.
struct OiSoundPlayerSingleton
{
    Q_GADGET
    QML_FOREIGN(OiSoundPlayer)
    QML_NAMED_ELEMENT(OiSoundPlayer)
    QML_SINGLETON

public:
    static OiSoundPlayer *create(QQmlEngine *, QJSEngine *)
    {
        OiSoundPlayer *player = &OiSoundPlayer::shared();
        QJSEngine::setObjectOwnership(player, QJSEngine::CppOwnership);
        return player;
    }
};
