#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>

#include <memory>

namespace testsupport {

// A null sink of its own on the test PulseAudio server, so tests running in parallel neither hear nor count each
// other's streams. Unloaded again on destruction.
class PulseSink
{
public:
    PulseSink();
    ~PulseSink();
    PulseSink(const PulseSink &) = delete;
    PulseSink &operator=(const PulseSink &) = delete;

    // False when no PulseAudio server answers (the sink could not be made).
    bool isValid() const { return m_module >= 0; }
    QByteArray name() const { return m_name; }

    // The streams playing into this sink, as pactl reports them ("properties" holds application.name and the like).
    QList<QJsonObject> sinkInputs() const;

    // Records what the sink plays: 48 kHz stereo signed 16-bit samples, interleaved.
    void startRecording();
    QList<qint16> stopRecording();

private:
    QByteArray m_name;
    int m_module = -1;
    int m_index = -1;
    std::unique_ptr<QProcess> m_recorder;
};

// Root mean square of samples, 0…1 of full scale.
double rms(const QList<qint16> &samples);

} // namespace testsupport
