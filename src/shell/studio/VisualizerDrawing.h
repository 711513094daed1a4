#pragma once

#include "audio/VisualizerMode.h"

#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <span>

class QPainter;

// The live visualizer's picture in a canvas of W × H pixels (origin top left, y downwards): a 24-band spectrum,
// two analogue VU meters or an oscilloscope trace. Live, it shows the studio controller's values; otherwise each
// mode's idle picture (low bars, needles at the start of the scale, a flat trace).
namespace visualizerDrawing {

inline constexpr int bandCount = 24;
inline constexpr int tracePointCount = 64;
// A band above this level is drawn in the hot colour.
inline constexpr float hotLevel = 0.78f;

struct Colors
{
    QColor accent; // bars, needles, the trace
    QColor secondaryAccent; // hot bars, the scale's red end, the trace's glow
    QColor primaryInk; // the scale's light ticks
    QColor subduedInk; // the meters' captions
};

// What one picture shows. The lists are read where they lie, never copied; entries past the end of a shorter
// list read 0.
struct Picture
{
    VisualizerMode mode = VisualizerMode::spectrum;
    bool live = false;
    std::span<const float> spectrum;
    float vuLeft = 0;
    float vuRight = 0;
    std::span<const float> waveform;
};

struct Bar
{
    QRectF rect;
    bool hot;
};

// 24 bars in 8-pixel margins with 3-pixel gaps, each at least 3 wide, on a baseline 6 above the bottom.
qreal barWidth(qreal canvasWidth);
std::array<Bar, bandCount> spectrumBars(QSizeF size, std::span<const float> spectrum, bool live);

// The two meter faces, left and right.
std::array<QRectF, 2> vuFaces(QSizeF size);
// The needle's pivot lies 10 below the face; the scale's radius fits the face.
QPointF vuPivot(const QRectF &face);
qreal vuRadius(const QRectF &face);
// From the face's bottom centre (2 above its edge) towards the scale: −135° at 0 (also below 0 and for NaN),
// −45° from 1 on.
QLineF vuNeedle(const QRectF &face, float level);

QPolygonF trace(QSizeF size, std::span<const float> waveform, bool live);

// Into a picture cleared to transparent (as a painted item's is): some layers are written rather than blended.
void paint(QPainter &painter, QSizeF size, const Picture &picture, const Colors &colors);

} // namespace visualizerDrawing
