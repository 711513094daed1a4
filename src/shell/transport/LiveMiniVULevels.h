#pragma once

#include "audio/AudioStudioController.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <array>

// The heights of the transport bar's five-bar level meter. The bars move with the clock alone, about 18 times a
// second, only while the meter is active (the store plays) and motion is not reduced; otherwise they stand still
// and no timer runs.
//
// While something else redraws the window about every 32 ms (the studio's analysis results, which the visualizer
// draws; the tuner's animation clock, `step`), the bars move with it instead, on every tick that comes at least
// `stepMs` after their last move, and their own timer waits: the window then draws one frame for both, not a
// frame of its own for the meter.
class LiveMiniVULevels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(AudioStudioController *studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QList<qreal> heights READ heights NOTIFY heightsChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static constexpr int barCount = 5;
    static constexpr int intervalMs = 56;
    // A tick this long after the last move moves the bars; of ticks every 32 ms, every second one.
    static constexpr int stepMs = intervalMs - 16;

    explicit LiveMiniVULevels(QObject *parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    QList<qreal> heights() const;
    bool running() const { return m_timer.isActive(); }
    AudioStudioController *studio() const { return m_studio; }
    void setStudio(AudioStudioController *studio);

    // Something else has changed what the window shows, and it draws that next: the bars move now if their last
    // move is `stepMs` ago, and the own timer starts its interval anew.
    Q_INVOKABLE void step();

    // The clock the bars follow: seconds since 1 January 2001 (UTC) of a time in milliseconds since 1970.
    static double clockSeconds(qint64 unixMilliseconds);
    // 4 while not active, 10 while active with reduced motion, else |sin(0.9 i + t (1.1 i + 3.6))| × 15 + 5.
    static std::array<double, barCount> heights(double t, bool active, bool reduceMotion);

Q_SIGNALS:
    void activeChanged();
    void reduceMotionChanged();
    void heightsChanged();
    void runningChanged();
    void studioChanged();

private:
    void update();

    bool m_active = false;
    bool m_reduceMotion = false;
    std::array<double, barCount> m_heights;
    QTimer m_timer;
    QElapsedTimer m_sinceMove;
    QPointer<AudioStudioController> m_studio;
};
