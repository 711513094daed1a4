#pragma once

#include <QPainter>
#include <array>
#include <optional>

// The tuner's painted layers, back to front. Each is its own item, repainted only when what it shows changes:
//   body     the case and everything that changes with the state or the console's texts
//   moving   window content that moves with the clock (none on some faces)
//   dial     scale, ticks and meter caption (faces without moving content paint it into the body)
//   lamps    status lamp, STEREO and the meter bars
//   readout  the frequency text
//   needle   the needle and its hub; the item moves, the picture stays
//   overlay  glare over the glass
//   knob     the knob's notch (or what turns on a record)
enum class TunerLayer { body, moving, dial, lamps, readout, needle, overlay, knob };

inline constexpr std::array<TunerLayer, 8> tunerLayers {TunerLayer::body, TunerLayer::moving, TunerLayer::dial,
    TunerLayer::lamps, TunerLayer::readout, TunerLayer::needle, TunerLayer::overlay, TunerLayer::knob};

// Runs a face's drawing steps in the design's order, each tagged with the layer it belongs to: all of them for
// the whole face at once, or only those of one layer. Each step runs between save() and restore().
class FaceSteps
{
public:
    FaceSteps(QPainter &painter, std::optional<TunerLayer> only)
        : m_painter(painter)
        , m_only(only)
    {
    }

    bool includes(TunerLayer layer) const { return !m_only || *m_only == layer; }

    template<typename Paint> void operator()(TunerLayer layer, Paint &&paint) const
    {
        if (!includes(layer))
            return;
        m_painter.save();
        paint();
        m_painter.restore();
    }

private:
    QPainter &m_painter;
    std::optional<TunerLayer> m_only;
};
