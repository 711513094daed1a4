/*
 * Turns the store's state into the symbols, texts and numbers the transport bar binds to. The
 * static overloads hold the rules on plain values; the member overloads read the store and pass
 * its values to them, with a fallback when there is no store. Nothing is cached: the store's
 * signals are mapped to three of the model's own, and QML then reads the getters again. The mute
 * button is the one path that writes back to the store.
 */
#include "TransportBarModel.h"

#include "shell/store/TransportText.h"
#include "store/RadioStore.h"

#include <algorithm>
#include <cmath>

TransportBarModel::TransportBarModel(QObject *parent)
    : QObject(parent)
{
}

void TransportBarModel::setStore(RadioStore *store)
{
    if (m_store == store)
        return;
    // Drops all connections from the old store to this model, so its later changes no longer
    // refresh the bar.
    if (m_store)
        m_store->disconnect(this);
    m_store = store;
    if (store) {
        // These feed the getters that depend on the station, the episode, the playback state or
        // the song. A new getter with `changed` as its notifier needs its store signal in this
        // list.
        for (auto signal : {&RadioStore::currentChanged, &RadioStore::currentEpisodeChanged, &RadioStore::stateChanged,
                 &RadioStore::currentSongChanged})
            connect(store, signal, this, &TransportBarModel::changed);
        connect(store, &RadioStore::volumeChanged, this, &TransportBarModel::muteChanged);
        // `currentEpisodeChanged` is in both lists: a new episode changes the button symbols and
        // also the scrubber's length and position.
        for (auto signal : {&RadioStore::currentEpisodeChanged, &RadioStore::episodeElapsedChanged,
                 &RadioStore::episodeDurationChanged})
            connect(store, signal, this, &TransportBarModel::positionChanged);
    }
    // The new store may differ in every value, and its own signals tell only of later changes, so
    // all groups are announced once here.
    Q_EMIT storeChanged();
    Q_EMIT changed();
    Q_EMIT muteChanged();
    Q_EMIT positionChanged();
}

QString TransportBarModel::backSymbol(bool episode)
{
    return episode ? QStringLiteral("gobackward.15") : QStringLiteral("backward.end.fill");
}

QString TransportBarModel::backHelp(bool episode)
{
    return episode ? QStringLiteral("Spol 15 sek tilbake") : QStringLiteral("Forrige kanal (Ctrl+\u2190)");
}

QString TransportBarModel::forwardSymbol(bool episode)
{
    return episode ? QStringLiteral("goforward.30") : QStringLiteral("forward.end.fill");
}

QString TransportBarModel::forwardHelp(bool episode)
{
    return episode ? QStringLiteral("Spol 30 sek frem") : QStringLiteral("Neste kanal (Ctrl+\u2192)");
}

