/*
 * Renders queued stereo blocks through an equalizer, a saturation stage and a volume, and leaves a
 * copy of the output in a tap ring for readers. Frames are counted absolutely: m_pulled is how far
 * the queue has been read and m_position how far output has been rendered, and both wrap only when
 * they index a ring. The unfiltered input stays in a history ring, and each rendered chunk leaves
 * a snapshot of the filter states. rewind() uses both to take back frames, which the next render()
 * produces again with the latest settings.
 */
#include "audio/AudioGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr double drivePreGain = 0.50118723362727224; // −6 dB

// Filter states decaying towards zero turn into denormals, which cost a hundred times more per operation.
class DenormalsToZero
{
public:
#if defined(__x86_64__)
    DenormalsToZero()
        : m_saved(_mm_getcsr())
    {
        // Sets the flush-to-zero and denormals-are-zero bits. The register belongs to the calling
        // thread, so the destructor puts back what was there.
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

// The rings and snapshots get their full size here, so the render path does not have to allocate
// them. History is interleaved, hence two floats per frame; the tap keeps each side apart.
AudioGraph::AudioGraph(int sampleRate, AudioBlockQueue &queue)
    : m_rate(sampleRate)
    , m_queue(queue)
    , m_history(2 * historyFrames, 0.0f)
    , m_snapshots(snapshotCount)
    , m_tapLeft(new float[historyFrames]())
    , m_tapRight(new float[historyFrames]())
{
}

// The filters are designed here, on the caller's side, so render() only copies the result. All
// fields are written before publish(), as the back buffer may still hold an older set.
void AudioGraph::setEqualizer(
    bool enabled, const std::array<float, equalizer::bandCount> &gainsDb, float driveMixPercent)
{
    Settings &next = m_incoming.back();
    next.eqEnabled = enabled;
    next.design = equalizer::design(gainsDb, m_rate);
    // NaN has to be caught separately because clamp would let it through. A drive of 150 becomes
    // 100, and so a mix of 1.0.
    const double drive = std::isnan(driveMixPercent) ? 0.0 : std::clamp(double(driveMixPercent), 0.0, 100.0);
    next.driveMix = drive / 100.0;
    m_incoming.publish();
}

void AudioGraph::setVolume(float volume)
{
    m_targetVolume.store(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

// Copies the frames that end framesBack before the newest output. Returns false when too little
// has been rendered yet or when the copy may have been overwritten; out is then not to be used.
bool AudioGraph::readTap(std::size_t framesBack, TapBuffer &out) const
{
    constexpr std::size_t n = TapBuffer::frames;
    const std::size_t back = std::min(framesBack, historyFrames / 2);
    const std::uint64_t end = m_tapEnd.load(std::memory_order_acquire);
    if (end < back + n)
        return false;
    const std::uint64_t from = end - back - n;
    const std::size_t at = std::size_t(from % historyFrames);
    // The part up to the ring's end, with the rest read from slot 0. If only 100 slots are left
    // before the end and more frames are wanted, head is 100.
    const std::size_t head = std::min(n, historyFrames - at);
    std::copy_n(m_tapLeft.get() + at, head, out.left.begin());
    std::copy_n(m_tapLeft.get(), n - head, out.left.begin() + std::ptrdiff_t(head));
    std::copy_n(m_tapRight.get() + at, head, out.right.begin());
    std::copy_n(m_tapRight.get(), n - head, out.right.begin() + std::ptrdiff_t(head));
    // The render thread writes one chunk past the end it last published; a copy it may have reached meanwhile
    // (only after going round the ring) is not used.
    return m_tapEnd.load(std::memory_order_acquire) + chunkFrames <= from + historyFrames;
}

std::size_t AudioGraph::render(float *out, std::size_t frames)
{
    DenormalsToZero denormals;

    bool fading = false;
    Settings previous;
    ChainState previousState;
    const bool incoming = m_incoming.take();
    // After a rewind m_settings holds what the snapshot had, so m_latest is applied again even
    // when nothing new was published.
    if (incoming || m_reapply) {
        if (incoming)
            m_latest = m_incoming.front();
        m_reapply = false;
        // The old settings and filter states are both kept, so that the first chunk can run
        // through the old and the new path side by side.
        previous = m_settings;
        previousState = m_state;
        fading = m_rendered; // the settings a stream starts with need no fade

        for (int b = 0; b < equalizer::bandCount; ++b) {
            const auto i = std::size_t(b);
            // A band that joins starts from rest; the cross-fade covers its start.
            if (m_latest.design.active[i] && !(m_settings.eqEnabled && m_settings.design.active[i]))
                m_state.z1[i] = m_state.z2[i] = Vec2 {0, 0};
        }
        m_settings = m_latest;
    }
    const double volumeTo = m_targetVolume.load(std::memory_order_relaxed);
    // The first render starts at the target volume; later ones ramp from where the last one ended.
    const double volumeFrom = m_rendered ? m_volume : volumeTo;
    m_rendered = true;

    std::size_t real = 0;
    for (std::size_t done = 0; done < frames;) {
        // A setting or volume change is spread over the first chunk only; later chunks run with
        // fixed values.
        const std::size_t n = std::min(chunkFrames, frames - done);
        const bool first = done == 0;
        const bool ramp = first && volumeFrom != volumeTo;
        Snapshot &snapshot = m_snapshots[m_snapshotNext];
        snapshot.position = m_position;
        // The snapshot describes the moment before the chunk, so during a fade it holds the old
        // settings and states. A rewind to exactly this position then restores what was in force
        // before the change.
        snapshot.settings = first && fading ? previous : m_settings;
        snapshot.state = first && fading ? previousState : m_state;
        snapshot.volume = first ? float(volumeFrom) : float(volumeTo);
        snapshot.fades = (first && fading) || ramp;
        m_snapshotNext = (m_snapshotNext + 1) % snapshotCount;
        m_snapshotsKept = std::min(m_snapshotsKept + 1, snapshotCount);

        float *chunk = out + 2 * done;
        // Fills the whole chunk, with silence if the queue runs dry; real counts the frames that
        // were not such filling.
        real += fetch(chunk, n);
        for (std::size_t i = 0; i < n; ++i)
            m_dry[i] = Vec2 {chunk[2 * i], chunk[2 * i + 1]};
        if (first && fading) {
            std::copy_n(m_dry.begin(), n, m_wet.begin());
            runPath(previous, previousState, m_wet.data(), n);
            runPath(m_settings, m_state, m_dry.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                // Runs from 1/n to exactly 1, so the last frame is wholly the new path and the
                // next chunk continues from it. With n = 4 the weights are 0.25, 0.5, 0.75 and 1.
                const double t = double(i + 1) / double(n);
                m_dry[i] = m_wet[i] + (m_dry[i] - m_wet[i]) * t;
            }
        } else {
            runPath(m_settings, m_state, m_dry.data(), n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Volume comes after the filters, so neither the history nor the filter states depend
            // on it.
            const double gain = ramp ? volumeFrom + (volumeTo - volumeFrom) * double(i + 1) / double(n) : volumeTo;
            chunk[2 * i] = float(m_dry[i][0] * gain);
            chunk[2 * i + 1] = float(m_dry[i][1] * gain);
        }
        // Uses m_position as the chunk's start, so it has to run before the counter moves. The
        // release store that follows then makes the copied samples visible to readTap().
        writeTap(chunk, n);
        m_position += n;
        m_tapEnd.store(m_position, std::memory_order_release);
        done += n;
    }
    m_volume = float(volumeTo);
    return real;
}

// Takes back at most the given number of frames and returns how many it took, which may be fewer
// or 0. It changes the same state as render(), so the two must not run at the same time.
std::size_t AudioGraph::rewind(std::size_t frames)
{
    DenormalsToZero denormals;
    // Back to the newest snapshot at or before the target that the history still covers.
    const std::uint64_t oldest = m_pulled > historyFrames ? m_pulled - historyFrames : 0;
    // Limits the request to what the history holds: at position 10000 with the oldest frame at
    // 4000, asking for 8000 gives target 4000.
    std::uint64_t target = m_position - std::min<std::uint64_t>(frames, m_position - oldest);
    const Snapshot *from = nullptr;
    for (std::size_t k = 1; k <= m_snapshotsKept; ++k) {
        // k = 1 is the newest snapshot. The search ends at one older than the history, since its
        // frames can no longer be replayed.
        const Snapshot &s = m_snapshots[(m_snapshotNext + snapshotCount - k) % snapshotCount];
        if (s.position < oldest)
            break;
        if (s.position <= target) {
            from = &s;
            // Within a cross-fade (of an earlier change, rendered into what is now taken back again) the frames
            // blend two settings that no single run reproduces: the new render starts where the fade ends.
            if (s.fades && s.position < target) {
                // Moves on to the next newer snapshot. If the fading chunk is the newest there is
                // none, and the target becomes m_position, so nothing is taken back.
                from = k > 1 ? &m_snapshots[(m_snapshotNext + snapshotCount - k + 1) % snapshotCount] : nullptr;
                target = from ? from->position : m_position;
            }
            break;
        }
    }
    // Nothing has been changed up to here, so returning 0 leaves the next render to carry on as
    // before.
    if (!from || target == m_position)
        return 0;

    // The filters run again from the snapshot up to the target, as they ran the first time.
    m_settings = from->settings;
    m_state = from->state;
    // Also right at the target: a chunk with a ramp is never entered partway, so the volume is
    // constant between the two.
    m_volume = from->volume;
    for (std::uint64_t at = from->position; at < target;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(chunkFrames, target - at));
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t slot = std::size_t((at + i) % historyFrames);
            m_dry[i] = Vec2 {m_history[2 * slot], m_history[2 * slot + 1]};
        }
        // Only the filter states matter here; the samples in m_dry are discarded.
        runPath(m_settings, m_state, m_dry.data(), n);
        at += n;
    }
    // Snapshots from the target on describe frames that are about to be rendered anew.
    while (
        m_snapshotsKept > 0 && m_snapshots[(m_snapshotNext + snapshotCount - 1) % snapshotCount].position >= target) {
        // Steps the write index back over each dropped snapshot. One exactly at the target goes
        // too, as the next render takes its own there.
        m_snapshotNext = (m_snapshotNext + snapshotCount - 1) % snapshotCount;
        --m_snapshotsKept;
    }
    const std::size_t taken = std::size_t(m_position - target);
    m_position = target;
    // Makes the next render fade from the restored settings to the latest ones.
    m_reapply = true;
    return taken;
}

// Delivers input from m_position on without moving it; render() advances it after the chunk is
// done.
std::size_t AudioGraph::fetch(float *out, std::size_t frames)
{
    // Frames taken back by a rewind come from the history first.
    std::size_t done = 0;
    while (done < frames && m_position + done < m_pulled) {
        const std::size_t slot = std::size_t((m_position + done) % historyFrames);
        // Each copy ends at the nearest of three limits: the frames wanted, the frames already
        // pulled, and the end of the ring.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(
            {std::uint64_t(frames - done), m_pulled - (m_position + done), std::uint64_t(historyFrames - slot)}));
        std::memcpy(out + 2 * done, m_history.data() + 2 * slot, n * 2 * sizeof(float));
        done += n;
    }
    std::size_t real = done;
    if (done < frames) {
        const std::size_t got = pull(out + 2 * done, frames - done);
        std::fill(out + 2 * (done + got), out + 2 * frames, 0.0f);
        real += got;
        // Silence from an empty queue is recorded and counted as well, so m_pulled keeps pace with
        // the output and a rewind replays the same timeline.
        for (std::size_t i = done; i < frames;) {
            const std::size_t slot = std::size_t(m_pulled % historyFrames);
            const std::size_t n = std::min(frames - i, historyFrames - slot);
            std::memcpy(m_history.data() + 2 * slot, out + 2 * i, n * 2 * sizeof(float));
            m_pulled += n;
            i += n;
        }
    }
    return real;
}

// Returns fewer frames than asked only when the queue is empty. A partly read block stays in
// m_block for the next call: 8192 frames read 1024 at a time last eight calls.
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
            // After this the producer may refill the block, so the pointer is dropped at once.
            m_queue.recycle(m_block);
            m_block = nullptr;
            m_blocksRendered.fetch_add(1, std::memory_order_release);
        }
    }
    return got;
}

