#include "audio/StreamAudioEngine.h"

#include "audio/AudioGraph.h"
#include "audio/IcyMetadata.h"
#include "audio/PacketDecoder.h"
#include "audio/StreamAnalysis.h"
#include "audio/StreamConnection.h"
#include "base/Network.h"
#include "platform/PulseAudioOutput.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

constexpr int startBlocks = 3; // sound starts when the third block is queued
constexpr std::size_t highWaterBlocks = 32; // about 6 s at 44.1 kHz: beyond it the connection waits
constexpr qint64 readBufferBytes = StreamConnection::readBufferBytes;
// Once sound plays, the socket gathers up to this much before it wakes the decoder, and no more than half of what
// is queued to play would last.
constexpr int maxGatherBytes = 64 * 1024;
constexpr double maxGatherSeconds = 1.0;
constexpr qsizetype feedSliceBytes = 4096;
// With the queue at its high-water mark the connection is read again this much later; the queue then still holds
// seconds of audio.
constexpr int refillMs = 500;
// After the end of the input, how often the output is asked whether it has played everything out.
constexpr int drainCheckMs = 100;
// FFmpeg's parser resyncs over garbage instead of failing, so "not audio" is measured: no frame decoded
// within this much input or time before sound.
constexpr qint64 noFrameBytes = 64 * 1024;
constexpr qint64 noFrameMs = 5000;

using Gains = std::array<float, equalizer::bandCount>;

Gains toGains(const QList<float> &list)
{
    Gains gains {};
    for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), equalizer::bandCount); ++i)
        gains[std::size_t(i)] = list[i];
    return gains;
}

PacketDecoder::Codec hintFor(const QString &contentType)
{
    if (contentType.contains(QLatin1String("aac")))
        return PacketDecoder::Codec::Aac;
    if (contentType.contains(QLatin1String("mpeg")) || contentType.contains(QLatin1String("mp3")))
        return PacketDecoder::Codec::Mpeg;
    return PacketDecoder::Codec::Unknown;
}

bool handledByOtherPlayer(const QString &contentType)
{
    for (const char *kind : {"mpegurl", "ogg", "opus", "flac"}) {
        if (contentType.contains(QLatin1String(kind)))
            return true;
    }
    return false;
}

} // namespace

class StreamAudioEngine::Worker : public QObject
{
public:
    Worker(StreamAudioEngine &engine, AudioOutputFactory factory)
        : m_engine(engine)
        , m_factory(std::move(factory))
        , m_analysisTimer(new QTimer(this))
        , m_refillTimer(new QTimer(this))
        , m_drainTimer(new QTimer(this))
    {
        m_analysisTimer->setSingleShot(true);
        m_analysisTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_analysisTimer, &QTimer::timeout, this, [this] { analyze(); });
        m_refillTimer->setSingleShot(true);
        QObject::connect(m_refillTimer, &QTimer::timeout, this, [this] { refill(); });
        m_drainTimer->setInterval(drainCheckMs);
        QObject::connect(m_drainTimer, &QTimer::timeout, this, [this] { checkPlayedOut(); });
    }

    void startBody(
        quint64 generation, const QUrl &url, float volume, bool eqEnabled, const Gains &gains, float driveMix);
    void stopBody();
    void applyEQ(bool enabled, const Gains &gains, float driveMix);
    void setVolume(float volume);
    void setAnalysisWanted(bool wanted);
    void shutdown();

