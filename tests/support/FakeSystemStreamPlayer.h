#pragma once

#include "platform/SystemStreamPlayer.h"

#include <QList>
#include <QPointer>

namespace testsupport {

// A system stream player driven by the test: it records what it is asked to do and reports what the test tells
// it to. `factory()` hands the engine fakes and keeps a weak list of them, newest last.
class FakeSystemStreamPlayer : public SystemStreamPlayer
{
    Q_OBJECT

public:
    struct Started
    {
        QUrl url;
        float volume = 0;
        double startAt = 0;
    };

    std::optional<Started> started;
    int playCalls = 0;
    int pauseCalls = 0;
    QList<double> seeks;
    double currentPosition = 0;
    std::optional<double> currentDuration;
    float currentVolume = 1;
    TimeControl status = TimeControl::Paused;

    void start(const QUrl &url, float volume, double startAtSeconds) override
    {
        started = Started {url, volume, startAtSeconds};
        currentVolume = volume;
        currentPosition = startAtSeconds > 2.0 ? startAtSeconds : 0.0;
    }
    void play() override { ++playCalls; }
    void pause() override { ++pauseCalls; }
    void seek(double seconds) override
    {
        seeks.append(seconds);
        currentPosition = seconds;
    }
    std::optional<double> position() const override { return currentPosition; }
    std::optional<double> duration() const override { return currentDuration; }
    void setVolume(float volume) override { currentVolume = volume; }
    float volume() const override { return currentVolume; }
    TimeControl timeControl() const override { return status; }

    // Reports, as the platform would send them.
    void reportTimeControl(TimeControl s)
    {
        status = s;
        Q_EMIT timeControlChanged(s);
    }
    void reportFailure(const QString &text = {}) { Q_EMIT itemFailed(text); }
    void reportStall() { Q_EMIT stalled(); }
    void reportMetadata(const QStringList &values) { Q_EMIT timedMetadata(values); }
    // As the platform does at the end: paused first, then the end.
    void reportEnd()
    {
        if (status != TimeControl::Paused)
            reportTimeControl(TimeControl::Paused);
        Q_EMIT endOfStream();
    }

    // A factory whose players land in `made` (entries turn null once the engine deletes them).
    static Factory factory(QList<QPointer<FakeSystemStreamPlayer>> *made)
    {
        return [made] {
            auto player = std::make_unique<FakeSystemStreamPlayer>();
            made->append(player.get());
            return std::unique_ptr<SystemStreamPlayer>(std::move(player));
        };
    }
};

} // namespace testsupport
