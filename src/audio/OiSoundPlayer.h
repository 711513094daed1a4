#pragma once

#include "audio/RetiredVoices.h"
#include "platform/AudioOutput.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>

struct DecodedAudio;

// Plays the short sounds of the pop-ups, one at a time: a new sound replaces the one still playing (which is cut
// with a fade of a few milliseconds) and starts from its beginning. Each sound is decoded once, on its first play,
// and kept. The player has an output stream of its own, open only while a sound plays, at a fixed gain: the
// player's volume and mute do not apply, the desktop's stream volume does.
class OiSoundPlayer : public QObject
{
    Q_OBJECT

public:
    // Not default-constructible, so the QML registration serves the shared instance instead of a fresh one.
    explicit OiSoundPlayer(AudioOutputFactory output, QObject *parent = nullptr);
    ~OiSoundPlayer() override;

    // The one instance for the whole app, made on first use over the desktop's sound server.
    static OiSoundPlayer &shared();

    // Plays the resource bundle's sound `name` with the extension "wav". A name without a file, a file that does
    // not decode or a desktop without a sound server give silence; the first two leave a playing sound alone.
    Q_INVOKABLE void play(const QString &name);

    bool isStreamOpen() const { return bool(m_output); }

    static constexpr float gain = 0.9f;
    static constexpr int sampleRate = 48000;
    static constexpr std::size_t fadeFrames = sampleRate / 200; // 5 ms

private:
    struct Voice;
    struct Playhead
    {
        const std::int16_t *samples = nullptr;
        std::size_t length = 0;
        std::size_t position = 0;
    };

    bool ensureOutput();
    void closeOutput();
    void watch();
    std::size_t render(float *out, std::size_t frames);

    AudioOutputFactory m_outputFactory;
    // Every decoded sound stays here for the player's life, so the audio thread may keep reading a sound's
    // samples after its voice is gone (the fade of a replaced sound).
    QHash<QString, std::shared_ptr<const DecodedAudio>> m_sounds;
    std::unique_ptr<AudioOutput> m_output;
    quint64 m_serials = 0;
    quint64 m_playing = 0; // the serial of the newest voice
    QElapsedTimer m_playedOutFor;
    QTimer m_watchTimer;

    // The newest voice, for the audio thread.
    std::atomic<Voice *> m_slot {nullptr};
    // Replaced voices, freed once no render call can still be reading them.
    RetiredVoices<Voice> m_retired;
    // The serial of the last voice the audio thread played to its end.
    std::atomic<quint64> m_finished {0};

    // Touched by the audio thread only, or by the main thread while no output is open.
    quint64 m_heard = 0;
    Playhead m_current;
    Playhead m_fading;
    std::size_t m_fadeLeft = 0;
};
