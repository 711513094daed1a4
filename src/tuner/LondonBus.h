#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

// The punk face's red double-decker, 96 x 55.5 design points (wheels included) with its top-left corner at `origin`.
void drawLondonBus(QPainter &painter, QPointF origin, const QColor &punkRed, const QColor &punkYellow);
