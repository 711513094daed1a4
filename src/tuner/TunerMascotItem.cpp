#include "tuner/TunerMascotItem.h"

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

qint64 TunerMascotItem::pictureKey() const
{
    return MascotAssets::picture(m_picture).cacheKey();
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
    const QImage source = MascotAssets::picture(name);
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
    m_pad = std::ceil((pictureShadow::reach(sigma) + shadowDrop * devicePixelRatio) / devicePixelRatio);
    m_shadow = pictureShadow::make(m_image, sigma, int(std::lround(m_pad * devicePixelRatio)),
        QColor::fromRgbF(0, 0, 0, float(shadowOpacity)));
    m_image.setDevicePixelRatio(devicePixelRatio);
    m_shadow.setDevicePixelRatio(devicePixelRatio);
    setSize(QSizeF(width + 2 * m_pad, height + 2 * m_pad));
    update();
}

void TunerMascotItem::place(const QRectF &rect, QPointF offset, double rotation, double opacity)
{
    m_offset = offset;
    setPosition(rect.topLeft() - QPointF(m_pad, m_pad));
    setRotation(rotation);
    setOpacity(opacity);
    setVisible(hasPicture() && opacity > 0);
}

void TunerMascotItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->drawImage(QPointF(0, shadowDrop), m_shadow);
    painter->drawImage(QPointF(m_pad, m_pad), m_image);
}
