// The store's playback commands, its reactions to what plays (live title, artwork, history) and the now-playing
// information they publish.

#include "engine/ArtworkService.h"
#include "store/RadioStore.h"
#include "engine/StationOrder.h"
#include "base/QueryURL.h"
#include "base/TextUtil.h"
#include "engine/TrackMetadataParser.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns an empty address into an absent one, so the artwork address and the history hold either a
// real text or nothing.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

// The address is checked before any state changes, so a station with an unusable one reports the
// problem and leaves the current playback as it was.
void RadioStore::play(const RadioStation &station)
{
    const std::optional<QUrl> url = station.url();
    if (!url) {
        setProblem(invalidStreamText);
        return;
    }
    m_alarmRamp.stop(); // a new play ends the alarm's ramp
    // Whatever artwork was on its way belongs to what played before.
    replaceArtworkTask();
    // m_currentEpisode and m_current exclude each other: play() clears the first and sets the
    // second, playEpisode() does the reverse. The other methods branch on m_currentEpisode first,
    // so one left over here would make the station be treated as an episode.
    setCurrentEpisode(std::nullopt);
    setEpisodeElapsed(0);
    setEpisodeDuration(0);
    setCurrent(station);
    clearLiveTitle();
    m_stationLogo = QImage();
    showArtwork(QImage(), QUrl());
    const std::optional<QString> logoText = nonEmpty(station.faviconURL);
    setCurrentArtworkURL(logoText);

    // Fallback addresses that do not validate are dropped without a message; the rest keep their
    // order.
    QList<QUrl> fallbacks;
    for (const QString &text : station.fallbackURLs) {
        if (const std::optional<QUrl> fallback = validStreamURL(text))
            fallbacks.append(*fallback);
    }
    m_player->play(*url, float(m_volume), 0.0, true, fallbacks);
    // Recorded without artist or song, as no title is known yet. A title that arrives later gets
    // its own entry from runAlbumArtLookup().
    recordHistory(station, std::nullopt, std::nullopt, logoText);
    loadStationLogo(station);
    updateNowPlayingCenter();
}

void RadioStore::togglePlay()
{
    if (m_state.isActive()) {
        m_player->pause();
        return;
    }
    if (m_currentEpisode) {
        // A failed item never plays again; the episode is built anew where it was left.
        if (m_state.kind == RadioPlaybackState::Kind::failed)
            playEpisode(*m_currentEpisode);
        else
            m_player->resume(float(m_volume));
        return;
    }
    // With nothing chosen yet, the first station in the store's order is used; an empty library
    // makes the command do nothing.
    const std::optional<RadioStation> target = m_current ? m_current : stationOrder::first(m_stations);
    if (!target)
        return;
    // Just a paused station is resumed. From any other inactive state, such as a failure, play()
    // opens the stream again with its fallbacks.
    if (m_current && m_state.kind == RadioPlaybackState::Kind::paused)
        m_player->resume(float(m_volume));
    else
        play(*target);
}

void RadioStore::playEpisode(const PodcastEpisode &episode)
{
    // Feeds come from anywhere, and the system player would open any scheme a source claims (local files, file
    // descriptors, capture devices, network file systems): only web addresses play.
    const QUrl url(episode.audioURL, QUrl::StrictMode);
    if (!net::isWebURL(url)) {
        setProblem(invalidEpisodeText);
        return;
    }
    m_alarmRamp.stop();
    replaceArtworkTask();
    setCurrent(std::nullopt);
    setCurrentEpisode(episode);
    // An episode with no saved position starts at 0. handleEpisodeEnd() also stores 0, so a
    // finished one begins again from the start.
    const double start = m_episodePositions.value(episode.id(), 0.0);
    setEpisodeElapsed(start);
    // The episode's own figure serves until trackEpisodePosition() gets a usable duration from the
    // player.
    setEpisodeDuration(episode.durationSeconds);
    m_stationLogo = QImage();
    showArtwork(QImage(), QUrl());

    m_player->play(url, float(m_volume), start, false, {});

    // History entries are built from a station, so the episode is put into that form: the show's
    // title becomes the station name and the artist, the episode's title the song.
    RadioStation row;
    row.name = episode.showTitle;
    row.streamURL = episode.audioURL;
    row.faviconURL = episode.artworkURL;
    recordHistory(row, episode.showTitle, episode.title, nonEmpty(episode.artworkURL));

    const QUrl artworkURL(episode.artworkURL, QUrl::StrictMode);
    if (!episode.artworkURL.isEmpty() && artworkURL.isValid())
        runEpisodeArtLoad(this, replaceArtworkTask(), episode, artworkURL);
    updateNowPlayingCenter();
}

