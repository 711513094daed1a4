/*
 * Paints a candy-coloured tuner face from the case up to the lower console. The playback state
 * sets the brightness of the glass, the lamp, the stereo dot, the meter and the needle's glow,
 * while the frequency places the needle and fills the readout. `paint` gives the steps from bottom
 * to top, each under a layer, and `layer` states what area and which inputs that layer has, so a
 * change to one must be matched in the other. The scale belongs to the body here, not to a dial
 * layer of its own.
 */
#include "tuner/KawaiiFace.h"

#include "tuner/FaceAnatomy.h"

#include <QPainterPath>
#include <algorithm>

using namespace faceAnatomy;
using Kind = RadioPlaybackState::Kind;

namespace {

// The dial runs from 66 to 594, which centres it on the face at 330.
constexpr double dialOrigin = 66;
constexpr double dialWidth = 528;
constexpr double baselineY = 113;

const QColor candyPink = rgbF(1, 0.46, 0.70);
const QColor hotPink = rgbF(1, 0.24, 0.58);
const QColor mint = rgbF(0.36, 0.91, 0.78);
const QColor butterYellow = rgbF(1, 0.83, 0.42);
const QColor lavender = rgbF(0.78, 0.56, 1);
const QColor plumInk = rgb255(90, 35, 92);

// Set in by 2 so that the outline, 2 wide and centred on this edge, stays whole: it reaches from 1
// to 659 across a face of 660.
const QRectF caseRect {2, 2, 656, 316};
constexpr double caseRadius = 20;

const ConsoleStyle consoleStyle {rgb255(255, 242, 248), candyPink, rgb255(207, 168, 219), rgb255(255, 154, 200),
    rgb255(201, 98, 162), rgb255(110, 46, 104), butterYellow};

// A four-pointed star with concave sides: from tip to tip through quadratic curves bent towards the centre.
QPainterPath starPath(QPointF centre, double arm)
{
    QPainterPath star(centre + QPointF(0, -arm));
    star.quadTo(centre, centre + QPointF(arm, 0));
    star.quadTo(centre, centre + QPointF(0, arm));
    star.quadTo(centre, centre + QPointF(-arm, 0));
    star.quadTo(centre, centre + QPointF(0, -arm));
    star.closeSubpath();
    return star;
}

// A petal about its own origin, pointed at the top and round at the bottom.
QPainterPath petalPath()
{
    QPainterPath petal({0, -7});
    petal.quadTo({6, -4}, {5, 2});
    petal.quadTo({3, 6}, {0, 6});
    petal.quadTo({-3, 6}, {-5, 2});
    petal.quadTo({-6, -4}, {0, -7});
    petal.closeSubpath();
    return petal;
}

// A triangle of dots in a corner, shrinking away from it: `rows` x `columns` cells with r + c <= `reach`.
void paintDotField(QPainter &painter, QPointF corner, QPointF step, int rows, int columns, int reach, double largest,
    const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (int r = 0; r < rows; ++r) {
        // The reach cuts each row shorter than the one before. With a reach of 8, row 0 has 9 dots
        // and row 6 has 3. Negative steps build the triangle up and to the left from a bottom
        // right corner.
        for (int c = 0; c < columns && r + c <= reach; ++c) {
            // Each cell away from the corner takes 0.22 off the radius: from 2.4, five cells out
            // gives 1.3, and eight out would give 0.64 but is held at 0.8.
            const double radius = std::max(largest - 0.22 * (r + c), 0.8);
            painter.drawEllipse(QPointF(corner.x() + step.x() * c, corner.y() + step.y() * r), radius, radius);
        }
    }
}

// Dots, stars and petals, trimmed to the case (they stay clear of its corners, so a hard clip trims nothing).
void paintDecorations(QPainter &painter)
{
    painter.setClipPath(roundedRectPath(caseRect, caseRadius));
    paintDotField(painter, {14, 12}, {10.5, 10.5}, 7, 10, 8, 2.4, withOpacity(candyPink, 0.18));
    paintDotField(painter, {646, 308}, {-10.5, -10.5}, 6, 9, 7, 2.2, withOpacity(mint, 0.16));
    painter.fillPath(starPath({56, 27}, 6.5), withOpacity(butterYellow, 0.85));
    painter.fillPath(starPath({606, 27}, 6.5), withOpacity(mint, 0.85));
    painter.fillPath(starPath({626, 40}, 4), withOpacity(candyPink, 0.75));
    const QPainterPath petal = petalPath();
    for (const auto &[at, angle] : {std::pair(QPointF(24, 155), -25.0), std::pair(QPointF(638, 120), 35.0)}) {
        painter.save();
        // Translating before rotating turns the petal about its own origin; the other way round,
        // it would swing about the corner of the face.
        painter.translate(at);
        painter.rotate(angle);
        painter.fillPath(petal, withOpacity(candyPink, 0.45));
        painter.restore();
    }
}

void paintCase(QPainter &painter)
{
    fillRoundedRect(painter, caseRect, caseRadius,
        linearGradient({0, 0}, {120, 320}, {rgb255(54, 30, 71), rgb255(35, 19, 49), rgb255(24, 12, 34)}));
}

void paintOutlines(QPainter &painter)
{
    strokeRoundedRect(painter, caseRect, caseRadius,
        plainPen(linearGradient({0, 0}, {660, 320},
                     {withOpacity(candyPink, 0.75), withOpacity(lavender, 0.55), withOpacity(mint, 0.65)}),
            2));
    strokeRoundedRect(painter, {6, 6, 648, 308}, 17, plainPen(rgbF(1, 1, 1, 0.10), 0.8));
}

void paintWindow(QPainter &painter)
{
    // The glass is 4 smaller on each side than this, so a dark rim stays visible between it and
    // the coloured frame.
    fillRoundedRect(painter, {34, 46, 592, 122}, 13, rgb255(22, 10, 33));
    strokeRoundedRect(painter, {34, 46, 592, 122}, 13,
        plainPen(linearGradient({34, 46}, {626, 168}, {candyPink, butterYellow, mint}), 2));
}

void paintGlass(QPainter &painter, const RadioPlaybackState &state)
{
    // One factor dims all three channels of each colour alike, so the glass darkens without
    // changing hue. When neither playing nor connecting, the centre is about (0.68, 0.64, 0.67).
    const double b = state.kind == Kind::playing ? 1 : state.isConnecting() ? 0.86 : 0.68;
    fillRoundedRect(painter, {38, 50, 584, 114}, 10,
        radialGradient({330, 107}, 12, 320,
            {rgbF(b, 0.94 * b, 0.98 * b), rgbF(0.98 * b, 0.82 * b, 0.92 * b), rgbF(0.85 * b, 0.72 * b, 0.95 * b)}));
}

void paintLamp(QPainter &painter, const TunerFrame &frame)
{
    const bool playing = frame.state.kind == Kind::playing;
    const QColor colour = playing ? hotPink : frame.state.isConnecting() ? lavender : rgb255(154, 120, 168);
    // The halo reaches 3 past the lamp at the sides and 2 above and below, and is drawn first so
    // that the lamp covers its middle. While playing the halo still follows the pulse, but the
    // lamp itself holds steady at 0.96.
    if (frame.state.isActive())
        fillRoundedRect(painter, {464, 57, 68, 20}, 9, withOpacity(colour, frame.pulse * 0.32));
    const double opacity = playing ? 0.96 : frame.state.isConnecting() ? frame.pulse * 0.78 : 0.45;
    fillRoundedRect(painter, {467, 59, 62, 16}, 8, withOpacity(colour, opacity));
    // The words are the same in every state; only the lamp behind them tells whether the station
    // plays.
    drawText(painter, QStringLiteral("ON AIR \u2605"), mono(7.2, 0.9), {498, 67}, TextAnchor::centre, Qt::white);
}

void paintStereo(QPainter &painter, const RadioPlaybackState &state)
{
    paintStereoDot(painter, {547, 67}, state.kind == Kind::playing, mint, rgb255(74, 69, 63));
    drawText(painter, QStringLiteral("STEREO"), mono(7.5, 1.1), {557, 67}, TextAnchor::leading, rgb255(77, 31, 84));
}

void paintMeter(QPainter &painter, const TunerFrame &frame)
{
    const int lit = litBars(frame.state, 6, 4, frame.pulse);
    // One colour for each bar, so the array must be as long as the meter. While connecting, at
    // most five bars light for a pulse up to 1, and the sixth waits for playback.
    const QColor colours[] = {hotPink, candyPink, lavender, butterYellow, mint, mint};
    for (int j = 0; j < 6; ++j) {
        fillRoundedRect(
            painter, {102.0 + 11 * j, 141, 7.5, 9}, 3.5, j < lit ? colours[j] : rgb255(142, 105, 153, 0.35));
    }
}

void paintNeedle(QPainter &painter, double x, const RadioPlaybackState &state)
{
    // Painted before the line, star and hub, so that the glow stays behind them.
    if (state.isActive())
        paintNeedleGlow(painter, x, 5, 75, 60, withOpacity(hotPink, 0.32));
    painter.setPen(roundPen(hotPink, 2.6));
    painter.drawLine(QPointF(x, 75), QPointF(x, 135));
    painter.fillPath(starPath({x, baselineY}, 6), butterYellow);
    fillEllipse(painter, circle({x, baselineY}, 4.4), Qt::white);
}

} // namespace

