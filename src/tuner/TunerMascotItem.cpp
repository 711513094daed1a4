#include "tuner/TunerMascotItem.h"

#include "shell/controls/BoxBlur.h"
#include "tuner/MascotAssets.h"
#include "tuner/PictureShadow.h"

#include <QPainter>
#include <cmath>

namespace {

// The drop shadow: radius 8 (σ = 4) and offset (0, 4), in points.
constexpr double shadowSigma = 4;
constexpr double shadowDrop = 4;

} // namespace

TunerMascotItem::TunerMascotItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    setAntialiasing(true);
}

QSizeF TunerMascotItem::pictureSize() const
{
    if (m_image.isNull())
        return {};
    return QSizeF(m_image.size()) / m_devicePixelRatio;
}

void TunerMascotItem::setPicture(const QString &name, double height, double shadowOpacity, double devicePixelRatio)
{
    if (name == m_picture && height == m_height && shadowOpacity == m_shadowOpacity
        && devicePixelRatio == m_devicePixelRatio)
        return;
    m_picture = name;
    m_height = height;
    m_shadowOpacity = shadowOpacity;
    m_devicePixelRatio = devicePixelRatio;
    m_source = MascotAssets::picture(name);
    const QImage &source = m_source;
    if (source.isNull()) {
        m_image = {};
        m_shadow = {};
        setVisible(false);
        return;
    }
    // Whole points on each side, so the texture maps pixel for pixel onto the item while it is not turned.
    const double width = std::max(1.0, std::round(height * source.width() / source.height()));
    const QSize deviceSize(int(std::lround(width * devicePixelRatio)), int(std::lround(height * devicePixelRatio)));
    m_image = MascotAssets::scaled(name, deviceSize);
    const double sigma = shadowSigma * devicePixelRatio;
    m_pad = std::ceil((boxBlur::reach(sigma) + shadowDrop * devicePixelRatio) / devicePixelRatio);
    m_shadow = pictureShadow::make(
        m_image, sigma, int(std::lround(m_pad * devicePixelRatio)), QColor::fromRgbF(0, 0, 0, float(shadowOpacity)));
    setSize(QSizeF(width + 2 * m_pad, height + 2 * m_pad));
    update();
}

void TunerMascotItem::place(const QRectF &rect, QPointF offset, double rotation, double opacity)
{
    m_offset = offset;
    m_pictureRect = rect;
    // Moving a hidden item still asks the window for a frame.
    if (!hasPicture() || opacity <= 0) {
        setVisible(false);
        return;
    }
    setPosition(rect.topLeft() - QPointF(m_pad, m_pad));
    setRotation(rotation);
    setOpacity(opacity);
    setVisible(true);
}

void TunerMascotItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    // The images are in device pixels; their rectangles in points map them pixel for pixel.
    painter->drawImage(QRectF(QPointF(0, shadowDrop), QSizeF(m_shadow.size()) / m_devicePixelRatio), m_shadow);
    painter->drawImage(QRectF(QPointF(m_pad, m_pad), QSizeF(m_image.size()) / m_devicePixelRatio), m_image);
}