private:
    void onResponse();
    void onFinished();
    void process();
    void feed(QByteArrayView audio);
    void onPcm(const float *left, const float *right, int frames);
    bool setUpOutput(int sampleRate);
    void queueBlock(AudioBlock *block);
    void endOfInput();
    void refill();
    void checkPlayedOut();
    void updateAnalysis();
    void analyze();
    void rerenderQueued();
    void triggerFallback();
    void fail(const QString &message);
    void cancelTransfer();
    void updateGathering();
    template<typename Call> void deliver(Call call) { m_engine.deliver(m_generation, std::move(call)); }

    StreamAudioEngine &m_engine;
    AudioOutputFactory m_factory;
    std::unique_ptr<SpectrumAnalyzer> m_analyzer; // made when first wanted: the FFT plan touches megabytes of code
    TapBuffer m_tap;
    AnalysisThrottle m_throttle;
    QTimer *m_analysisTimer;
    QTimer *m_refillTimer; // reads again once the queue has room
    QTimer *m_drainTimer;

    // Settings, kept across starts.
    float m_volume = 0.78f;
    bool m_eqEnabled = true;
    Gains m_gains {};
    float m_driveMix = 0.0f;
    bool m_analysisWanted = false;

    // One start.
    quint64 m_generation = 0;
    bool m_stopped = true;
    bool m_startedPlayback = false;
    bool m_failedOver = false;
    bool m_done = false; // fallen back or failed: nothing more is processed
    bool m_responseSeen = false;
    bool m_transferEnded = false;
    bool m_inputEnded = false;
    std::unique_ptr<QObject> m_session; // context of this start's connections: they die with it
    std::unique_ptr<StreamConnection> m_connection;
    IcyMetadataStripper m_icy;
    QByteArray m_backlog; // stripped audio bytes waiting for room in the queue
    qsizetype m_backlogPos = 0;
    QElapsedTimer m_sinceFirstByte;
    std::unique_ptr<PacketDecoder> m_decoder;
    std::unique_ptr<AudioBlockQueue> m_queue;
    std::unique_ptr<AudioGraph> m_graph;
    std::unique_ptr<AudioOutput> m_output;
    AudioBlock *m_filling = nullptr;
    std::deque<AudioBlock *> m_overflow;
    int m_blocksQueued = 0;
    QElapsedTimer m_drainedFor;
};

void StreamAudioEngine::Worker::startBody(
    quint64 generation, const QUrl &url, float volume, bool eqEnabled, const Gains &gains, float driveMix)
{
    stopBody();
    m_generation = generation;
    m_stopped = false;
    m_startedPlayback = m_failedOver = m_done = false;
    m_responseSeen = m_transferEnded = m_inputEnded = false;
    m_blocksQueued = 0;
    m_drainedFor.invalidate(); // still running from the end of an earlier stream
    m_volume = volume;
    m_eqEnabled = eqEnabled;
    m_gains = gains;
    m_driveMix = driveMix;
    m_icy.reset(0);

    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        triggerFallback();
        return;
    }
    m_session = std::make_unique<QObject>();
    m_connection = std::make_unique<StreamConnection>(
        url, StreamConnection::Headers {{"User-Agent", net::userAgent::stream}, {"Icy-MetaData", "1"}}, timeoutMs);
    StreamConnection *connection = m_connection.get();
    QObject::connect(connection, &StreamConnection::responded, m_session.get(), [this] { onResponse(); });
    QObject::connect(connection, &StreamConnection::readyRead, m_session.get(), [this] { process(); });
    QObject::connect(connection, &StreamConnection::finished, m_session.get(), [this] { onFinished(); });
    connection->start();
}

void StreamAudioEngine::Worker::stopBody()
{
    m_stopped = true;
    m_session.reset();
    m_analysisTimer->stop();
    m_refillTimer->stop();
    m_drainTimer->stop();
    cancelTransfer();
    if (m_output)
        m_output->close(); // no render call after this, so the graph and the queue can go
    m_output.reset();
    m_graph.reset();
    m_overflow.clear();
    m_filling = nullptr;
    m_queue.reset();
    m_decoder.reset();
    m_backlog.clear();
    m_backlogPos = 0;
}

void StreamAudioEngine::Worker::shutdown()
{
    stopBody();
}

void StreamAudioEngine::Worker::applyEQ(bool enabled, const Gains &gains, float driveMix)
{
    m_eqEnabled = enabled;
    m_gains = gains;
    m_driveMix = driveMix;
    if (m_graph) {
        m_graph->setEqualizer(enabled, gains, driveMix);
        rerenderQueued();
    }
}

void StreamAudioEngine::Worker::setVolume(float volume)
{
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (m_graph) {
        m_graph->setVolume(m_volume);
        rerenderQueued();
    }
}

void StreamAudioEngine::Worker::rerenderQueued()
{
    if (!m_output || !m_startedPlayback)
        return;
    AudioGraph *graph = m_graph.get();
    m_output->rerenderQueued([graph](std::size_t frames) { return graph->rewind(frames); });
}

void StreamAudioEngine::Worker::setAnalysisWanted(bool wanted)
{
    m_analysisWanted = wanted;
    updateAnalysis();
}

