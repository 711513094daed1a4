/*
 * Plays the part of a sound device: a thread pulls periods from the render callback and appends
 * the real audio to a CaptureRecord that tests read meanwhile. The record's mutex guards that
 * sharing. The output's own format and callback have no lock, so open() must set them before
 * start() launches the thread.
 */
#include "support/CapturingAudioOutput.h"

#include <chrono>

namespace testsupport {

std::vector<float> CaptureRecord::samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

std::size_t CaptureRecord::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_format.channels > 0 ? m_samples.size() / std::size_t(m_format.channels) : 0;
}

int CaptureRecord::sampleRate() const
{
    std::lock_guard lock(m_mutex);
    return m_format.sampleRate;
}

int CaptureRecord::channels() const
{
    std::lock_guard lock(m_mutex);
    return m_format.channels;
}

int CaptureRecord::opened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

int CaptureRecord::started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

int CaptureRecord::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void CaptureRecord::clear()
{
    std::lock_guard lock(m_mutex);
    m_samples.clear();
    m_opened = m_started = m_closed = 0;
}

CapturingAudioOutput::CapturingAudioOutput(
    std::shared_ptr<CaptureRecord> record, double speed, bool reachable, std::chrono::milliseconds firstPullDelay)
    : m_record(std::move(record))
    , m_speed(speed)
    , m_reachable(reachable)
    , m_firstPullDelay(firstPullDelay)
{
}

CapturingAudioOutput::~CapturingAudioOutput()
{
    close();
}

AudioOutputFactory CapturingAudioOutput::factory(
    std::shared_ptr<CaptureRecord> record, double speed, bool reachable, std::chrono::milliseconds firstPullDelay)
{
    return [record, speed, reachable, firstPullDelay] {
        return std::make_unique<CapturingAudioOutput>(record, speed, reachable, firstPullDelay);
    };
}

bool CapturingAudioOutput::open(const Format &format, Render render)
{
    // Leaves before the record is touched, so a refused open is not counted in opened().
    if (!m_reachable)
        return false;
    m_format = format;
    m_render = std::move(render);
    std::lock_guard lock(m_record->m_mutex);
    m_record->m_format = format;
    ++m_record->m_opened;
    return true;
}

bool CapturingAudioOutput::start()
{
    // A second start while running reports success without another thread or another count.
    if (m_running.exchange(true))
        return true;
    {
        std::lock_guard lock(m_record->m_mutex);
        ++m_record->m_started;
    }
    m_thread = std::thread([this] {
        const auto channels = std::size_t(m_format.channels);
        std::vector<float> period(periodFrames * channels);
        // Time between pulls in seconds: at 48000 Hz and speed 8 it is 1024 / 48000 / 8, about 2.7
        // ms.
        const auto step = std::chrono::duration<double>(double(periodFrames) / m_format.sampleRate / m_speed);
        auto next = std::chrono::steady_clock::now() + m_firstPullDelay;
        std::this_thread::sleep_until(next);
        while (m_running.load()) {
            // Called without the record's lock, so a slow render does not hold up readers. Only
            // the first `real` frames of the period are recorded.
            const std::size_t real = m_render(period.data(), periodFrames);
            {
                std::lock_guard lock(m_record->m_mutex);
                m_record->m_samples.insert(
                    m_record->m_samples.end(), period.begin(), period.begin() + std::ptrdiff_t(real * channels));
            }
            // Counted from the previous due time, not from now, so delays do not add up; after a
            // late pull the next ones follow at once until the schedule is met.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
            std::this_thread::sleep_until(next);
        }
    });
    return true;
}

void CapturingAudioOutput::close()
{
    m_running = false;
    if (!m_thread.joinable())
        return;
    // Joined before the lock is taken, because the pull thread needs the same mutex to finish its
    // last period. A repeated close() finds nothing to join and is not counted.
    m_thread.join();
    std::lock_guard lock(m_record->m_mutex);
    ++m_record->m_closed;
}

} // namespace testsupport
