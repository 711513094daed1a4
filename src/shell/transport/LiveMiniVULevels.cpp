/*
 * Works out the bar heights from the clock and decides when to do so. Both setters, the own timer
 * and `step` end in `update`, which starts or stops the timer and publishes the heights only if
 * they differ.
 */
#include "LiveMiniVULevels.h"

#include <QDateTime>

#include <cmath>

LiveMiniVULevels::LiveMiniVULevels(QObject *parent)
    : QObject(parent)
    , m_heights(heights(0, false, false))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LiveMiniVULevels::update);
}

void LiveMiniVULevels::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    update();
}

void LiveMiniVULevels::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
    update();
}

void LiveMiniVULevels::setStudio(AudioStudioController *studio)
{
    if (m_studio == studio)
        return;
    // Without this the old studio would go on moving the bars beside the new one.
    if (m_studio)
        m_studio->disconnect(this);
    m_studio = studio;
    // Each result raises all of the studio's analysis signals; the spectrum's comes first.
    if (studio)
        connect(studio, &AudioStudioController::spectrumChanged, this, &LiveMiniVULevels::step);
    Q_EMIT studioChanged();
}

void LiveMiniVULevels::step()
{
    if (!m_timer.isActive())
        return;
    // Restarting on every tick, even one too early to move the bars, keeps the 56 ms timer from
    // firing while ticks come every 32 ms.
    m_timer.start();
    if (m_sinceMove.isValid() && m_sinceMove.elapsed() < stepMs)
        return;
    update();
}

QList<qreal> LiveMiniVULevels::heights() const
{
    return QList<qreal>(m_heights.begin(), m_heights.end());
}

double LiveMiniVULevels::clockSeconds(qint64 unixMilliseconds)
{
    return double(unixMilliseconds) / 1000.0 - 978307200.0;
}

// Moving bars stay between 5 and 20. At t = 0 the first is 5 and the second |sin 0.9| × 15 + 5,
// about 16.7.
std::array<double, LiveMiniVULevels::barCount> LiveMiniVULevels::heights(double t, bool active, bool reduceMotion)
{
    std::array<double, barCount> bars;
    for (int i = 0; i < barCount; ++i) {
        if (!active)
            bars[i] = 4;
        else if (reduceMotion)
            bars[i] = 10;
        else
            bars[i] = std::abs(std::sin(0.9 * i + t * (1.1 * i + 3.6))) * 15 + 5;
    }
    return bars;
}

void LiveMiniVULevels::update()
{
    const bool moving = m_active && !m_reduceMotion;
    if (moving != m_timer.isActive()) {
        if (moving)
            m_timer.start();
        else
            m_timer.stop();
        Q_EMIT runningChanged();
    }
    const auto next = heights(clockSeconds(QDateTime::currentMSecsSinceEpoch()), m_active, m_reduceMotion);
    // Standing bars give equal heights, so a change of reduced motion while inactive raises no
    // `heightsChanged`.
    if (next == m_heights)
        return;
    m_heights = next;
    m_sinceMove.start();
    Q_EMIT heightsChanged();
}
