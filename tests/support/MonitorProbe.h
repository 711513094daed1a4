#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testsupport {

// A null sink's monitor read in this process in 5 ms pieces, each frame stamped with the monotonic time at which the
// sink played it: for questions of when something was heard (time to sound, how soon a change is heard). Reading
// begins at construction and goes on until destruction; the last minute is kept.
//
// The stamps come from the sample clock: frame n was played at base + n / rate, where base is the earliest that the
// pieces around it allow (a piece cannot arrive before its last frame was played). The server's own latency report
// is no help here: it reads half a second for the first seconds of a new recording.
class MonitorProbe
{
public:
    using Clock = std::chrono::steady_clock;

    explicit MonitorProbe(const QString &sinkName, int rate = 48000);
    ~MonitorProbe();
    MonitorProbe(const MonitorProbe &) = delete;
    MonitorProbe &operator=(const MonitorProbe &) = delete;

    bool isValid() const { return m_valid.load(); }
    int rate() const { return m_rate; }

    // When the first frame louder than `threshold` (either channel's magnitude) at or after `from` was heard.
    std::optional<Clock::time_point> firstLoud(Clock::time_point from, float threshold = 0.01f) const;
    // When the last frame louder than `threshold` was heard; nothing when none was.
    std::optional<Clock::time_point> lastLoud(float threshold = 0.01f) const;

    // The frames heard from `from` on, interleaved stereo, and when the first of them was heard.
    struct Heard
    {
        std::vector<float> samples;
        Clock::time_point first;
    };
    Heard since(Clock::time_point from) const;

private:
    struct Piece
    {
        std::uint64_t end; // frames read up to the end of this piece
        Clock::time_point arrived;
        std::vector<float> samples;
    };
    // When each piece's first frame was played, by the sample clock (mutex held).
    std::vector<Clock::time_point> starts() const;
    Clock::time_point frameTime(
        const std::vector<Clock::time_point> &starts, std::size_t piece, std::size_t frame) const;
    void run(const QString &device);

    int m_rate;
    std::atomic<bool> m_valid {false};
    std::atomic<bool> m_running {true};
    mutable std::mutex m_mutex;
    std::vector<Piece> m_pieces;
    std::uint64_t m_read = 0;
    std::thread m_thread;
};

} // namespace testsupport
