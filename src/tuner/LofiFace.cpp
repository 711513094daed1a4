/*
 * Draws the lo-fi tuner face as an ordered run of steps, each tagged with the layer slot its
 * drawing belongs to. paint clamps the frequency once, then works from the case and glass up
 * through rain, scale, lamps and readout to the needle and the lower console. layer is the
 * counterpart of paint: it gives the area and the frame inputs for a slot, so a step that grows or
 * reads something new needs its slot's entry changed too. The dial constants are shared by
 * baseline, ticks and needleX, which keeps the needle on the scale.
 */
#include "tuner/LofiFace.h"

#include "tuner/FaceAnatomy.h"

#include <QPainterPath>
#include <cmath>

using namespace faceAnatomy;
using Kind = RadioPlaybackState::Kind;

namespace {

// The scale runs from x 66 to 594 (66 + 528). The baseline, the ticks and the needle take these
// same values, so they have to change together.
constexpr double dialOrigin = 66;
constexpr double dialWidth = 528;
constexpr double baselineY = 112;

const QColor vinylOrange = rgbF(1, 0.58, 0.42);
const QColor lilac = rgbF(0.70, 0.54, 1);
const QColor candleYellow = rgbF(1, 0.84, 0.44);

const QRectF caseRect {2, 2, 656, 316};
constexpr double caseRadius = 18;
// Lies 4 points inside the window that paintWindow fills, on all four sides: 38 against 34 on the
// left, 622 against 626 on the right. That margin is what remains visible of the window as a
// frame.
const QRectF glassRect {38, 49, 584, 114};
constexpr double glassRadius = 9;

// Built from vinylOrange, so it must stay below it: objects at namespace scope are initialised in
// the order they stand in the file.
const ConsoleStyle consoleStyle {rgb255(255, 243, 236), vinylOrange, rgb255(184, 176, 212), rgb255(43, 39, 54),
    rgb255(22, 20, 29), rgb255(13, 11, 18), vinylOrange};

void paintCase(QPainter &painter)
{
    fillRoundedRect(painter, caseRect, caseRadius,
        linearGradient({0, 0}, {120, 320}, {rgb255(40, 35, 60), rgb255(27, 24, 44), rgb255(19, 17, 32)}));
    strokeRoundedRect(painter, caseRect, caseRadius,
        plainPen(linearGradient({0, 0}, {660, 320}, {withOpacity(vinylOrange, 0.65), withOpacity(lilac, 0.55)}), 1.6));
}

void paintWindow(QPainter &painter)
{
    fillRoundedRect(painter, {34, 45, 592, 122}, 12, rgb255(14, 13, 26));
    strokeRoundedRect(painter, {34, 45, 592, 122}, 12,
        plainPen(
            linearGradient({34, 45}, {626, 167}, {withOpacity(vinylOrange, 0.75), withOpacity(lilac, 0.65)}), 1.8));
}

void paintGlass(QPainter &painter, const RadioPlaybackState &state)
{
    fillRoundedRect(painter, glassRect, glassRadius,
        linearGradient({0, 49}, {0, 163}, {rgb255(27, 23, 51), rgb255(42, 32, 68), rgb255(29, 25, 54)}));
    // The glow is the only part of the glass that depends on the playback state, and the reason
    // the body slot lists FrameInput::state.
    const double glow = state.kind == Kind::playing ? 0.28 : 0.14;
    fillRoundedRect(painter, glassRect, glassRadius,
        radialGradient({330, 120}, 10, 310, {withOpacity(vinylOrange, glow), Qt::transparent}));
}

// Rain falling at 85 points a second, each streak jumping back 140 points once it has fallen 140, and three notes
// rising a third of a cycle apart. Still, the streaks stand at their places for offset 0 and no note shows.
void paintRainAndNotes(QPainter &painter, const TunerFrame &frame)
{
    // A streak starts at y 40 and jumps back at 180, both outside the glass, which spans 49 to
    // 163, so the clip hides nearly all of the jump. The notes are drawn under the same clip.
    painter.setClipPath(roundedRectPath(glassRect, glassRadius));

    // `now` is about 8e8 s: every phase is reduced in double before it is drawn.
    const double fall = frame.moving ? frame.now * 85 : 0;
    painter.setPen(roundPen(withOpacity(lilac, 0.22), 1));
    for (int k = 0; k < 22; ++k) {
        // Since 73 * 8 = 584, the streaks share eight columns 73 points apart, from x 67 to 578.
        // Streaks 0, 8 and 16 all fall at x 67, but the 41-point stagger below keeps them apart:
        // at offset 0 they stand at y 40, 88 and 136.
        const double x = (73 * k) % 584 + 67;
        const double y = 40 + std::fmod(fall + 41 * k, 140);
        painter.drawLine(QPointF(x, y), QPointF(x - 5, y + 11));
    }
    if (!frame.moving)
        return;

    struct Note
    {
        double offset;
        QString text;
        double x;
    };
    const Note notes[] = {{0, QStringLiteral("\u266A"), 140}, {0.33, QStringLiteral("\u266B"), 305},
        {0.66, QStringLiteral("\u266A"), 470}};
    const TextStyle style {FaceFamily::notes, 14, QFont::Bold, 0};
    // Counted in cycles: at 0.45 a second, a note takes about 2.2 seconds to climb the glass.
    const double rise = frame.now * 0.45;
    for (const Note &note : notes) {
        // The fraction of the climb done, from 0 up to but not including 1. At u = 0.25 a note
        // stands 12 points right of its x at y 129, with opacity about 0.51.
        const double u = std::fmod(rise + note.offset, 1.0);
        // Half a sine wave fades the note in and out, with a peak of 0.72 halfway up. It is
        // invisible at both ends, so the jump from y 60 back to 152 does not show.
        const double opacity = std::sin(M_PI * u) * 0.72;
        if (opacity <= 0)
            continue;
        drawText(painter, note.text, style, {note.x + 12 * std::sin(2 * M_PI * u), 152 - 92 * u}, TextAnchor::centre,
            withOpacity(candleYellow, opacity));
    }
}

void paintLamp(QPainter &painter, const TunerFrame &frame)
{
    // The dim fill stays for any state that is neither playing nor connecting. While connecting,
    // the lilac follows the pulse; while playing, the lamp is steady.
    QColor fill = rgb255(59, 52, 84, 0.45);
    if (frame.state.kind == Kind::playing)
        fill = withOpacity(vinylOrange, 0.95);
    else if (frame.state.isConnecting())
        fill = withOpacity(lilac, frame.pulse * 0.75);
    fillRoundedRect(painter, {470, 58, 58, 16}, 8, fill);
    drawText(painter, QStringLiteral("ON AIR"), mono(7.2, 1.1), {499, 66}, TextAnchor::centre, Qt::white);
}

void paintStereo(QPainter &painter, const RadioPlaybackState &state)
{
    // Connecting counts as off here, unlike for the ON AIR lamp, which already glows then.
    const bool playing = state.kind == Kind::playing;
    paintStereoDot(painter, {547, 66}, playing, candleYellow, rgb255(74, 69, 63));
    drawText(painter, QStringLiteral("STEREO"), mono(7.5, 1.1), {557, 66}, TextAnchor::leading,
        playing ? candleYellow : rgb255(126, 118, 153));
}

void paintMeter(QPainter &painter, const TunerFrame &frame)
{
    const int lit = litBars(frame.state, 6, 4, frame.pulse);
    for (int j = 0; j < 6; ++j) {
        // The colour goes by position, not by level: bars 0 to 2 are orange, 3 and 4 yellow, 5
        // lilac. Bars from `lit` upwards take the dark fill.
        const QColor on = j < 3 ? vinylOrange : j < 5 ? candleYellow : lilac;
        fillRoundedRect(painter, {96.0 + 11 * j, 141, 7.5, 9}, 3, j < lit ? on : rgb255(52, 45, 77));
    }
}

void paintNeedle(QPainter &painter, double x)
{
    painter.setPen(roundPen(vinylOrange, 2.5));
    painter.drawLine(QPointF(x, 74), QPointF(x, 134));
    // Drawn after the line so that the dot covers it where it crosses the baseline.
    fillEllipse(painter, circle({x, baselineY}, 7.2), candleYellow);
}

} // namespace

