#pragma once

#include "platform/AudioOutput.h"

#include <chrono>
#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// Sound output through the PulseAudio client API, which PulseAudio and PipeWire desktops both serve: a threaded
// main loop whose write callback pulls the frames. One stream per object, with the music role.
class PulseAudioOutput : public AudioOutput
{
public:
    // How much audio the server holds for the stream (the latency) and how much it asks for at a time: the
    // callback runs about once per request.
    struct Buffering
    {
        std::chrono::milliseconds target;
        std::chrono::milliseconds request; // 0: the server's choice (a quarter of the target or less)
    };
    // Short enough that a change rendered into the next request is heard within a fifth of a second.
    static constexpr Buffering responsive {std::chrono::milliseconds(200), std::chrono::milliseconds(0)};
    // For a radio that plays for hours: the server asks a few times a second. Changes are heard at once only
    // through rerenderQueued.
    static constexpr Buffering liveStream {std::chrono::milliseconds(250), std::chrono::milliseconds(100)};

    explicit PulseAudioOutput(
        std::string streamName = "Quillbrassa", std::string role = "music", Buffering buffering = responsive);
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput &) = delete;
    PulseAudioOutput &operator=(const PulseAudioOutput &) = delete;

    bool open(const Format &format, Render render) override;
    bool start() override;
    void close() override;
    double latencySeconds() const override;
    void rerenderQueued(const TakeBack &takeBack) override;

    static AudioOutputFactory factory(Buffering buffering = responsive);

private:
    static void writeRequested(pa_stream *stream, std::size_t bytes, void *self);
    // With the main loop locked: renders `bytes` into the stream, the first piece written `offset` bytes from
    // the write index.
    void write(std::size_t bytes, std::int64_t offset);

    std::string m_name;
    std::string m_role;
    Buffering m_buffering;
    Format m_format;
    Render m_render;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
};
