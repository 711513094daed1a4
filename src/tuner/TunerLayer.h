#pragma once

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <array>
#include <functional>
#include <optional>

// The tuner's painted layers, back to front. Each is its own item, repainted only when what it shows changes:
//   body     the case and everything that changes with the state or the console's texts
//   moving   window content that changes with the clock: the face's own motion, or a glow that follows the pulse
//            (none on some faces)
//   dial     scale, ticks and meter caption (faces without moving content paint it into the body)
//   lamps    status lamp, STEREO and the meter bars
//   readout  the frequency text
//   needle   the needle and its hub; the item moves, and repaints only for its place within a device pixel
//   overlay  glare over the glass
//   knob     the knob's notch (or what turns on a record)
enum class TunerLayer { body, moving, dial, lamps, readout, needle, overlay, knob };

inline constexpr std::array<TunerLayer, 8> tunerLayers {TunerLayer::body, TunerLayer::moving, TunerLayer::dial,
    TunerLayer::lamps, TunerLayer::readout, TunerLayer::needle, TunerLayer::overlay, TunerLayer::knob};

// A layer's still steps (those that read nothing of the frame) drawn once for one placement on the device, so a
// repaint of the layer only copies them. Owned by the layer's item.
struct StillCache
{
    const void *owner = nullptr;
    QTransform transform;
    QSize size;
    QImage image;
};

// Runs a face's drawing steps in the design's order, each tagged with the layer it belongs to: all of them for
// the whole face at once, or only those of one layer. Each step runs between save() and restore().
//
// A still step reads nothing of the frame. With a cache, a layer's still steps are all drawn, from the cache, where
// its first still step stands; a face marks a step still only where moving it there changes nothing (it overlaps
// no step of the layer between; the test of layers against the whole face holds this).
class FaceSteps
{
public:
    using Replay = std::function<void(const FaceSteps &, QPainter &)>;

    // Every step, or only those of `only`.
    FaceSteps(QPainter &painter, std::optional<TunerLayer> only);
    // Only those of `layer`, its still steps from `cache`; `replay` runs the face's steps again (to fill the cache),
    // and `owner` names what they draw.
    FaceSteps(QPainter &painter, TunerLayer layer, StillCache &cache, const void *owner, Replay replay);

    bool includes(TunerLayer layer) const { return !m_only || *m_only == layer; }

    template<typename Paint> void operator()(TunerLayer layer, Paint &&paint) const
    {
        if (includes(layer) && m_mode != Mode::stillOnly)
            run(paint);
    }

    template<typename Paint> void still(TunerLayer layer, Paint &&paint) const
    {
        if (!includes(layer))
            return;
        if (m_mode == Mode::cached)
            drawStill();
        else
            run(paint);
    }

    template<typename Paint> void stillIf(bool isStill, TunerLayer layer, Paint &&paint) const
    {
        if (isStill)
            still(layer, paint);
        else
            (*this)(layer, paint);
    }

private:
    enum class Mode { direct, cached, stillOnly };

    template<typename Paint> void run(Paint &paint) const
    {
        m_painter.save();
        paint();
        m_painter.restore();
    }
    // Draws the cache (made first when it is not for this placement), once per pass.
    void drawStill() const;

    QPainter &m_painter;
    std::optional<TunerLayer> m_only;
    Mode m_mode = Mode::direct;
    StillCache *m_cache = nullptr;
    const void *m_owner = nullptr;
    Replay m_replay;
    mutable bool m_stillDrawn = false;
};