QString TransportBarModel::playSymbol(const RadioPlaybackState &state)
{
    return state.isActive() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

// Uses the same test as `playSymbol`, so the offset always belongs to the symbol shown with it.
qreal TransportBarModel::playSymbolOffset(const RadioPlaybackState &state)
{
    return state.isActive() ? 0 : 1;
}

QString TransportBarModel::playHelp(const RadioPlaybackState &state)
{
    return state.isActive() ? QStringLiteral("Pause (Mellomrom)") : QStringLiteral("Spill av (Mellomrom)");
}

QString TransportBarModel::artworkSymbol(bool episode)
{
    return episode ? QStringLiteral("mic.fill") : QStringLiteral("radio");
}

QString TransportBarModel::saveSymbol(bool saved)
{
    return saved ? QStringLiteral("heart.fill") : QStringLiteral("heart");
}

QString TransportBarModel::saveHelp(bool saved)
{
    return saved ? QStringLiteral("Fjern fra Oppdaget")
                 : QStringLiteral("Lagre låt i Oppdaget (Spotify / Apple Music / Tidal / YouTube)");
}

// Only a volume above 0 counts as sound, the same test `mute` makes, so symbol and button agree on
// what is muted.
QString TransportBarModel::muteSymbol(double volume)
{
    return volume > 0 ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill");
}

QString TransportBarModel::muteHelp()
{
    return QStringLiteral("Demp eller slå på lyd");
}

double TransportBarModel::scrubberTo(double duration)
{
    // An endless length would give a slider whose every value is infinite or NaN, which the store seeks as 0.
    return std::isfinite(duration) ? std::max(duration, 1.0) : 1.0;
}

// Keeps the handle inside the range: 1805 s elapsed of 1800 s gives 1800, and 12 s elapsed of an
// unknown length (0) gives 1, the end of the shortest range.
double TransportBarModel::scrubberValue(double elapsed, double duration)
{
    return std::min(elapsed, scrubberTo(duration));
}

// From volume 0.8 a press gives {0, 0.8}; the next press, with 0.8 handed back as `lastVolume`,
// gives {0.8, 0.8}. While there is sound the old `lastVolume` is ignored and replaced by the
// current volume.
TransportBarModel::Mute TransportBarModel::mute(double volume, double lastVolume)
{
    if (volume > 0)
        return {0, volume};
    return {lastVolume, lastVolume};
}

// Picks between the episode and the station variants of the symbols and texts; without a store the
// station variants show.
bool TransportBarModel::hasEpisode() const
{
    return m_store && m_store->currentEpisode();
}

QString TransportBarModel::backSymbol() const
{
    return backSymbol(hasEpisode());
}

QString TransportBarModel::backHelp() const
{
    return backHelp(hasEpisode());
}

QString TransportBarModel::forwardSymbol() const
{
    return forwardSymbol(hasEpisode());
}

QString TransportBarModel::forwardHelp() const
{
    return forwardHelp(hasEpisode());
}

QString TransportBarModel::playSymbol() const
{
    return playSymbol(m_store ? m_store->state() : RadioPlaybackState {});
}

qreal TransportBarModel::playSymbolOffset() const
{
    return playSymbolOffset(m_store ? m_store->state() : RadioPlaybackState {});
}

QString TransportBarModel::playHelp() const
{
    return playHelp(m_store ? m_store->state() : RadioPlaybackState {});
}

QString TransportBarModel::artworkSymbol() const
{
    return artworkSymbol(hasEpisode());
}

bool TransportBarModel::saveShown() const
{
    return m_store && m_store->canSaveCurrentSong();
}

bool TransportBarModel::saveLit() const
{
    return m_store && m_store->isCurrentSongSaved();
}

QString TransportBarModel::saveSymbol() const
{
    return saveSymbol(saveLit());
}

QString TransportBarModel::saveHelp() const
{
    return saveHelp(saveLit());
}

bool TransportBarModel::meterActive() const
{
    // Asks for the kind `playing` itself, whereas the play button goes by `isActive()`.
    return m_store && m_store->state().kind == RadioPlaybackState::Kind::playing;
}

QString TransportBarModel::muteSymbol() const
{
    // Without a store the symbol follows the default volume instead of showing as muted.
    return muteSymbol(m_store ? m_store->volume() : RadioStore::defaultVolume);
}

bool TransportBarModel::scrubberShown() const
{
    return hasEpisode();
}

double TransportBarModel::scrubberTo() const
{
    return scrubberTo(m_store ? m_store->episodeDuration() : 0);
}

double TransportBarModel::scrubberValue() const
{
    // Elapsed time and length are read together, so the value is held to the same end that
    // `scrubberTo` reports.
    return m_store ? scrubberValue(m_store->episodeElapsed(), m_store->episodeDuration()) : 0;
}

QString TransportBarModel::elapsedText() const
{
    return transportText::formatClock(m_store ? m_store->episodeElapsed() : 0);
}

QString TransportBarModel::durationText() const
{
    return transportText::formatClock(m_store ? m_store->episodeDuration() : 0);
}

double TransportBarModel::toggleMute(double lastVolume)
{
    // Returns the caller's value unchanged, so a press without a store does not lose the
    // remembered volume.
    if (!m_store)
        return lastVolume;
    const Mute after = mute(m_store->volume(), lastVolume);
    // The store's `volumeChanged` leads back to `muteChanged`, which refreshes the symbol; nothing
    // is raised here.
    m_store->setVolume(after.volume);
    return after.lastVolume;
}
