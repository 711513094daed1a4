/*
 * Paints the phone box from rounded rectangles, roof to panes, then letters it on top, with every
 * position an offset from `origin`.
 */
#include "tuner/LondonPhoneBox.h"

#include "tuner/FaceAnatomy.h"

#include <QPainter>
#include <cmath>

using namespace faceAnatomy;

namespace {

// Comfortaa has no italic: the word is slanted by shearing it about its anchor.
constexpr double slantDegrees = 12;

} // namespace

void drawLondonPhoneBox(
    QPainter &painter, QPointF origin, const QColor &punkRed, const QColor &acidGreen, const QColor &punkYellow)
{
    const double ox = origin.x();
    const double oy = origin.y();
    fillRoundedRect(painter, {ox + 4, oy, 32, 8}, 4, punkRed);
    fillRoundedRect(painter, {ox + 1, oy + 6, 38, 5}, 1.5, punkRed);
    fillRoundedRect(painter, {ox + 3, oy + 11, 34, 57}, 2, withOpacity(punkRed, 0.95));
    fillRoundedRect(painter, {ox + 6, oy + 13, 28, 5}, 1, rgbF(1, 1, 1, 0.9));
    for (int row = 0; row < 4; ++row) {
        // The upper two rows of panes are brighter than the lower two.
        const QColor pane = withOpacity(punkYellow, row < 2 ? 0.35 : 0.18);
        for (int column = 0; column < 3; ++column)
            fillRoundedRect(painter, {ox + 6.5 + 9.5 * column, oy + 21 + 9.0 * row, 7.2, 6.8}, 0.8, pane);
    }

    // The shear must not reach the "77" below, so it is undone by restore.
    painter.save();
    painter.translate(ox + 21, oy + 40);
    // Comes after translate, so the anchor is the fixed point. tan 12° is about 0.213, and y grows
    // downwards, so a point 10 above the anchor moves about 2.1 to the right.
    painter.shear(-std::tan(slantDegrees * M_PI / 180), 0);
    drawText(painter, QStringLiteral("OI!"), {FaceFamily::rounded, 11, QFont::Black, 0}, {0, 0}, TextAnchor::centre,
        acidGreen);
    painter.restore();
    drawText(painter, QStringLiteral("77"), {FaceFamily::mono, 8.5, QFont::Black, 0}, {ox + 15, oy + 54},
        TextAnchor::centre, punkYellow);
}
