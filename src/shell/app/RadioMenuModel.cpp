/*
 * Turns the store's state into the play label and text lines of the menus, and hands their
 * commands back to the store. Several store signals are gathered into two of its own; a listener
 * then reads the text afresh, as nothing is cached here. The static overloads work from their
 * arguments alone, and the member overloads feed them the store's current values.
 */
#include "shell/app/RadioMenuModel.h"

#include "store/RadioStore.h"

RadioMenuModel::RadioMenuModel(RadioStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&store, &RadioStore::stateChanged, this, &RadioMenuModel::playPauseTextChanged);
    // The braced list needs a single pointer type, so a signal with other parameters cannot join
    // it.
    for (auto changed :
        {&RadioStore::currentChanged, &RadioStore::currentEpisodeChanged, &RadioStore::liveArtistChanged,
            &RadioStore::liveSongTitleChanged, &RadioStore::sleepRemainingSecondsChanged, &RadioStore::alarmChanged})
        connect(&store, changed, this, &RadioMenuModel::nowPlayingChanged);
}

QString RadioMenuModel::playPauseText(const RadioPlaybackState &state)
{
    return state.isActive() ? QStringLiteral("Pause") : QStringLiteral("Spill av");
}

QString RadioMenuModel::playPauseText() const
{
    return playPauseText(m_store.state());
}

QStringList RadioMenuModel::nowPlayingLines(const std::optional<PodcastEpisode> &episode,
    const std::optional<RadioStation> &station, const std::optional<QString> &liveTitle,
    const std::optional<QString> &sleepRemaining, const AlarmConfig &alarm)
{
    QStringList lines;
    // An episode wins over a station, and the live title counts only for a station.
    if (episode) {
        lines << episode->showTitle << episode->title;
    } else if (station) {
        lines << station->name;
        if (liveTitle)
            lines << *liveTitle;
    } else {
        // Returning here drops a running sleep timer or an armed alarm too, as they are shown only
        // below something current.
        return {};
    }
    if (sleepRemaining)
        lines << QStringLiteral("Sleep timer: ") + *sleepRemaining;
    if (alarm.enabled)
        lines << QStringLiteral("Vekkerklokke: ") + alarm.timeText();
    return lines;
}

QStringList RadioMenuModel::nowPlayingLines() const
{
    return nowPlayingLines(m_store.currentEpisode(), m_store.current(), m_store.liveTitleFormatted(),
        m_store.sleepFormatted(), m_store.alarm());
}

void RadioMenuModel::togglePlay()
{
    m_store.togglePlay();
}

void RadioMenuModel::stepStation(int delta)
{
    m_store.stepStation(delta);
}
