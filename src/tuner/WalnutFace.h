#pragma once

#include "tuner/TunerFace.h"

#include <QImage>
#include <QMutex>
#include <QTransform>

// The walnut theme's face: a grained wooden cabinet with a backlit brass-lettered dial glass.
class WalnutFace : public TunerFace
{
public:
    Shape caseShape() const override;
    LayerSpec layer(TunerLayer slot) const override;
    double needleX(double freq) const override;

protected:
    void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const override;

private:
    // The case with its grain and outline: 42 curves cost several milliseconds, so they are drawn once for each
    // placement on the device and copied after that.
    void paintCase(QPainter &painter) const;

    mutable QMutex m_caseMutex;
    mutable QTransform m_caseTransform;
    mutable QRect m_caseArea;
    mutable QImage m_caseImage;
};
