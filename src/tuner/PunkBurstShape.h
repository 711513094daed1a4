#pragma once

#include <QPainterPath>
#include <QRectF>

// The star of the pop-ups' burst and badge: `points` tips on the ellipse of the rectangle and as many inner
// corners at `innerRatio` of it, the first tip at the top centre, running clockwise (y grows downwards).
struct PunkBurstShape
{
    // Empty for no points.
    static QPainterPath path(const QRectF &rect, int points, double innerRatio);
};
