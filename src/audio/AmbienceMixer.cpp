/*
 * Keeps one looping voice per audible channel and sums the voices into a single stereo stream.
 * Setters store a value, emit their signals and then synchronise the channels, which starts,
 * re-gains or stops voices. A new voice is decoded on the thread pool, completed on the main
 * thread and then published to the audio thread through its slot. A stopped voice leaves its slot
 * first, is then retired, and is freed only when no render call can still hold it.
 */
#include "audio/AmbienceMixer.h"

#include "audio/AudioFileDecoder.h"
#include "platform/PulseAudioOutput.h"
#include "platform/ResourceBundle.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {

// Loops are decoded to the same rate the output is opened with, so render() can copy frames one to
// one.
constexpr int mixRate = 48000;

// The enumerator's value is the index into m_levels, m_slots and the preset levels, so all of them
// share the enum's order.
int indexOf(AmbienceChannel channel)
{
    return int(channel);
}

struct PresetRow
{
    const char *key;
    std::array<double, 5> levels;
};

// Levels stand in channel order: rain, vinyl, fireplace, cafe, londonPub. "cozy_fire" therefore
// sets rain to 0.25, vinyl to 0.2 and fireplace to 0.65.
constexpr std::array<PresetRow, 4> presets {{
    {"rain_vinyl", {0.55, 0.45, 0, 0, 0}},
    {"cozy_fire", {0.25, 0.2, 0.65, 0, 0}},
    {"lofi_cafe", {0.3, 0.35, 0, 0.55, 0}},
    {"london_pub", {0.35, 0.15, 0, 0, 0.6}},
}};

} // namespace

// Created and deleted outside the audio callback. Until pcm is set the voice is still loading and
// stands only in m_players, not in a slot.
struct AmbienceMixer::Voice
{
    // Tells this voice from a later one on the same channel, so that a late decode result cannot
    // land in the wrong voice.
    quint64 serial = 0;
    std::shared_ptr<const DecodedAudio> pcm; // set before the voice reaches the audio thread, never after
    // Written by the main thread while the audio thread reads it, hence atomic.
    std::atomic<float> gain {0};
    // Touched by the audio thread only.
    std::size_t position = 0;
    float rampGain = 0; // starts at 0, so a loop fades in over its first period instead of clicking
};

AmbienceMixer::AmbienceMixer(AudioOutputFactory output, LoopLocator locator, QObject *parent)
    : QObject(parent)
    , m_outputFactory(std::move(output))
    , m_locator(std::move(locator))
{
    if (!m_outputFactory) {
        m_outputFactory = [] { return std::make_unique<PulseAudioOutput>("Quillbrassa ambience", "music"); };
    }
    if (!m_locator) {
        m_locator = [](AmbienceChannel channel) {
            return resourceBundle::path(ambienceChannel::resourceName(channel), QStringLiteral("m4a"));
        };
    }
    m_reclaimTimer.setInterval(100);
    connect(&m_reclaimTimer, &QTimer::timeout, this, &AmbienceMixer::reclaim);
}

AmbienceMixer::~AmbienceMixer()
{
    // The output goes first, so that no render call can touch a voice while the voices are deleted
    // below.
    if (m_output)
        m_output->close();
    m_output.reset();
    for (Voice *voice : std::as_const(m_players))
        delete voice;
    m_retired.clear();
}

bool AmbienceMixer::isActive() const
{
    if (m_isMuted)
        return false;
    return std::any_of(m_levels.begin(), m_levels.end(), [](double level) { return level > activeThreshold; });
}

// Ignores the mute switch, so with two levels up and the mixer muted this gives 2 while isActive()
// is false.
int AmbienceMixer::activeCount() const
{
    return int(std::count_if(m_levels.begin(), m_levels.end(), [](double level) { return level > activeThreshold; }));
}

double AmbienceMixer::level(AmbienceChannel channel) const
{
    return m_levels[std::size_t(indexOf(channel))];
}

// The level is stored before the signals go out, so a slot that reads it back sees the new value;
// the voice itself changes only afterwards.
void AmbienceMixer::setLevel(double value, AmbienceChannel channel)
{
    m_levels[std::size_t(indexOf(channel))] = value;
    emitLevelChanged(channel);
    Q_EMIT activityChanged();
    sync(channel, value);
}

void AmbienceMixer::setMasterVolume(double value)
{
    m_masterVolume = value;
    Q_EMIT masterVolumeChanged();
    syncAll();
}

void AmbienceMixer::setIsMuted(bool value)
{
    m_isMuted = value;
    Q_EMIT isMutedChanged();
    Q_EMIT activityChanged();
    syncAll();
}

void AmbienceMixer::applyPreset(const QString &key)
{
    setIsMuted(false);
    // Stays all zero when no key matches, and the loop at the end then stops every channel.
    std::array<double, 5> levels {};
    for (const PresetRow &row : presets) {
        if (key == QLatin1String(row.key)) {
            levels = row.levels;
            break;
        }
    }
    for (AmbienceChannel channel : allCases<AmbienceChannel>())
        setLevel(levels[std::size_t(indexOf(channel))], channel);
}

bool AmbienceMixer::isSounding(AmbienceChannel channel) const
{
    const Voice *voice = m_players.value(channel);
    return voice && voice->pcm;
}

float AmbienceMixer::gain(AmbienceChannel channel) const
{
    const Voice *voice = m_players.value(channel);
    return voice && voice->pcm ? voice->gain.load() : 0.0f;
}

