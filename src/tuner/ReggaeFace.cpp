/*
 * Draws a complete tuner face from fixed coordinates in the 660 by 320 design space. paint() hands
 * its steps, back to front, to a FaceSteps that decides which of them run: the case, plate and
 * window ground are still, the glass follows the playback state, and the cones go to the moving
 * layer. The shared dial and lowerConsole add the rest in this face's colours. layer() and
 * needleX() ask the same dial object that paints, so layout and picture use one set of settings.
 * Steps may leave a clip or pen behind, since FaceSteps restores the painter after each.
 */
#include "tuner/ReggaeFace.h"

#include "tuner/AmpDial.h"
#include "tuner/FaceAnatomy.h"

#include <QPainterPath>
#include <cmath>

using namespace faceAnatomy;
using Kind = RadioPlaybackState::Kind;

namespace {

// Constants here are initialised from top to bottom, so these three must stay above dial and
// consoleStyle, which read them while being built.
const QColor reggaeRed = rgb255(217, 35, 46);
const QColor reggaeGold = rgb255(252, 200, 30);
const QColor reggaeGreen = rgb255(30, 155, 75);

const QRectF caseRect {1, 1, 658, 318};
constexpr double caseRadius = 16;
const QRectF windowRect {36, 48, 588, 118};
constexpr double windowRadius = 9;

const AmpDial dial {
    .width = 416,
    .caption = QStringLiteral("DUB FM  88\u2013108 MHz"),
    .captionInk = reggaeGold,
    .baseline = roundPen(withOpacity(reggaeGold, 0.5), 1.3),
    .majorTick = roundPen(withOpacity(reggaeGold, 0.95), 1.5),
    .otherTick = roundPen(withOpacity(reggaeGreen, 0.6), 0.9),
    .labelInk = rgb255(250, 244, 228),
    .meterCaption = QStringLiteral("DUB"),
    .lampRadius = 4,
    .lampPlaying = withOpacity(reggaeGreen, 0.96),
    .lampPulsing = reggaeGold,
    .lampIdle = rgb255(40, 54, 37, 0.5),
    .lampWordPlaying = QStringLiteral("IRIE LIVE"),
    .lampWordPlayingInk = Qt::white,
    .lampWordIdleInk = reggaeGold,
    .stereoLit = reggaeGold,
    .stereoWordIdleInk = rgb255(109, 120, 102),
    .meterLit = {reggaeGreen, reggaeGreen, reggaeGold, reggaeGold, reggaeRed, reggaeRed},
    .meterUnlit = rgb255(38, 50, 35),
    .readoutInk = reggaeGold,
    .needle = reggaeRed,
    .hub = reggaeGold,
};

// Filled by position in ConsoleStyle's order: station name, accent, muted, the knob's top, middle
// and bottom, then its notch. Two swapped colours would still compile.
const ConsoleStyle consoleStyle {rgb255(250, 245, 232), reggaeGold, rgb255(182, 194, 174), rgb255(46, 56, 40),
    rgb255(25, 32, 22), rgb255(13, 18, 11), reggaeGold};

// Every stroke has round caps; the flag's and the dial's lines round joins too.
QPen capPen(const QBrush &brush, double width)
{
    QPen pen = plainPen(brush, width);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void paintCase(QPainter &painter)
{
    painter.fillPath(roundedRectPath(caseRect, caseRadius),
        linearGradient({0, 0}, {660, 320}, {rgb255(26, 36, 22), rgb255(16, 23, 14), rgb255(11, 16, 10)}));
}

// Red, gold and green bands along the top, their ends cut by the case's corners.
void paintStripesLayer(QPainter &painter)
{
    // The clip stays set when this returns; the restore() around the step removes it. Called
    // outside a step, it would cut whatever is drawn next.
    painter.setClipPath(roundedRectPath(caseRect, caseRadius));
    painter.fillRect(QRectF(0, 0, designWidth, 5), withOpacity(reggaeRed, 0.85));
    painter.fillRect(QRectF(0, 5, designWidth, 5), withOpacity(reggaeGold, 0.9));
    painter.fillRect(QRectF(0, 10, designWidth, 5), withOpacity(reggaeGreen, 0.85));
}

void paintCaseOutline(QPainter &painter)
{
    // Drawn after the stripes, so the line lies over their ends. It is centred on the case's edge,
    // 1 unit in, and half its width is 0.9, so it just stays inside the design space.
    painter.strokePath(roundedRectPath(caseRect, caseRadius),
        capPen(
            linearGradient({0, 0}, {660, 320}, {withOpacity(reggaeGold, 0.75), withOpacity(reggaeGreen, 0.55)}), 1.8));
}

void paintPlate(QPainter &painter)
{
    const QRectF plate {18, 20, 624, 282};
    fillRoundedRect(painter, plate, 11, linearGradient({0, 20}, {0, 302}, {rgb255(21, 29, 19), rgb255(14, 20, 12)}));
    strokeRoundedRect(painter, plate, 11, capPen(withOpacity(reggaeGold, 0.35), 1.2));
}

void paintBanner(QPainter &painter)
{
    fillRoundedRect(painter, {218, 24, 224, 18}, 4, withOpacity(reggaeGreen, 0.85));
    drawText(painter, QStringLiteral("QUILLBRASSA // KINGSTON DUB"), mono(9.2, 1.8),
        {330, 33}, TextAnchor::centre, reggaeGold);
}

void paintWindow(QPainter &painter)
{
    // The dark ground under the glass. paintWindowLayer fills the same path later, with a
    // translucent centre, so this colour shows through there, and the glass goes over the inner
    // half of the outline's stroke.
    fillRoundedRect(painter, windowRect, windowRadius, rgb255(10, 16, 8));
    strokeRoundedRect(painter, windowRect, windowRadius,
        capPen(linearGradient(windowRect.topLeft(), windowRect.bottomRight(),
                   {withOpacity(reggaeGold, 0.85), withOpacity(reggaeRed, 0.65)}),
            1.6));
}

void paintFlag(QPainter &painter)
{
    // Green first, then the black side triangles, then the gold cross, which hides the seams
    // between them. The triangles' tips stop at x 55.7 and 58.3, 1.3 units either side of the
    // centre at 57, so green and black meet under the gold.
    painter.fillRect(QRectF(44, 55, 26, 15), reggaeGreen);
    QPainterPath triangles({44, 55});
    triangles.lineTo(55.7, 62.5);
    triangles.lineTo(44, 70);
    triangles.closeSubpath();
    triangles.moveTo(70, 55);
    triangles.lineTo(58.3, 62.5);
    triangles.lineTo(70, 70);
    triangles.closeSubpath();
    painter.fillPath(triangles, Qt::black);
    QPainterPath saltire({44, 55});
    saltire.lineTo(70, 70);
    saltire.moveTo(70, 55);
    saltire.lineTo(44, 70);
    painter.strokePath(saltire, roundPen(reggaeGold, 2.2));
}

void paintSunAndPalm(QPainter &painter)
{
    fillEllipse(painter, {540, 96, 56, 56},
        radialGradient(
            {568, 124}, 4, 30, {withOpacity(reggaeGold, 0.55), withOpacity(reggaeRed, 0.28), Qt::transparent}));

    // The trunk starts on the window's lower edge (48 + 118 = 166), where its round cap reaches
    // 2.25 units further down; the clip set by paintWindowLayer cuts that off.
    QPainterPath trunk({582, 166});
    trunk.quadTo({584, 136}, {568, 108});
    painter.strokePath(trunk, capPen(rgb255(13, 20, 11), 4.5));

    const QPen frond = capPen(withOpacity(reggaeGreen, 0.75), 3);
    // The trunk's upper end, where each frond begins; move both together. Each pair below holds
    // the curve's control point, then its tip.
    const QPointF crown {568, 108};
    const std::pair<QPointF, QPointF> fronds[] = {{{556, 100}, {544, 100}}, {{558, 100}, {548, 116}},
        {{579, 100}, {590, 98}}, {{580, 100}, {592, 114}}, {{568, 100}, {568, 90}}};
    for (const auto &[control, end] : fronds) {
        QPainterPath curve(crown);
        curve.quadTo(control, end);
        painter.strokePath(curve, frond);
    }
}

// The glass, brighter while playing, with the flag, the speaker cabinet, the sun and the palm; all inside the
// window, and the clip keeps them there. The cones go between cabinet and sun, in the moving layer: nothing else
// of the window overlaps them.
void paintWindowLayer(QPainter &painter, const RadioPlaybackState &state)
{
    const QPainterPath window = roundedRectPath(windowRect, windowRadius);
    // Only the opacity of the gradient's first colour changes with the state, which is why this
    // step cannot be still.
    const double glow = state.kind == Kind::playing ? 0.95 : 0.65;
    painter.fillPath(
        window, radialGradient({330, 108}, 15, 320, {rgb255(45, 36, 16, glow), rgb255(18, 28, 16), rgb255(8, 13, 7)}));
    painter.setClipPath(window);

    paintFlag(painter);
    fillRoundedRect(painter, {46, 88, 42, 70}, 4, rgb255(42, 30, 20));
    strokeRoundedRect(painter, {46, 88, 42, 70}, 4, capPen(withOpacity(reggaeGold, 0.6), 1.2));
    paintSunAndPalm(painter);
}

// How much the cones swell: up to 8 per cent, 5 radians a second, while moving; exactly 1 otherwise.
double speakerScale(bool moving, double now)
{
    // The sine also shrinks the cones: the scale runs from 0.92 to 1.08, one beat taking 2 * pi /
    // 5, about 1.26 seconds. While not moving, `now` is ignored, which matches layerKey leaving
    // the time out of the key then.
    return moving ? 1 + 0.08 * std::sin(std::fmod(5 * now, 2 * M_PI)) : 1.0;
}

void paintCones(QPainter &painter, double e)
{
    // 27, 22 and 8.4 are diameters, scaled together by `e`. The centres lie 30 apart and the
    // largest cone is 27 * 1.08 = 29.16 wide, so the two never touch.
    for (const QPointF centre : {QPointF(67, 108), QPointF(67, 138)}) {
        fillEllipse(painter, circle(centre, 27 * e), rgb255(17, 17, 17));
        painter.setPen(capPen(withOpacity(reggaeGold, 0.45), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle(centre, 22 * e));
        fillEllipse(painter, circle(centre, 8.4 * e), withOpacity(reggaeRed, 0.85));
    }
}

} // namespace

TunerFace::Shape ReggaeFace::caseShape() const
{
    return {caseRect, caseRadius};
}

// The rectangle must hold the cones at full swing: the lower one ends at 138 + 14.58 = 152.58,
// just inside 153. Change it along with their centres, diameters or swing.
TunerFace::LayerPlan ReggaeFace::layer(TunerLayer slot) const
{
    // Both cones at their largest (radius 14.58).
    return dial.layer(slot, QRectF(QPointF(52, 93), QPointF(82, 153)));
}

double ReggaeFace::needleX(double freq) const
{
    return dial.needleX(freq);
}

void ReggaeFace::paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const
{
    // With a cache, all still steps of the body are copied at this first one. The ones up to the
    // window's ground directly follow each other, so that changes nothing for them, and the glass
    // below still lands on top.
    steps.still(TunerLayer::body, [&] { paintCase(painter); });
    steps.still(TunerLayer::body, [&] { paintStripesLayer(painter); });
    steps.still(TunerLayer::body, [&] { paintCaseOutline(painter); });
    steps.still(TunerLayer::body, [&] { paintPlate(painter); });
    steps.still(TunerLayer::body, [&] { paintBanner(painter); });
    steps.still(TunerLayer::body, [&] { paintWindow(painter); });
    steps(TunerLayer::body, [&] { paintWindowLayer(painter, frame.state); });
    steps(TunerLayer::moving, [&] { paintCones(painter, speakerScale(frame.moving, frame.now)); });
    dial.paint(steps, painter, frame);
    // Without a vinyl angle the console draws a notched knob captioned TUNING, and its default
    // body lets knob and caption be still.
    lowerConsole::paint(steps, painter, frame.console, consoleStyle, clampedFrequency(frame.freq), std::nullopt);
}
