/*
 * Plays rendered float audio through a PulseAudio server, pulling the frames from a render
 * function on the main loop's own thread. open() starts that loop and connects the context,
 * start() then creates the stream on it, and close() takes both down in reverse order. While the
 * stream runs, the server's requests reach write(), which has m_render fill the server's memory.
 * rerenderQueued() uses the same write() to replace audio that is still waiting. The loop's lock
 * guards the context, the stream and the renderer against the callbacks, which run with it held.
 */
#include "platform/PulseAudioOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// Applies separately to the context in open() and to the stream in start(), so the two together
// can hold a caller for about 10 seconds.
constexpr pa_usec_t connectTimeoutUs = 5'000'000;
// What the server may already be mixing when queued audio is replaced: it is heard as it was.
constexpr pa_usec_t rerenderMarginUs = 20'000;

pa_usec_t microseconds(std::chrono::milliseconds ms)
{
    return pa_usec_t(ms.count()) * 1000;
}

// Waits, with the main loop locked, until `ready` or `failed` holds or the time is up.
template<typename Ready, typename Failed> bool waitUntil(pa_threaded_mainloop *loop, Ready ready, Failed failed)
{
    // A monotonic clock, so setting the system time neither cuts the wait short nor stretches it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(connectTimeoutUs);
    // Success is tested before failure and time, so a state reached during the last sleep still
    // counts.
    while (!ready()) {
        if (failed() || std::chrono::steady_clock::now() >= deadline)
            return false;
        // Polled rather than waited for: the main loop's wait has no time-out, and a server that never
        // answers must not hold the decoder thread for ever.
        pa_threaded_mainloop_unlock(loop);
        // The lock is free during the sleep, which lets the loop's thread take it and advance the
        // state polled here.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pa_threaded_mainloop_lock(loop);
    }
    return true;
}

} // namespace

PulseAudioOutput::PulseAudioOutput(std::string streamName, std::string role, Buffering buffering)
    : m_name(std::move(streamName))
    , m_role(std::move(role))
    , m_buffering(buffering)
{
}

PulseAudioOutput::~PulseAudioOutput()
{
    close();
}

AudioOutputFactory PulseAudioOutput::factory(Buffering buffering)
{
    return [buffering] { return std::make_unique<PulseAudioOutput>("Quillbrassa", "music", buffering); };
}

// The loop calls this with its lock already held, as write() requires. Offset 0 appends at the
// write index.
void PulseAudioOutput::writeRequested(pa_stream *, std::size_t bytes, void *selfPointer)
{
    static_cast<PulseAudioOutput *>(selfPointer)->write(bytes, 0);
}

void PulseAudioOutput::write(std::size_t bytes, std::int64_t offset)
{
    // Only whole frames are written. With stereo floats a frame is 8 bytes, so a request of 1004
    // bytes renders 125 frames and leaves the last 4 bytes unserved.
    const std::size_t frameBytes = sizeof(float) * std::size_t(m_format.channels);
    while (bytes >= frameBytes) {
        void *data = nullptr;
        // Goes in as the size wanted and comes back as the size of the block offered, which may be
        // smaller or larger. Hence the minimum taken below, and the loop for what remains.
        std::size_t size = bytes;
        // Rendering straight into the server's memory block: nothing is allocated or copied here.
        if (pa_stream_begin_write(m_stream, &data, &size) < 0 || !data || size < frameBytes)
            return;
        const std::size_t frames = std::min(size, bytes) / frameBytes;
        m_render(static_cast<float *>(data), frames);
        pa_stream_write(m_stream, data, frames * frameBytes, nullptr, offset, PA_SEEK_RELATIVE);
        // The first piece has moved the write index, so the rest must follow on directly. Going
        // back 8000 bytes in two pieces of 4000, the first starts at -8000 and leaves the index at
        // -4000, where the second continues.
        offset = 0;
        bytes -= frames * frameBytes;
    }
}

