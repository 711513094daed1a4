/*
 * Filters a face's steps by layer and keeps the still ones as an image. In cached mode, the first
 * still step of a pass refills that image if needed, by replaying the face onto it, and copies it
 * to the painter.
 */
#include "tuner/TunerLayer.h"

#include <QPaintDevice>

FaceSteps::FaceSteps(QPainter &painter, std::optional<TunerLayer> only)
    : m_painter(painter)
    , m_only(only)
{
}

FaceSteps::FaceSteps(QPainter &painter, TunerLayer layer, StillCache &cache, const void *owner, Replay replay)
    : m_painter(painter)
    , m_only(layer)
    , m_mode(Mode::cached)
    , m_cache(&cache)
    , m_owner(owner)
    , m_replay(std::move(replay))
{
}

void FaceSteps::drawStill() const
{
    if (m_stillDrawn)
        return;
    // Each still step of the layer calls this, but the first has already drawn them all.
    m_stillDrawn = true;
    const QPaintDevice *device = m_painter.device();
    const QTransform transform = m_painter.deviceTransform();
    const QSize size(device->width(), device->height());
    StillCache &cache = *m_cache;
    // A move, zoom, resize or change of face makes the image stale.
    if (cache.owner != m_owner || cache.transform != transform || cache.size != size || cache.image.isNull()) {
        cache.owner = m_owner;
        cache.transform = transform;
        cache.size = size;
        cache.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        cache.image.fill(Qt::transparent);
        QPainter still(&cache.image);
        still.setRenderHints(m_painter.renderHints());
        still.setTransform(transform);
        FaceSteps stillSteps(still, m_only);
        // This mode skips steps that read the frame and runs still ones directly, so the replay
        // does not come back here.
        stillSteps.m_mode = Mode::stillOnly;
        m_replay(stillSteps, still);
    }
    // Back to device pixels, so the copy lands pixel for pixel.
    const double ratio = device->devicePixelRatio();
    m_painter.save();
    m_painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    m_painter.drawImage(QPointF(0, 0), cache.image);
    m_painter.restore();
}
