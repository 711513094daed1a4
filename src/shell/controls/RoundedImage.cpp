/*
 * Resolves a picture from an image or a provider address and paints it with rounded corners.
 * Changes to either input go through loadPicture(), which replaces the picture and drops the
 * scaled copy; paint() rebuilds that copy when it is missing or the size in device pixels differs.
 */
#include "shell/controls/RoundedImage.h"

#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>

RoundedImage::RoundedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::setImage(const QImage &image)
{
    // Unlike the other setters this one has no equality check, so setting the same image loads and
    // signals again.
    m_image = image;
    loadPicture();
    Q_EMIT imageChanged();
}

void RoundedImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    loadPicture();
    Q_EMIT sourceChanged();
}

void RoundedImage::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void RoundedImage::setCrop(bool crop)
{
    if (m_crop == crop)
        return;
    m_crop = crop;
    // m_scaledFor records the size but not the crop mode, so the scaled copy has to be dropped
    // here.
    m_scaled = {};
    update();
    Q_EMIT cropChanged();
}

void RoundedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // Earlier calls returned at once because the component was incomplete; this one loads with the
    // initial properties all set.
    loadPicture();
}

void RoundedImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void RoundedImage::loadPicture()
{
    if (!isComponentComplete())
        return;
    QImage picture = m_image;
    if (picture.isNull() && m_source.scheme() == QLatin1String("image")) {
        QQmlEngine *engine = qmlEngine(this);
        auto *provider = engine ? dynamic_cast<QQuickImageProvider *>(engine->imageProvider(m_source.host())) : nullptr;
        if (provider && provider->imageType() == QQmlImageProviderBase::Image) {
            QSize size;
            picture = provider->requestImage(m_source.path().mid(1), &size, QSize());
        }
    }
    const bool had = hasPicture();
    m_picture = picture;
    m_scaled = {};
    update();
    // Signals when a picture appears, vanishes or is replaced, but not when there was none and
    // still is none.
    if (had != hasPicture() || hasPicture())
        Q_EMIT pictureChanged();
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    // Drawn in device pixels, so the scaled picture is used texel for texel.
    const qreal scale = painter->device()->devicePixelRatioF();
    const QSize target = (size() * scale).toSize();
    if (m_scaled.isNull() || m_scaledFor != target) {
        // For a 100 by 100 target, a 200 by 100 picture keeps its size when cropping and loses 50
        // columns on each side; when fitting it becomes 100 by 50 and is centred at y = 25.
        const Qt::AspectRatioMode mode = m_crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
        QImage scaled = m_picture.scaled(target, mode, Qt::SmoothTransformation);
        if (m_crop)
            scaled = scaled.copy(
                QRect(QPoint((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2), target));
        m_scaled = scaled;
        m_scaledFor = target;
    }
    const QRectF area(QPointF((target.width() - m_scaled.width()) / 2.0, (target.height() - m_scaled.height()) / 2.0),
        QSizeF(m_scaled.size()));
    // A textured brush in a rounded rectangle keeps the corners antialiased, which a clip path would not.
    QBrush brush(m_scaled);
    // A brush's texture starts at the painter's origin, so it is shifted to the corner of the
    // area.
    brush.setTransform(QTransform::fromTranslate(area.x(), area.y()));
    painter->save();
    // Cancels the device pixel ratio, which is why the radius below is multiplied by it.
    painter->scale(1 / scale, 1 / scale);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(area, m_radius * scale, m_radius * scale);
    painter->restore();
}
