/*
 * Runs a pop-up's progress through its phases: start stamps the clock, step turns the elapsed time
 * into progress, and setProgress announces each change of pose. Nothing here advances by itself,
 * so the view has to keep calling step while moving is true.
 */
#include "tuner/PopupAnimator.h"

#include "tuner/TunerClock.h"

PopupAnimator::PopupAnimator(QObject *parent)
    : QObject(parent)
{
}

void PopupAnimator::setLook(const PopupLook &look)
{
    if (look == m_look)
        return;
    m_look = look;
    Q_EMIT poseChanged();
}

void PopupAnimator::appear()
{
    setProgress(0);
    start(Phase::entering);
}

void PopupAnimator::fadeOut()
{
    // The fade begins at the progress reached so far: an entrance cut short at 0.6 fades from 0.6
    // without a jump.
    m_from = m_progress;
    start(Phase::leaving);
}

void PopupAnimator::start(Phase phase)
{
    m_start = tunerClock::now();
    // Read before the phase changes, since going from entering straight to leaving keeps moving
    // true and must not signal.
    const bool wasMoving = moving();
    m_phase = phase;
    if (!wasMoving)
        Q_EMIT movingChanged();
}

void PopupAnimator::step()
{
    const double t = tunerClock::now() - m_start;
    switch (m_phase) {
    case Phase::resting:
        return;
    case Phase::entering:
        // The spring only approaches 1, so once it has settled the progress is set to exactly 1.
        if (t >= popupMotion::springSettleTime(m_look.springResponse, m_look.springDamping)) {
            setProgress(1);
            break;
        }
        setProgress(popupMotion::spring(t, m_look.springResponse, m_look.springDamping));
        return;
    case Phase::leaving:
        if (t >= popupMotion::fadeOutSeconds) {
            setProgress(0);
            break;
        }
        setProgress(popupMotion::fadeOut(m_from, t));
        return;
    }
    m_phase = Phase::resting;
    Q_EMIT movingChanged();
}

void PopupAnimator::setProgress(double x)
{
    if (x == m_progress)
        return;
    m_progress = x;
    Q_EMIT poseChanged();
}
