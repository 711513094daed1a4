/*
 * Ties one view item to the cache: a new address or pixel size ends the current wait and asks
 * again through `restart`. The answer comes at once, or later when the cache calls `deliver` or
 * `fail`; each way ends in `show`. `m_cache` is set only during a wait.
 */
#include "browsers/StationLogoLoader.h"

#include "browsers/StationLogoCache.h"
#include "engine/RadioStation.h"

StationLogoLoader::StationLogoLoader(QObject *parent)
    : QObject(parent)
{
}

StationLogoLoader::~StationLogoLoader()
{
    // The cache keeps a raw pointer to a waiting loader, so it must be withdrawn before the loader
    // goes.
    if (m_cache)
        m_cache->release(this);
}

void StationLogoLoader::setAddress(const QUrl &address)
{
    if (address == m_address)
        return;
    m_address = address;
    Q_EMIT addressChanged();
    restart();
}

void StationLogoLoader::setPixelSize(int pixels)
{
    if (pixels == m_pixelSize)
        return;
    m_pixelSize = pixels;
    Q_EMIT pixelSizeChanged();
    restart();
}

void StationLogoLoader::restart()
{
    if (m_cache)
        m_cache->release(this);
    m_cache = nullptr;
    // Addresses come from feeds, catalogues and state files: anything but the web stays unread.
    if (!validStreamURL(m_address.toString())) {
        show(State::NoAddress, {});
        return;
    }
    StationLogoCache *cache = StationLogoCache::instance();
    if (!cache || m_pixelSize <= 0) {
        show(State::Loading, {});
        return;
    }
    QImage image;
    switch (cache->want(this, m_address, m_pixelSize, &image)) {
    case StationLogoCache::Answer::Ready:
        show(State::Ready, image);
        break;
    case StationLogoCache::Answer::Failed:
        show(State::Failed, {});
        break;
    case StationLogoCache::Answer::Waiting:
        m_cache = cache;
        show(State::Loading, {});
        break;
    }
}

void StationLogoLoader::show(State state, QImage image)
{
    if (state != State::Loading)
        m_cache = nullptr;
    // Compares identity, not pixels; two null images have equal keys, so going from none to none
    // emits nothing.
    const bool newImage = image.cacheKey() != m_image.cacheKey();
    m_image = std::move(image);
    if (newImage)
        Q_EMIT imageChanged();
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
}
