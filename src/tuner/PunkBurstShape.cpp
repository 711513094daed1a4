/*
 * Walks once round an ellipse, alternating tips on it with inner corners drawn in towards the
 * centre.
 */
#include "tuner/PunkBurstShape.h"

#include <cmath>
#include <numbers>

QPainterPath PunkBurstShape::path(const QRectF &rect, int points, double innerRatio)
{
    QPainterPath star;
    if (points <= 0)
        return star;
    const QPointF c = rect.center();
    const double a = rect.width() / 2, b = rect.height() / 2;
    const int n = 2 * points;
    for (int k = 0; k < n; ++k) {
        // The quarter turn taken off puts k = 0 at the top. With 12 points there are 24 vertices,
        // 15 degrees apart.
        const double theta = 2 * std::numbers::pi * k / n - std::numbers::pi / 2;
        const double f = k % 2 == 0 ? 1.0 : innerRatio;
        const QPointF vertex(c.x() + f * a * std::cos(theta), c.y() + f * b * std::sin(theta));
        if (k == 0)
            star.moveTo(vertex);
        else
            star.lineTo(vertex);
    }
    star.closeSubpath();
    return star;
}