namespace {

using Vec2 = double __attribute__((vector_size(16)));

// Each coefficient is stored twice, once per channel, so that one vector operation filters left
// and right together.
struct Band
{
    Vec2 b0, b1, b2, a1, a2;
};

// Sample by sample through all N bands (transposed direct form II), so that the processor overlaps band k of
// one sample with band k + 1 of the one before; both channels share one vector. N is fixed at compile time so
// that the states stay in registers.
template<std::size_t N> void cascadePlain(const Band *bands, Vec2 *z1, Vec2 *z2, Vec2 *samples, std::size_t frames)
{
    // States are worked on in local copies and written back once at the end, so the next call
    // continues the same filters.
    std::array<Vec2, N> s1, s2;
    for (std::size_t b = 0; b < N; ++b) {
        s1[b] = z1[b];
        s2[b] = z2[b];
    }
    for (std::size_t i = 0; i < frames; ++i) {
        Vec2 x = samples[i];
#pragma GCC unroll 8
        for (std::size_t b = 0; b < N; ++b) {
            const Band &f = bands[b];
            const Vec2 y = f.b0 * x + s1[b];
            // Has to come before the s2 update, as it needs the s2 of the previous sample. From
            // rest, an input of 1 then 0 gives b0, then b1 − a1·b0.
            s1[b] = f.b1 * x - f.a1 * y + s2[b];
            s2[b] = f.b2 * x - f.a2 * y;
            x = y;
        }
        samples[i] = x;
    }
    for (std::size_t b = 0; b < N; ++b) {
        z1[b] = s1[b];
        z2[b] = s2[b];
    }
}

#if defined(__x86_64__)
// The same with fused multiply-adds where the processor has them: five operations per band instead of nine.
template<std::size_t N>
__attribute__((target("fma"))) void cascadeFma(const Band *bands, Vec2 *z1, Vec2 *z2, Vec2 *samples, std::size_t frames)
{
    __m128d s1[N], s2[N];
    for (std::size_t b = 0; b < N; ++b) {
        s1[b] = z1[b];
        s2[b] = z2[b];
    }
    for (std::size_t i = 0; i < frames; ++i) {
        __m128d x = samples[i];
#pragma GCC unroll 8
        for (std::size_t b = 0; b < N; ++b) {
            const Band &f = bands[b];
            const __m128d y = _mm_fmadd_pd(f.b0, x, s1[b]);
            // fmadd adds the product and fnmadd subtracts it, so this is b1·x + s2 − a1·y. Each
            // step rounds once, so the last bits may differ from the plain version.
            s1[b] = _mm_fnmadd_pd(f.a1, y, _mm_fmadd_pd(f.b1, x, s2[b]));
            s2[b] = _mm_fnmadd_pd(f.a2, y, _mm_mul_pd(f.b2, x));
            x = y;
        }
        samples[i] = x;
    }
    for (std::size_t b = 0; b < N; ++b) {
        z1[b] = s1[b];
        z2[b] = s2[b];
    }
}
#endif

template<std::size_t N> void cascade(const Band *bands, Vec2 *z1, Vec2 *z2, Vec2 *samples, std::size_t frames)
{
#if defined(__x86_64__)
    // Looked up once per N. The check is required, since the fused instructions are illegal on a
    // processor without them.
    static const bool fma = __builtin_cpu_supports("fma");
    if (fma) {
        cascadeFma<N>(bands, z1, z2, samples, frames);
        return;
    }
#endif
    cascadePlain<N>(bands, z1, z2, samples, frames);
}

using Cascade = void (*)(const Band *, Vec2 *, Vec2 *, Vec2 *, std::size_t);
// Indexed by the number of active bands. Entry 0 is null, so callers must skip an empty cascade,
// and more bands would need more entries here.
constexpr std::array<Cascade, equalizer::bandCount + 1> cascades {
    nullptr, cascade<1>, cascade<2>, cascade<3>, cascade<4>, cascade<5>, cascade<6>, cascade<7>};

// A rational curve close to tanh. At the clamp limit of 3 it gives 3 · 36 / 108 = 1, so the output
// stays within ±1 and meets the limit without a jump. An input of 0.5 gives about 0.467.
inline double saturateInline(double x)
{
    const double v = std::clamp(2.0 * drivePreGain * x, -3.0, 3.0);
    const double v2 = v * v;
    return v * (27.0 + v2) / (27.0 + 9.0 * v2);
}

// Both channels at once: one division for the pair.
inline Vec2 saturatePair(Vec2 x)
{
#if defined(__x86_64__)
    const __m128d limit = _mm_set1_pd(3.0);
    // The same clamp and curve as saturateInline(), so a change to one has to be made in both.
    const __m128d v = _mm_max_pd(
        _mm_min_pd(_mm_mul_pd(x, _mm_set1_pd(2.0 * drivePreGain)), limit), _mm_sub_pd(_mm_setzero_pd(), limit));
    const Vec2 v2 = v * v;
    return Vec2(v) * (27.0 + v2) / (27.0 + 9.0 * v2);
#else
    return Vec2 {saturateInline(x[0]), saturateInline(x[1])};
#endif
}

} // namespace