TunerFace::Shape LofiFace::caseShape() const
{
    return {caseRect, caseRadius};
}

TunerFace::LayerPlan LofiFace::layer(TunerLayer slot) const
{
    switch (slot) {
    case TunerLayer::body:
        // While moving, the console shows the record's disc instead of the knob's body.
        return {{{0, 0, designWidth, designHeight}}, FrameInput::state | FrameInput::console | FrameInput::moving};
    case TunerLayer::moving:
        // The glass and the whole of every streak, though the glass trims them: a line that leaves the picture is
        // rasterised differently under a clip than one drawn whole.
        return {{{38, 39, 584, 153}}, FrameInput::moving | FrameInput::time};
    case TunerLayer::dial:
        return {{{52, 59, 130, 14}, {56, 82, 552, 33}, {52, 140, 34, 13}}, {}};
    case TunerLayer::lamps:
        // Two areas, one around ON AIR and STEREO and one around the meter. The meter's bars run
        // from x 96 to 158.5, inside the 94 to 161 given here.
        return {{{468, 54, 126, 24}, {94, 139, 67, 13}}, FrameInput::state | FrameInput::pulse};
    case TunerLayer::readout:
        return {{{526, 137, 82, 19}}, FrameInput::readout};
    case TunerLayer::needle:
        // The x range is measured from the needle itself, which is why it straddles 0 and no
        // frequency is listed. The line with its round caps spans about y 72.8 to 135.3, within 72
        // to 137.
        return {{{-5, 72, 10, 65}}, {}};
    case TunerLayer::knob:
        // Frequency serves the tuning knob; moving and time serve the record, whose angle paint
        // works out from them.
        return {{lowerConsole::knobBox()}, FrameInput::frequency | FrameInput::moving | FrameInput::time};
    case TunerLayer::overlay:
        break;
    }
    return {};
}