void PulseAudioOutput::rerenderQueued(const TakeBack &takeBack)
{
    if (!m_loop)
        return;
    // The lock holds the write callback off, so the renderer is not run from two threads at once.
    pa_threaded_mainloop_lock(m_loop);
    // Stays unused unless the stream is ready and its timing known; a negative latency, or one
    // within the margin, leaves nothing to replace.
    pa_usec_t latency = 0;
    int negative = 0;
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY
        && pa_stream_get_latency(m_stream, &latency, &negative) == 0 && !negative && latency > rerenderMarginUs) {
        const pa_sample_spec *spec = pa_stream_get_sample_spec(m_stream);
        const std::size_t frameBytes = pa_frame_size(spec);
        // At a latency of 200 ms, 180 ms are asked back, which is 8640 frames at 48000 Hz. The
        // count that takeBack returns, not the one asked for, sets both the step back and the
        // amount rendered, so the write index ends where it was.
        const std::size_t frames = takeBack(pa_usec_to_bytes(latency - rerenderMarginUs, spec) / frameBytes);
        // Written over what was queued: the server drops what it already played and rewinds its mix for the rest.
        write(frames * frameBytes, -std::int64_t(frames * frameBytes));
    }
    pa_threaded_mainloop_unlock(m_loop);
}

bool PulseAudioOutput::open(const Format &format, Render render)
{
    // Reopening drops the earlier connection first. After a failure everything is torn down again,
    // so open() can simply be called once more.
    close();
    m_format = format;
    m_render = std::move(render);
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, m_name.c_str());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, m_role.c_str());
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), m_name.c_str(), props);
    // The context keeps its own copy of the properties.
    pa_proplist_free(props);
    if (!m_context) {
        close();
        return false;
    }
    // No autospawn: without a running server the stream is played another way.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0) {
        close();
        return false;
    }
    // The loop's thread is running from here on, so the context may only be touched under the
    // lock.
    pa_threaded_mainloop_lock(m_loop);
    const bool ready = waitUntil(
        m_loop, [this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; },
        [this] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); });
    // Must come before close(), which joins the loop's thread: joining it with the lock held would
    // deadlock.
    pa_threaded_mainloop_unlock(m_loop);
    if (!ready)
        close();
    return ready;
}

bool PulseAudioOutput::start()
{
    // Needs the context from open(); an existing stream is kept, not replaced.
    if (!m_context || m_stream)
        return m_stream != nullptr;
    pa_sample_spec spec {PA_SAMPLE_FLOAT32NE, std::uint32_t(m_format.sampleRate), std::uint8_t(m_format.channels)};
    // Refuses rates and channel counts beyond the library's limits before the lock is taken, so
    // there is nothing to undo.
    if (!pa_sample_spec_valid(&spec))
        return false;
    pa_channel_map map;
    pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

    pa_threaded_mainloop_lock(m_loop);
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, m_role.c_str());
    m_stream = pa_stream_new_with_proplist(m_context, m_name.c_str(), &spec, &map, props);
    pa_proplist_free(props);
    bool ready = false;
    if (m_stream) {
        // Set before connecting, so the server's first request already finds the callback.
        pa_stream_set_write_callback(m_stream, &PulseAudioOutput::writeRequested, this);
        pa_buffer_attr attr;
        // The largest unsigned value leaves a field to the server.
        attr.maxlength = std::uint32_t(-1);
        // Counted in bytes: 200 ms of stereo floats at 48000 Hz are 9600 frames, or 76800 bytes.
        attr.tlength = std::uint32_t(pa_usec_to_bytes(microseconds(m_buffering.target), &spec));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = m_buffering.request.count() > 0
            ? std::uint32_t(pa_usec_to_bytes(microseconds(m_buffering.request), &spec))
            : std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        // Adjusted latency makes tlength cover the whole path, the device's share included. The
        // two timing flags keep an interpolated estimate at hand, which rerenderQueued() and
        // latencySeconds() read without asking the server each time.
        const auto flags
            = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) == 0) {
            ready = waitUntil(
                m_loop, [this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; },
                [this] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)); });
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    return ready;
}

void PulseAudioOutput::close()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream) {
        // Detached first, so the stream cannot ask this object for more audio while it is being
        // taken down.
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    // Joins the loop's thread: no callback runs after this.
    pa_threaded_mainloop_stop(m_loop);
    // Freed last, because the context was built on this loop's API.
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

double PulseAudioOutput::latencySeconds() const
{
    if (!m_stream)
        return 0.0;
    pa_threaded_mainloop_lock(m_loop);
    pa_usec_t latency = 0;
    int negative = 0;
    const bool known = pa_stream_get_latency(m_stream, &latency, &negative) == 0;
    pa_threaded_mainloop_unlock(m_loop);
    // No timing has arrived from the server yet, so the requested target stands in: 200 ms gives
    // 0.2.
    if (!known)
        return double(microseconds(m_buffering.target)) / 1e6;
    return negative ? 0.0 : double(latency) / 1e6;
}
