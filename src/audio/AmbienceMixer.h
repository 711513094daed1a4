#pragma once

#include "audio/AmbienceChannel.h"
#include "audio/RetiredVoices.h"
#include "platform/AudioOutput.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>

struct DecodedAudio;

// Up to five looping background sounds under the radio, each at its own level, times a master level, with a
// mute switch. Every loop is decoded once into memory and mixed sample-accurately into one output stream of the
// mixer's own, so the loop point has no gap. Nothing is saved: each launch starts silent.
class AmbienceMixer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double rain READ rain WRITE setRain NOTIFY rainChanged)
    Q_PROPERTY(double vinyl READ vinyl WRITE setVinyl NOTIFY vinylChanged)
    Q_PROPERTY(double fireplace READ fireplace WRITE setFireplace NOTIFY fireplaceChanged)
    Q_PROPERTY(double cafe READ cafe WRITE setCafe NOTIFY cafeChanged)
    Q_PROPERTY(double londonPub READ londonPub WRITE setLondonPub NOTIFY londonPubChanged)
    Q_PROPERTY(double masterVolume READ masterVolume WRITE setMasterVolume NOTIFY masterVolumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted WRITE setIsMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY activityChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activityChanged)

public:
    // Finds a channel's loop file; empty when there is none.
    using LoopLocator = std::function<QString(AmbienceChannel)>;

    // Defaults: the desktop's sound server and the app's resource bundle.
    explicit AmbienceMixer(AudioOutputFactory output = {}, LoopLocator locator = {}, QObject *parent = nullptr);
    ~AmbienceMixer() override;

    double rain() const { return m_levels[0]; }
    double vinyl() const { return m_levels[1]; }
    double fireplace() const { return m_levels[2]; }
    double cafe() const { return m_levels[3]; }
    double londonPub() const { return m_levels[4]; }
    double masterVolume() const { return m_masterVolume; }
    bool isMuted() const { return m_isMuted; }
    bool isActive() const;
    int activeCount() const;

    void setRain(double level) { setLevel(level, AmbienceChannel::rain); }
    void setVinyl(double level) { setLevel(level, AmbienceChannel::vinyl); }
    void setFireplace(double level) { setLevel(level, AmbienceChannel::fireplace); }
    void setCafe(double level) { setLevel(level, AmbienceChannel::cafe); }
    void setLondonPub(double level) { setLevel(level, AmbienceChannel::londonPub); }
    void setMasterVolume(double value);
    void setIsMuted(bool value);

    double level(AmbienceChannel channel) const;
    void setLevel(double level, AmbienceChannel channel);
    // "rain_vinyl", "cozy_fire", "lofi_cafe", "london_pub"; any other key turns every loop off.
    Q_INVOKABLE void applyPreset(const QString &key);

    // A channel sounds: it was last found audible and its loop loaded.
    bool isSounding(AmbienceChannel channel) const;
    // The gain the channel's loop plays at now (level × master), 0 when silent.
    float gain(AmbienceChannel channel) const;

    static constexpr double audibleThreshold = 0.005;
    static constexpr double activeThreshold = 0.01;

Q_SIGNALS:
    void rainChanged();
    void vinylChanged();
    void fireplaceChanged();
    void cafeChanged();
    void londonPubChanged();
    void masterVolumeChanged();
    void isMutedChanged();
    void activityChanged();

private:
    struct Voice;

    void sync(AmbienceChannel channel, double level);
    void syncAll();
    void emitLevelChanged(AmbienceChannel channel);
    void stopVoice(AmbienceChannel channel);
    bool ensureOutput();
    void reclaim();
    std::size_t render(float *out, std::size_t frames);

    AudioOutputFactory m_outputFactory;
    LoopLocator m_locator;
    std::array<double, 5> m_levels {};
    double m_masterVolume = 0.65;
    bool m_isMuted = false;

    QHash<AmbienceChannel, Voice *> m_players;
    // What the audio thread mixes: one slot per channel.
    std::array<std::atomic<Voice *>, 5> m_slots {};
    // Removed voices, freed once no render call can still be reading them.
    RetiredVoices<Voice> m_retired;
    QTimer m_reclaimTimer;
    std::unique_ptr<AudioOutput> m_output;
};