double LofiFace::needleX(double freq) const
{
    return dialX(dialOrigin, dialWidth, freq);
}

void LofiFace::paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const
{
    // The readout, the needle and the console all use this one clamped value, so they cannot
    // disagree about a frequency outside the band.
    const double f = clampedFrequency(frame.freq);
    // The record turns clockwise at 110 degrees a second while moving; otherwise the knob shows.
    const std::optional<double> recordAngle
        = frame.moving ? std::optional(std::fmod(frame.now * 110, 360)) : std::nullopt;

    // The steps passed to still read nothing from the frame, only constants. Drawing that depends
    // on the frame goes through the plain call instead.
    steps.still(TunerLayer::body, [&] { paintCase(painter); });
    steps.still(TunerLayer::body, [&] {
        drawText(painter, QStringLiteral("QUILLBRASSA  \u00B7  LO-FI VINYL CAF\u00C9"), mono(10.5, 2.6), {330, 26},
            TextAnchor::centre, candleYellow);
    });
    steps.still(TunerLayer::body, [&] { paintWindow(painter); });
    steps(TunerLayer::body, [&] { paintGlass(painter, frame.state); });
    // Comes after the glass and before the lettering and scale, so the rain falls behind them.
    steps(TunerLayer::moving, [&] { paintRainAndNotes(painter, frame); });
    steps.still(TunerLayer::dial, [&] {
        drawText(painter, QStringLiteral("VINYL FM  88\u2013108 MHz"), mono(8, 1.3), {54, 66}, TextAnchor::leading,
            withOpacity(candleYellow, 0.85));
    });
    steps(TunerLayer::lamps, [&] { paintLamp(painter, frame); });
    steps(TunerLayer::lamps, [&] { paintStereo(painter, frame.state); });
    steps.still(TunerLayer::dial, [&] {
        painter.setPen(roundPen(withOpacity(candleYellow, 0.4), 1.2));
        painter.drawLine(QPointF(dialOrigin, baselineY), QPointF(dialOrigin + dialWidth, baselineY));
    });
    steps.still(TunerLayer::dial, [&] {
        paintTicks(painter,
            {dialOrigin, dialWidth, baselineY, 98, 103.5, 107.5, roundPen(withOpacity(candleYellow, 0.9), 1.4),
                roundPen(withOpacity(lilac, 0.45), 0.85), mono(9.2, 0.5), 90, rgb255(248, 239, 230)});
    });
    steps.still(TunerLayer::dial, [&] {
        drawText(painter, QStringLiteral("LO-FI"), mono(7.2, 1.4), {54, 146}, TextAnchor::leading, lilac);
    });
    steps(TunerLayer::lamps, [&] { paintMeter(painter, frame); });
    steps(TunerLayer::readout, [&] {
        drawText(painter, readoutText(f), mono(10.8, 1.3), {604, 146}, TextAnchor::trailing, candleYellow);
    });
    steps(TunerLayer::needle, [&] { paintNeedle(painter, needleX(f)); });
    // An empty recordAngle asks for the knob, a value for the record turned to that angle. One
    // full turn takes about 3.3 seconds.
    lowerConsole::paint(
        steps, painter, frame.console, consoleStyle, f, recordAngle, lowerConsole::KnobBody::mayBeRecord);
}
