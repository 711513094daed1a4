#pragma once

#include "store/RadioStore.h"

// Puts a store into the state the player's road publishes: a current station and a live title split into artist
// and song.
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

    // The values the views read that only the store's own flows set.
    static void setEpisode(RadioStore &store, std::optional<PodcastEpisode> episode)
    {
        store.setCurrentEpisode(std::move(episode));
    }
    static void setArtwork(RadioStore &store, QImage artwork) { store.setCurrentArtwork(std::move(artwork)); }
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
};
