#include "audio/AudioGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr double drivePreGain = 0.50118723362727224; // −6 dB

// Filter states decaying towards zero turn into denormals, which cost a hundred times more per operation.
class DenormalsToZero
{
public:
#if defined(__SSE__)
    DenormalsToZero()
        : m_saved(_mm_getcsr())
    {
        _mm_setcsr(m_saved | 0x8040);
    }
    ~DenormalsToZero()
    {
        _mm_setcsr(m_saved);
    }

private:
    unsigned m_saved;
#endif
};

} // namespace

AudioGraph::AudioGraph(int sampleRate, AudioBlockQueue &queue)
    : m_rate(sampleRate)
    , m_queue(queue)
{
}

double AudioGraph::saturate(double x)
{
    const double v = std::clamp(2.0 * drivePreGain * x, -3.0, 3.0);
    const double v2 = v * v;
    return v * (27.0 + v2) / (27.0 + 9.0 * v2);
}

void AudioGraph::setEqualizer(
    bool enabled, const std::array<float, equalizer::bandCount> &gainsDb, float driveMixPercent)
{
    Settings &next = m_incoming.back();
    next.eqEnabled = enabled;
    next.design = equalizer::design(gainsDb, m_rate);
    const double drive = std::isnan(driveMixPercent) ? 0.0 : std::clamp(double(driveMixPercent), 0.0, 100.0);
    next.driveMix = drive / 100.0;
    m_incoming.publish();
}

