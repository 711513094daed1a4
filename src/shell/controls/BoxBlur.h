#pragma once

#include <QColor>
#include <QImage>
#include <array>

// The blur behind every painted shadow: a Gaussian of deviation σ approximated by three box passes along the rows
// and then the columns of an 8-bit coverage image. The soft shadows of rectangles and circles and the shadows cut
// from pictures' alpha all blur with it.
namespace boxBlur {

// The widths of three boxes (each odd, so it has a centre) whose variances add up to σ².
std::array<int, 3> widths(double sigma);

// How far, in pixels, the three boxes spread coverage past a shape's edge.
int reach(double sigma);

// Blurs `coverage` (Format_Alpha8) in place by σ pixels; outside the image counts as uncovered. Below half a
// pixel it is left as it is.
void blur(QImage &coverage, double sigma);

// The coverage filled with `colour` (its alpha scales the coverage), premultiplied ARGB.
QImage tint(const QImage &coverage, const QColor &colour);

} // namespace boxBlur
