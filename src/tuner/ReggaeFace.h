#pragma once

#include "tuner/TunerFace.h"

// The reggae theme's face: a Kingston dub sound system, its speaker's cones pulsing while music plays, with a
// palm tree before a glowing sun.
class ReggaeFace : public TunerFace
{
public:
    Shape caseShape() const override;
    LayerPlan layer(TunerLayer slot) const override;
    double needleX(double freq) const override;

protected:
    void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const override;
};
