/*
 * Offers the store's optional values as plain ones, mostly as a flag plus a value that falls back
 * to an empty one, and passes the store's change signals on. Getters read the store on each call,
 * so no copy can go stale. Artwork takes a second path: each change is copied into a locked slot
 * that the image provider reads, and a generation number gives it a new address.
 */
#include "shell/store/StoreCompanion.h"

#include "shell/store/TransportText.h"
#include "store/RadioStore.h"

namespace {

// Serves whatever picture the read function returns and ignores the requested id, so the number in
// the address only makes the address new.
class ArtworkProvider : public QQuickImageProvider
{
public:
    using Read = std::function<QImage()>;

    explicit ArtworkProvider(Read read)
        : QQuickImageProvider(QQuickImageProvider::Image)
        , m_read(std::move(read))
    {
    }

    // Qt may call this off the GUI thread for asynchronous images, so the picture comes from the
    // read function and never from the store.
    QImage requestImage(const QString &, QSize *size, const QSize &requestedSize) override
    {
        QImage image = m_read();
        // Scales only when both requested sides are positive. The result covers the request and
        // may exceed it: 400×200 asked for at 100×100 becomes 200×100.
        if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
            image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        if (size)
            *size = image.size();
        return image;
    }

private:
    Read m_read;
};

} // namespace

// The store is held by reference and must outlive this object.
StoreCompanion::StoreCompanion(RadioStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&store, &RadioStore::problemChanged, this, &StoreCompanion::problemChanged);
    connect(&store, &RadioStore::rouletteBannerChanged, this, &StoreCompanion::rouletteBannerChanged);
    connect(&store, &RadioStore::sleepRemainingSecondsChanged, this, &StoreCompanion::sleepChanged);
    connect(&store, &RadioStore::currentChanged, this, &StoreCompanion::currentChanged);
    connect(&store, &RadioStore::currentEpisodeChanged, this, &StoreCompanion::currentEpisodeChanged);
    connect(&store, &RadioStore::liveArtistChanged, this, &StoreCompanion::liveArtistChanged);
    connect(&store, &RadioStore::liveSongTitleChanged, this, &StoreCompanion::liveSongTitleChanged);
    // The transport texts are derived from all five of these values, so a change of any one has to
    // announce them. The list deduces a single type, so a signal added here needs the same
    // signature as the others.
    for (auto signal : {&RadioStore::currentChanged, &RadioStore::currentEpisodeChanged, &RadioStore::stateChanged,
             &RadioStore::liveArtistChanged, &RadioStore::liveSongTitleChanged})
        connect(&store, signal, this, &StoreCompanion::transportTextChanged);
    connect(&store, &RadioStore::currentArtworkChanged, this, &StoreCompanion::showArtwork);
    connect(&store, &RadioStore::searchNoticeChanged, this, &StoreCompanion::searchNoticeChanged);
    connect(&store, &RadioStore::conciergeNoticeChanged, this, &StoreCompanion::conciergeNoticeChanged);
    connect(&store, &RadioStore::podcastNoticeChanged, this, &StoreCompanion::podcastNoticeChanged);
    connect(&store, &RadioStore::conciergeIntentChanged, this, &StoreCompanion::conciergeIntentChanged);
    connect(&store, &RadioStore::selectedPodcastChanged, this, &StoreCompanion::selectedPodcastChanged);
    connect(&store, &RadioStore::historyChanged, this, &StoreCompanion::historyChanged);
    // Picks up artwork the store already had before the connection above existed.
    showArtwork();
}

bool StoreCompanion::hasProblem() const
{
    return m_store.problem().has_value();
}

// A missing problem and an empty one both read as empty text; only hasProblem tells them apart.
// The other texts paired with a flag work the same way.
QString StoreCompanion::problem() const
{
    return m_store.problem().value_or(QString());
}

bool StoreCompanion::hasRouletteBanner() const
{
    return m_store.rouletteBanner().has_value();
}

QString StoreCompanion::rouletteBanner() const
{
    return m_store.rouletteBanner().value_or(QString());
}

bool StoreCompanion::sleepRunning() const
{
    return m_store.sleepRemainingSeconds().has_value();
}

QString StoreCompanion::sleepFormatted() const
{
    return m_store.sleepFormatted().value_or(QString());
}

bool StoreCompanion::hasCurrent() const
{
    return m_store.current().has_value();
}

RadioStation StoreCompanion::current() const
{
    if (m_store.current())
        return *m_store.current();
    RadioStation none;
    // The id is set to null explicitly, so the placeholder does not depend on what id a default
    // station starts with.
    none.id = QUuid();
    return none;
}

