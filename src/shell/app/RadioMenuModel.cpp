#include "shell/app/RadioMenuModel.h"

#include "engine/RadioStore.h"

namespace {

// PENDING: the store's own liveTitleFormatted and sleepFormatted replace these two, and togglePlay and
// stepStation below call the store's commands of those names. Until then the texts are worked out here and the
// commands do nothing.
std::optional<QString> liveTitleFormatted(const RadioStore &store)
{
    const std::optional<QString> &artist = store.liveArtist();
    const std::optional<QString> &title = store.liveSongTitle();
    if (artist && title && !artist->isEmpty() && !title->isEmpty())
        return *artist + QStringLiteral(" — ") + *title;
    return title;
}

std::optional<QString> sleepFormatted(const RadioStore &store)
{
    const std::optional<qint64> &seconds = store.sleepRemainingSeconds();
    if (!seconds)
        return std::nullopt;
    return QString::asprintf("%lld:%02lld", *seconds / 60, *seconds % 60);
}

} // namespace

RadioMenuModel::RadioMenuModel(RadioStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&store, &RadioStore::stateChanged, this, &RadioMenuModel::playPauseTextChanged);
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
    if (episode) {
        lines << episode->showTitle << episode->title;
    } else if (station) {
        lines << station->name;
        if (liveTitle)
            lines << *liveTitle;
    } else {
        return {};
    }
    if (sleepRemaining)
        lines << QStringLiteral("Sleep timer: ") + *sleepRemaining;
    if (alarm.enabled)
        lines << QStringLiteral("Vekkerklokke: ") + QString::asprintf("%02lld:%02lld", alarm.hour, alarm.minute);
    return lines;
}

QStringList RadioMenuModel::nowPlayingLines() const
{
    return nowPlayingLines(m_store.currentEpisode(), m_store.current(), liveTitleFormatted(m_store),
        sleepFormatted(m_store), m_store.alarm());
}

void RadioMenuModel::togglePlay()
{
    // PENDING: m_store.togglePlay();
}

void RadioMenuModel::stepStation(int delta)
{
    // PENDING: m_store.stepStation(delta);
    Q_UNUSED(delta)
}
