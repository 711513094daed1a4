#pragma once

#include "tuner/TunerFace.h"

// The kawaii theme's face: a plum case sprinkled with pastel dots, stars and petals, a pale pink-lilac glass in a
// candy-coloured frame, a hot-pink needle with a yellow sparkle on the baseline, and a glare over the glass.
class KawaiiFace : public TunerFace
{
public:
    Shape caseShape() const override;
    LayerPlan layer(TunerLayer slot) const override;
    double needleX(double freq) const override;

protected:
    void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const override;
};
