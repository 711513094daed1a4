#pragma once

#include "tuner/TunerFace.h"

#include <QColor>
#include <QPen>
#include <QString>
#include <array>

// The dial the punk and reggae faces share: one amplifier layout from the scale caption to the needle (caption,
// lamp, STEREO, baseline, ticks, meter caption, six-bar meter, readout, needle), in each face's livery. Its dial
// starts at x 104 on the baseline y 112.
struct AmpDial
{
    double width = 400;
    QString caption;
    QColor captionInk;
    QPen baseline;
    QPen majorTick;
    QPen otherTick;
    QColor labelInk;
    QString meterCaption;

    // The lamp is lit steadily while playing and at `pulse` x 0.8 of its pulsing colour while connecting.
    double lampRadius = 3;
    QColor lampPlaying;
    QColor lampPulsing;
    QColor lampIdle;
    QString lampWordPlaying;
    QColor lampWordPlayingInk;
    QColor lampWordIdleInk;

    QColor stereoLit;
    QColor stereoWordIdleInk;

    std::array<QColor, 6> meterLit;
    QColor meterUnlit;
    QColor readoutInk;
    QColor needle;
    QColor hub;

    double needleX(double freq) const;
    // The dial's layers, and the body and knob every face has; `moving` is where the face's clock draws.
    TunerFace::LayerPlan layer(TunerLayer slot, const QRectF &moving) const;
    // The dial's steps in their order, between the face's window and its lower console.
    void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const;
};
