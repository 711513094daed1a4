/*
 * Picks the transport bar's texts from a copy of the store's playback values. NowPlaying::of takes
 * the copy, and the title functions read only that, testing in a fixed order in which an episode
 * comes before the station and its live texts. formatClock stands apart and works on a plain
 * number.
 */
#include "shell/store/TransportText.h"

#include "base/TextUtil.h"
#include "store/RadioStore.h"

#include <cmath>

namespace transportText {

NowPlaying NowPlaying::of(const RadioStore &store)
{
    return {store.currentEpisode(), store.current(), store.state(), store.liveArtist(), store.liveSongTitle()};
}

QString title(const NowPlaying &now)
{
    if (now.episode)
        return now.episode->title;
    if (now.liveSongTitle)
        return *now.liveSongTitle;
    if (now.station)
        return now.station->name;
    return QStringLiteral("Ingen kanal valgt");
}

QString transportSubtitle(const NowPlaying &now)
{
    if (now.episode)
        return now.episode->showTitle;
    if (!now.station)
        return QStringLiteral("Velg en kanal under");
    const RadioStation &station = *now.station;
    // A connection under way comes before the live texts: reconnecting at attempt 2 reads
    // "Gjenoppkobler (2) …" even when an artist is known.
    switch (now.state.kind) {
    case RadioPlaybackState::Kind::reconnecting:
        return QStringLiteral("Gjenoppkobler (") + QString::number(now.state.attempt) + QStringLiteral(") \u2026");
    case RadioPlaybackState::Kind::connecting:
        return QStringLiteral("Kobler til ") + station.name + QStringLiteral(" \u2026");
    default:
        break;
    }
    // An empty artist counts as absent, since it would leave a bare separator before the station's
    // name.
    if (now.liveArtist && !now.liveArtist->isEmpty())
        return *now.liveArtist + QStringLiteral(" \u00B7 ") + station.name;
    if (now.liveSongTitle)
        return station.name;
    return text::cFormat("%.1f MHz \u00B7 %s", station.dialFrequency(), station.displaySubtitle().toUtf8().constData());
}

bool subtitleAccented(const NowPlaying &now)
{
    return now.episode || now.liveSongTitle;
}

QString formatClock(double seconds)
{
    // 2^63 and more (and NaN) have no 64-bit whole number.
    const double truncated = std::trunc(seconds);
    // The range is tested before the cast, which is undefined for values that do not fit. 3725.9
    // becomes 3725 and reads "1:02:05".
    const qint64 n = truncated > 0 && truncated < 0x1p63 ? qint64(truncated) : 0;
    if (n < 3600)
        return text::cFormat("%lld:%02lld", n / 60, n % 60);
    return text::cFormat("%lld:%02lld:%02lld", n / 3600, n % 3600 / 60, n % 60);
}

} // namespace transportText
