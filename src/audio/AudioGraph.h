#pragma once

#include "audio/AudioBlockQueue.h"
#include "audio/Equalizer.h"
#include "audio/LockFree.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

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

private:
    std::optional<Clock::time_point> m_last;
};

// The last 1024 frames the listener heard, for the analysis.
struct TapBuffer
{
    static constexpr int frames = 1024;
    std::array<float, frames> left {};
    std::array<float, frames> right {};
};

// The sound path after the decoder, run in the sound output's callback: queued blocks → seven biquads per
// channel (double precision) → drive → volume → analysis tap. Settings come from the decoder thread and take
// effect in the next period, cross-faded over its first frames so that a change never clicks.
class AudioGraph
{
public:
    AudioGraph(int sampleRate, AudioBlockQueue &queue);

    int sampleRate() const { return m_rate; }

    // Decoder thread. The drive is a wet/dry mix in percent (0…100); it and the bands act only while enabled.
    void setEqualizer(bool enabled, const std::array<float, equalizer::bandCount> &gainsDb, float driveMixPercent);
    void setVolume(float volume);
    // The newest tap snapshot since the last call, at most one per 32 ms.
    bool takeTap(TapBuffer &out);
    // How many queued blocks have been rendered to their last frame; equal to the number queued once all has played.
    std::uint64_t blocksRendered() const { return m_blocksRendered.load(std::memory_order_acquire); }

    // Audio callback: fills `frames` interleaved stereo frames and returns how many came from the stream; the
    // rest (an underrun) is silence.
    std::size_t render(float *out, std::size_t frames);

    // The drive's wet path: −6 dB, then a smooth saturating curve (a rational tanh, flat beyond ±3).
    static double saturate(double x);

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
    static constexpr std::size_t chunkFrames = 512;

    std::size_t pull(float *out, std::size_t frames);
    static void runPath(const Settings &settings, ChainState &state, Vec2 *samples, std::size_t frames);
    void writeTap(const float *out, std::size_t frames);

    const int m_rate;
    AudioBlockQueue &m_queue;
    LatestValue<Settings> m_incoming;
    std::atomic<float> m_targetVolume {1.0f};
    LatestValue<TapBuffer> m_tap;
    std::atomic<std::uint64_t> m_blocksRendered {0};

    // Audio thread only.
    Settings m_settings;
    ChainState m_state;
    float m_volume = 1.0f;
    bool m_rendered = false;
    AudioBlock *m_block = nullptr;
    int m_blockPos = 0;
    std::array<Vec2, chunkFrames> m_dry {};
    std::array<Vec2, chunkFrames> m_wet {};
    std::array<float, TapBuffer::frames> m_tapLeft {};
    std::array<float, TapBuffer::frames> m_tapRight {};
    std::size_t m_tapPos = 0;
    std::size_t m_tapFilled = 0;
    AnalysisThrottle m_throttle;
};
