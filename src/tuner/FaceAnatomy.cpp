/*
 * Turns frequencies into dial positions, knob angles and readout text, and supplies the gradients,
 * shapes and lettering the faces are drawn with. Position, angle and readout go through one clamp,
 * so needle, knob and figures agree even for a frequency outside the band. Measuring and drawing
 * text share one enlarged font, which keeps anchors exact. Some helpers leave their pen or brush
 * set on the painter, so code that draws after them must set its own; `drawText` restores what it
 * changes.
 */
#include "tuner/FaceAnatomy.h"

#include "shell/theme/BrassaFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace faceAnatomy {

namespace {

// Fonts are set this many times larger than drawn (Qt rounds pixel sizes to whole pixels).
constexpr double textScale = 16;

// Colour i of n goes to i / (n - 1), so three colours land on 0, 0.5 and 1. A single colour is put
// at 0, which avoids dividing by zero.
template<typename Colours> void setEvenStops(QGradient &gradient, const Colours &colours)
{
    const qsizetype count = qsizetype(colours.size());
    qsizetype i = 0;
    for (const QColor &colour : colours) {
        gradient.setColorAt(count > 1 ? double(i) / double(count - 1) : 0.0, colour);
        ++i;
    }
}

QString familyName(FaceFamily family)
{
    switch (family) {
    case FaceFamily::mono:
        return BrassaFonts::mono();
    case FaceFamily::rounded:
        return BrassaFonts::rounded();
    case FaceFamily::notes:
        return QStringLiteral("DejaVu Sans");
    case FaceFamily::text:
        break;
    }
    return BrassaFonts::text();
}

} // namespace

double clampedFrequency(double freq)
{
    return std::clamp(freq, lowestFrequency, highestFrequency);
}

// With origin 66 and width 528, 98 MHz lies halfway along: 66 + 10 / 20 x 528 = 330.
double dialX(double x0, double width, double freq)
{
    return x0 + (clampedFrequency(freq) - lowestFrequency) / (highestFrequency - lowestFrequency) * width;
}

// Multiples of 4 must be tested first, since they are even and would otherwise count as mid: 4 is
// major, 5 minor, 6 mid.
TickKind tickKind(int i)
{
    if (i % 4 == 0)
        return TickKind::major;
    return i % 2 == 1 ? TickKind::minor : TickKind::mid;
}

// Two ticks make one MHz, so tick 4 reads "90". The integer division is exact for even ticks only;
// 5 would read "90" too.
QString tickLabel(int i)
{
    return QString::number(88 + i / 2);
}

// With k = 4 a pulse of 0.5 gives 2 + 1 = 3 bars. The connecting count is not capped at `bars`, so
// k has to stay below it for pulses up to 1.
int litBars(const RadioPlaybackState &state, int bars, int k, double pulse)
{
    if (state.kind == RadioPlaybackState::Kind::playing)
        return bars;
    if (state.isConnecting())
        return int(std::lround(pulse * k)) + 1;
    return 0;
}

QString readoutText(double freq)
{
    return QString::number(clampedFrequency(freq), 'f', 1) + QStringLiteral(" MHz");
}

double knobAngle(double freq)
{
    return (clampedFrequency(freq) - lowestFrequency) * 14;
}

QColor rgb255(int r, int g, int b, double opacity)
{
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(opacity));
}

