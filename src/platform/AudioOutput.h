#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// A stream of interleaved 32-bit float frames to the sound server. The output pulls frames through the render
// callback on its own real-time thread: the callback must not allocate, lock for long or do I/O.
class AudioOutput
{
public:
    struct Format
    {
        int sampleRate = 0;
        int channels = 2;
    };
    // Fills `frames` frames at `out` and returns how many came from real audio; the rest of the period is
    // silence (an underrun). Outputs that only play may ignore the count.
    using Render = std::function<std::size_t(float *out, std::size_t frames)>;

    virtual ~AudioOutput() = default;

    // Reaches the sound server; false when there is none (nothing is pulled then).
    virtual bool open(const Format &format, Render render) = 0;
    // Begins pulling; false when the stream could not be set up.
    virtual bool start() = 0;
    // Stops pulling: once it returns the callback is not called again. Safe to call more than once.
    virtual void close() = 0;
    // Time from a frame rendered now until it is heard.
    virtual double latencySeconds() const = 0;

    // Takes back up to `frames` of the frames rendered last, so that the render callback renders them again;
    // returns how many it took back.
    using TakeBack = std::function<std::size_t(std::size_t frames)>;
    // Called after a change of the renderer's settings, from any thread but the callback's: where the sound server
    // holds a long buffer, the part of it nobody has heard yet is taken back and rendered again, so the change is
    // heard within milliseconds instead of after the buffer. Outputs that cannot replace queued audio do nothing.
    virtual void rerenderQueued(const TakeBack &takeBack) { (void)takeBack; }
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
