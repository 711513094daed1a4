#pragma once

#include "tuner/TunerFace.h"

// The punk theme's face: a London '77 amplifier under a faded Union flag, with a telephone box and a bus in the
// window and a row of equaliser bars that jump while music plays.
class PunkFace : public TunerFace
{
public:
    Shape caseShape() const override;
    LayerPlan layer(TunerLayer slot) const override;
    double needleX(double freq) const override;

protected:
    void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const override;
};