QColor rgbF(double r, double g, double b, double opacity)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// Scales the alpha the colour already has: 0.5 applied to a half-clear colour gives 0.25.
QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QPen plainPen(const QBrush &brush, double width)
{
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QPen roundPen(const QBrush &brush, double width)
{
    QPen pen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

QLinearGradient linearGradient(QPointF from, QPointF to, std::initializer_list<QColor> colours)
{
    QLinearGradient gradient(from, to);
    setEvenStops(gradient, colours);
    return gradient;
}

QRadialGradient radialGradient(
    QPointF centre, double startRadius, double endRadius, std::initializer_list<QColor> colours)
{
    return radialGradient(centre, startRadius, endRadius, QList<QColor>(colours));
}

QRadialGradient radialGradient(QPointF centre, double startRadius, double endRadius, const QList<QColor> &colours)
{
    // Qt's extended radial gradient runs from the focal circle to the centre circle; with both on one centre it
    // is the gradient whose stops are spread between the two radii.
    QRadialGradient gradient(centre, endRadius, centre, startRadius);
    // Stops are fractions of the way between the radii: with 12 and 320, the middle of three
    // colours falls at radius 166.
    setEvenStops(gradient, colours);
    return gradient;
}

QPainterPath roundedRectPath(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void fillRoundedRect(QPainter &painter, const QRectF &rect, double radius, const QBrush &brush)
{
    painter.fillPath(roundedRectPath(rect, radius), brush);
}

void strokeRoundedRect(QPainter &painter, const QRectF &rect, double radius, const QPen &pen)
{
    painter.strokePath(roundedRectPath(rect, radius), pen);
}

// The pen is switched off because drawEllipse would otherwise outline the shape with whatever pen
// the last step left.
void fillEllipse(QPainter &painter, const QRectF &rect, const QBrush &brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(rect);
}

QRectF circle(QPointF centre, double diameter)
{
    return {centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter};
}

TextStyle mono(double size, double tracking)
{
    return {FaceFamily::mono, size, QFont::DemiBold, tracking};
}

// Size 7.2 becomes 115 pixels and is drawn at 115 / 16 = 7.19, where an unscaled font would round
// to 7. Tracking is enlarged too, as absolute spacing is counted in the font's own pixels. Any
// user of this font must scale back by 16.
QFont faceFont(const TextStyle &style)
{
    QFont font(familyName(style.family));
    font.setPixelSize(int(std::lround(textScale * style.size)));
    font.setWeight(style.weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking * textScale);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Layers are drawn on clear textures, where only grey antialiasing exists; the whole face drawn at once
    // must look the same.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

double textAdvance(const QString &text, const TextStyle &style)
{
    return QFontMetricsF(faceFont(style)).horizontalAdvance(text) / textScale;
}

void drawText(
    QPainter &painter, const QString &text, const TextStyle &style, QPointF at, TextAnchor anchor, const QColor &colour)
{
    const QFont font = faceFont(style);
    const QFontMetricsF metrics(font);
    double x = at.x() * textScale;
    // Position and advance are both in enlarged units here, so no division is needed: centred text
    // moves left by half its advance, trailing text by all of it.
    if (anchor != TextAnchor::leading) {
        const double advance = metrics.horizontalAdvance(text);
        x -= anchor == TextAnchor::centre ? advance / 2 : advance;
    }
    const double baseline = at.y() * textScale + (metrics.ascent() - metrics.descent()) / 2;
    painter.save();
    painter.scale(1 / textScale, 1 / textScale);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(x, baseline), text);
    painter.restore();
}

void paintTicks(QPainter &painter, const TickStyle &style)
{
    // Ticks divide the width into 40 equal steps, which matches dialX at 0.5 MHz a step. From 104
    // over 400, tick 4 is at 144, just where dialX puts 90 MHz. Changing the tick count or the
    // band alone would part needle and scale.
    const auto tickX = [&style](int i) { return style.x0 + style.width * i / (tickCount - 1); };
    for (int i = 0; i < tickCount; ++i) {
        const TickKind kind = tickKind(i);
        const double top = kind == TickKind::major ? style.majorTop
            : kind == TickKind::mid                ? style.midTop
                                                   : style.minorTop;
        painter.setPen(kind == TickKind::major ? style.major : style.other);
        painter.drawLine(QPointF(tickX(i), top), QPointF(tickX(i), style.baselineY));
    }
    // The stride of 4 has to match the major rule in tickKind, or labels would stand over the
    // wrong ticks.
    for (int i = 0; i < tickCount; i += 4)
        drawText(painter, tickLabel(i), style.label, {tickX(i), style.labelY}, TextAnchor::centre, style.labelColour);
}

void paintStereoDot(QPainter &painter, QPointF centre, bool lit, const QColor &litColour, const QColor &unlitColour)
{
    // The glow goes down first so that the dot covers its middle. Its circle of diameter 20 ends
    // at the gradient's outer radius 10, where the colour has faded out.
    if (lit)
        fillEllipse(painter, circle(centre, 20),
            radialGradient(centre, 1, 10, {withOpacity(litColour, 0.55), Qt::transparent}));
    fillEllipse(painter, circle(centre, 5.6), lit ? litColour : unlitColour);
}

void paintGlare(QPainter &painter, const QPolygonF &polygon, QPointF from, QPointF to, double opacity)
{
    QPainterPath glare;
    glare.addPolygon(polygon);
    glare.closeSubpath();
    // Qt blends gradient colours premultiplied by default, so white fades to transparent without
    // greying on the way.
    painter.fillPath(glare, linearGradient(from, to, {rgbF(1, 1, 1, opacity), Qt::transparent}));
}

void paintNeedleGlow(QPainter &painter, double x, double halfWidth, double top, double height, const QColor &colour)
{
    painter.fillRect(QRectF(x - halfWidth, top, 2 * halfWidth, height),
        linearGradient({x - halfWidth, 0}, {x + halfWidth, 0}, {Qt::transparent, colour, Qt::transparent}));
}

} // namespace faceAnatomy
