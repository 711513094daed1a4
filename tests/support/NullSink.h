#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace testsupport {

// A PulseAudio null sink of the test's own on the running sound server, so that parallel tests do not hear each
// other; streams of this process play into it while it lives. `record` captures its monitor with parecord.
class NullSink
{
public:
    explicit NullSink(const QString &name, int rate = 48000);
    ~NullSink();
    NullSink(const NullSink &) = delete;
    NullSink &operator=(const NullSink &) = delete;

    bool isValid() const { return m_module >= 0; }
    QString name() const { return m_name; }

    void startRecording();
    // Stops parecord and returns what it heard, interleaved stereo float at the sink's rate.
    std::vector<float> stopRecording();

    // `pactl list sink-inputs` as text, to read the properties of the streams that play.
    static QString sinkInputs();
    // The streams playing into this sink, as pactl's JSON gives them ("properties" holds application.name and the
    // like).
    QList<QJsonObject> streams() const;
    // True when a sound server answers.
    static bool serverAvailable();

private:
    QString m_name;
    int m_rate;
    int m_module = -1;
    QByteArray m_savedSink;
    bool m_hadSink = false;
    QTemporaryDir m_dir;
    QProcess m_recorder;
};

} // namespace testsupport
