/*
 * Draws the neon tuner face in ordered steps, each tagged with its layer slot, from the case and
 * display window up to the needle and the lower console. The playback state and the pulse drive
 * the display glow, the lamps and the meter, while the case, window, scale and fixed lettering
 * depend on nothing in the frame. layer has to match paint: for each slot it names the area drawn
 * and the frame inputs behind it.
 */
#include "tuner/NeonFace.h"

#include "tuner/FaceAnatomy.h"

#include <QPainterPath>

using namespace faceAnatomy;
using Kind = RadioPlaybackState::Kind;

namespace {

// The scale runs from x 64 to 596 (64 + 532). Baseline, ticks and needleX share these values,
// which keeps the needle on the scale.
constexpr double dialOrigin = 64;
constexpr double dialWidth = 532;
constexpr double baselineY = 112;

const QColor cyan = rgbF(0, 0.90, 1);
const QColor pink = rgbF(1, 0.23, 0.50);
const QColor idleInk = rgb255(94, 107, 138);
const QColor dotOff = rgb255(74, 69, 63);

const QRectF caseRect {1, 1, 658, 318};
constexpr double caseRadius = 16;
// Used for the window's fill, its outline, the glow and the area of the moving slot, so a change
// here carries through to all four.
const QRectF windowRect {34, 46, 592, 122};
constexpr double windowRadius = 10;

// Has to stay below cyan, which it copies: objects at namespace scope are initialised in file
// order.
const ConsoleStyle consoleStyle {rgb255(239, 247, 255), cyan, rgb255(136, 153, 186), rgb255(71, 86, 120),
    rgb255(35, 44, 68), rgb255(18, 23, 38), cyan};

void paintCase(QPainter &painter)
{
    fillRoundedRect(painter, caseRect, caseRadius,
        linearGradient({0, 0}, {90, 320}, {rgb255(22, 27, 46), rgb255(14, 18, 32), rgb255(9, 12, 22)}));
    strokeRoundedRect(painter, caseRect, caseRadius,
        plainPen(linearGradient({0, 0}, {660, 320}, {withOpacity(cyan, 0.38), withOpacity(pink, 0.22)}), 1.2));
}

void paintScrews(QPainter &painter)
{
    // These are the top-left corners of 8-point boxes, not centres. The far ones end at 646 and
    // 306, which puts all four screws 14 points in from the edges of the 660 by 320 design.
    for (const QPointF corner : {QPointF(14, 14), QPointF(14, 298), QPointF(638, 14), QPointF(638, 298)}) {
        const QRectF screw(corner, QSizeF(8, 8));
        fillEllipse(painter, screw,
            linearGradient(screw.topLeft(), screw.bottomRight(), {rgb255(76, 91, 122), rgb255(23, 29, 46)}));
    }
}

void paintWindow(QPainter &painter)
{
    fillRoundedRect(painter, windowRect, windowRadius,
        linearGradient({0, 46}, {0, 168}, {rgb255(6, 10, 20), rgb255(9, 17, 34), rgb255(5, 8, 17)}));
    strokeRoundedRect(painter, windowRect, windowRadius,
        plainPen(linearGradient({34, 46}, {626, 168}, {withOpacity(cyan, 0.45), rgb255(34, 48, 77)}), 1.4));
}

// The display's state light: steady while playing, throbbing with the pulse while connecting, off otherwise.
void paintDisplayGlow(QPainter &painter, const TunerFrame &frame)
{
    if (!frame.state.isActive())
        return;
    // While connecting, the glow stays fainter than when playing: a pulse of 0.5 gives 0.04
    // against the steady 0.14.
    const double glow = frame.state.kind == Kind::playing ? 0.14 : frame.pulse * 0.08;
    fillRoundedRect(painter, windowRect, windowRadius,
        radialGradient({330, 107}, 10, 310, {withOpacity(cyan, glow), Qt::transparent}));
}

void paintLamp(QPainter &painter, const TunerFrame &frame)
{
    const bool active = frame.state.isActive();
    // A halo 3 points wider than the lamp on every side, drawn first so that the lamp lies over
    // it. At a pulse of 0.5 the halo has opacity 0.15 and the lamp 0.46.
    if (active)
        fillRoundedRect(painter, {469, 55, 62, 21}, 5, withOpacity(pink, frame.pulse * 0.3));
    fillRoundedRect(painter, {472, 58, 56, 15}, 3, active ? withOpacity(pink, frame.pulse * 0.92) : rgb255(34, 41, 61));
    drawText(painter, QStringLiteral("ON AIR"), mono(7.5, 1.3), {500, 65.5}, TextAnchor::centre,
        active ? QColor(Qt::white) : idleInk);
}

void paintStereo(QPainter &painter, const RadioPlaybackState &state)
{
    // Lit only while playing, whereas the ON AIR lamp lights for any active state.
    const bool playing = state.kind == Kind::playing;
    paintStereoDot(painter, {546, 65.5}, playing, cyan, dotOff);
    drawText(
        painter, QStringLiteral("STEREO"), mono(7.5, 1.2), {556, 65.5}, TextAnchor::leading, playing ? cyan : idleInk);
}

void paintMeter(QPainter &painter, const TunerFrame &frame)
{
    const int lit = litBars(frame.state, 8, 5, frame.pulse);
    for (int j = 0; j < 8; ++j) {
        // Position decides the colour: the first six bars are cyan, the last two pink, and bars
        // from `lit` upwards are dark.
        const QColor on = j < 6 ? cyan : pink;
        fillRoundedRect(painter, {100.0 + 10 * j, 143, 6.5, 8.5}, 1.2, j < lit ? on : rgb255(28, 37, 58));
    }
}

void paintNeedle(QPainter &painter, double x, const RadioPlaybackState &state)
{
    // The glow goes down before the line and the dot so that both stay crisp on top of it.
    if (state.isActive())
        paintNeedleGlow(painter, x, 6, 74, 60, withOpacity(pink, 0.38));
    painter.setPen(roundPen(pink, 2.3));
    painter.drawLine(QPointF(x, 74), QPointF(x, 134));
    fillEllipse(painter, circle({x, baselineY}, 6.8), Qt::white);
}

} // namespace

