#pragma once

#include "audio/AudioBlockQueue.h"
#include "audio/Equalizer.h"
#include "audio/LockFree.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// At most one analysis every 32 ms, on the monotonic clock (a wall-clock change must not freeze it).
class AnalysisThrottle
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds interval {32};

    bool due(Clock::time_point now)
    {
        if (m_last && now - *m_last < interval)
            return false;
        m_last = now;
        return true;
    }
    // How long from `now` until the next analysis is due, rounded up to whole milliseconds.
    std::chrono::milliseconds wait(Clock::time_point now) const
    {
        if (!m_last || now - *m_last >= interval)
            return std::chrono::milliseconds(0);
        return std::chrono::ceil<std::chrono::milliseconds>(*m_last + interval - now);
    }

private:
    std::optional<Clock::time_point> m_last;
};

// 1024 frames of the output, for the analysis.
struct TapBuffer
{
    static constexpr int frames = 1024;
    std::array<float, frames> left {};
    std::array<float, frames> right {};
};

// The sound path after the decoder, run in the sound output's callback: queued blocks → seven biquads per
// channel (double precision) → drive → volume → analysis tap. Settings come from the decoder thread and take
// effect in the next period, cross-faded over its first frames so that a change never clicks.
//
// The graph remembers the last frames it took from the queue and the state of its filters at every period, so
// that an output whose server holds a long buffer can take back what is queued there and have it rendered again
// with new settings (`rewind`): a change is then heard at once, not after the buffer.
class AudioGraph
{
public:
    AudioGraph(int sampleRate, AudioBlockQueue &queue);

    int sampleRate() const { return m_rate; }

    // Decoder thread. The drive is a wet/dry mix in percent (0…100); it and the bands act only while enabled.
    void setEqualizer(bool enabled, const std::array<float, equalizer::bandCount> &gainsDb, float driveMixPercent);
    void setVolume(float volume);
    // Any thread: the 1024 output frames that end `framesBack` frames before the newest one rendered (what is
    // heard now lags the rendering by the output's latency). False until enough has been rendered.
    bool readTap(std::size_t framesBack, TapBuffer &out) const;
    // How many queued blocks have been rendered to their last frame; equal to the number queued once all has played.
    std::uint64_t blocksRendered() const { return m_blocksRendered.load(std::memory_order_acquire); }

    // Audio callback: fills `frames` interleaved stereo frames and returns how many came from the stream; the
    // rest (an underrun) is silence.
    std::size_t render(float *out, std::size_t frames);
    // Audio callback, or wherever the output's callback is held off: takes back up to `frames` of the frames
    // rendered last, which the next render calls render again from the same input with the settings in effect
    // then. Returns how many frames were taken back (at most what the graph remembers).
    std::size_t rewind(std::size_t frames);

    // The drive's wet path: −6 dB, then a smooth saturating curve (a rational tanh, flat beyond ±3).
    static double saturate(double x);

    // Frames remembered for rewinds and for the tap: about 0.7 s at 48 kHz.
    static constexpr std::size_t historyFrames = std::size_t(1) << 15;

private:
    struct Settings
    {
        bool eqEnabled = false;
        equalizer::Design design;
        double driveMix = 0.0; // 0…1
    };
    using Vec2 = double __attribute__((vector_size(16)));
    struct ChainState
    {
        std::array<Vec2, equalizer::bandCount> z1 {};
        std::array<Vec2, equalizer::bandCount> z2 {};
    };
    // Where the graph stood before one period's chunk: enough to render it again. The chunk that cross-fades to
    // new settings (or ramps the volume) keeps the settings, state and volume it fades from.
    struct Snapshot
    {
        std::uint64_t position = 0;
        Settings settings;
        ChainState state;
        float volume = 1.0f;
        bool fades = false;
    };
    static constexpr std::size_t chunkFrames = 512;
    static constexpr std::size_t snapshotCount = 256; // at least historyFrames / chunkFrames periods

    std::size_t fetch(float *out, std::size_t frames);
    std::size_t pull(float *out, std::size_t frames);
    static void runPath(const Settings &settings, ChainState &state, Vec2 *samples, std::size_t frames);
    void writeTap(const float *out, std::size_t frames);

    const int m_rate;
    AudioBlockQueue &m_queue;
    LatestValue<Settings> m_incoming;
    std::atomic<float> m_targetVolume {1.0f};
    std::atomic<std::uint64_t> m_blocksRendered {0};
    std::atomic<std::uint64_t> m_tapEnd {0}; // frames written to the tap, by position

    // Audio thread only.
    Settings m_settings;
    Settings m_latest; // the newest settings taken: after a rewind they apply again from where it went back to
    bool m_reapply = false;
    ChainState m_state;
    float m_volume = 1.0f;
    bool m_rendered = false;
    std::uint64_t m_position = 0; // frames rendered
    std::uint64_t m_pulled = 0; // frames taken from the queue (or silence in their place) into the history
    AudioBlock *m_block = nullptr;
    int m_blockPos = 0;
    std::vector<float> m_history; // interleaved stereo, by position modulo historyFrames
    std::vector<Snapshot> m_snapshots; // by period, oldest overwritten
    std::size_t m_snapshotNext = 0;
    std::size_t m_snapshotsKept = 0;
    std::array<Vec2, chunkFrames> m_dry {};
    std::array<Vec2, chunkFrames> m_wet {};
    // The output, by position modulo historyFrames; read by other threads, see readTap.
    std::unique_ptr<float[]> m_tapLeft;
    std::unique_ptr<float[]> m_tapRight;
};
