#pragma once

#include "engine/RadioPlaybackState.h"
#include "engine/RadioStation.h"
#include "tuner/TunerConsole.h"

#include <QFlags>
#include <QString>

// Everything one frame of the tuner shows, as the faces read it.
struct TunerFrame
{
    RadioPlaybackState state;
    // 0.45 to 1 while connecting or reconnecting, exactly 1 otherwise.
    double pulse = 1.0;
    // The frequency the needle shows (the glide or the roulette sweep), not yet clamped.
    double freq = RadioStation::noStationFrequency;
    // Playing with reduce motion off: the faces' own clock-driven motion runs (rain, bars, cones, the record).
    bool moving = false;
    // Seconds since 2001-01-01 UTC. Faces read it only while `moving`.
    double now = 0;
    ConsoleContent console;

    bool operator==(const TunerFrame &) const = default;
};

// What of a frame a layer's picture depends on. A layer is repainted when one of its inputs changes, and only then.
enum class FrameInput : unsigned {
    state = 0x01,
    pulse = 0x02,
    frequency = 0x04, // the clamped frequency (the knob)
    readout = 0x08, // the readout's text only
    moving = 0x10,
    time = 0x20, // `now`, compared only while moving
    console = 0x40,
};
Q_DECLARE_FLAGS(FrameInputs, FrameInput)
Q_DECLARE_OPERATORS_FOR_FLAGS(FrameInputs)

// The part of a frame that a layer with these inputs shows; two frames with equal keys paint the same layer.
struct LayerKey
{
    TunerFrame frame;
    QString readout;

    bool operator==(const LayerKey &) const = default;
};

LayerKey layerKey(const TunerFrame &frame, FrameInputs inputs);