TunerFace::Shape NeonFace::caseShape() const
{
    return {caseRect, caseRadius};
}

TunerFace::LayerPlan NeonFace::layer(TunerLayer slot) const
{
    switch (slot) {
    case TunerLayer::body:
        // Neither state nor pulse is listed, because the glow that follows them has the moving
        // slot to itself.
        return {{{0, 0, designWidth, designHeight}}, FrameInput::console};
    case TunerLayer::moving:
        // The display glow follows the pulse; the scale lies over it in the dial slot.
        return {{windowRect}, FrameInput::state | FrameInput::pulse};
    case TunerLayer::dial:
        return {{{50, 57, 140, 16}, {55, 82, 554, 33}, {50, 140, 42, 14}}, {}};
    case TunerLayer::lamps:
        // One area holds the ON AIR halo and STEREO, the other the meter, whose last bar ends at x
        // 176.5, inside the limit of 179.
        return {{{467, 53, 130, 25}, {98, 141, 81, 13}}, FrameInput::state | FrameInput::pulse};
    case TunerLayer::readout:
        return {{{524, 137, 86, 20}}, FrameInput::readout};
    case TunerLayer::needle:
        // Measured from the needle's own x, with 7 points on either side to leave room for the
        // glow. The state is listed because the glow shows only while active.
        return {{{-7, 72, 14, 65}}, FrameInput::state};
    case TunerLayer::knob:
        // Frequency is enough here, since this face never puts a turning record in the knob's
        // place.
        return {{lowerConsole::knobBox()}, FrameInput::frequency};
    case TunerLayer::overlay:
        break;
    }
    return {};
}

double NeonFace::needleX(double freq) const
{
    return dialX(dialOrigin, dialWidth, freq);
}

void NeonFace::paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const
{
    // Clamped once for readout, needle and console, so all three show the same frequency.
    const double f = clampedFrequency(frame.freq);

    steps.still(TunerLayer::body, [&] { paintCase(painter); });
    steps.still(TunerLayer::body, [&] { paintScrews(painter); });
    steps.still(TunerLayer::body, [&] {
        drawText(painter, QStringLiteral("QUILLBRASSA  //  VFD-84"), mono(11, 3), {330, 27}, TextAnchor::centre, cyan);
    });
    steps.still(TunerLayer::body, [&] { paintWindow(painter); });
    // Must follow the window, whose opaque fill would cover the glow, and precede the scale and
    // lettering, which lie over it.
    steps(TunerLayer::moving, [&] { paintDisplayGlow(painter, frame); });
    steps.still(TunerLayer::dial, [&] {
        drawText(painter, QStringLiteral("FM STEREO  88\u2013108 MHz"), mono(8, 1.5), {52, 65}, TextAnchor::leading,
            withOpacity(cyan, 0.75));
    });
    steps(TunerLayer::lamps, [&] { paintLamp(painter, frame); });
    steps(TunerLayer::lamps, [&] { paintStereo(painter, frame.state); });
    steps.still(TunerLayer::dial, [&] {
        painter.setPen(roundPen(withOpacity(cyan, 0.35), 1));
        painter.drawLine(QPointF(dialOrigin, baselineY), QPointF(dialOrigin + dialWidth, baselineY));
    });
    steps.still(TunerLayer::dial, [&] {
        paintTicks(painter,
            {dialOrigin, dialWidth, baselineY, 98, 103.5, 107.5, roundPen(withOpacity(cyan, 0.9), 1.3),
                roundPen(withOpacity(cyan, 0.3), 0.8), mono(9.2, 0.6), 90, rgb255(220, 247, 255)});
    });
    steps.still(TunerLayer::dial, [&] {
        drawText(
            painter, QStringLiteral("SIGNAL"), mono(7.2, 1.4), {52, 147}, TextAnchor::leading, rgb255(112, 132, 168));
    });
    steps(TunerLayer::lamps, [&] { paintMeter(painter, frame); });
    steps(TunerLayer::readout, [&] {
        drawText(painter, readoutText(f), mono(11.5, 1.6), {606, 147}, TextAnchor::trailing, cyan);
    });
    steps(TunerLayer::needle, [&] { paintNeedle(painter, needleX(f), frame.state); });
    // With no record angle, the console shows the tuning knob whether or not the frame is moving.
    lowerConsole::paint(steps, painter, frame.console, consoleStyle, f, std::nullopt);
}
