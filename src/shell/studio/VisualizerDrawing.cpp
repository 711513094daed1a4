#include "VisualizerDrawing.h"

#include "shell/theme/BrassaFonts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace visualizerDrawing {

namespace {

float valueAt(std::span<const float> values, std::size_t index)
{
    return index < values.size() ? values[index] : 0.0f;
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QPointF onCircle(QPointF centre, qreal radius, qreal degrees)
{
    const qreal a = degrees * std::numbers::pi / 180.0;
    return centre + radius * QPointF(std::cos(a), std::sin(a));
}

QPen pen(const QColor &color, qreal width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(color, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(10);
    return pen;
}

// Text centred on a point at a fractional pixel size: Qt rounds font pixel sizes to whole pixels, so the text
// is set at twice the size and drawn at half scale.
void drawCentredText(QPainter &painter, QPointF centre, const QString &text, QFont font, qreal pixelSize)
{
    font.setPixelSize(int(std::lround(pixelSize * 2)));
    painter.save();
    painter.translate(centre);
    painter.scale(0.5, 0.5);
    painter.setFont(font);
    painter.drawText(QRectF(-200, -50, 400, 100), Qt::AlignCenter, text);
    painter.restore();
}

void drawSpectrum(QPainter &painter, QSizeF size, const Picture &picture, const Colors &colors)
{
    // The bars never overlap and the picture starts clear, so each is written as it is (Source) rather than
    // blended over nothing: the same pixels on the raster engine's fast path, where a translucent brush blended
    // costs about fifteen times as much.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    for (const Bar &bar : spectrumBars(size, picture.spectrum, picture.live)) {
        painter.setBrush(withOpacity(bar.hot ? colors.secondaryAccent : colors.accent, 0.92));
        painter.drawRoundedRect(bar.rect, 2, 2);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawSingleAnalogVU(QPainter &painter, const QRectF &face, float level, QChar label, const Colors &colors)
{
    // The faces lie apart on the clear picture: written as they are, like the spectrum's bars.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.96f, 0.91f, 0.77f, 0.1f));
    painter.drawRoundedRect(face, 6, 6);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QPointF pivot = vuPivot(face);
    const qreal r = vuRadius(face);
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k <= 10; ++k) {
        const qreal a = k / 10.0 * 90 - 135;
        const QColor color = k <= 7 ? withOpacity(colors.primaryInk, 0.55) : colors.secondaryAccent;
        painter.setPen(pen(color, k % 2 == 0 ? 1.4 : 0.8, Qt::FlatCap, Qt::MiterJoin));
        painter.drawLine(onCircle(pivot, r - 6, a), onCircle(pivot, r, a));
    }
    painter.setPen(pen(colors.accent, 2, Qt::RoundCap, Qt::MiterJoin));
    painter.drawLine(vuNeedle(face, level));

    QFont caption(BrassaFonts::mono());
    caption.setBold(true);
    painter.setPen(colors.subduedInk);
    drawCentredText(painter, QPointF(face.left() + 18, face.bottom() - 9), QStringLiteral("VU ") + label, caption, 8.5);
}

// Strokes the open path through the points as runs of four segments that share their end points. The raster
// engine fills a long wavy outline across the whole canvas in bands, several times over; short ones take a
// fraction of the time. The runs meet on a point inside their round caps, so only the antialiased rim there can
// differ by a shade.
void strokeInPieces(QPainter &painter, const QPolygonF &points, const QPen &pen)
{
    constexpr qsizetype segments = 4;
    for (qsizetype first = 0; first + 1 < points.size(); first += segments) {
        QPainterPath piece;
        piece.addPolygon(points.mid(first, segments + 1));
        painter.strokePath(piece, pen);
    }
}

void drawOscilloscope(QPainter &painter, QSizeF size, const Picture &picture, const Colors &colors)
{
    const QPolygonF points = trace(size, picture.waveform, picture.live);
    painter.setBrush(Qt::NoBrush);
    // The glow is written into the clear picture as it is, and the centre line put behind it (DestinationOver),
    // which gives the pixels of the line drawn first and the glow blended over it, at half the cost.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    strokeInPieces(painter, points, pen(withOpacity(colors.secondaryAccent, 0.35), 5, Qt::RoundCap, Qt::RoundJoin));
    const qreal midY = size.height() / 2;
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.setPen(pen(QColor::fromRgbF(1, 1, 1, 0.08f), 1, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(QPointF(6, midY), QPointF(size.width() - 6, midY));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    strokeInPieces(painter, points, pen(colors.accent, 2, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace

qreal barWidth(qreal canvasWidth)
{
    return std::max((canvasWidth - 16 - 69) / bandCount, 3.0);
}

std::array<Bar, bandCount> spectrumBars(QSizeF size, std::span<const float> spectrum, bool live)
{
    const qreal w = barWidth(size.width());
    const qreal step = w + 3;
    const qreal usable = size.height() - 12;
    const qreal baseline = size.height() - 6;
    std::array<Bar, bandCount> bars;
    for (int i = 0; i < bandCount; ++i) {
        const float level = valueAt(spectrum, i);
        const qreal h = live ? std::max(usable * level, 2.0) : std::max(0.02 * usable, 2.0);
        bars[i] = {QRectF(8 + i * step, baseline - h, w, h), live && level > hotLevel};
    }
    return bars;
}

std::array<QRectF, 2> vuFaces(QSizeF size)
{
    const qreal width = size.width() / 2 - 14;
    const qreal height = size.height() - 8;
    return {QRectF(8, 4, width, height), QRectF(size.width() / 2 + 6, 4, width, height)};
}

QPointF vuPivot(const QRectF &face)
{
    return QPointF(face.center().x(), face.bottom() + 10);
}

qreal vuRadius(const QRectF &face)
{
    return std::min(0.92 * face.height(), 0.44 * face.width());
}

QLineF vuNeedle(const QRectF &face, float level)
{
    // Tested as "at least 0" so that NaN rests at the start like a negative level.
    const qreal degrees = level >= 0 ? std::min(level, 1.0f) * 90.0 - 135 : -135;
    return QLineF(QPointF(face.center().x(), face.bottom() - 2), onCircle(vuPivot(face), vuRadius(face) - 2, degrees));
}

QPolygonF trace(QSizeF size, std::span<const float> waveform, bool live)
{
    QPolygonF points;
    points.reserve(tracePointCount);
    for (int k = 0; k < tracePointCount; ++k) {
        const float value = live ? valueAt(waveform, k) : 0.0f;
        points.append(QPointF(8 + (size.width() - 16) * k / 63.0, size.height() / 2 - 0.42 * size.height() * value));
    }
    return points;
}

void paint(QPainter &painter, QSizeF size, const Picture &picture, const Colors &colors)
{
    painter.setRenderHint(QPainter::Antialiasing);
    switch (picture.mode) {
    case VisualizerMode::spectrum:
        drawSpectrum(painter, size, picture, colors);
        break;
    case VisualizerMode::vuMeters: {
        const auto faces = vuFaces(size);
        drawSingleAnalogVU(painter, faces[0], picture.live ? picture.vuLeft : 0.0f, QLatin1Char('L'), colors);
        drawSingleAnalogVU(painter, faces[1], picture.live ? picture.vuRight : 0.0f, QLatin1Char('R'), colors);
        break;
    }
    case VisualizerMode::oscilloscope:
        drawOscilloscope(painter, size, picture, colors);
        break;
    }
}

} // namespace visualizerDrawing
