/*
 * Copies only the chosen inputs into a default key, so changes in the others leave two keys equal.
 */
#include "tuner/TunerFrame.h"

#include "tuner/FaceAnatomy.h"

LayerKey layerKey(const TunerFrame &frame, FrameInputs inputs)
{
    LayerKey key;
    if (inputs.testFlag(FrameInput::state))
        key.frame.state = frame.state;
    if (inputs.testFlag(FrameInput::pulse))
        key.frame.pulse = frame.pulse;
    // Clamped, so frequencies beyond the same end of the scale give equal keys.
    if (inputs.testFlag(FrameInput::frequency))
        key.frame.freq = faceAnatomy::clampedFrequency(frame.freq);
    if (inputs.testFlag(FrameInput::readout))
        key.readout = faceAnatomy::readoutText(frame.freq);
    if (inputs.testFlag(FrameInput::moving))
        key.frame.moving = frame.moving;
    // While nothing moves, the time stays 0 and forces no repaint.
    if (inputs.testFlag(FrameInput::time) && frame.moving)
        key.frame.now = frame.now;
    if (inputs.testFlag(FrameInput::console))
        key.frame.console = frame.console;
    return key;
}