void StreamAudioEngine::Worker::updateAnalysis()
{
    if (!m_analysisWanted || m_stopped || !m_startedPlayback) {
        m_analysisTimer->stop();
        return;
    }
    if (!m_analysisTimer->isActive())
        m_analysisTimer->start(int(m_throttle.wait(AnalysisThrottle::Clock::now()).count()));
}

// What is heard now: the frames rendered the output's latency ago. The next analysis is timed from this one, so
// that two are never less than 32 ms apart.
void StreamAudioEngine::Worker::analyze()
{
    if (!m_analysisWanted || m_stopped || !m_startedPlayback || !m_graph)
        return;
    if (m_throttle.due(AnalysisThrottle::Clock::now())) {
        const auto back = std::size_t(std::max(0.0, m_output->latencySeconds()) * m_graph->sampleRate());
        if (m_graph->readTap(back, m_tap)) {
            if (!m_analyzer)
                m_analyzer = std::make_unique<SpectrumAnalyzer>();
            if (const auto frame = m_analyzer->analyze(m_tap.left.data(), m_tap.right.data(), TapBuffer::frames)) {
                deliver([f = *frame](StreamAudioEngine &engine) {
                    if (engine.m_analysisWanted && engine.onAnalysis)
                        engine.onAnalysis(QList<float>(f.spectrum.begin(), f.spectrum.end()), f.vuLeft, f.vuRight,
                            QList<float>(f.waveform.begin(), f.waveform.end()));
                });
            }
        }
    }
    m_analysisTimer->start(int(m_throttle.wait(AnalysisThrottle::Clock::now()).count()));
}

void StreamAudioEngine::Worker::onResponse()
{
    if (m_stopped || m_done || m_responseSeen)
        return;
    const int status = m_connection->status();
    m_responseSeen = true;
    const QString contentType = QString::fromLatin1(m_connection->header("Content-Type")).toLower();
    if (handledByOtherPlayer(contentType) || status < 200 || status > 299) {
        triggerFallback();
        return;
    }
    m_icy.reset(parseIcyMetaInt(m_connection->header("icy-metaint")));
    m_decoder = std::make_unique<PacketDecoder>(hintFor(contentType),
        [this](const float *left, const float *right, int frames) { onPcm(left, right, frames); });
}

void StreamAudioEngine::Worker::onFinished()
{
    if (m_stopped || m_done)
        return;
    if (!m_responseSeen)
        onResponse();
    if (m_done)
        return;
    if (m_connection->errorString().isEmpty()) {
        m_transferEnded = true;
        process();
        return;
    }
    const QString message = m_connection->errorString();
    if (m_startedPlayback)
        fail(message);
    else
        triggerFallback();
}

void StreamAudioEngine::Worker::process()
{
    if (m_stopped || m_done)
        return;
    if (!m_responseSeen)
        onResponse();
    if (m_done || !m_decoder)
        return;
    StreamConnection *connection = m_connection.get();
    const auto room = [this] { return !m_queue || m_queue->queued() + m_overflow.size() < highWaterBlocks; };
    while (!m_done && room()) {
        if (m_backlogPos >= m_backlog.size()) {
            m_backlog.clear();
            m_backlogPos = 0;
            const QByteArray chunk = connection->read(readBufferBytes);
            if (chunk.isEmpty())
                break;
            m_backlog = m_icy.stripIcyMetadata(chunk, [this](const QString &title) {
                deliver([title](StreamAudioEngine &engine) {
                    if (engine.onMetadata)
                        engine.onMetadata(title);
                });
            });
            continue;
        }
        const qsizetype slice = std::min(feedSliceBytes, m_backlog.size() - m_backlogPos);
        feed(QByteArrayView(m_backlog).sliced(m_backlogPos, slice));
        m_backlogPos += slice;
    }
    // A full queue holds seconds of audio: the connection waits (its buffer fills and the server is held back)
    // and is read again once some of it has played.
    if (!m_done && !room() && !m_refillTimer->isActive())
        m_refillTimer->start(refillMs);
    if (!m_done && m_transferEnded && !m_inputEnded && m_backlogPos >= m_backlog.size() && !connection->hasBody())
        endOfInput();
    if (!m_done)
        updateGathering();
}