void AmbienceMixer::emitLevelChanged(AmbienceChannel channel)
{
    switch (channel) {
    case AmbienceChannel::rain:
        Q_EMIT rainChanged();
        break;
    case AmbienceChannel::vinyl:
        Q_EMIT vinylChanged();
        break;
    case AmbienceChannel::fireplace:
        Q_EMIT fireplaceChanged();
        break;
    case AmbienceChannel::cafe:
        Q_EMIT cafeChanged();
        break;
    case AmbienceChannel::londonPub:
        Q_EMIT londonPubChanged();
        break;
    }
}

void AmbienceMixer::syncAll()
{
    for (AmbienceChannel channel : allCases<AmbienceChannel>())
        sync(channel, level(channel));
}

void AmbienceMixer::sync(AmbienceChannel channel, double level)
{
    const double v = level * m_masterVolume;
    if (m_isMuted || v <= audibleThreshold) {
        stopVoice(channel);
        return;
    }
    // A voice that is still loading also lands here: it takes the new gain and no second decode
    // starts.
    if (Voice *voice = m_players.value(channel)) {
        voice->gain.store(float(v));
        return;
    }
    const QString path = m_locator(channel);
    if (path.isEmpty())
        return;

    static quint64 serials = 0;
    auto *voice = new Voice;
    voice->serial = ++serials;
    voice->gain.store(float(v));
    // Entered before decoding starts, so that later calls find the voice and a stop during loading
    // can remove it.
    m_players.insert(channel, voice);

    // Decoding takes a tenth of a second per loop: off the main thread, then handed back to it.
    QThreadPool::globalInstance()->start(
        [path, channel, serial = voice->serial, self = QPointer<AmbienceMixer>(this)]() mutable {
            auto decoded = decodeAudioFile(path, mixRate);
            std::shared_ptr<const DecodedAudio> pcm;
            if (decoded && decoded->frames() > 0)
                pcm = std::make_shared<const DecodedAudio>(std::move(*decoded));
            // Posted to the application object, as the mixer may be gone by then. The guarded
            // pointer is checked inside the posted call, on the main thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self = std::move(self), channel, serial, pcm = std::move(pcm)] {
                    if (!self)
                        return;
                    Voice *voice = self->m_players.value(channel);
                    if (!voice || voice->serial != serial)
                        return; // stopped or replaced while it was loading
                    if (!pcm) {
                        self->stopVoice(channel); // the next synchronisation tries again
                        return;
                    }
                    voice->pcm = pcm;
                    self->ensureOutput();
                    // The release store makes pcm visible to the audio thread before the pointer
                    // is, so render() may use pcm without a null check.
                    self->m_slots[std::size_t(indexOf(channel))].store(voice, std::memory_order_release);
                },
                Qt::QueuedConnection);
        });
}

// The order matters: the slot is cleared before the voice is retired, so that render calls
// starting later cannot pick it up again. Does nothing for a channel without a voice.
void AmbienceMixer::stopVoice(AmbienceChannel channel)
{
    Voice *voice = m_players.take(channel);
    if (!voice)
        return;
    m_slots[std::size_t(indexOf(channel))].store(nullptr, std::memory_order_seq_cst);
    m_retired.retire(voice);
    if (m_players.isEmpty() && m_output) {
        // close() returns once no render call runs, so everything retired can go now.
        m_output->close();
        m_output.reset();
    }
    reclaim();
}

// The timer runs only while retired voices wait, and tries again every 100 ms until all are freed.
void AmbienceMixer::reclaim()
{
    m_retired.reclaim(bool(m_output));
    if (m_retired.empty())
        m_reclaimTimer.stop();
    else if (!m_reclaimTimer.isActive())
        m_reclaimTimer.start();
}

bool AmbienceMixer::ensureOutput()
{
    if (m_output)
        return true;
    auto output = m_outputFactory();
    if (!output || !output->open({mixRate, 2}, [this](float *out, std::size_t frames) { return render(out, frames); })
        || !output->start()) {
        // An output that opened but did not start is closed before it is dropped; m_output stays
        // null, so the next loaded loop tries again.
        if (output)
            output->close();
        return false;
    }
    m_output = std::move(output);
    return true;
}

// Runs on the audio thread. The buffer is cleared first because each voice adds to it, and with no
// voices the result is silence.
std::size_t AmbienceMixer::render(float *out, std::size_t frames)
{
    std::memset(out, 0, frames * 2 * sizeof(float));
    // Sequentially consistent, as retired voices need (see RetiredVoices).
    for (std::atomic<Voice *> &slot : m_slots) {
        Voice *voice = slot.load(std::memory_order_seq_cst);
        if (!voice)
            continue;
        const std::int16_t *pcm = voice->pcm->samples.data();
        const std::size_t length = voice->pcm->frames();
        const float target = voice->gain.load(std::memory_order_relaxed);
        float g = voice->rampGain;
        // Spreads a gain change over the whole period: from 0 to 0.36 in 480 frames is 0.00075 per
        // frame, which avoids an audible step.
        const float step = (target - g) / float(frames);
        std::size_t at = voice->position;
        for (std::size_t i = 0; i < frames; ++i) {
            g += step;
            out[2 * i] += g * float(pcm[2 * at]) * (1.0f / 32768.0f);
            out[2 * i + 1] += g * float(pcm[2 * at + 1]) * (1.0f / 32768.0f);
            // Wraps inside the period, so the last and first frames of the loop are adjacent in
            // the output. Voices without frames are never published, so length is above 0.
            if (++at == length)
                at = 0;
        }
        voice->position = at;
        // Takes the exact target instead of g, so rounding from the repeated additions does not
        // carry into the next period.
        voice->rampGain = target;
    }
    // Comes after the last use of any voice, as it reports this render call as done.
    m_retired.rendered();
    return frames;
}