void RadioStore::seekEpisode(double seconds)
{
    if (!m_currentEpisode)
        return;
    // NaN and infinite values go to the start, and negative ones are raised to 0, so skipping back
    // near the beginning lands there. The upper limit applies just when the duration is known:
    // with 1800 seconds, a target of 1900 becomes 1800.
    double target = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    if (m_episodeDuration > 0)
        target = std::min(target, m_episodeDuration);
    m_player->seek(target);
    setEpisodeElapsed(target);
    // Saved at once rather than at the next five-second mark, so a seek made while paused is kept
    // too, when the clock does not track the position.
    m_episodePositions.insert(m_currentEpisode->id(), target);
    persistPositions();
    updateNowPlayingCenter();
}

void RadioStore::playFromHistory(const HistoryEntry &entry)
{
    // The saved station is preferred because it carries its fallbacks and logo; the entry alone
    // supplies just a name and an address.
    if (const RadioStation *saved = savedStation(entry.streamURL.toLower())) {
        play(*saved);
        return;
    }
    RadioStation station;
    station.name = entry.stationName;
    station.streamURL = entry.streamURL;
    play(station);
}

void RadioStore::stepStation(int delta)
{
    const QList<RadioStation> sorted = sortedStations();
    if (sorted.isEmpty())
        return;
    if (!m_current) {
        play(sorted.first());
        return;
    }
    const QString key = text::stationKey(m_current->streamURL);
    const auto found = std::find_if(sorted.cbegin(), sorted.cend(),
        [&](const RadioStation &station) { return text::stationKey(station.streamURL) == key; });
    const qsizetype count = sorted.size();
    // A current station that is not in the library counts as index 0, so a step forward plays the
    // second station and a step back the last.
    const qsizetype index = found == sorted.cend() ? 0 : found - sorted.cbegin();
    // The remainder of a negative number is negative in C++, hence the added count. With 5
    // stations, index 0 and delta -1: -1 % 5 is -1, plus 5 is 4, the last station.
    play(sorted.at(((index + delta) % count + count) % count));
}

void RadioStore::previous()
{
    if (m_currentEpisode)
        seekEpisode(m_episodeElapsed - skipBackwardSeconds);
    else
        stepStation(-1);
}

void RadioStore::next()
{
    if (m_currentEpisode)
        seekEpisode(m_episodeElapsed + skipForwardSeconds);
    else
        stepStation(+1);
}

// Artist and title are joined when both have text. Otherwise the title stands alone, and an artist
// without a title gives no result.
std::optional<QString> RadioStore::liveTitleFormatted() const
{
    if (m_liveArtist && m_liveSongTitle && !m_liveArtist->isEmpty() && !m_liveSongTitle->isEmpty())
        return *m_liveArtist + QStringLiteral(" \u2014 ") + *m_liveSongTitle;
    return m_liveSongTitle;
}

