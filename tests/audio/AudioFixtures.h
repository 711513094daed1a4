#pragma once

#include "audio/StreamAudioEngine.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <vector>

// Audio fixtures made by the ffmpeg command line, and measurements on captured interleaved stereo.
namespace fixtures {

// Runs ffmpeg with `args` writing to a file in `dir` and returns the file's bytes (empty on failure).
inline QByteArray ffmpeg(const QTemporaryDir &dir, const QString &name, QStringList args)
{
    const QString path = dir.filePath(name);
    args.prepend(QStringLiteral("error"));
    args.prepend(QStringLiteral("-loglevel"));
    args.prepend(QStringLiteral("-y"));
    args << path;
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A tone (or any lavfi expression) encoded with the given codec options.
inline QByteArray tone(const QTemporaryDir &dir, const QString &name, const QString &source, QStringList codec)
{
    QStringList args {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
    args << codec;
    return ffmpeg(dir, name, args);
}

// Amplitude of `frequency` in one channel over frames [from, to), by the Goertzel recurrence.
inline double toneAmplitude(
    const std::vector<float> &stereo, int channel, std::size_t from, std::size_t to, double frequency, double rate)
{
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double s0 = stereo[2 * i + std::size_t(channel)] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(to - from);
}

// Frequency from rising zero crossings of the left channel over frames [from, to), interpolated.
inline double zeroCrossingFrequency(const std::vector<float> &stereo, std::size_t from, std::size_t to, double rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        const double a = stereo[2 * (i - 1)], b = stereo[2 * i];
        if (a < 0 && b >= 0) {
            const double t = double(i - 1) + a / (a - b);
            if (first < 0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

// Frames from the first to the last sample louder than `threshold`.
inline std::size_t soundingFrames(const std::vector<float> &stereo, float threshold = 0.01f)
{
    std::size_t first = 0, last = 0;
    bool found = false;
    for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
        if (std::abs(stereo[2 * i]) > threshold || std::abs(stereo[2 * i + 1]) > threshold) {
            if (!found)
                first = i;
            found = true;
            last = i;
        }
    }
    return found ? last - first + 1 : 0;
}

// Counts what the engine reports.
struct EngineEvents
{
    int playing = 0;
    int fallbacks = 0;
    int failed = 0;
    int analyses = 0;
    QStringList titles;
    QString failure;
    QList<float> spectrum;
    float vuLeft = -1, vuRight = -1;
    QList<float> waveform;

    void attach(StreamAudioEngine &engine)
    {
        engine.onPlaying = [this] { ++playing; };
        engine.onFallbackNeeded = [this] { ++fallbacks; };
        engine.onFailed = [this](const QString &message) {
            ++failed;
            failure = message;
        };
        engine.onMetadata = [this](const QString &title) { titles << title; };
        engine.onAnalysis = [this](const QList<float> &s, float l, float r, const QList<float> &w) {
            ++analyses;
            spectrum = s;
            vuLeft = l;
            vuRight = r;
            waveform = w;
        };
    }
};

} // namespace fixtures
