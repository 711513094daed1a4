#pragma once

#include "shell/theme/BrassaTheme.h"
#include "tuner/TunerFrame.h"
#include "tuner/TunerLayer.h"

#include <QList>
#include <QRectF>
#include <memory>

class QPainter;

// One theme's tuner face, drawn in the 660 x 320 design space. A face paints each of its steps into one layer slot;
// the view shows each slot as its own cached item, and `paintAll` draws every step at once in the design's order.
// Steps of different slots are drawn in slot order on screen, so a face puts into one slot only steps that do
// not overlap a step of another slot drawn between them (the test of layers against `paintAll` holds this). Steps
// that read nothing of the frame are marked still, and a repaint copies them (see FaceSteps).
//
// A new face: subclass, fill in the four functions, and return it from makeTunerFace for its theme. Its `paint`
// runs its steps through `steps(slot, ...)` (or `steps.still(slot, ...)`) in the design's order and ends with
// lowerConsole::paint. Content that moves with the clock goes into the moving slot with the inputs `moving` and
// `time` (a face reads `now` only while `moving`); the scale then gets the dial slot of its own.
class TunerFace
{
public:
    virtual ~TunerFace() = default;

    struct Shape
    {
        QRectF rect;
        double radius = 0;
    };

    // Where a layer draws and what it depends on. A slot without boxes is not used by the face. The needle's
    // boxes are relative to the needle's x, since its item moves with it.
    struct LayerPlan
    {
        QList<QRectF> boxes;
        FrameInputs inputs;
    };

    // The case's rounded rectangle, which the view's shadow follows.
    virtual Shape caseShape() const = 0;
    virtual LayerPlan layer(TunerLayer slot) const = 0;
    // The needle's x for a frequency (the face clamps it).
    virtual double needleX(double freq) const = 0;

    // The steps of one slot; with a cache, its still steps are drawn once per placement and copied after that.
    void paintLayer(TunerLayer slot, QPainter &painter, const TunerFrame &frame, StillCache *cache = nullptr) const;
    // The whole face in one pass.
    void paintAll(QPainter &painter, const TunerFrame &frame) const;

protected:
    // Runs every step of the face through `steps`, in the design's order.
    virtual void paint(const FaceSteps &steps, QPainter &painter, const TunerFrame &frame) const = 0;
};

// The face a theme draws.
std::shared_ptr<const TunerFace> makeTunerFace(BrassaTheme theme);
