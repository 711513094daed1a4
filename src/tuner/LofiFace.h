#pragma once

#include "tuner/TunerFace.h"

// The lo-fi theme's face: a night-time vinyl café, rain streaking down a deep indigo glass and, while music plays,
// three notes drifting up it and a record turning in the console instead of the tuning knob.
class LofiFace : public TunerFace
{
public:
    Shape caseShape() const override;
    LayerPlan layer(TunerLayer slot) const override;
    double needleX(double freq) const override;

protected:
    void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const override;
};