void AudioGraph::setVolume(float volume)
{
    m_targetVolume.store(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

bool AudioGraph::takeTap(TapBuffer &out)
{
    if (!m_tap.take())
        return false;
    out = m_tap.front();
    return true;
}

std::size_t AudioGraph::render(float *out, std::size_t frames)
{
    DenormalsToZero denormals;

    bool fading = false;
    Settings previous;
    ChainState previousState;
    if (m_incoming.take()) {
        const Settings &next = m_incoming.front();
        previous = m_settings;
        previousState = m_state;
        fading = m_rendered; // the settings a stream starts with need no fade

        for (int b = 0; b < equalizer::bandCount; ++b) {
            const auto i = std::size_t(b);
            // A band that joins starts from rest; the cross-fade covers its start.
            if (next.design.active[i] && !(m_settings.eqEnabled && m_settings.design.active[i]))
                m_state.z1[i] = m_state.z2[i] = Vec2 {0, 0};
        }
        m_settings = next;
    }
    const double volumeTo = m_targetVolume.load(std::memory_order_relaxed);
    const double volumeFrom = m_rendered ? m_volume : volumeTo;
    m_volume = float(volumeTo);
    m_rendered = true;

    std::size_t real = 0;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(chunkFrames, frames - done);
        float *chunk = out + 2 * done;
        const std::size_t got = pull(chunk, n);
        const bool first = done == 0;
        for (std::size_t i = 0; i < got; ++i)
            m_dry[i] = Vec2 {chunk[2 * i], chunk[2 * i + 1]};
        if (first && fading && got > 0) {
            std::copy_n(m_dry.begin(), got, m_wet.begin());
            runPath(previous, previousState, m_wet.data(), got);
            runPath(m_settings, m_state, m_dry.data(), got);
            for (std::size_t i = 0; i < got; ++i) {
                const double t = double(i + 1) / double(got);
                m_dry[i] = m_wet[i] + (m_dry[i] - m_wet[i]) * t;
            }
        } else {
            runPath(m_settings, m_state, m_dry.data(), got);
        }
        const bool ramp = first && volumeFrom != volumeTo && got > 0;
        for (std::size_t i = 0; i < got; ++i) {
            const double gain = ramp ? volumeFrom + (volumeTo - volumeFrom) * double(i + 1) / double(got) : volumeTo;
            chunk[2 * i] = float(m_dry[i][0] * gain);
            chunk[2 * i + 1] = float(m_dry[i][1] * gain);
        }
        std::fill(chunk + 2 * got, chunk + 2 * n, 0.0f);
        writeTap(chunk, n);
        real += got;
        done += n;
    }
    m_idle.store(m_block == nullptr && m_queue.queued() == 0, std::memory_order_release);

    if (m_tapFilled >= TapBuffer::frames && m_throttle.due(AnalysisThrottle::Clock::now())) {
        TapBuffer &tap = m_tap.back();
        const std::size_t head = TapBuffer::frames - m_tapPos;
        std::copy_n(m_tapLeft.begin() + std::ptrdiff_t(m_tapPos), head, tap.left.begin());
        std::copy_n(m_tapLeft.begin(), m_tapPos, tap.left.begin() + std::ptrdiff_t(head));
        std::copy_n(m_tapRight.begin() + std::ptrdiff_t(m_tapPos), head, tap.right.begin());
        std::copy_n(m_tapRight.begin(), m_tapPos, tap.right.begin() + std::ptrdiff_t(head));
        m_tap.publish();
    }
    return real;
}

std::size_t AudioGraph::pull(float *out, std::size_t frames)
{
    std::size_t got = 0;
    while (got < frames) {
        if (!m_block) {
            m_block = m_queue.pop();
            m_blockPos = 0;
            if (!m_block)
                break;
        }
        const std::size_t take = std::min(frames - got, std::size_t(m_block->frames - m_blockPos));
        std::memcpy(out + 2 * got, m_block->samples.data() + 2 * m_blockPos, take * 2 * sizeof(float));
        got += take;
        m_blockPos += int(take);
        if (m_blockPos >= m_block->frames) {
            m_queue.recycle(m_block);
            m_block = nullptr;
        }
    }
    return got;
}

void AudioGraph::runPath(const Settings &settings, ChainState &state, Vec2 *samples, std::size_t frames)
{
    if (!settings.eqEnabled)
        return;

    // Sample by sample through all bands, so that the processor overlaps band k of one sample with band k + 1
    // of the one before; both channels share one vector.
    struct Band
    {
        Vec2 b0, b1, b2, a1, a2;
        Vec2 *z1, *z2;
    };
    std::array<Band, equalizer::bandCount> bands;
    std::size_t count = 0;
    for (std::size_t b = 0; b < std::size_t(equalizer::bandCount); ++b) {
        if (!settings.design.active[b])
            continue;
        const BiquadCoefficients &c = settings.design.bands[b];
        bands[count++] = {Vec2 {c.b0, c.b0}, Vec2 {c.b1, c.b1}, Vec2 {c.b2, c.b2}, Vec2 {c.a1, c.a1}, Vec2 {c.a2, c.a2},
            &state.z1[b], &state.z2[b]};
    }
    if (count > 0) {
        std::array<Vec2, equalizer::bandCount> z1, z2;
        for (std::size_t b = 0; b < count; ++b) {
            z1[b] = *bands[b].z1;
            z2[b] = *bands[b].z2;
        }
        for (std::size_t i = 0; i < frames; ++i) {
            Vec2 x = samples[i];
            for (std::size_t b = 0; b < count; ++b) {
                const Band &f = bands[b];
                const Vec2 y = f.b0 * x + z1[b];
                z1[b] = f.b1 * x - f.a1 * y + z2[b];
                z2[b] = f.b2 * x - f.a2 * y;
                x = y;
            }
            samples[i] = x;
        }
        for (std::size_t b = 0; b < count; ++b) {
            *bands[b].z1 = z1[b];
            *bands[b].z2 = z2[b];
        }
    }

    const double mix = settings.driveMix;
    if (mix <= 0.0)
        return;
    for (std::size_t i = 0; i < frames; ++i) {
        const Vec2 x = samples[i];
        const Vec2 wet {saturate(x[0]), saturate(x[1])};
        samples[i] = x + (wet - x) * mix;
    }
}

void AudioGraph::writeTap(const float *out, std::size_t frames)
{
    for (std::size_t i = 0; i < frames; ++i) {
        m_tapLeft[m_tapPos] = out[2 * i];
        m_tapRight[m_tapPos] = out[2 * i + 1];
        m_tapPos = (m_tapPos + 1) % TapBuffer::frames;
    }
    m_tapFilled = std::min<std::size_t>(m_tapFilled + frames, TapBuffer::frames);
}
