#pragma once

#include <QColor>
#include <QImage>

// A soft drop shadow cut from a picture's alpha: a Gaussian of σ approximated by three box blurs.
namespace pictureShadow {

// How far, in pixels, the three boxes for σ spread the alpha beyond the picture's edge.
int reach(double sigma);

// The picture's alpha blurred by σ pixels and tinted `colour` (its alpha scales the shadow), in an image `pad`
// pixels larger on every side than the picture, which lies at (pad, pad).
QImage make(const QImage &picture, double sigma, int pad, const QColor &colour);

} // namespace pictureShadow
