#include "shell/controls/SoftShadow.h"

#include "shell/controls/BoxBlur.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <algorithm>
#include <array>
#include <cmath>

// One painted part of the shadow: the whole image, or one of the four strips of a hollow one. It sits at its
// part's place in the shadow item and paints the shadow image moved by its part's offset.
class SoftShadowCanvas : public QQuickPaintedItem
{
public:
    explicit SoftShadowCanvas(SoftShadow *shadow)
        : QQuickPaintedItem(shadow)
        , m_shadow(shadow)
    {
    }

    // The part's top left inside the shadow image, in pixels.
    void setPart(QRectF part, QPointF imageOrigin)
    {
        m_partOrigin = part.topLeft();
        setPosition(imageOrigin + part.topLeft());
        setSize(part.size());
        setVisible(!part.isEmpty());
    }

    void paint(QPainter *painter) override
    {
        const qreal scale = painter->device()->devicePixelRatioF();
        painter->save();
        painter->translate(-m_partOrigin);
        painter->scale(1 / scale, 1 / scale);
        m_shadow->drawShadow(painter, scale);
        painter->restore();
        m_shadow->notePainted(m_shadow->generation());
    }

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override
    {
        QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
        if (newGeometry.size() != oldGeometry.size())
            update();
    }

    void itemChange(ItemChange change, const ItemChangeData &data) override
    {
        QQuickPaintedItem::itemChange(change, data);
        if (change == ItemDevicePixelRatioHasChanged)
            update();
    }

private:
    SoftShadow *m_shadow;
    QPointF m_partOrigin;
};

namespace {

// What casts the shadow: a rounded rectangle, a circle, or a text's outline, all in device pixels.
struct Caster
{
    qreal radius = 0;
    bool circle = false;
    QString text;
    QFont font;
    qreal scale = 1; // device pixels per pixel, for the text's font
};

// The text's outline centred in `area` as a one-line Text centred in it draws it: the advance centred across,
// the line's ascent and descent centred down.
QPainterPath textOutline(const QRectF &area, const QString &text, QFont font, qreal scale)
{
    font.setPixelSize(
        std::max(1, int(std::lround(font.pixelSize() > 0 ? font.pixelSize() * scale : font.pointSizeF() * scale))));
    const QFontMetricsF metrics(font);
    QPainterPath path;
    const qreal x = area.left() + (area.width() - metrics.horizontalAdvance(text)) / 2;
    const qreal baseline = area.top() + (area.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    path.addText(QPointF(x, baseline), font, text);
    return path;
}

// Coverage of a shape of `shape` device pixels with `margin` pixels around it, blurred with σ device pixels.
QImage blurredShape(QSize shape, int margin, const Caster &caster, double sigma)
{
    QImage mask(shape + QSize(2 * margin, 2 * margin), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const QRectF area(QPointF(margin, margin), QSizeF(shape));
        if (!caster.text.isEmpty())
            painter.drawPath(textOutline(area, caster.text, caster.font, caster.scale));
        else if (caster.circle)
            painter.drawEllipse(area);
        else
            painter.drawRoundedRect(area, caster.radius, caster.radius);
    }
    boxBlur::blur(mask, sigma);
    return mask;
}

// The shape's pixels at a scale: whole device pixels, so the tile's stretched middle lines up.
QSize shapePixels(QSizeF size, qreal scale)
{
    return QSize(
        std::max(0, int(std::lround(size.width() * scale))), std::max(0, int(std::lround(size.height() * scale))));
}

int marginPixels(qreal blur, qreal scale)
{
    return int(std::ceil(SoftShadow::reach(blur) * scale));
}

} // namespace

SoftShadow::SoftShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    placeCanvases();
}

SoftShadow::~SoftShadow() = default;

qreal SoftShadow::reach(qreal blur)
{
    // Three boxes reach about 3σ; one pixel more keeps rounding inside.
    return std::ceil(1.5 * std::max<qreal>(blur, 0)) + 1;
}

qreal SoftShadow::reach() const
{
    return reach(m_blur);
}

QImage SoftShadow::coverage(QSizeF size, qreal radius, bool circle, qreal blur, qreal scale)
{
    Caster caster;
    caster.radius = radius * scale;
    caster.circle = circle;
    return blurredShape(shapePixels(size, scale), marginPixels(blur, scale), caster, blur / 2 * scale);
}

QImage SoftShadow::textCoverage(QSizeF size, const QString &text, const QFont &font, qreal blur, qreal scale)
{
    Caster caster;
    caster.text = text;
    caster.font = font;
    caster.scale = scale;
    return blurredShape(shapePixels(size, scale), marginPixels(blur, scale), caster, blur / 2 * scale);
}

const SoftShadow::Tinted &SoftShadow::tinted(QSize shape, qreal scale)
{
    const int margin = marginPixels(m_blur, scale);
    // Past the corner's radius and the blur's full width on both sides, every row and column looks alike.
    const int tileShape = 2 * (int(std::ceil(m_radius * scale)) + 2 * margin) + 1;
    const bool tile = !m_circle && m_text.isEmpty() && shape.width() > tileShape && shape.height() > tileShape;
    const bool fresh = m_tinted.look == m_look && m_tinted.scale == scale && m_tinted.tile == tile
        && (tile || m_tinted.shapePixels == shape);
    if (!fresh) {
        const QSize built = tile ? QSize(tileShape, tileShape) : shape;
        Caster caster;
        caster.radius = m_radius * scale;
        caster.circle = m_circle;
        caster.text = m_text;
        caster.font = m_font;
        caster.scale = scale;
        m_tinted.image = boxBlur::tint(blurredShape(built, margin, caster, m_blur / 2 * scale), m_color);
        m_tinted.scale = scale;
        m_tinted.shapePixels = shape;
        m_tinted.tile = tile;
        m_tinted.look = m_look;
    }
    return m_tinted;
}