void RadioStore::recordHistory(const RadioStation &station, const std::optional<QString> &artist,
    const std::optional<QString> &song, const std::optional<QString> &artworkURL)
{
    HistoryEntry entry;
    entry.stationName = station.name;
    entry.streamURL = station.streamURL;
    entry.artist = artist;
    entry.songTitle = song;
    entry.artworkURL = artworkURL;
    // Just the newest entry is compared, by address without regard to case, artist and song. A
    // repeated title adds nothing, but songs A, B, A give three entries. The artwork address is
    // not compared, so a different cover alone neither adds nor updates an entry.
    if (!m_history.isEmpty()) {
        const HistoryEntry &newest = m_history.first();
        if (newest.streamURL.toLower() == entry.streamURL.toLower() && newest.artist == artist
            && newest.songTitle == song)
            return;
    }
    QList<HistoryEntry> history = m_history;
    history.prepend(std::move(entry));
    if (history.size() > historyLimit)
        history.resize(historyLimit);
    setHistory(std::move(history));
    persistHistory();
}

// Resets in place: a disengaged temporary handed to the setters trips a false uninitialised-use warning of g++ 12
// under the sanitizers.
void RadioStore::clearLiveTitle()
{
    m_liveArtist.reset();
    Q_EMIT liveArtistChanged();
    m_liveSongTitle.reset();
    Q_EMIT liveSongTitleChanged();
}

// Keeps the image and its source in step: a null image drops the source as well. The null test has
// to come before the image is moved away.
void RadioStore::showArtwork(QImage image, QUrl source)
{
    m_artworkSource = image.isNull() ? QUrl() : std::move(source);
    setCurrentArtwork(std::move(image));
}

void RadioStore::loadStationLogo(const RadioStation &station)
{
    if (const std::optional<QUrl> logo = station.logoURL())
        runLogoLoad(this, replaceArtworkTask(), station, *logo);
}

QCoro::Task<> RadioStore::runLogoLoad(QPointer<RadioStore> store, quint64 task, RadioStation station, QUrl logo)
{
    // The store may be destroyed or play something else during the wait. The task number is the
    // one replaceArtworkTask() gave at the start; once m_artworkGeneration differs, the result is
    // outdated and dropped.
    const std::optional<QImage> image = co_await store->artwork().loadImage(logo);
    if (!store || store->m_artworkGeneration != task || !image || !store->m_current
        || text::stationKey(store->m_current->streamURL) != text::stationKey(station.streamURL))
        co_return;
    // Kept apart from the shown artwork, so runAlbumArtLookup() can return to the logo after a
    // song with a cover without loading it again.
    store->m_stationLogo = *image;
    // Album art that came first stays.
    if (store->m_currentArtwork.isNull()) {
        store->showArtwork(*image, logo);
        store->updateNowPlayingCenter();
    }
}

QCoro::Task<> RadioStore::runEpisodeArtLoad(
    QPointer<RadioStore> store, quint64 task, PodcastEpisode episode, QUrl artworkURL)
{
    const std::optional<QImage> image = co_await store->artwork().loadImage(artworkURL);
    if (!store || store->m_artworkGeneration != task || !image || !store->m_currentEpisode
        || store->m_currentEpisode->id() != episode.id())
        co_return;
    store->showArtwork(*image, artworkURL);
    store->updateNowPlayingCenter();
}

void RadioStore::handleLiveMetadata(const std::optional<QString> &rawTitle)
{
    if (!rawTitle || rawTitle->isEmpty()) {
        clearLiveTitle();
        updateNowPlayingCenter();
        return;
    }
    TrackMetadataParser::Result parsed = TrackMetadataParser::parse(*rawTitle);
    // Compared before the setters below overwrite the old values. A title that returns after being
    // cleared counts as changed and is looked up again, while recordHistory() drops it if it is
    // still the newest entry.
    const bool changed = parsed.artist != m_liveArtist || !m_liveSongTitle || parsed.title != *m_liveSongTitle;
    setLiveArtist(parsed.artist);
    setLiveSongTitle(parsed.title);
    updateNowPlayingCenter();
    // An episode's own titles start no lookup and write no history.
    if (changed && m_current)
        runAlbumArtLookup(this, replaceArtworkTask(), *m_current, parsed.artist, parsed.title);
}

