#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

// The punk face's red telephone box, 40 x 68 design points with its top-left corner at `origin`.
void drawLondonPhoneBox(
    QPainter &painter, QPointF origin, const QColor &punkRed, const QColor &acidGreen, const QColor &punkYellow);
