/*
 * Paints the punk tuner face in a space of 660 by 320, from the case and its faded flag up to the
 * dial and the lower console. Colours, pens and geometry are constants at the top, and small
 * functions each draw one element with them. PunkFace::paint hands these to the steps object back
 * to front, each with its layer, then lets the shared dial and console code draw with this face's
 * styles.
 */
#include "tuner/PunkFace.h"

#include "tuner/AmpDial.h"
#include "tuner/FaceAnatomy.h"
#include "tuner/LondonBus.h"
#include "tuner/LondonPhoneBox.h"

#include <QPainterPath>
#include <array>
#include <cmath>

using namespace faceAnatomy;
using Kind = RadioPlaybackState::Kind;

namespace {

const QColor punkRed = rgb255(232, 28, 46);
const QColor acidGreen = rgb255(61, 240, 92);
const QColor punkYellow = rgb255(255, 224, 51);
const QColor flagNavy = rgb255(14, 27, 61);
const QColor white = rgbF(1, 1, 1);

// Set in by 1 on every side so that the outline, 2 wide and centred on this edge, ends exactly at
// the border of the 660 by 320 space.
const QRectF caseRect {1, 1, 658, 318};
constexpr double caseRadius = 14;
// The bottom edge is at y = 165, which leaves 2 units under the equaliser's base line at 163.
const QRectF windowRect {36, 47, 588, 118};
constexpr double windowRadius = 9;

// Designated initialisers have to follow the order in which AmpDial declares its members, so a new
// entry goes in at its declared place.
const AmpDial dial {
    .width = 400,
    .caption = QStringLiteral("OI! FM  88\u2013108 MHz"),
    .captionInk = acidGreen,
    .baseline = roundPen(withOpacity(punkRed, 0.55), 1.4),
    .majorTick = roundPen(rgbF(1, 1, 1, 0.92), 1.5),
    .otherTick = roundPen(withOpacity(punkRed, 0.55), 0.9),
    .labelInk = rgb255(250, 244, 240),
    .meterCaption = QStringLiteral("AMP"),
    .lampRadius = 3,
    .lampPlaying = withOpacity(acidGreen, 0.96),
    .lampPulsing = punkYellow,
    .lampIdle = rgb255(54, 44, 59, 0.45),
    .lampWordPlaying = QStringLiteral("OI! LIVE"),
    .lampWordPlayingInk = Qt::black,
    .lampWordIdleInk = white,
    .stereoLit = acidGreen,
    .stereoWordIdleInk = rgb255(122, 112, 130),
    .meterLit = {acidGreen, acidGreen, acidGreen, punkYellow, punkYellow, punkRed},
    .meterUnlit = rgb255(49, 40, 56),
    .readoutInk = acidGreen,
    .needle = acidGreen,
    .hub = punkRed,
};

// These colours are matched by position; two swapped ones would still compile and show up only on
// screen.
const ConsoleStyle consoleStyle {rgb255(250, 244, 240), acidGreen, rgb255(184, 174, 190), rgb255(50, 44, 54),
    rgb255(27, 23, 31), rgb255(14, 11, 16), punkRed};

// Two lines as one path, so a translucent stroke covers their crossing once.
QPainterPath linePair(QLineF first, QLineF second)
{
    QPainterPath path(first.p1());
    path.lineTo(first.p2());
    // Starts a second subpath, so no line joins the end of the first to the start of the second.
    path.moveTo(second.p1());
    path.lineTo(second.p2());
    return path;
}

// A Union flag: the diagonals, then the upright cross, each white under red.
struct FlagLines
{
    QPainterPath diagonals;
    QPainterPath cross;
};

// The diagonals run from corner to corner of the 660 by 320 space and the cross meets them at its
// centre, (330, 160).
const FlagLines largeFlag {
    linePair({0, 0, 660, 320}, {660, 0, 0, 320}), linePair({330, 0, 330, 320}, {0, 160, 660, 160})};
// Spans x 44 to 70 and y 54 to 69, the same 26 by 15 rectangle that paintWindowLayer fills with
// navy beneath it; move both together.
const FlagLines smallFlag {
    linePair({44, 54, 70, 69}, {70, 54, 44, 69}), linePair({57, 54, 57, 69}, {44, 61.5, 70, 61.5})};

// The pens come in drawing order: diagonals white then red, cross white then red. Each red has to
// be narrower than the white before it, or no white edge is left, and the cross comes last so that
// it lies over the diagonals.
void strokeFlag(QPainter &painter, const FlagLines &lines, const std::array<QPen, 4> &pens)
{
    painter.strokePath(lines.diagonals, pens[0]);
    painter.strokePath(lines.diagonals, pens[1]);
    painter.strokePath(lines.cross, pens[2]);
    painter.strokePath(lines.cross, pens[3]);
}

void paintCase(QPainter &painter)
{
    painter.fillPath(roundedRectPath(caseRect, caseRadius),
        linearGradient({0, 0}, {660, 320}, {rgb255(22, 19, 25), rgb255(13, 11, 16)}));
}

// The faded flag over the whole design space, trimmed to the case.
void paintFlagLayer(QPainter &painter)
{
    // The flag's strokes are up to 46 wide and would spill past the rounded corners without this
    // clip.
    painter.setClipPath(roundedRectPath(caseRect, caseRadius));
    painter.fillRect(QRectF(0, 0, designWidth, designHeight), withOpacity(flagNavy, 0.32));
    strokeFlag(painter, largeFlag,
        {roundPen(rgbF(1, 1, 1, 0.14), 34), roundPen(withOpacity(punkRed, 0.28), 14), roundPen(rgbF(1, 1, 1, 0.18), 46),
            roundPen(withOpacity(punkRed, 0.36), 24)});
}

void paintCaseOutline(QPainter &painter)
{
    painter.strokePath(roundedRectPath(caseRect, caseRadius),
        roundPen(linearGradient({0, 0}, {660, 320}, {withOpacity(punkRed, 0.78), withOpacity(acidGreen, 0.55)}), 2));
}

void paintRivets(QPainter &painter)
{
    // Each point is the top left of a rivet's 9 by 9 box, not its centre. The far ones end at
    // 651.5 and 311.5, which leaves the same 8.5 to the edge as the near ones. The gradient starts
    // from the same point, so every rivet is lit from its upper left.
    for (const QPointF corner : {QPointF(8.5, 8.5), QPointF(642.5, 8.5), QPointF(8.5, 302.5), QPointF(642.5, 302.5)}) {
        fillEllipse(painter, {corner, QSizeF(9, 9)},
            linearGradient(
                corner, corner + QPointF(9, 9), {rgb255(224, 224, 230), rgb255(110, 110, 120), rgb255(40, 40, 48)}));
    }
}

void paintPlate(QPainter &painter)
{
    // Leaves 18 at the left and right and 16 at the top and bottom of the 660 by 320 space. The
    // gradient's ends, 16 and 304, are this rectangle's top and bottom and have to move with it.
    const QRectF plate {18, 16, 624, 288};
    fillRoundedRect(painter, plate, 10, linearGradient({0, 16}, {0, 304}, {rgb255(23, 20, 26), rgb255(16, 14, 19)}));
    strokeRoundedRect(painter, plate, 10, roundPen(withOpacity(punkRed, 0.45), 1.2));
}

void paintBanner(QPainter &painter)
{
    fillRoundedRect(painter, {218, 22, 224, 18}, 3, withOpacity(punkRed, 0.92));
    // The text is anchored at (330, 31), the centre of the strip filled above, which spans x 218
    // to 442 and y 22 to 40.
    drawText(painter, QStringLiteral("QUILLBRASSA // LONDON '77"), mono(9.6, 2),
        {330, 31}, TextAnchor::centre, white);
}

void paintWindow(QPainter &painter)
{
    // A dark ground that shows through where paintWindowLayer's glass is translucent. That glass
    // fills the same path later and so also lies over the inner 0.8 of the rim stroked here.
    fillRoundedRect(painter, windowRect, windowRadius, rgb255(11, 9, 14));
    strokeRoundedRect(painter, windowRect, windowRadius,
        roundPen(linearGradient(windowRect.topLeft(), windowRect.bottomRight(),
                     {withOpacity(punkRed, 0.85), withOpacity(acidGreen, 0.65)}),
            1.6));
}

// The window's still pictures over its glass, which is brighter while playing. Everything lies inside the window;
// the clip keeps it there.
void paintWindowLayer(QPainter &painter, const RadioPlaybackState &state)
{
    const QPainterPath window = roundedRectPath(windowRect, windowRadius);
    // Only the innermost colour of the gradient takes this opacity, so the change is strongest at
    // the centre, and every state other than playing looks the same.
    const double glow = state.kind == Kind::playing ? 0.92 : 0.65;
    painter.fillPath(
        window, radialGradient({330, 106}, 15, 320, {rgb255(42, 16, 27, glow), rgb255(18, 14, 25), rgb255(9, 8, 13)}));
    painter.setClipPath(window);

    painter.fillRect(QRectF(44, 54, 26, 15), flagNavy);
    strokeFlag(
        painter, smallFlag, {roundPen(white, 2.4), roundPen(punkRed, 1), roundPen(white, 3.6), roundPen(punkRed, 2)});
    drawLondonPhoneBox(painter, {44, 95}, punkRed, acidGreen, punkYellow);
    drawLondonBus(painter, {514, 106}, punkRed, punkYellow);
}

// 24 bars standing on y = 163, jumping with the clock. They lie inside the window, under the meter and readout.
void paintEqualiser(QPainter &painter, double now)
{
    // Wrapping at a full turn leaves the sine unchanged and keeps its argument small however large
    // the clock value grows.
    const double phase = std::fmod(now * 6.5, 2 * M_PI);
    for (int i = 0; i < 24; ++i) {
        // Heights run from 6 to 24. The 0.72 radians between neighbours put each bar at a
        // different point of the swing, so a wave seems to cross the row.
        const double h = 18 * std::abs(std::sin(phase + 0.72 * i)) + 6;
        fillRoundedRect(
            painter, {116 + 16.5 * i, 163 - h, 10, h}, 2, withOpacity(i % 3 == 0 ? acidGreen : punkRed, 0.24));
    }
}

} // namespace