bool StoreCompanion::hasCurrentEpisode() const
{
    return m_store.currentEpisode().has_value();
}

PodcastEpisode StoreCompanion::currentEpisode() const
{
    return m_store.currentEpisode().value_or(PodcastEpisode {});
}

QString StoreCompanion::currentEpisodeId() const
{
    return m_store.currentEpisode() ? m_store.currentEpisode()->id() : QString();
}

bool StoreCompanion::hasLiveArtist() const
{
    return m_store.liveArtist().has_value();
}

QString StoreCompanion::liveArtist() const
{
    return m_store.liveArtist().value_or(QString());
}

bool StoreCompanion::hasLiveSongTitle() const
{
    return m_store.liveSongTitle().has_value();
}

QString StoreCompanion::liveSongTitle() const
{
    return m_store.liveSongTitle().value_or(QString());
}

QString StoreCompanion::transportTitle() const
{
    // The three transport getters each build their own view of the store, so they agree only while
    // the store stays unchanged between the calls.
    return transportText::title(transportText::NowPlaying::of(m_store));
}

QString StoreCompanion::transportSubtitle() const
{
    return transportText::transportSubtitle(transportText::NowPlaying::of(m_store));
}

bool StoreCompanion::transportSubtitleAccented() const
{
    return transportText::subtitleAccented(transportText::NowPlaying::of(m_store));
}

bool StoreCompanion::hasArtwork() const
{
    // Artwork is not optional in the store; a null image means there is none.
    return !m_store.currentArtwork().isNull();
}

QImage StoreCompanion::artwork() const
{
    return m_store.currentArtwork();
}

QUrl StoreCompanion::artworkSource() const
{
    // Without artwork the address is empty, so no view asks the provider for a null picture.
    // Otherwise it ends in the generation: /3 now, /4 after the next change.
    if (!hasArtwork())
        return {};
    return QUrl(QStringLiteral("image://%1/%2").arg(artworkProviderId).arg(m_artworkGeneration));
}

bool StoreCompanion::hasSearchNotice() const
{
    return m_store.searchNotice().has_value();
}

QString StoreCompanion::searchNotice() const
{
    return m_store.searchNotice().value_or(QString());
}

bool StoreCompanion::hasConciergeNotice() const
{
    return m_store.conciergeNotice().has_value();
}

QString StoreCompanion::conciergeNotice() const
{
    return m_store.conciergeNotice().value_or(QString());
}

bool StoreCompanion::hasPodcastNotice() const
{
    return m_store.podcastNotice().has_value();
}

QString StoreCompanion::podcastNotice() const
{
    return m_store.podcastNotice().value_or(QString());
}

QStringList StoreCompanion::conciergePills() const
{
    return m_store.conciergeIntent() ? m_store.conciergeIntent()->summaryPills() : QStringList();
}

bool StoreCompanion::hasSelectedPodcast() const
{
    return m_store.selectedPodcast().has_value();
}

PodcastShow StoreCompanion::selectedPodcast() const
{
    return m_store.selectedPodcast().value_or(PodcastShow {});
}

bool StoreCompanion::hasHistory() const
{
    return !m_store.history().isEmpty();
}

void StoreCompanion::clearProblem()
{
    // Cleared in the store itself, since this object keeps no copy to reset.
    m_store.setProblem(std::nullopt);
}

void StoreCompanion::clearRouletteBanner()
{
    m_store.setRouletteBanner(std::nullopt);
}

void StoreCompanion::clearSelectedPodcast()
{
    m_store.setSelectedPodcast(std::nullopt);
}

// Makes a new provider on each call; the QML engine takes ownership once it is registered, which
// must be under artworkProviderId for artworkSource to resolve. The read function captures the
// slot alone, so a loading thread touches neither this object nor the store.
QQuickImageProvider *StoreCompanion::createArtworkProvider() const
{
    return new ArtworkProvider([slot = m_artworkSlot] {
        // The image is copied out under the lock; QImage shares its pixels until written, so this
        // is cheap and a later replacement leaves the returned picture intact.
        const QMutexLocker locker(&slot->lock);
        return slot->image;
    });
}

void StoreCompanion::showArtwork()
{
    {
        // The slot is filled before the signal, so a view that reacts by loading the new address
        // finds the new picture. The lock ends with this block, because a load started directly
        // from the signal takes the same lock and would otherwise deadlock.
        const QMutexLocker locker(&m_artworkSlot->lock);
        m_artworkSlot->image = m_store.currentArtwork();
    }
    // A new address for every picture, so an Image never shows an older one from its cache.
    ++m_artworkGeneration;
    Q_EMIT artworkChanged();
}