// Filters the samples in place and carries the filter states forward. With the equalizer off it
// also skips the saturation and leaves the states as they are.
void AudioGraph::runPath(const Settings &settings, ChainState &state, Vec2 *samples, std::size_t frames)
{
    if (!settings.eqEnabled)
        return;

    std::array<Band, equalizer::bandCount> bands;
    std::array<Vec2, equalizer::bandCount> z1, z2;
    std::array<std::size_t, equalizer::bandCount> index;
    std::size_t count = 0;
    for (std::size_t b = 0; b < std::size_t(equalizer::bandCount); ++b) {
        if (!settings.design.active[b])
            continue;
        const BiquadCoefficients &c = settings.design.bands[b];
        bands[count] = {Vec2 {c.b0, c.b0}, Vec2 {c.b1, c.b1}, Vec2 {c.b2, c.b2}, Vec2 {c.a1, c.a1}, Vec2 {c.a2, c.a2}};
        z1[count] = state.z1[b];
        z2[count] = state.z2[b];
        // Active bands are packed together and index remembers where each came from: with bands 0,
        // 2 and 5 active it holds 0, 2, 5 and cascade<3> runs.
        index[count++] = b;
    }
    if (count > 0) {
        cascades[count](bands.data(), z1.data(), z2.data(), samples, frames);
        for (std::size_t k = 0; k < count; ++k) {
            // Each state returns to its own band; inactive bands keep theirs.
            state.z1[index[k]] = z1[k];
            state.z2[index[k]] = z2[k];
        }
    }

    const double mix = settings.driveMix;
    if (mix <= 0.0)
        return;
    for (std::size_t i = 0; i < frames; ++i) {
        const Vec2 x = samples[i];
        const Vec2 wet = saturatePair(x);
        // Blends dry and saturated sound: 0.5 saturates to about 0.467, and a mix of 0.5 gives
        // about 0.483.
        samples[i] = x + (wet - x) * mix;
    }
}

// Splits the interleaved output into the left and right rings, in two pieces when the chunk
// crosses the ring's end. The samples already include the volume.
void AudioGraph::writeTap(const float *out, std::size_t frames)
{
    for (std::size_t done = 0; done < frames;) {
        const std::size_t slot = std::size_t((m_position + done) % historyFrames);
        const std::size_t n = std::min(frames - done, historyFrames - slot);
        const float *in = out + 2 * done;
        float *left = m_tapLeft.get() + slot;
        float *right = m_tapRight.get() + slot;
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = in[2 * i];
            right[i] = in[2 * i + 1];
        }
        done += n;
    }
}

// Gives callers the curve the render path uses, at full drive and for one sample.
double AudioGraph::saturate(double x)
{
    return saturateInline(x);
}
