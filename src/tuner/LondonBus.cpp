/*
 * Paints the bus from plain shapes, back to front, with every position an offset from `origin`:
 * body and band first, then windows, door panel and lettering, and the wheels last.
 */
#include "tuner/LondonBus.h"

#include "tuner/FaceAnatomy.h"

#include <QPainter>

using namespace faceAnatomy;

void drawLondonBus(QPainter &painter, QPointF origin, const QColor &punkRed, const QColor &punkYellow)
{
    const double bx = origin.x();
    const double by = origin.y();
    fillRoundedRect(painter, {bx, by, 96, 48}, 6, withOpacity(punkRed, 0.94));
    painter.fillRect(QRectF(bx + 1, by + 23, 94, 3.5), rgbF(1, 1, 1, 0.85));
    for (int k = 0; k < 5; ++k)
        fillRoundedRect(painter, {bx + 6 + 17.2 * k, by + 6, 13.5, 12}, 2, withOpacity(punkYellow, 0.42));
    // One window fewer than above: the fourth ends at 71.1, which leaves room for the dark panel
    // at 76.
    for (int k = 0; k < 4; ++k)
        fillRoundedRect(painter, {bx + 6 + 17.2 * k, by + 29, 13.5, 11}, 2, withOpacity(punkYellow, 0.32));
    fillRoundedRect(painter, {bx + 76, by + 28, 16, 18}, 2, rgb255(24, 16, 24));
    fillRoundedRect(painter, {bx + 4, by + 19, 18, 8}, 1.5, Qt::black);

    drawText(painter, QStringLiteral("77"), {FaceFamily::mono, 6.5, QFont::Black, 0}, {bx + 13, by + 23},
        TextAnchor::centre, punkYellow);
    drawText(painter, QStringLiteral("SOHO"), {FaceFamily::mono, 5.5, QFont::Bold, 0}, {bx + 46, by + 24.5},
        TextAnchor::centre, rgbF(1, 1, 1, 0.9));

    // The wheels are centred on the body's lower edge, so half of their 15 points hangs below it:
    // 48 + 7.5 = 55.5.
    for (const double x : {bx + 20, bx + 68}) {
        fillEllipse(painter, circle({x, by + 48}, 15), Qt::black);
        fillEllipse(painter, circle({x, by + 48}, 6.8), rgb255(216, 210, 216));
    }
}
