/*
 * Records a sink's monitor on a background thread and works out when each frame was played. The
 * thread appends fixed-size pieces with their arrival times under a mutex; the queries take the
 * same mutex and derive play times from those arrivals and the running frame count. Queries look
 * only at what has been captured so far and do not wait for more. The constructor returns once the
 * attempt to open the stream is decided, and the destructor joins the thread.
 */
#include "support/MonitorProbe.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <future>

namespace testsupport {

namespace {

constexpr std::size_t pieceFrames = 240; // 5 ms at 48 kHz
constexpr auto kept = std::chrono::seconds(60);
// How far around a frame the pieces are looked at for its sample clock: long enough to take in a piece that came
// without delay, short enough to follow a sink that stalled and went on.
constexpr std::size_t clockPieces = 200;

} // namespace

MonitorProbe::MonitorProbe(const QString &sinkName, int rate)
    : m_rate(rate)
{
    std::promise<void> opened;
    auto ready = opened.get_future();
    // m_thread is the last member declared, so all the others are initialised before the thread
    // can touch them.
    m_thread
        = std::thread([this, device = sinkName + QStringLiteral(".monitor"), opened = std::move(opened)]() mutable {
              pa_sample_spec spec {PA_SAMPLE_FLOAT32NE, std::uint32_t(m_rate), 2};
              pa_buffer_attr attr;
              attr.maxlength = std::uint32_t(-1);
              // Asks for 240 frames * 2 channels * 4 bytes = 1920 bytes at a time. Larger
              // fragments would deliver several pieces at once and blur their arrival times.
              attr.fragsize = std::uint32_t(pieceFrames * 2 * sizeof(float));
              attr.tlength = attr.prebuf = attr.minreq = std::uint32_t(-1);
              int error = 0;
              pa_simple *stream = pa_simple_new(nullptr, "quillbrassa-monitor-probe", PA_STREAM_RECORD,
                  device.toUtf8().constData(), "monitor", &spec, nullptr, &attr, &error);
              // Stored before the promise is fulfilled, so isValid() is settled when the
              // constructor returns.
              m_valid = stream != nullptr;
              opened.set_value();
              if (!stream)
                  return;
              std::vector<float> buffer(pieceFrames * 2);
              while (m_running.load()) {
                  // The blocking read runs without the mutex, so queries need not wait for sound.
                  // A read error ends the capture but keeps the pieces already stored.
                  if (pa_simple_read(stream, buffer.data(), buffer.size() * sizeof(float), &error) < 0)
                      break;
                  // Taken before the lock, so that a long query holding the mutex does not make
                  // the piece look late.
                  const auto now = Clock::now();
                  std::lock_guard lock(m_mutex);
                  m_read += pieceFrames;
                  m_pieces.push_back({m_read, now, buffer});
                  // Dropping old pieces leaves m_read alone, so frame positions keep counting from
                  // the start of the stream.
                  while (!m_pieces.empty() && now - m_pieces.front().arrived > kept)
                      m_pieces.erase(m_pieces.begin());
              }
              pa_simple_free(stream);
          });
    ready.wait();
}

MonitorProbe::~MonitorProbe()
{
    m_running = false;
    // The flag is tested between reads, so this waits for the read in progress to return.
    m_thread.join();
}

std::vector<MonitorProbe::Clock::time_point> MonitorProbe::starts() const
{
    const auto seconds = [this](std::uint64_t frames) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / m_rate));
    };
    std::vector<Clock::time_point> result(m_pieces.size());
    for (std::size_t p = 0; p < m_pieces.size(); ++p) {
        const std::size_t from = p >= clockPieces ? p - clockPieces : 0;
        const std::size_t to = std::min(m_pieces.size(), p + clockPieces + 1);
        auto base = Clock::time_point::max();
        // Arrival minus stream position is the start of the stream plus that piece's delay, so the
        // smallest value is nearest the truth. A piece ending at 10 ms that arrives at 13 ms gives
        // 3 ms; one ending at 15 ms that arrives at 16 ms gives 1 ms. With base 1 ms, the second
        // piece began playing at 1 + 10 = 11 ms.
        for (std::size_t k = from; k < to; ++k)
            base = std::min(base, m_pieces[k].arrived - seconds(m_pieces[k].end));
        result[p] = base + seconds(m_pieces[p].end - pieceFrames);
    }
    return result;
}

MonitorProbe::Clock::time_point MonitorProbe::frameTime(
    const std::vector<Clock::time_point> &starts, std::size_t piece, std::size_t frame) const
{
    return starts[piece]
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frame) / m_rate));
}

std::optional<MonitorProbe::Clock::time_point> MonitorProbe::firstLoud(Clock::time_point from, float threshold) const
{
    std::lock_guard lock(m_mutex);
    const auto start = starts();
    for (std::size_t p = 0; p < m_pieces.size(); ++p) {
        const std::vector<float> &samples = m_pieces[p].samples;
        for (std::size_t i = 0; i < samples.size() / 2; ++i) {
            // A frame exactly at the threshold counts as quiet. Testing loudness first saves
            // computing a time for each silent frame.
            if (std::max(std::abs(samples[2 * i]), std::abs(samples[2 * i + 1])) <= threshold)
                continue;
            const auto at = frameTime(start, p, i);
            if (at >= from)
                return at;
        }
    }
    return std::nullopt;
}

std::optional<MonitorProbe::Clock::time_point> MonitorProbe::lastLoud(float threshold) const
{
    std::lock_guard lock(m_mutex);
    // Walks back from the newest frame, so the first hit is the last loud one. The index is
    // compared before it is decremented, which keeps the unsigned value from wrapping inside the
    // loop.
    for (std::size_t p = m_pieces.size(); p-- > 0;) {
        const std::vector<float> &samples = m_pieces[p].samples;
        for (std::size_t i = samples.size() / 2; i-- > 0;) {
            if (std::max(std::abs(samples[2 * i]), std::abs(samples[2 * i + 1])) > threshold)
                return frameTime(starts(), p, i);
        }
    }
    return std::nullopt;
}

MonitorProbe::Heard MonitorProbe::since(Clock::time_point from) const
{
    Heard heard;
    std::lock_guard lock(m_mutex);
    const auto start = starts();
    bool started = false;
    for (std::size_t p = 0; p < m_pieces.size(); ++p) {
        const std::vector<float> &samples = m_pieces[p].samples;
        for (std::size_t i = 0; i < samples.size() / 2; ++i) {
            // Times are compared only until the first match; all later frames are then copied. If
            // none matches, samples stays empty and first holds no meaningful time.
            if (!started) {
                const auto at = frameTime(start, p, i);
                if (at < from)
                    continue;
                started = true;
                heard.first = at;
            }
            heard.samples.push_back(samples[2 * i]);
            heard.samples.push_back(samples[2 * i + 1]);
        }
    }
    return heard;
}

} // namespace testsupport
