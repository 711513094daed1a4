#pragma once

#include "engine/RadioStation.h"
#include "services/PodcastEpisode.h"
#include "services/PodcastShow.h"
#include "shell/ExistingSingleton.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQuickImageProvider>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class RadioStore;

// The store's optional and derived values in the form QML can read, as the QML singleton `StoreCompanion`
// (std::optional reaches QML only as an opaque object). Each optional is a has-flag and a value, so a value that
// is present but empty (a live title of "", an episode without a title) stays apart from one that is absent.
// Every property notifies on the store's own signal for it. Views read these here and call the store's commands
// on `Store`; the commands that clear an optional are here.
class StoreCompanion : public QObject, public ExistingSingleton<StoreCompanion>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StoreCompanion)
    QML_SINGLETON
    Q_PROPERTY(bool hasProblem READ hasProblem NOTIFY problemChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool hasRouletteBanner READ hasRouletteBanner NOTIFY rouletteBannerChanged)
    Q_PROPERTY(QString rouletteBanner READ rouletteBanner NOTIFY rouletteBannerChanged)
    Q_PROPERTY(bool sleepRunning READ sleepRunning NOTIFY sleepChanged)
    Q_PROPERTY(QString sleepFormatted READ sleepFormatted NOTIFY sleepChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged)
    Q_PROPERTY(RadioStation current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool hasCurrentEpisode READ hasCurrentEpisode NOTIFY currentEpisodeChanged)
    Q_PROPERTY(PodcastEpisode currentEpisode READ currentEpisode NOTIFY currentEpisodeChanged)
    Q_PROPERTY(QString currentEpisodeId READ currentEpisodeId NOTIFY currentEpisodeChanged)
    Q_PROPERTY(bool hasLiveArtist READ hasLiveArtist NOTIFY liveArtistChanged)
    Q_PROPERTY(QString liveArtist READ liveArtist NOTIFY liveArtistChanged)
    Q_PROPERTY(bool hasLiveSongTitle READ hasLiveSongTitle NOTIFY liveSongTitleChanged)
    Q_PROPERTY(QString liveSongTitle READ liveSongTitle NOTIFY liveSongTitleChanged)
    // The transport bar's two title lines, and whether the second is drawn in the accent colour.
    Q_PROPERTY(QString transportTitle READ transportTitle NOTIFY transportTextChanged)
    Q_PROPERTY(QString transportSubtitle READ transportSubtitle NOTIFY transportTextChanged)
    Q_PROPERTY(bool transportSubtitleAccented READ transportSubtitleAccented NOTIFY transportTextChanged)
    Q_PROPERTY(bool hasArtwork READ hasArtwork NOTIFY artworkChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QUrl artworkSource READ artworkSource NOTIFY artworkChanged)
    Q_PROPERTY(bool hasSearchNotice READ hasSearchNotice NOTIFY searchNoticeChanged)
    Q_PROPERTY(QString searchNotice READ searchNotice NOTIFY searchNoticeChanged)
    Q_PROPERTY(bool hasConciergeNotice READ hasConciergeNotice NOTIFY conciergeNoticeChanged)
    Q_PROPERTY(QString conciergeNotice READ conciergeNotice NOTIFY conciergeNoticeChanged)
    Q_PROPERTY(bool hasPodcastNotice READ hasPodcastNotice NOTIFY podcastNoticeChanged)
    Q_PROPERTY(QString podcastNotice READ podcastNotice NOTIFY podcastNoticeChanged)
    Q_PROPERTY(QStringList conciergePills READ conciergePills NOTIFY conciergeIntentChanged)
    Q_PROPERTY(bool hasSelectedPodcast READ hasSelectedPodcast NOTIFY selectedPodcastChanged)
    Q_PROPERTY(PodcastShow selectedPodcast READ selectedPodcast NOTIFY selectedPodcastChanged)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY historyChanged)

public:
    // The image provider's name: `artworkSource` is "image://storeartwork/<n>", n new with every picture.
    static inline const QString artworkProviderId = QStringLiteral("storeartwork");

    explicit StoreCompanion(RadioStore &store, QObject *parent = nullptr);

    bool hasProblem() const;
    QString problem() const;
    bool hasRouletteBanner() const;
    QString rouletteBanner() const;
    bool sleepRunning() const;
    QString sleepFormatted() const;
    bool hasCurrent() const;
    RadioStation current() const;
    bool hasCurrentEpisode() const;
    PodcastEpisode currentEpisode() const;
    QString currentEpisodeId() const;
    bool hasLiveArtist() const;
    QString liveArtist() const;
    bool hasLiveSongTitle() const;
    QString liveSongTitle() const;
    QString transportTitle() const;
    QString transportSubtitle() const;
    bool transportSubtitleAccented() const;
    bool hasArtwork() const;
    QImage artwork() const;
    QUrl artworkSource() const;
    bool hasSearchNotice() const;
    QString searchNotice() const;
    bool hasConciergeNotice() const;
    QString conciergeNotice() const;
    bool hasPodcastNotice() const;
    QString podcastNotice() const;
    // The understood request's chips; empty before the first concierge request.
    QStringList conciergePills() const;
    bool hasSelectedPodcast() const;
    PodcastShow selectedPodcast() const;
    bool hasHistory() const;

    Q_INVOKABLE void clearProblem();
    Q_INVOKABLE void clearRouletteBanner();
    // Closes the open show's episode list (the podcasts tab's Back).
    Q_INVOKABLE void clearSelectedPodcast();

    // The provider the app adds to its QML engine under `artworkProviderId`; the engine owns it. It serves the
    // picture the store shows now, from any thread.
    QQuickImageProvider *createArtworkProvider() const;

Q_SIGNALS:
    void problemChanged();
    void rouletteBannerChanged();
    void sleepChanged();
    void currentChanged();
    void currentEpisodeChanged();
    void liveArtistChanged();
    void liveSongTitleChanged();
    void transportTextChanged();
    void artworkChanged();
    void searchNoticeChanged();
    void conciergeNoticeChanged();
    void podcastNoticeChanged();
    void conciergeIntentChanged();
    void selectedPodcastChanged();
    void historyChanged();

private:
    // The picture as the image provider reads it, off the main thread too.
    struct ArtworkSlot
    {
        QMutex lock;
        QImage image;
    };

    void showArtwork();

    RadioStore &m_store;
    std::shared_ptr<ArtworkSlot> m_artworkSlot = std::make_shared<ArtworkSlot>();
    quint64 m_artworkGeneration = 0;
};
