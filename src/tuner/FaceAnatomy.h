#pragma once

#include "engine/RadioPlaybackState.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <initializer_list>

class QPainter;

// What every tuner face shares: the dial mapping, ticks, meter and readout rules, and the drawing helpers the faces
// paint with. All of it works in the faces' 660 x 320 design space.
namespace faceAnatomy {

inline constexpr double designWidth = 660;
inline constexpr double designHeight = 320;
inline constexpr double lowestFrequency = 88;
inline constexpr double highestFrequency = 108;
inline constexpr int tickCount = 41;

// The frequency the dial, readout and knob show: `freq` held inside 88 to 108 MHz.
double clampedFrequency(double freq);
// Where the dial of origin x0 and width `width` puts `freq` (clamped first).
double dialX(double x0, double width, double freq);

enum class TickKind { major, mid, minor };
// Tick i of 0 to 40, one per 0.5 MHz: major every 2 MHz, minor on the odd ones, mid between.
TickKind tickKind(int i);
// The label of a major tick ("88" to "108").
QString tickLabel(int i);

// Lit bars of an n-bar meter: all while playing, round(pulse x k) + 1 while connecting or reconnecting, else none.
int litBars(const RadioPlaybackState &state, int bars, int k, double pulse);

// "96.5 MHz": the clamped frequency with one decimal, written the same under every locale.
QString readoutText(double freq);
// The tuning knob's turn in degrees, clockwise: 0 at 88 MHz, 280 at 108 MHz.
double knobAngle(double freq);

// sRGB colours as the faces write them: k/255 components, or fractions, with an opacity.
QColor rgb255(int r, int g, int b, double opacity = 1.0);
QColor rgbF(double r, double g, double b, double opacity = 1.0);
QColor withOpacity(QColor colour, double opacity);

// A stroke with flat ends and mitred corners (limit 10); the dial's lines use round ends and joins.
QPen plainPen(const QBrush &brush, double width);
QPen roundPen(const QBrush &brush, double width);

// A linear gradient with evenly spaced stops (two: 0 and 1; three: 0, 0.5 and 1).
QLinearGradient linearGradient(QPointF from, QPointF to, std::initializer_list<QColor> colours);
// A radial gradient about `centre` whose first stop lies on the circle of `startRadius` and last on `endRadius`.
QRadialGradient radialGradient(
    QPointF centre, double startRadius, double endRadius, std::initializer_list<QColor> colours);
QRadialGradient radialGradient(QPointF centre, double startRadius, double endRadius, const QList<QColor> &colours);

// The outline of a rectangle with corners rounded by `radius`.
QPainterPath roundedRectPath(const QRectF &rect, double radius);
void fillRoundedRect(QPainter &painter, const QRectF &rect, double radius, const QBrush &brush);
void strokeRoundedRect(QPainter &painter, const QRectF &rect, double radius, const QPen &pen);
void fillEllipse(QPainter &painter, const QRectF &rect, const QBrush &brush);
// A circle of `diameter` about `centre`.
QRectF circle(QPointF centre, double diameter);

// Text on the faces. Sizes are design points: Qt draws whole pixel sizes only, so the font is set 16 times larger
// and drawn under a 1/16 scale, which rasterises the glyphs at the exact size. `notes` is DejaVu Sans, the one
// bundled face that draws both ♪ and ♫ with the pen (the emoji face draws in colour).
enum class FaceFamily { text, mono, rounded, notes };
enum class TextAnchor { leading, centre, trailing };

struct TextStyle
{
    FaceFamily family = FaceFamily::text;
    double size = 10;
    QFont::Weight weight = QFont::Normal;
    double tracking = 0;
};

// The faces' usual label: monospaced, semibold.
TextStyle mono(double size, double tracking);

// The 16-times font of a style.
QFont faceFont(const TextStyle &style);
// The text's advance in design points, tracking included.
double textAdvance(const QString &text, const TextStyle &style);
// Draws one line with its anchor point at `at`: the left edge, centre or right edge horizontally, and vertically
// centred, which puts the baseline at y + (ascent - descent) / 2.
void drawText(QPainter &painter, const QString &text, const TextStyle &style, QPointF at, TextAnchor anchor,
    const QColor &colour);

// A dial's 41 ticks, each from its kind's top down to the baseline, and the major ticks' labels.
struct TickStyle
{
    double x0 = 0;
    double width = 0;
    double baselineY = 0;
    double majorTop = 0;
    double midTop = 0;
    double minorTop = 0;
    QPen major;
    // Mid and minor ticks.
    QPen other;
    TextStyle label;
    double labelY = 0;
    QColor labelColour;
};
void paintTicks(QPainter &painter, const TickStyle &style);

// The STEREO dot of diameter 5.6 about `centre`; lit, it has a soft glow of its colour (0.55, radii 1 to 10) behind.
void paintStereoDot(QPainter &painter, QPointF centre, bool lit, const QColor &litColour, const QColor &unlitColour);

// A glare over the glass: the closed polygon, white fading from `opacity` at `from` to clear at `to`.
void paintGlare(QPainter &painter, const QPolygonF &polygon, QPointF from, QPointF to, double opacity);

// The band of glow behind a needle at x: clear, `colour`, clear across [x - halfWidth, x + halfWidth].
void paintNeedleGlow(QPainter &painter, double x, double halfWidth, double top, double height, const QColor &colour);

} // namespace faceAnatomy
