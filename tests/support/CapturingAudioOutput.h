#pragma once

#include "platform/AudioOutput.h"

#include <QList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// What the outputs made by `CapturingAudioOutput::factory` heard, shared by all of them.
class CaptureRecord
{
public:
    // Interleaved frames that came from real audio, in order (underrun silence is left out).
    std::vector<float> samples() const;
    std::size_t frames() const;
    int sampleRate() const;
    int channels() const;
    int opened() const;
    int started() const;
    // Outputs that stopped pulling after they had started.
    int closed() const;
    void clear();

private:
    friend class CapturingAudioOutput;
    mutable std::mutex m_mutex;
    std::vector<float> m_samples;
    AudioOutput::Format m_format;
    int m_opened = 0;
    int m_started = 0;
    int m_closed = 0;
};

// A sound output that pulls periods on its own thread, `speed` times faster than real time, and records them.
// With `reachable` false it behaves like a desktop without a sound server.
class CapturingAudioOutput : public AudioOutput
{
public:
    CapturingAudioOutput(
        std::shared_ptr<CaptureRecord> record, double speed, bool reachable, std::chrono::milliseconds firstPullDelay);
    ~CapturingAudioOutput() override;

    bool open(const Format &format, Render render) override;
    bool start() override;
    void close() override;
    double latencySeconds() const override { return 0.0; }

    // `firstPullDelay` holds the first render call back, as a sound server does that takes its time with a new stream.
    static AudioOutputFactory factory(std::shared_ptr<CaptureRecord> record, double speed = 8.0, bool reachable = true,
        std::chrono::milliseconds firstPullDelay = std::chrono::milliseconds(0));

    static constexpr std::size_t periodFrames = 1024;

private:
    std::shared_ptr<CaptureRecord> m_record;
    double m_speed;
    bool m_reachable;
    std::chrono::milliseconds m_firstPullDelay;
    Format m_format;
    Render m_render;
    std::thread m_thread;
    std::atomic<bool> m_running {false};
};

} // namespace testsupport
