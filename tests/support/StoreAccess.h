#pragma once

#include "store/RadioStore.h"

// Puts a store into the states the player's road publishes: a current station and a live title split into artist
// and song, an episode with its position, the playback state, the artwork.
struct RadioStoreTestAccess
{
    static void onAir(RadioStore &store, std::optional<RadioStation> station, std::optional<QString> artist,
        std::optional<QString> title, std::optional<QString> artworkURL = std::nullopt)
    {
        store.setCurrent(std::move(station));
        store.setLiveArtist(std::move(artist));
        store.setLiveSongTitle(std::move(title));
        store.setCurrentArtworkURL(std::move(artworkURL));
    }

    static void setState(RadioStore &store, RadioPlaybackState state) { store.setState(std::move(state)); }
    // An episode as the player's road makes it current: the station is no longer current.
    static void setEpisode(
        RadioStore &store, std::optional<PodcastEpisode> episode, double elapsed = 0, double duration = 0)
    {
        if (episode)
            store.setCurrent(std::nullopt);
        store.setCurrentEpisode(std::move(episode));
        store.setEpisodeElapsed(elapsed);
        store.setEpisodeDuration(duration);
    }
    static void setArtwork(RadioStore &store, QImage artwork) { store.setCurrentArtwork(std::move(artwork)); }

    // The thread that writes the EQ record and the episode positions.
    static StateWriter &writer(RadioStore &store) { return *store.m_writer; }

    static void setNotices(RadioStore &store, std::optional<QString> search, std::optional<QString> concierge,
        std::optional<QString> podcast)
    {
        store.setSearchNotice(std::move(search));
        store.setConciergeNotice(std::move(concierge));
        store.setPodcastNotice(std::move(podcast));
    }
    static void setConciergeIntent(RadioStore &store, std::optional<ConciergeIntent> intent)
    {
        store.setConciergeIntent(std::move(intent));
    }
    // The health table as a sweep leaves it, keyed by station identity (text::stationKey).
    static void setHealthRecords(RadioStore &store, RadioStore::HealthRecords records)
    {
        store.setHealthRecords(std::move(records));
    }
    // The roulette's busy flag, as a running roulette holds it.
    static void setRouletteScanning(RadioStore &store, bool scanning) { store.setRouletteScanning(scanning); }
    static void setHistory(RadioStore &store, QList<HistoryEntry> history) { store.setHistory(std::move(history)); }
};
