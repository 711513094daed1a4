#pragma once

#include "engine/RadioPlaybackState.h"
#include "engine/RadioStation.h"
#include "services/PodcastEpisode.h"

#include <QString>
#include <optional>

class RadioStore;

// The transport bar's two title lines and its clock texts, worked out from what the store holds; the store
// companion publishes them on the store's signals. The texts are Norwegian in both interface languages.
namespace transportText {

// The store values the title lines read.
struct NowPlaying
{
    std::optional<PodcastEpisode> episode;
    std::optional<RadioStation> station;
    RadioPlaybackState state;
    std::optional<QString> liveArtist;
    std::optional<QString> liveSongTitle;

    static NowPlaying of(const RadioStore &store);
};

// The first line: the episode's title (an empty one too), else the live song title, the station's name, or
// "Ingen kanal valgt".
QString title(const NowPlaying &now);
// The second line: the show, the prompt to pick a station, the connection under way, or the station with its
// artist, alone, or with its dial frequency and description.
QString transportSubtitle(const NowPlaying &now);
// The second line is drawn in the accent colour (an episode or a live song title), else in secondaryInk.
bool subtitleAccented(const NowPlaying &now);

// "m:ss" below an hour, "h:mm:ss" from an hour on, of the seconds truncated toward zero. Negative times read
// "0:00", and so do NaN, infinities and times beyond 64-bit whole seconds.
QString formatClock(double seconds);

} // namespace transportText
