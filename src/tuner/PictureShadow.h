#pragma once

#include <QColor>
#include <QImage>

// A soft drop shadow cut from a picture's alpha: a Gaussian of σ approximated by three box blurs (boxBlur::reach
// says how far it spreads).
namespace pictureShadow {

// The picture's alpha blurred by σ pixels and tinted `colour` (its alpha scales the shadow), in an image `pad`
// pixels larger on every side than the picture, which lies at (pad, pad).
QImage make(const QImage &picture, double sigma, int pad, const QColor &colour);

} // namespace pictureShadow