TunerFace::Shape KawaiiFace::caseShape() const
{
    return {caseRect, caseRadius};
}

TunerFace::LayerPlan KawaiiFace::layer(TunerLayer slot) const
{
    switch (slot) {
    case TunerLayer::body:
        // Depends on the state because the glass does.
        return {{{0, 0, designWidth, designHeight}}, FrameInput::state | FrameInput::console};
    case TunerLayer::lamps:
        return {{{462, 55, 132, 24}, {100, 139, 67, 13}}, FrameInput::state | FrameInput::pulse};
    case TunerLayer::readout:
        return {{{526, 137, 82, 19}}, FrameInput::readout};
    // The box is measured from the needle's x. The star reaches 6 to each side and the glow 5,
    // while the line with its round caps runs from 73.7 to 136.3, so a longer needle or a wider
    // star needs a larger box.
    case TunerLayer::needle:
        // The needle's glow shows only in the active states; the sparkle and hub go with the needle.
        return {{{-7, 73, 14, 65}}, FrameInput::state};
    case TunerLayer::overlay:
        // The glare polygon spans 40 to 240 and 52 to 162; the box leaves 1 around it. It needs no
        // inputs, since the glare never changes.
        return {{{39, 51, 202, 112}}, {}};
    case TunerLayer::knob:
        return {{lowerConsole::knobBox()}, FrameInput::frequency};
    case TunerLayer::moving:
    // Nothing of its own moves: the scale is painted with the body.
    case TunerLayer::dial:
        break;
    }
    return {};
}

