/*
 * Creates a PulseAudio null sink, makes it the default for this process through PULSE_SINK, and
 * records its monitor with parecord. Requests to the sound server run pactl as a child process and
 * block until it ends or 10 seconds pass. A recording goes to a raw file in a temporary folder and
 * is read back whole when it stops. Sinks that overlap in one process must be destroyed in reverse
 * order, because each puts back the PULSE_SINK value it found.
 */
#include "support/NullSink.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>
#include <signal.h>

namespace testsupport {

namespace {

QString pactl(const QStringList &args, bool *ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), args);
    const bool finished = process.waitForFinished(10000);
    // False when pactl could not start, timed out, crashed or returned an error; whatever it
    // printed is returned all the same.
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The process id keeps test processes that use the same name apart; within one process the names
// must differ.
NullSink::NullSink(const QString &name, int rate)
    : m_name(name + QLatin1Char('_') + QString::number(QCoreApplication::applicationPid()))
    , m_rate(rate)
{
    bool ok = false;
    const QString index = pactl(
        {QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + m_name,
            QStringLiteral("rate=%1").arg(rate), QStringLiteral("channels=2")},
        &ok);
    // m_module stays -1, so isValid() is false and the destructor leaves the environment alone.
    if (!ok)
        return;
    // pactl prints the index of the loaded module, which the destructor needs to unload it.
    m_module = index.trimmed().toInt();
    // qgetenv() returns an empty array both for an unset and for an empty variable, so this flag
    // decides between restoring and removing it.
    m_hadSink = qEnvironmentVariableIsSet("PULSE_SINK");
    m_savedSink = qgetenv("PULSE_SINK");
    qputenv("PULSE_SINK", m_name.toUtf8());
}

NullSink::~NullSink()
{
    // parecord is stopped while the monitor it reads from still exists.
    if (m_recorder.state() != QProcess::NotRunning)
        stopRecording();
    if (m_module < 0)
        return;
    if (m_hadSink)
        qputenv("PULSE_SINK", m_savedSink);
    else
        qunsetenv("PULSE_SINK");
    pactl({QStringLiteral("unload-module"), QString::number(m_module)});
}

void NullSink::startRecording()
{
    // The file is truncated on each start, so a new recording replaces the previous one.
    m_recorder.setStandardOutputFile(m_dir.filePath(QStringLiteral("monitor.raw")));
    m_recorder.start(QStringLiteral("parecord"),
        {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"), QStringLiteral("--format=float32le"),
            QStringLiteral("--channels=2"), QStringLiteral("--rate=%1").arg(m_rate),
            QStringLiteral("--device=%1.monitor").arg(m_name)});
    m_recorder.waitForStarted(5000);
}

std::vector<float> NullSink::stopRecording()
{
    if (m_recorder.state() != QProcess::NotRunning) {
        // No pid while still starting; kill(0) would signal our whole process group.
        if (const qint64 pid = m_recorder.processId(); pid > 0)
            ::kill(pid_t(pid), SIGINT);
        // SIGINT lets parecord end by itself; it is killed only if it is still running after 5
        // seconds.
        if (!m_recorder.waitForFinished(5000)) {
            m_recorder.kill();
            m_recorder.waitForFinished(5000);
        }
    }
    QFile file(m_dir.filePath(QStringLiteral("monitor.raw")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = file.readAll();
    // The division drops an incomplete last sample: 10 bytes give two floats.
    std::vector<float> samples(std::size_t(raw.size()) / sizeof(float));
    if (!samples.empty())
        std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

QString NullSink::sinkInputs()
{
    return pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
}

QList<QJsonObject> NullSink::streams() const
{
    const auto list = [](const QString &what) {
        return QJsonDocument::fromJson(pactl({QStringLiteral("--format=json"), QStringLiteral("list"), what}).toUtf8())
            .array();
    };
    // Streams name their sink by index, so the index is looked up first. It stays -1 if the sink
    // is not listed, and then no stream matches.
    int index = -1;
    for (const QJsonValue &sink : list(QStringLiteral("sinks"))) {
        if (sink[QLatin1String("name")].toString() == m_name)
            index = sink[QLatin1String("index")].toInt();
    }
    QList<QJsonObject> inputs;
    for (const QJsonValue &input : list(QStringLiteral("sink-inputs"))) {
        if (index >= 0 && input[QLatin1String("sink")].toInt() == index)
            inputs.append(input.toObject());
    }
    return inputs;
}

bool NullSink::serverAvailable()
{
    bool ok = false;
    pactl({QStringLiteral("info")}, &ok);
    return ok;
}

} // namespace testsupport
