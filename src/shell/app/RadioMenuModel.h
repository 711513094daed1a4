#pragma once

#include "engine/AlarmConfig.h"
#include "engine/RadioPlaybackState.h"
#include "engine/RadioStation.h"
#include "services/PodcastEpisode.h"
#include "shell/ExistingSingleton.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class RadioStore;

// What the "Radio" menu and the menu-bar player share, as the QML singleton `RadioMenu`: the play item's label,
// the now-playing lines and the playback commands both of them call. Its texts are fixed and do not follow the
// interface language.
class RadioMenuModel : public QObject, public ExistingSingleton<RadioMenuModel>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RadioMenu)
    QML_SINGLETON
    Q_PROPERTY(QString playPauseText READ playPauseText NOTIFY playPauseTextChanged)

public:
    explicit RadioMenuModel(RadioStore &store, QObject *parent = nullptr);

    // "Pause" while playback is active (connecting, reconnecting or playing), "Spill av" otherwise.
    static QString playPauseText(const RadioPlaybackState &state);
    QString playPauseText() const;

    // The menu-bar player's text block: the episode's show and title, else the station's name and live title,
    // then the sleep timer and the armed alarm; empty with neither an episode nor a station.
    static QStringList nowPlayingLines(const std::optional<PodcastEpisode> &episode,
        const std::optional<RadioStation> &station, const std::optional<QString> &liveTitle,
        const std::optional<QString> &sleepRemaining, const AlarmConfig &alarm);
    QStringList nowPlayingLines() const;

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void stepStation(int delta);

Q_SIGNALS:
    void playPauseTextChanged();
    void nowPlayingChanged();

private:
    RadioStore &m_store;
};
