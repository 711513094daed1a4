/*
 * Draws an amplifier dial at fixed places in the design space, taking its width, words and colours
 * from the struct. `paint` hands over the drawing steps from bottom to top, each under a layer,
 * while `layer` states the rectangles that layer covers and the frame inputs it depends on. The
 * two must agree: a step that is moved, enlarged or made to read another input needs its plan
 * changed as well.
 */
#include "tuner/AmpDial.h"

#include "tuner/FaceAnatomy.h"

#include <QPainter>

using namespace faceAnatomy;

namespace {

constexpr double dialOrigin = 104;
constexpr double baselineY = 112;

const TextStyle captionStyle = mono(8, 1.4);
const TextStyle lampStyle = mono(7.2, 1);
const TextStyle stereoStyle = mono(7.5, 1.1);
const TextStyle meterCaptionStyle = mono(7.2, 1.4);
const TextStyle readoutStyle = mono(10.6, 1.2);

bool isPlaying(const RadioPlaybackState &state)
{
    return state.kind == RadioPlaybackState::Kind::playing;
}

void paintLamp(QPainter &painter, const AmpDial &dial, const TunerFrame &frame)
{
    const bool playing = isPlaying(frame.state);
    QColor fill = dial.lampIdle;
    if (playing)
        fill = dial.lampPlaying;
    else if (frame.state.isConnecting())
        fill = withOpacity(dial.lampPulsing, frame.pulse * 0.8);
    fillRoundedRect(painter, {470, 54, 58, 16}, dial.lampRadius, fill);
    // While connecting only the fill pulses; the word stays STANDBY in the idle ink until playback
    // starts.
    drawText(painter, playing ? dial.lampWordPlaying : QStringLiteral("STANDBY"), lampStyle, {499, 62},
        TextAnchor::centre, playing ? dial.lampWordPlayingInk : dial.lampWordIdleInk);
}

void paintStereo(QPainter &painter, const AmpDial &dial, const RadioPlaybackState &state)
{
    const bool playing = isPlaying(state);
    paintStereoDot(painter, {547, 62}, playing, dial.stereoLit, rgb255(74, 69, 63));
    drawText(painter, QStringLiteral("STEREO"), stereoStyle, {557, 62}, TextAnchor::leading,
        playing ? dial.stereoLit : dial.stereoWordIdleInk);
}

void paintMeter(QPainter &painter, const AmpDial &dial, const TunerFrame &frame)
{
    // With a factor of 4, a pulse from 0 to 1 lights 1 to 5 bars while connecting, so the sixth
    // lights only when playing.
    const int lit = litBars(frame.state, 6, 4, frame.pulse);
    for (int j = 0; j < 6; ++j)
        fillRoundedRect(painter, {138.0 + 11 * j, 141, 7.5, 9}, 1.5, j < lit ? dial.meterLit[j] : dial.meterUnlit);
}

void paintNeedle(QPainter &painter, const AmpDial &dial, double x)
{
    painter.setPen(roundPen(dial.needle, 2.5));
    painter.drawLine(QPointF(x, 74), QPointF(x, 134));
    fillEllipse(painter, circle({x, baselineY}, 7.6), dial.hub);
}

} // namespace

// At width 400, 96.5 MHz gives 104 + 8.5 / 20 x 400 = 274.
double AmpDial::needleX(double freq) const
{
    return dialX(dialOrigin, width, freq);
}

TunerFace::LayerPlan AmpDial::layer(TunerLayer slot, const QRectF &moving) const
{
    const double end = dialOrigin + width;
    switch (slot) {
    case TunerLayer::body:
        return {{{0, 0, designWidth, designHeight}}, FrameInput::state | FrameInput::console};
    case TunerLayer::moving:
        return {{moving}, FrameInput::moving | FrameInput::time};
    case TunerLayer::dial:
        // Caption; scale with its labels; meter caption.
        return {{{76, 55, 118, 14}, {dialOrigin - 10, 83, width + 20, 31}, {102, 140, 24, 12}}, {}};
    case TunerLayer::lamps:
        return {{{468, 50, 128, 24}, {136, 139, 66, 13}}, FrameInput::state | FrameInput::pulse};
    case TunerLayer::readout:
        // The readout ends at the dial's right end and grows leftwards, so the box follows the
        // width: 424 to 508 when it is 400.
        return {{{end - 80, 136, 84, 20}}, FrameInput::readout};
    case TunerLayer::needle:
        // Measured from the needle's own x, not from the face's edge. The hub reaches 3.8 to each
        // side and the round-capped line runs from 72.75 to 135.25, so both fit inside. The inputs
        // are empty because the drawing is the same at every frequency and only its place changes.
        return {{{-5, 72, 10, 65}}, {}};
    case TunerLayer::knob:
        return {{lowerConsole::knobBox()}, FrameInput::frequency};
    case TunerLayer::overlay:
        break;
    }
    return {};
}

void AmpDial::paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const
{
    steps.still(TunerLayer::dial, [&] {
        drawText(painter, caption, captionStyle, {78, 62}, TextAnchor::leading, captionInk);
    });
    steps(TunerLayer::lamps, [&] { paintLamp(painter, *this, frame); });
    steps(TunerLayer::lamps, [&] { paintStereo(painter, *this, frame.state); });
    steps.still(TunerLayer::dial, [&] {
        painter.setPen(baseline);
        painter.drawLine(QPointF(dialOrigin, baselineY), QPointF(dialOrigin + width, baselineY));
    });
    steps.still(TunerLayer::dial, [&] {
        // Major, mid and minor ticks rise 14, 8.5 and 4.5 above the baseline.
        paintTicks(painter,
            {dialOrigin, width, baselineY, 98, 103.5, 107.5, majorTick, otherTick, mono(9, 0.4), 90, labelInk});
    });
    steps.still(TunerLayer::dial, [&] {
        drawText(painter, meterCaption, meterCaptionStyle, {104, 146}, TextAnchor::leading, captionInk);
    });
    steps(TunerLayer::lamps, [&] { paintMeter(painter, *this, frame); });
    steps(TunerLayer::readout, [&] {
        drawText(painter, readoutText(frame.freq), readoutStyle, {dialOrigin + width, 146}, TextAnchor::trailing,
            readoutInk);
    });
    steps(TunerLayer::needle, [&] { paintNeedle(painter, *this, needleX(frame.freq)); });
}
