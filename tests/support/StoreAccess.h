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

    // The thread that writes the EQ record and the episode positions.
    static StateWriter &writer(RadioStore &store) { return *store.m_writer; }
};