void SoftShadow::drawShadow(QPainter *painter, qreal scale)
{
    const QSize shape = shapePixels(size(), scale);
    if (shape.isEmpty())
        return;
    const Tinted &picture = tinted(shape, scale);
    if (!picture.tile) {
        painter->drawImage(QPoint(0, 0), picture.image);
        return;
    }
    // Nine slices: the tile's corners as they are, its middle row and column stretched over the rest.
    const int margin = marginPixels(m_blur, scale);
    const QSize full = shape + QSize(2 * margin, 2 * margin);
    const int t = picture.image.width();
    const int k = t / 2; // the tile's middle row and column
    const std::array<std::pair<int, int>, 3> xs {
        {{0, k}, {k, full.width() - t + k + 1}, {full.width() - t + k + 1, full.width()}}};
    const std::array<std::pair<int, int>, 3> ys {
        {{0, k}, {k, full.height() - t + k + 1}, {full.height() - t + k + 1, full.height()}}};
    const std::array<std::pair<int, int>, 3> sourceXs {{{0, k}, {k, k + 1}, {k + 1, t}}};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const QRect target(QPoint(xs[i].first, ys[j].first), QPoint(xs[i].second - 1, ys[j].second - 1));
            const QRect source(
                QPoint(sourceXs[i].first, sourceXs[j].first), QPoint(sourceXs[i].second - 1, sourceXs[j].second - 1));
            if (!target.isEmpty())
                painter->drawImage(target, picture.image, source);
        }
    }
}

void SoftShadow::notePainted(quint64 generation)
{
    if (generation == m_lastPainted)
        return;
    m_lastPainted = generation;
    ++m_paintCount;
    QMetaObject::invokeMethod(this, &SoftShadow::painted, Qt::QueuedConnection);
}

void SoftShadow::lookChanged()
{
    ++m_look;
    ++m_generation;
    for (SoftShadowCanvas *canvas : std::as_const(m_canvases))
        canvas->update();
    Q_EMIT shapeChanged();
}

void SoftShadow::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    placeCanvases();
    lookChanged();
}

void SoftShadow::setCircle(bool circle)
{
    if (m_circle == circle)
        return;
    m_circle = circle;
    placeCanvases();
    lookChanged();
}

void SoftShadow::setBlur(qreal blur)
{
    if (m_blur == blur)
        return;
    m_blur = blur;
    placeCanvases();
    lookChanged();
}

void SoftShadow::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    lookChanged();
}

void SoftShadow::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    placeCanvases();
    lookChanged();
}

void SoftShadow::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    lookChanged();
}

void SoftShadow::setHollow(bool hollow)
{
    if (m_hollow == hollow)
        return;
    m_hollow = hollow;
    placeCanvases();
    ++m_generation;
    for (SoftShadowCanvas *canvas : std::as_const(m_canvases))
        canvas->update();
    Q_EMIT shapeChanged();
}

void SoftShadow::setOffsetX(qreal offset)
{
    if (m_offsetX == offset)
        return;
    m_offsetX = offset;
    placeCanvases();
    Q_EMIT offsetChanged();
}

void SoftShadow::setOffsetY(qreal offset)
{
    if (m_offsetY == offset)
        return;
    m_offsetY = offset;
    placeCanvases();
    Q_EMIT offsetChanged();
}

void SoftShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        ++m_generation;
        placeCanvases();
    }
}

void SoftShadow::placeCanvases()
{
    const qreal margin = reach();
    const QPointF origin(m_offsetX - margin, m_offsetY - margin);
    const QSizeF full = size() + QSizeF(2 * margin, 2 * margin);
    QList<QRectF> parts;
    if (m_hollow && !m_circle && m_text.isEmpty()) {
        // What the caster hides for sure: its rectangle inset by its radius, in the shadow image's coordinates
        // and whole pixels, so the strips meet without a seam.
        const QRectF hidden = QRectF(QPointF(m_radius, m_radius), size() - QSizeF(2 * m_radius, 2 * m_radius))
                                  .translated(-origin)
                                  .intersected(QRectF(QPointF(0, 0), full));
        const qreal top = std::ceil(hidden.top());
        const qreal bottom = std::floor(hidden.bottom());
        const qreal left = std::ceil(hidden.left());
        const qreal right = std::floor(hidden.right());
        if (hidden.isEmpty() || bottom <= top || right <= left) {
            parts = {QRectF(QPointF(0, 0), full)};
        } else {
            parts = {QRectF(0, 0, full.width(), top), QRectF(0, bottom, full.width(), full.height() - bottom),
                QRectF(0, top, left, bottom - top), QRectF(right, top, full.width() - right, bottom - top)};
        }
    } else {
        parts = {QRectF(QPointF(0, 0), full)};
    }
    while (m_canvases.size() < parts.size())
        m_canvases.append(new SoftShadowCanvas(this));
    while (m_canvases.size() > parts.size())
        delete m_canvases.takeLast();
    for (qsizetype i = 0; i < parts.size(); ++i)
        m_canvases[i]->setPart(parts[i], origin);
}
