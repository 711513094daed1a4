/*
 * Drives a PulseAudio server through the pactl and parecord tools. The constructor loads a null
 * sink under a unique name and looks up its index, which sinkInputs uses to pick out the streams
 * playing into it; the destructor unloads it by module number. A recording is a child process that
 * reads the sink's monitor between startRecording and stopRecording, and rms reduces its samples
 * to one level.
 */
#include "support/PulseSink.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <cmath>
#include <cstring>

namespace testsupport {

namespace {

// Blocks until pactl ends or ten seconds pass. A failed start, a timeout or a nonzero exit code
// sets ok to false.
QByteArray pactl(const QStringList &args, bool *ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    const bool finished = process.waitForFinished(10000) && process.exitCode() == 0;
    if (ok)
        *ok = finished;
    return process.readAllStandardOutput();
}

QJsonArray pactlList(const QString &what)
{
    // Output that is no JSON gives a null document, whose array is empty, so callers loop over
    // nothing.
    return QJsonDocument::fromJson(pactl({QStringLiteral("--format=json"), QStringLiteral("list"), what})).array();
}

} // namespace

PulseSink::PulseSink()
{
    static std::atomic<int> counter {0};
    // The process id separates test programs running at once, the counter the sinks within one:
    // qb_test_4711_0, then qb_test_4711_1.
    m_name = "qb_test_" + QByteArray::number(QCoreApplication::applicationPid()) + '_' + QByteArray::number(counter++);
    bool ok = false;
    const QByteArray module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                        QStringLiteral("sink_name=") + QString::fromLatin1(m_name),
                                        QStringLiteral("rate=48000"), QStringLiteral("channels=2")},
        &ok);
    if (!ok)
        return;
    // load-module prints the number of the new module, which unload-module needs later.
    m_module = module.trimmed().toInt();
    for (const QJsonValue &sink : pactlList(QStringLiteral("sinks"))) {
        if (sink[QLatin1String("name")].toString() == QLatin1String(m_name))
            m_index = sink[QLatin1String("index")].toInt();
    }
}

PulseSink::~PulseSink()
{
    if (m_recorder)
        stopRecording();
    if (m_module >= 0)
        pactl({QStringLiteral("unload-module"), QString::number(m_module)});
}

QList<QJsonObject> PulseSink::sinkInputs() const
{
    QList<QJsonObject> inputs;
    for (const QJsonValue &input : pactlList(QStringLiteral("sink-inputs"))) {
        if (input[QLatin1String("sink")].toInt() == m_index)
            inputs.append(input.toObject());
    }
    return inputs;
}

void PulseSink::startRecording()
{
    m_recorder = std::make_unique<QProcess>();
    m_recorder->start(QStringLiteral("parecord"),
        {QStringLiteral("--device=") + QString::fromLatin1(m_name) + QStringLiteral(".monitor"),
            QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
            QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    m_recorder->waitForStarted(5000);
}

QList<qint16> PulseSink::stopRecording()
{
    QList<qint16> samples;
    if (!m_recorder)
        return samples;
    m_recorder->terminate();
    m_recorder->waitForFinished(5000);
    const QByteArray raw = m_recorder->readAllStandardOutput();
    m_recorder.reset();
    // Two bytes make a sample and an odd last byte is dropped: 7 bytes give 3 samples.
    samples.resize(raw.size() / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

double rms(const QList<qint16> &samples)
{
    if (samples.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (const qint16 s : samples)
        sum += double(s) * s;
    // Samples 16384 and -16384 have a mean square of 16384 squared, so the result is 16384 / 32768
    // = 0.5.
    return std::sqrt(sum / samples.size()) / 32768.0;
}

} // namespace testsupport