TunerFace::Shape PunkFace::caseShape() const
{
    // The same rectangle and radius fill the case and clip the flag, so the reported shape matches
    // the drawn one.
    return {caseRect, caseRadius};
}

TunerFace::LayerPlan PunkFace::layer(TunerLayer slot) const
{
    // These corners enclose the equaliser: its last bar ends at x = 116 + 16.5 · 23 + 10 = 505.5,
    // and the tallest rises 24 from 163 to 139. A change to the bars in paintEqualiser needs the
    // same change here.
    return dial.layer(slot, QRectF(QPointF(116, 139), QPointF(506, 163)));
}

double PunkFace::needleX(double freq) const
{
    return dial.needleX(freq);
}

void PunkFace::paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const
{
    // The functions passed to steps.still draw from constants alone and take nothing from the
    // frame. Their order is the stacking order within the body: the flag goes over the case, and
    // the plate over both.
    steps.still(TunerLayer::body, [&] { paintCase(painter); });
    steps.still(TunerLayer::body, [&] { paintFlagLayer(painter); });
    steps.still(TunerLayer::body, [&] { paintCaseOutline(painter); });
    steps.still(TunerLayer::body, [&] { paintRivets(painter); });
    steps.still(TunerLayer::body, [&] { paintPlate(painter); });
    steps.still(TunerLayer::body, [&] { paintBanner(painter); });
    steps.still(TunerLayer::body, [&] { paintWindow(painter); });
    // Uses the plain call rather than still because the glass depends on the playback state.
    steps(TunerLayer::body, [&] { paintWindowLayer(painter, frame.state); });
    // The test sits inside the step, so the step is issued for every frame and simply draws no
    // bars when nothing moves.
    steps(TunerLayer::moving, [&] {
        if (frame.moving)
            paintEqualiser(painter, frame.now);
    });
    dial.paint(steps, painter, frame);
    lowerConsole::paint(steps, painter, frame.console, consoleStyle, clampedFrequency(frame.freq), std::nullopt);
}
