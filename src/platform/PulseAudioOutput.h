#pragma once

#include "platform/AudioOutput.h"

#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// Sound output through the PulseAudio client API, which PulseAudio and PipeWire desktops both serve: a threaded
// main loop whose write callback pulls the frames. One stream per object, with the music role.
class PulseAudioOutput : public AudioOutput
{
public:
    explicit PulseAudioOutput(std::string streamName = "Quillbrassa", std::string role = "music");
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput &) = delete;
    PulseAudioOutput &operator=(const PulseAudioOutput &) = delete;

    bool open(const Format &format, Render render) override;
    bool start() override;
    void close() override;
    double latencySeconds() const override;

    static AudioOutputFactory factory();

private:
    static void writeRequested(pa_stream *stream, std::size_t bytes, void *self);

    std::string m_name;
    std::string m_role;
    Format m_format;
    Render m_render;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
};