double KawaiiFace::needleX(double freq) const
{
    return dialX(dialOrigin, dialWidth, freq);
}

void KawaiiFace::paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const
{
    // Clamped once for the readout, the needle and the console, so all three are handed the same
    // frequency within the band.
    const double f = clampedFrequency(frame.freq);

    steps.still(TunerLayer::body, [&] { paintCase(painter); });
    steps.still(TunerLayer::body, [&] { paintDecorations(painter); });
    steps.still(TunerLayer::body, [&] { paintOutlines(painter); });
    steps.still(TunerLayer::body, [&] {
        drawText(painter, QStringLiteral("QUILLBRASSA  \u2605  \u6771\u4EAC FM"),
            {FaceFamily::rounded, 11.5, QFont::Bold, 2.4}, {330, 27}, TextAnchor::centre, rgb255(255, 234, 244));
    });
    steps.still(TunerLayer::body, [&] { paintWindow(painter); });
    // The glass covers what lies under it and changes with the state. The caption, baseline, ticks
    // and SIGNAL word stand on it, so they come later in the same layer and, though they read
    // nothing from the frame, are not marked still as the case steps are.
    steps(TunerLayer::body, [&] { paintGlass(painter, frame.state); });
    steps(TunerLayer::body, [&] {
        drawText(painter, QStringLiteral("TOKYO POP  88\u2013108 MHz"), mono(8, 1.3), {54, 67}, TextAnchor::leading,
            plumInk);
    });
    steps(TunerLayer::lamps, [&] { paintLamp(painter, frame); });
    steps(TunerLayer::lamps, [&] { paintStereo(painter, frame.state); });
    steps(TunerLayer::body, [&] {
        painter.setPen(roundPen(rgb255(112, 43, 120, 0.55), 1.4));
        painter.drawLine(QPointF(dialOrigin, baselineY), QPointF(dialOrigin + dialWidth, baselineY));
    });
    steps(TunerLayer::body, [&] {
        // Major, mid and minor ticks rise 14, 8.5 and 4.5 above the baseline at 113.
        paintTicks(painter,
            {dialOrigin, dialWidth, baselineY, 99, 104.5, 108.5, roundPen(rgb255(82, 24, 92, 0.9), 1.5),
                roundPen(rgb255(140, 75, 148, 0.45), 0.9), mono(9.5, 0.5), 91, rgb255(61, 18, 71)});
    });
    steps(TunerLayer::body, [&] {
        drawText(painter, QStringLiteral("SIGNAL"), mono(7.2, 1.3), {54, 146}, TextAnchor::leading, plumInk);
    });
    steps(TunerLayer::lamps, [&] { paintMeter(painter, frame); });
    steps(TunerLayer::readout, [&] {
        drawText(painter, readoutText(f), mono(10.8, 1.3), {604, 146}, TextAnchor::trailing, rgb255(69, 20, 77));
    });
    steps(TunerLayer::needle, [&] { paintNeedle(painter, needleX(f), frame.state); });
    // Comes after the needle, so the glare lies over it like a reflection on the glass.
    steps(TunerLayer::overlay, [&] {
        paintGlare(painter, QPolygonF({{40, 52}, {240, 52}, {180, 162}, {40, 162}}), {40, 52}, {215, 162}, 0.28);
    });
    lowerConsole::paint(steps, painter, frame.console, consoleStyle, f, std::nullopt);
}