QCoro::Task<> RadioStore::runAlbumArtLookup(
    QPointer<RadioStore> store, quint64 task, RadioStation station, std::optional<QString> artist, QString title)
{
    const std::optional<ArtworkService::AlbumArt> art = co_await store->artwork().fetchAlbumArt(artist, title);
    // History is written after this check, so a song replaced while its lookup was still running
    // leaves no entry.
    if (!store || store->m_artworkGeneration != task)
        co_return;
    if (art) {
        const QString address = art->url.toString();
        store->showArtwork(art->image, art->url);
        store->setCurrentArtworkURL(address);
        store->recordHistory(station, artist, title, address);
    } else {
        // The last song's cover does not belong to this one: back to the station's logo, or none.
        const std::optional<QString> logoText = nonEmpty(station.faviconURL);
        store->showArtwork(store->m_stationLogo, station.logoURL().value_or(QUrl()));
        store->setCurrentArtworkURL(logoText);
        store->recordHistory(station, artist, title, logoText);
        // The lookup took over the artwork task, so a logo still loading at that moment was
        // discarded; it is requested again here. This comes last because loadStationLogo() may
        // take a new task number, which outdates this one.
        if (store->m_stationLogo.isNull())
            store->loadStationLogo(station);
    }
    store->updateNowPlayingCenter();
}

void RadioStore::handleEpisodeEnd()
{
    if (!m_currentEpisode)
        return;
    m_episodePositions.insert(m_currentEpisode->id(), 0.0);
    persistPositions();
    setEpisodeElapsed(0);
    updateNowPlayingCenter();
}

NowPlayingInfo RadioStore::nowPlayingInfo()
{
    NowPlayingInfo info;
    if (m_currentEpisode) {
        info.hasItem = true;
        info.trackKey = QStringLiteral("episode\n") + m_currentEpisode->id();
        info.title = m_currentEpisode->title;
        info.artist = m_currentEpisode->showTitle;
        info.album = m_currentEpisode->showTitle;
        info.isLiveStream = false;
        info.elapsedSeconds = m_episodeElapsed;
        const double duration = m_episodeDuration > 0 ? m_episodeDuration : m_currentEpisode->durationSeconds;
        if (duration > 0)
            info.durationSeconds = duration;
    } else if (m_current) {
        info.hasItem = true;
        info.title = m_liveSongTitle.value_or(m_current->name);
        info.artist = m_liveArtist.value_or(m_current->name);
        info.album = m_current->name;
        // Artist and title are part of the key, so it changes with each new song on the same
        // station. The prefix keeps station and episode keys apart.
        info.trackKey = QStringLiteral("station\n") + text::stationKey(m_current->streamURL) + QLatin1Char('\n')
            + info.artist + QLatin1Char('\n') + info.title;
    } else {
        return info;
    }
    info.rate = m_state.kind == RadioPlaybackState::Kind::playing ? 1.0 : 0.0;
    switch (m_state.kind) {
    case RadioPlaybackState::Kind::playing:
        info.status = NowPlayingInfo::Status::playing;
        break;
    case RadioPlaybackState::Kind::paused:
        info.status = NowPlayingInfo::Status::paused;
        break;
    // States other than playing and paused, including a failure, are published as stopped.
    default:
        info.status = NowPlayingInfo::Status::stopped;
        break;
    }
    if (!m_currentArtwork.isNull() && m_artworkSource.isValid())
        info.artworkFile = artwork().cachedFile(m_artworkSource);
    return info;
}

// Publishes a snapshot of the current state, so callers set their fields first and call this last.
// Without media controls it does nothing.
void RadioStore::updateNowPlayingCenter()
{
    if (m_mediaControls)
        m_mediaControls->publish(nowPlayingInfo());
}
