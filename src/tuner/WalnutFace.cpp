/*
 * Paints the walnut tuner face in fixed design coordinates, as a series of small steps that each
 * name the layer they belong to. paint() lists the steps from back to front, while layer() tells
 * which areas a layer covers and which frame inputs it depends on. The two have to change
 * together: a step that reads another part of the frame, or paints outside its layer's boxes,
 * needs a matching entry there. The baseline, the ticks and the needle share the dial constants,
 * which keeps them aligned.
 */
#include "tuner/WalnutFace.h"

#include "tuner/FaceAnatomy.h"

#include <QPainterPath>
#include <cmath>

using namespace faceAnatomy;

namespace {

// The scale runs from x = 68 to 68 + 524 = 592, inside the glass, which paintGlass fills from 42
// to 618.
constexpr double dialOrigin = 68;
constexpr double dialWidth = 524;
constexpr double baselineY = 114;

const QColor inkBrown = rgb255(74, 51, 28);
const QColor darkBrown = rgb255(43, 27, 14);
const QColor tickBrown = rgb255(58, 38, 20);
const QColor stereoGreen = rgbF(0.26, 0.90, 0.48);
const QColor dotOff = rgb255(74, 69, 63);

const QRectF caseRect {1, 1, 658, 318};
constexpr double caseRadius = 18;

const ConsoleStyle consoleStyle {rgb255(248, 240, 227), rgb255(232, 194, 122), rgb255(173, 157, 136),
    rgb255(242, 216, 155), rgb255(184, 142, 70), rgb255(109, 79, 33), rgb255(38, 23, 10)};

// Case, grain clipped to the case, outline. The 42 grain curves cost several milliseconds: a still step.
void paintCase(QPainter &painter)
{
    const QSize deviceSize(painter.device()->width(), painter.device()->height());
    const QPainterPath shape = roundedRectPath(caseRect, caseRadius);
    painter.fillPath(
        shape, linearGradient({0, 0}, {80, 320}, {rgb255(109, 65, 35), rgb255(74, 43, 22), rgb255(49, 27, 13)}));

    // The grain goes into a layer of its own, trimmed to the case with an antialiased edge.
    QImage grain(deviceSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before the lines are blended
    // into it.
    grain.fill(Qt::transparent);
    {
        // The inner scope ends this painter before drawImage reads the image.
        QPainter lines(&grain);
        lines.setRenderHint(QPainter::Antialiasing);
        // deviceTransform() includes the device pixel ratio, so the curves land on the same pixels
        // here as they would on the painter's own device.
        lines.setTransform(painter.deviceTransform());
        for (int i = 0; i < 42; ++i) {
            const double y = 6 + 7.6 * i;
            const double t = 3 * std::sin(0.7 * i);
            QPainterPath curve({0, y});
            curve.cubicTo({220, y - 1.4 * t}, {440, y + 1.2 * t}, {660, y + t});
            const QColor colour = i % 3 == 0 ? rgbF(0, 0, 0, 0.18) : rgb255(184, 126, 78, 0.09);
            lines.strokePath(curve, plainPen(colour, i % 5 == 0 ? 1.8 : 1.0));
        }
        // DestinationIn keeps the lines only where the shape covers them, so the black counts for
        // its alpha alone. This trims the line ends, which run from 0 to 660 while the case spans
        // 1 to 659.
        lines.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lines.fillPath(shape, Qt::black);
    }
    painter.save();
    const double ratio = painter.device()->devicePixelRatio();
    // Replaces the design transform instead of adding to it. The scale cancels the device pixel
    // ratio, so one grain pixel covers one device pixel; restore() then brings the design
    // coordinates back for the outline.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(QPointF(0, 0), grain);
    painter.restore();

    painter.strokePath(
        shape, plainPen(linearGradient({0, 0}, {0, 320}, {rgb255(216, 176, 116, 0.55), rgbF(0, 0, 0, 0.65)}), 1.4));
}

// Factor for the glass colours. Outside playing and connecting it is 0.62, which takes the red
// part of the centre colour from 0.99 down to about 0.61.
double glassBrightness(const RadioPlaybackState &state)
{
    if (state.kind == RadioPlaybackState::Kind::playing)
        return 1.0;
    return state.isConnecting() ? 0.85 : 0.62;
}

void paintPlate(QPainter &painter)
{
    fillRoundedRect(
        painter, {20, 18, 620, 284}, 12, linearGradient({0, 18}, {0, 302}, {rgb255(30, 24, 20), rgb255(21, 17, 14)}));
    strokeRoundedRect(painter, {20, 18, 620, 284}, 12,
        plainPen(linearGradient({20, 18}, {640, 302}, {rgb255(201, 162, 99, 0.5), rgb255(90, 67, 38, 0.6)}), 1.2));
}

void paintWindow(QPainter &painter)
{
    fillRoundedRect(painter, {38, 49, 584, 118}, 10, rgb255(43, 30, 18));
    strokeRoundedRect(painter, {38, 49, 584, 118}, 10,
        plainPen(
            linearGradient({38, 49}, {622, 167}, {rgb255(229, 198, 137), rgb255(124, 94, 48), rgb255(212, 177, 110)}),
            2));
}

void paintGlass(QPainter &painter, const RadioPlaybackState &state)
{
    const double b = glassBrightness(state);
    fillRoundedRect(painter, {42, 53, 576, 110}, 7,
        radialGradient({330, 108}, 15, 310,
            {rgbF(0.99 * b, 0.94 * b, 0.80 * b), rgbF(0.92 * b, 0.81 * b, 0.59 * b),
                rgbF(0.78 * b, 0.63 * b, 0.40 * b)}));
}

void paintLamp(QPainter &painter, const TunerFrame &frame)
{
    // Unlit colour, kept unless the radio is playing or connecting. While connecting the opacity
    // follows the pulse: a pulse of 0.8 gives 0.6.
    QColor fill = rgb255(140, 120, 91, 0.35);
    if (frame.state.kind == RadioPlaybackState::Kind::playing)
        fill = rgb255(200, 50, 38, 0.95);
    else if (frame.state.isConnecting())
        fill = rgb255(184, 115, 36, frame.pulse * 0.75);
    fillRoundedRect(painter, {474, 61, 56, 16}, 3, fill);
    drawText(painter, QStringLiteral("ON AIR"), {FaceFamily::mono, 7.5, QFont::DemiBold, 1.2}, {502, 69},
        TextAnchor::centre, frame.state.isActive() ? QColor(Qt::white) : inkBrown);
}

void paintStereo(QPainter &painter, const RadioPlaybackState &state)
{
    paintStereoDot(painter, {547, 69}, state.kind == RadioPlaybackState::Kind::playing, stereoGreen, dotOff);
    drawText(painter, QStringLiteral("STEREO"), {FaceFamily::mono, 7.5, QFont::DemiBold, 1.1}, {557, 69},
        TextAnchor::leading, rgb255(59, 40, 22));
}

void paintMeter(QPainter &painter, const TunerFrame &frame)
{
    const int lit = litBars(frame.state, 5, 3, frame.pulse);
    const QColor unlit = rgb255(138, 118, 86, 0.45);
    // Bars below `lit` are coloured: with lit = 3, bars 0 to 2 are orange and the rest stay dim,
    // so the green one needs all five. The last bar ends at 104 + 44 + 7.5 = 155.5, inside the
    // lamps box, which ends at 158.
    for (int j = 0; j < 5; ++j) {
        const QColor on = j == 4 ? rgb255(43, 142, 68) : rgb255(184, 98, 30);
        fillRoundedRect(painter, {104.0 + 11 * j, 142, 7.5, 8}, 1.5, j < lit ? on : unlit);
    }
}

void paintNeedle(QPainter &painter, double x)
{
    // The round caps add 1.25 at each end, so the line covers 74.75 to 137.25, within the needle
    // layer's 73 to 139. The hub is centred on 110.4 + 3.6 = 114, the baseline.
    painter.setPen(roundPen(rgb255(204, 40, 30), 2.5));
    painter.drawLine(QPointF(x, 76), QPointF(x, 136));
    fillEllipse(painter, {x - 3.6, 110.4, 7.2, 7.2}, darkBrown);
}

} // namespace

TunerFace::Shape WalnutFace::caseShape() const
{
    return {caseRect, caseRadius};
}

TunerFace::LayerPlan WalnutFace::layer(TunerLayer slot) const
{
    switch (slot) {
    case TunerLayer::body:
        // The glass changes with the state and the lower console with its content, so the body
        // depends on both.
        return {{{0, 0, designWidth, designHeight}}, FrameInput::state | FrameInput::console};
    case TunerLayer::lamps:
        // The first box holds the ON AIR lamp and the STEREO light, the second the meter bars.
        return {{{472, 57, 124, 24}, {102, 140, 56, 12}}, FrameInput::state | FrameInput::pulse};
    case TunerLayer::readout:
        return {{{524, 136, 82, 20}}, FrameInput::readout};
    case TunerLayer::needle:
        // This box lies around x = 0, not at a place on the dial, and names no inputs. Its 5 units
        // to either side leave room for the hub's radius of 3.6.
        return {{{-5, 73, 10, 66}}, {}};
    case TunerLayer::overlay:
        return {{{43, 54, 203, 108}}, {}};
    case TunerLayer::knob:
        return {{lowerConsole::knobBox()}, FrameInput::frequency};
    case TunerLayer::moving:
    // No moving content: the scale is painted with the body.
    case TunerLayer::dial:
        break;
    }
    return {};
}

double WalnutFace::needleX(double freq) const
{
    return dialX(dialOrigin, dialWidth, freq);
}

void WalnutFace::paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const
{
    const TextStyle header {FaceFamily::mono, 11.5, QFont::DemiBold, 3.4};
    const TextStyle caption {FaceFamily::mono, 8.2, QFont::DemiBold, 1.4};
    const TextStyle meterCaption {FaceFamily::mono, 7.2, QFont::DemiBold, 1.3};
    const TextStyle readout {FaceFamily::mono, 10.2, QFont::DemiBold, 1.2};
    // The readout, the needle and the lower console share this clamped value, so they agree even
    // when frame.freq lies outside the dial.
    const double f = clampedFrequency(frame.freq);

    // The four still steps read nothing from the frame.
    steps.still(TunerLayer::body, [&] { paintCase(painter); });
    steps.still(TunerLayer::body, [&] { paintPlate(painter); });
    steps.still(TunerLayer::body, [&] {
        drawText(painter, QStringLiteral("QUILLBRASSA"), header, {330, 34}, TextAnchor::centre, rgb255(232, 202, 147));
    });
    steps.still(TunerLayer::body, [&] { paintWindow(painter); });
    // The glass depends on the state. The captions, baseline and ticks after it are fixed, but
    // they lie on the glass and so have to be painted after it.
    steps(TunerLayer::body, [&] { paintGlass(painter, frame.state); });
    steps(TunerLayer::body, [&] {
        drawText(painter, QStringLiteral("FM  88 \u2013 108 MHz"), caption, {58, 69}, TextAnchor::leading, inkBrown);
    });
    steps(TunerLayer::lamps, [&] { paintLamp(painter, frame); });
    steps(TunerLayer::lamps, [&] { paintStereo(painter, frame.state); });
    steps(TunerLayer::body, [&] {
        painter.setPen(roundPen(withOpacity(inkBrown, 0.65), 1.2));
        painter.drawLine(QPointF(dialOrigin, baselineY), QPointF(dialOrigin + dialWidth, baselineY));
    });
    steps(TunerLayer::body, [&] {
        paintTicks(painter,
            {dialOrigin, dialWidth, baselineY, 100, 105, 109, roundPen(withOpacity(tickBrown, 0.9), 1.4),
                roundPen(withOpacity(tickBrown, 0.45), 0.85), {FaceFamily::mono, 9.5, QFont::DemiBold, 0.5}, 92,
                darkBrown});
    });
    steps(TunerLayer::body, [&] {
        drawText(painter, QStringLiteral("SIGNAL"), meterCaption, {58, 146}, TextAnchor::leading, inkBrown);
    });
    steps(TunerLayer::lamps, [&] { paintMeter(painter, frame); });
    steps(TunerLayer::readout, [&] {
        drawText(painter, readoutText(f), readout, {602, 146}, TextAnchor::trailing, darkBrown);
    });
    steps(TunerLayer::needle, [&] { paintNeedle(painter, needleX(f)); });
    steps(TunerLayer::overlay, [&] {
        paintGlare(painter, QPolygonF({{44, 55}, {245, 55}, {185, 161}, {44, 161}}), {44, 55}, {220, 161}, 0.22);
    });
    lowerConsole::paint(steps, painter, frame.console, consoleStyle, f, std::nullopt);
}
