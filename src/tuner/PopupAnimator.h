#pragma once

#include "tuner/PopupPose.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A pop-up's progress x and the pose it gives: `appear` springs x from 0 towards its rest at 1 with the look's
// spring, `fadeOut` takes it from wherever it is to 0 in 0.18 s. QML calls `step` once per frame while `moving`
// (from a FrameAnimation); the time is the tuner's clock, so a test that pins the clock holds the pose. Once the
// spring has settled x is exactly 1 and nothing moves until the fade.
class PopupAnimator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PopupLook look READ look WRITE setLook NOTIFY poseChanged)
    Q_PROPERTY(double progress READ progress NOTIFY poseChanged)
    Q_PROPERTY(PopupPose pose READ pose NOTIFY poseChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
    // For the view: how long the fade takes, and where the badge's frame is moved to before it scales and turns.
    Q_PROPERTY(int fadeOutMs READ fadeOutMs CONSTANT)
    Q_PROPERTY(QPointF badgeShift READ badgeShift CONSTANT)

public:
    explicit PopupAnimator(QObject *parent = nullptr);

    PopupLook look() const { return m_look; }
    void setLook(const PopupLook &look);
    double progress() const { return m_progress; }
    PopupPose pose() const { return PopupPose::at(m_look, m_progress); }
    bool moving() const { return m_phase != Phase::resting; }
    static int fadeOutMs() { return int(popupMotion::fadeOutSeconds * 1000 + 0.5); }
    static QPointF badgeShift() { return popupMotion::badgeShift; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void fadeOut();
    // Moves x to where the clock says it is now.
    Q_INVOKABLE void step();

Q_SIGNALS:
    void poseChanged();
    void movingChanged();

private:
    enum class Phase { resting, entering, leaving };

    void start(Phase phase);
    void setProgress(double x);

    PopupLook m_look;
    Phase m_phase = Phase::resting;
    double m_start = 0;
    double m_from = 0;
    double m_progress = 0;
};