// Before sound every byte counts, for a quick start. Then the socket gathers about a second of the stream, or half
// of what is queued to play when that is less, so the decoder wakes a few times a second in large pieces.
void StreamAudioEngine::Worker::updateGathering()
{
    int bytes = 1;
    if (m_startedPlayback && m_decoder && m_queue && m_decoder->framesDecoded() > 0 && m_decoder->sampleRate() > 0) {
        const double rate = m_decoder->sampleRate();
        const double bytesPerSecond = double(m_decoder->bytesFed()) * rate / double(m_decoder->framesDecoded());
        const double queuedSeconds = double(m_queue->queued()) * AudioBlock::capacity / rate;
        const double seconds = std::min(maxGatherSeconds, queuedSeconds / 2);
        bytes = int(std::clamp(bytesPerSecond * seconds, 1.0, double(maxGatherBytes)));
    }
    m_connection->setGatherBytes(bytes);
}

void StreamAudioEngine::Worker::feed(QByteArrayView audio)
{
    if (!m_sinceFirstByte.isValid() || m_decoder->bytesFed() == 0)
        m_sinceFirstByte.start();
    const auto status
        = m_decoder->feed(reinterpret_cast<const std::uint8_t *>(audio.data()), std::size_t(audio.size()));
    if (m_startedPlayback || m_done)
        return;
    const bool noFrame = m_decoder->framesDecoded() == 0
        && (m_decoder->bytesFed() >= noFrameBytes || m_sinceFirstByte.elapsed() >= noFrameMs);
    if (status == PacketDecoder::Status::Unsupported || noFrame)
        triggerFallback();
}

void StreamAudioEngine::Worker::onPcm(const float *left, const float *right, int frames)
{
    if (m_done)
        return;
    if (!m_graph && !setUpOutput(m_decoder->sampleRate())) {
        triggerFallback();
        return;
    }
    for (int i = 0; i < frames;) {
        if (!m_filling)
            m_filling = m_queue->acquire();
        const int take = std::min(frames - i, AudioBlock::capacity - m_filling->frames);
        float *out = m_filling->samples.data() + 2 * m_filling->frames;
        for (int j = 0; j < take; ++j) {
            out[2 * j] = left[i + j];
            out[2 * j + 1] = right[i + j];
        }
        m_filling->frames += take;
        i += take;
        if (m_filling->frames == AudioBlock::capacity) {
            AudioBlock *full = std::exchange(m_filling, nullptr);
            queueBlock(full);
            if (m_done)
                return;
        }
    }
}

bool StreamAudioEngine::Worker::setUpOutput(int sampleRate)
{
    m_queue = std::make_unique<AudioBlockQueue>();
    m_graph = std::make_unique<AudioGraph>(sampleRate, *m_queue);
    m_graph->setEqualizer(m_eqEnabled, m_gains, m_driveMix);
    m_graph->setVolume(m_volume);
    m_output = m_factory ? m_factory() : nullptr;
    AudioGraph *graph = m_graph.get();
    return m_output && m_output->open({sampleRate, 2}, [graph](float *out, std::size_t frames) {
        return graph->render(out, frames);
    });
}

void StreamAudioEngine::Worker::queueBlock(AudioBlock *block)
{
    m_overflow.push_back(block);
    while (!m_overflow.empty() && m_queue->push(m_overflow.front()))
        m_overflow.pop_front();
    if (!m_overflow.empty() && !m_refillTimer->isActive())
        m_refillTimer->start(refillMs);
    ++m_blocksQueued;
    if (m_startedPlayback || m_blocksQueued < startBlocks)
        return;
    if (!m_output->start()) {
        triggerFallback();
        return;
    }
    m_startedPlayback = true;
    deliver([](StreamAudioEngine &engine) {
        if (engine.onPlaying)
            engine.onPlaying();
    });
    updateAnalysis();
}

void StreamAudioEngine::Worker::endOfInput()
{
    m_inputEnded = true;
    m_decoder->flush();
    if (m_filling && m_filling->frames > 0 && !m_done)
        queueBlock(std::exchange(m_filling, nullptr));
    // A stream that ends before sound began is one to play another way; after sound, what is queued plays
    // out first and then the owner hears of the end, to reconnect.
    if (!m_startedPlayback)
        triggerFallback();
    else if (!m_done)
        m_drainTimer->start();
}

