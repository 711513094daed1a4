#include "shell/controls/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The painted texture: the shape's rectangle grown by the blur's reach and moved by the offset.
class SoftShadowCanvas : public QQuickPaintedItem
{
public:
    explicit SoftShadowCanvas(SoftShadow *shadow)
        : QQuickPaintedItem(shadow)
        , m_shadow(shadow)
    {
    }

    void paint(QPainter *painter) override
    {
        const qreal scale = painter->device()->devicePixelRatioF();
        const QSizeF shape = size() - QSizeF(2 * m_shadow->reach(), 2 * m_shadow->reach());
        if (shape.isEmpty())
            return;
        QImage image(SoftShadow::coverage(shape, m_shadow->radius(), m_shadow->circle(), m_shadow->blur(), scale));
        // Coverage becomes the colour, premultiplied.
        QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
        const QColor c = m_shadow->color();
        const int a = c.alpha();
        for (int y = 0; y < image.height(); ++y) {
            const uchar *in = image.constScanLine(y);
            auto *out = reinterpret_cast<QRgb *>(tinted.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = in[x] * a / 255;
                out[x] = qRgba(c.red() * alpha / 255, c.green() * alpha / 255, c.blue() * alpha / 255, alpha);
            }
        }
        painter->drawImage(QRectF(QPointF(0, 0), size()), tinted);
        ++m_paintCount;
        QMetaObject::invokeMethod(m_shadow, &SoftShadow::painted, Qt::QueuedConnection);
    }

    int paintCount() const { return m_paintCount; }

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
    int m_paintCount = 0;
};

namespace {

// Widths of three box filters whose sum of variances is σ² (each odd, so a box has a centre).
std::array<int, 3> boxWidths(double sigma)
{
    const double ideal = std::sqrt(4 * sigma * sigma + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> widths {};
    for (int i = 0; i < 3; ++i)
        widths[i] = std::max(1, i < lowerCount ? lower : upper);
    return widths;
}

// One box pass over `count` values `stride` apart, reading `in` and writing `out`; outside counts as 0.
void boxPass(const uchar *in, uchar *out, int count, int stride, int radius)
{
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        const int add = i + radius;
        const int drop = i - radius - 1;
        if (add < count)
            sum += in[add * stride];
        if (drop >= 0)
            sum -= in[drop * stride];
        out[i * stride] = uchar((sum + width / 2) / width);
    }
}

} // namespace

SoftShadow::SoftShadow(QQuickItem *parent)
    : QQuickItem(parent)
    , m_canvas(new SoftShadowCanvas(this))
{
    placeCanvas();
}

qreal SoftShadow::reach(qreal blur)
{
    // Three boxes reach about 3σ; one pixel more keeps rounding inside.
    return std::ceil(1.5 * std::max<qreal>(blur, 0)) + 1;
}

qreal SoftShadow::reach() const
{
    return reach(m_blur);
}

int SoftShadow::paintCount() const
{
    return m_canvas->paintCount();
}

QImage SoftShadow::coverage(QSizeF size, qreal radius, bool circle, qreal blur, qreal scale)
{
    const qreal margin = reach(blur);
    const QSize pixels = ((size + QSizeF(2 * margin, 2 * margin)) * scale).toSize();
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.scale(scale, scale);
        const QRectF shape(QPointF(margin, margin), size);
        if (circle)
            painter.drawEllipse(shape);
        else
            painter.drawRoundedRect(shape, radius, radius);
    }
    const double sigma = blur / 2 * scale;
    if (sigma < 0.5)
        return mask;
    const int w = mask.width();
    const int h = mask.height();
    const int stride = int(mask.bytesPerLine());
    std::vector<uchar> scratch(size_t(stride) * h);
    uchar *a = mask.bits();
    uchar *b = scratch.data();
    for (const int boxWidth : boxWidths(sigma)) {
        const int radiusPx = (boxWidth - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxPass(a + y * stride, b + y * stride, w, 1, radiusPx);
        for (int x = 0; x < w; ++x)
            boxPass(b + x, a + x, h, stride, radiusPx);
    }
    return mask;
}

void SoftShadow::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    m_canvas->update();
    Q_EMIT shapeChanged();
}

void SoftShadow::setCircle(bool circle)
{
    if (m_circle == circle)
        return;
    m_circle = circle;
    m_canvas->update();
    Q_EMIT shapeChanged();
}

void SoftShadow::setBlur(qreal blur)
{
    if (m_blur == blur)
        return;
    m_blur = blur;
    placeCanvas();
    m_canvas->update();
    Q_EMIT shapeChanged();
}

void SoftShadow::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    m_canvas->update();
    Q_EMIT shapeChanged();
}

void SoftShadow::setOffsetX(qreal offset)
{
    if (m_offsetX == offset)
        return;
    m_offsetX = offset;
    placeCanvas();
    Q_EMIT offsetChanged();
}

void SoftShadow::setOffsetY(qreal offset)
{
    if (m_offsetY == offset)
        return;
    m_offsetY = offset;
    placeCanvas();
    Q_EMIT offsetChanged();
}

void SoftShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        placeCanvas();
}

void SoftShadow::placeCanvas()
{
    const qreal margin = reach();
    m_canvas->setPosition(QPointF(m_offsetX - margin, m_offsetY - margin));
    m_canvas->setSize(size() + QSizeF(2 * margin, 2 * margin));
}
