#pragma once

#include "tuner/TunerFace.h"

// The walnut theme's face: a grained wooden cabinet with a backlit brass-lettered dial glass.
class WalnutFace : public TunerFace
{
public:
    Shape caseShape() const override;
    LayerPlan layer(TunerLayer slot) const override;
    double needleX(double freq) const override;

protected:
    void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const override;
};