void StreamAudioEngine::Worker::refill()
{
    if (m_stopped || !m_queue)
        return;
    while (!m_overflow.empty() && m_queue->push(m_overflow.front()))
        m_overflow.pop_front();
    if (!m_overflow.empty()) {
        m_refillTimer->start(refillMs);
        return;
    }
    if (!m_done && !m_inputEnded)
        process();
    else if (m_inputEnded && m_startedPlayback && !m_drainTimer->isActive())
        m_drainTimer->start();
}

void StreamAudioEngine::Worker::checkPlayedOut()
{
    if (m_stopped || m_done || !m_startedPlayback) {
        m_drainTimer->stop();
        return;
    }
    // Played out when the output has taken every block we queued (a flag set by its render calls would read
    // "idle" before the first of them ran).
    if (!m_overflow.empty() || m_graph->blocksRendered() < std::uint64_t(m_blocksQueued)) {
        m_drainedFor.invalidate();
        return;
    }
    if (!m_drainedFor.isValid())
        m_drainedFor.start();
    if (m_drainedFor.elapsed() >= qint64(m_output->latencySeconds() * 1000.0)) {
        m_drainTimer->stop();
        fail(QStringLiteral("The stream ended."));
    }
}

void StreamAudioEngine::Worker::triggerFallback()
{
    if (m_failedOver || m_stopped)
        return;
    m_failedOver = true;
    // The owner plays the stream another way; this connection would only hold a listener slot meanwhile.
    cancelTransfer();
    deliver([](StreamAudioEngine &engine) {
        if (engine.onFallbackNeeded)
            engine.onFallbackNeeded();
    });
}

void StreamAudioEngine::Worker::fail(const QString &message)
{
    cancelTransfer();
    deliver([message](StreamAudioEngine &engine) {
        if (engine.onFailed)
            engine.onFailed(message);
    });
}

void StreamAudioEngine::Worker::cancelTransfer()
{
    m_done = true;
    // What is queued still plays out (and is analysed); only the connection goes, at once. It may be in the
    // middle of one of its own signals, so the object itself goes later.
    if (m_connection) {
        m_connection->abort();
        m_connection.release()->deleteLater();
    }
}

StreamAudioEngine::StreamAudioEngine(AudioOutputFactory outputFactory)
{
    if (!outputFactory)
        outputFactory = PulseAudioOutput::factory(PulseAudioOutput::liveStream);
    m_worker = new Worker(*this, std::move(outputFactory));
    m_thread.setObjectName(QStringLiteral("stream-audio"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

StreamAudioEngine::~StreamAudioEngine()
{
    ++m_generation;
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

template<typename Call> void StreamAudioEngine::post(Call call)
{
    QMetaObject::invokeMethod(m_worker, std::move(call), Qt::QueuedConnection);
}

void StreamAudioEngine::deliver(quint64 generation, std::function<void(StreamAudioEngine &)> call)
{
    QMetaObject::invokeMethod(
        &m_mainContext,
        [this, generation, call = std::move(call)] {
            if (m_generation.load() == generation)
                call(*this);
        },
        Qt::QueuedConnection);
}

void StreamAudioEngine::start(const QUrl &url, float volume, bool eqEnabled, const QList<float> &gains, float driveMix)
{
    stop();
    const quint64 generation = ++m_generation;
    post([this, generation, url, volume, eqEnabled, g = toGains(gains), driveMix] {
        m_worker->startBody(generation, url, volume, eqEnabled, g, driveMix);
    });
}

void StreamAudioEngine::stop()
{
    ++m_generation;
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->stopBody(); }, Qt::BlockingQueuedConnection);
}

void StreamAudioEngine::applyEQ(bool enabled, const QList<float> &gains, float driveMix)
{
    post([this, enabled, g = toGains(gains), driveMix] { m_worker->applyEQ(enabled, g, driveMix); });
}

void StreamAudioEngine::setVolume(float volume)
{
    post([this, volume] { m_worker->setVolume(volume); });
}

void StreamAudioEngine::setAnalysisWanted(bool wanted)
{
    m_analysisWanted = wanted;
    post([this, wanted] { m_worker->setAnalysisWanted(wanted); });
}
