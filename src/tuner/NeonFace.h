#pragma once

#include "tuner/TunerFace.h"

// The neon theme's face: a blue-black vacuum-fluorescent display with cyan lettering and scale, a hot-pink needle
// and ON AIR lamp, and a cyan glow over the display while a station is active.
class NeonFace : public TunerFace
{
public:
    Shape caseShape() const override;
    LayerPlan layer(TunerLayer slot) const override;
    double needleX(double freq) const override;

protected:
    void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const override;
};
