#include "audio/OiSoundPlayer.h"

#include "audio/AudioFileDecoder.h"
#include "platform/PulseAudioOutput.h"
#include "platform/ResourceBundle.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cstring>

struct OiSoundPlayer::Voice
{
    quint64 serial = 0;
    std::shared_ptr<const DecodedAudio> pcm;
};

OiSoundPlayer::OiSoundPlayer(AudioOutputFactory output, QObject *parent)
    : QObject(parent)
    , m_outputFactory(std::move(output))
{
    m_watchTimer.setInterval(50);
    connect(&m_watchTimer, &QTimer::timeout, this, &OiSoundPlayer::watch);
}

OiSoundPlayer::~OiSoundPlayer()
{
    closeOutput();
}

OiSoundPlayer &OiSoundPlayer::shared()
{
    // Parented to the application, so its stream is closed while the application goes rather than after.
    static QPointer<OiSoundPlayer> instance;
    if (!instance) {
        instance = new OiSoundPlayer([] { return std::make_unique<PulseAudioOutput>("Quillbrassa pop-up", "music"); },
            QCoreApplication::instance());
    }
    return *instance;
}

void OiSoundPlayer::play(const QString &name)
{
    const QString path = resourceBundle::path(name, QStringLiteral("wav"));
    if (path.isEmpty())
        return;
    std::shared_ptr<const DecodedAudio> pcm = m_sounds.value(name);
    if (!pcm) {
        // A second of sound decodes in a few milliseconds: done here, so the sound starts with its pop-up.
        auto decoded = decodeAudioFile(path, sampleRate);
        if (!decoded || decoded->frames() == 0)
            return;
        pcm = std::make_shared<const DecodedAudio>(std::move(*decoded));
        m_sounds.insert(name, pcm);
    }

    auto *voice = new Voice {++m_serials, std::move(pcm)};
    m_playing = voice->serial;
    m_playedOutFor.invalidate();
    if (m_output) {
        m_retired.retire(m_slot.exchange(voice, std::memory_order_seq_cst));
        return;
    }
    m_slot.store(voice, std::memory_order_seq_cst);
    if (!ensureOutput())
        closeOutput(); // no sound server: the sound is dropped
}

bool OiSoundPlayer::ensureOutput()
{
    if (m_output)
        return true;
    // No render call runs while there is no output, so its state can start afresh here.
    m_heard = 0;
    m_current = {};
    m_fading = {};
    m_fadeLeft = 0;
    auto output = m_outputFactory ? m_outputFactory() : nullptr;
    if (!output
        || !output->open({sampleRate, 2}, [this](float *out, std::size_t frames) { return render(out, frames); })
        || !output->start()) {
        if (output)
            output->close();
        return false;
    }
    m_output = std::move(output);
    m_watchTimer.start();
    return true;
}

void OiSoundPlayer::closeOutput()
{
    // close() returns once no render call runs, so every voice can go now.
    if (m_output)
        m_output->close();
    m_output.reset();
    m_watchTimer.stop();
    delete m_slot.exchange(nullptr);
    m_retired.clear();
}

void OiSoundPlayer::watch()
{
    m_retired.reclaim();
    if (m_finished.load(std::memory_order_acquire) != m_playing) {
        m_playedOutFor.invalidate();
        return;
    }
    // The last frames are still on their way through the sound server's buffer.
    if (!m_playedOutFor.isValid())
        m_playedOutFor.start();
    if (m_playedOutFor.elapsed() >= qint64(m_output->latencySeconds() * 1000.0))
        closeOutput();
}

std::size_t OiSoundPlayer::render(float *out, std::size_t frames)
{
    std::memset(out, 0, frames * 2 * sizeof(float));
    constexpr float scale = gain / 32768.0f;
    // Sequentially consistent, as retired voices need (see RetiredVoices).
    if (const Voice *voice = m_slot.load(std::memory_order_seq_cst); voice && voice->serial != m_heard) {
        if (m_current.samples) {
            m_fading = m_current;
            m_fadeLeft = fadeFrames;
        }
        m_current = {voice->pcm->samples.data(), voice->pcm->frames(), 0};
        m_heard = voice->serial;
    }

    std::size_t real = 0;
    if (m_current.samples) {
        const std::size_t n = std::min(frames, m_current.length - m_current.position);
        const std::int16_t *pcm = m_current.samples + 2 * m_current.position;
        for (std::size_t i = 0; i < 2 * n; ++i)
            out[i] = scale * float(pcm[i]);
        m_current.position += n;
        real = n;
        if (m_current.position == m_current.length) {
            m_current = {};
            m_finished.store(m_heard, std::memory_order_release);
        }
    }
    if (m_fadeLeft > 0) {
        // The replaced sound goes down linearly from where it was cut.
        const std::size_t n = std::min({frames, m_fadeLeft, m_fading.length - m_fading.position});
        const std::int16_t *pcm = m_fading.samples + 2 * m_fading.position;
        for (std::size_t i = 0; i < n; ++i) {
            const float g = scale * float(m_fadeLeft - i) / float(fadeFrames + 1);
            out[2 * i] += g * float(pcm[2 * i]);
            out[2 * i + 1] += g * float(pcm[2 * i + 1]);
        }
        m_fading.position += n;
        m_fadeLeft = m_fading.position == m_fading.length ? 0 : m_fadeLeft - n;
        real = std::max(real, n);
    }
    m_retired.rendered();
    return real;
}
