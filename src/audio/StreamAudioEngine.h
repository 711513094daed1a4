#pragma once

#include "platform/AudioOutput.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <functional>

// The own decoder for live MP3 and AAC radio streams: connection → ICY metadata → packets → graph (equaliser,
// drive, volume) → sound output, with live analysis of what is heard.
//
// Threads: all stream state lives on the engine's own thread (its serial queue), which also owns the network
// manager. The operations below are called from the thread that made the engine (the main thread) and queued
// to it; `stop()` and the stop at the start of `start()` wait for it, nothing else does, and the engine's thread
// never waits for the main thread. The callbacks are called on the main thread; those of an earlier start (or
// of a stopped one) are dropped.
class StreamAudioEngine
{
public:
    // Without a factory the sound goes to the desktop's sound server (PulseAudio or PipeWire).
    explicit StreamAudioEngine(AudioOutputFactory outputFactory = {});
    ~StreamAudioEngine(); // runs the stop and ends the thread
    StreamAudioEngine(const StreamAudioEngine &) = delete;
    StreamAudioEngine &operator=(const StreamAudioEngine &) = delete;

    // Set on the main thread, before `start`.
    std::function<void()> onPlaying; // once per start: the third block is queued
    std::function<void(const QString &title)> onMetadata; // each ICY block with a non-blank title
    std::function<void()> onFallbackNeeded; // at most once per start: play it another way
    std::function<void(const QString &message)> onFailed; // after sound began: the transfer failed or ended
    std::function<void(const QList<float> &spectrum, float vuLeft, float vuRight, const QList<float> &waveform)>
        onAnalysis; // at most every 32 ms while sound plays and analysis is wanted: 24 bands, 64 points

    // Stops what plays (waiting), then begins the stream. `gains` are the seven band gains in dB (missing
    // bands are 0 dB), `driveMix` the drive in percent.
    void start(const QUrl &url, float volume, bool eqEnabled, const QList<float> &gains, float driveMix);
    void stop(); // returns once the engine's thread has torn the stream down
    // Kept for every later start as well; takes effect within one output period, without clicks.
    void applyEQ(bool enabled, const QList<float> &gains, float driveMix);
    void setVolume(float volume); // clamped to 0…1
    // The analysis runs only while someone shows it: off, nothing is analysed or delivered (also no result still
    // on its way); on, the first result is taken at once from what is heard now, then one every 32 ms. Kept for
    // every later start; off at construction.
    void setAnalysisWanted(bool wanted);

    static constexpr int timeoutMs = 12000; // idle time allowed on the connection

private:
    class Worker;
    template<typename Call> void post(Call call);
    void deliver(quint64 generation, std::function<void(StreamAudioEngine &)> call);

    QObject m_mainContext; // lives on the main thread: deliveries die with it
    QThread m_thread;
    Worker *m_worker = nullptr;
    std::atomic<quint64> m_generation {0};
    bool m_analysisWanted = false; // main thread
};
