#pragma once

#include "services/DiscoveredTrack.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// Turns a saved song into the best link on one streaming service: the song's own page (or its application link)
// when the music catalogue and the cross-service link service find it, else a search on the service. Links found
// stay in memory per song, so a later click on any service button for that song makes no request.
//
// Lives on the main thread; lookups interleave only while a request is awaited, and each writes back the song's
// whole link map merged with what it found. Only http(s) addresses and the service's own application scheme are
// ever returned: anything else in a service's answer is dropped.
class DirectTrackLinkResolver : public QObject
{
    Q_OBJECT

public:
    using Links = QMap<StreamingService, QUrl>;

    static constexpr int requestTimeoutMs = 6000;
    static constexpr qint64 answerBodyLimit = 4 * 1024 * 1024;

    // Empty base addresses mean the public services.
    explicit DirectTrackLinkResolver(QUrl catalogueURL = {}, QUrl linksURL = {}, QObject *parent = nullptr);

    // The instance the app uses, created on first use and kept for the run.
    static DirectTrackLinkResolver &shared();
    // Points the shared instance at other base addresses (the app passes its store's environment).
    static void configureShared(const QUrl &catalogueURL, const QUrl &linksURL);

    // The address to open for the song on the service; with `preferNativeApp` an application link where one can be
    // formed. Nothing only when not even a search page can be formed (artist and title blank). Never fails.
    QCoro::Task<std::optional<QUrl>> resolveURL(DiscoveredTrack track, StreamingService service, bool preferNativeApp);

    // What a service button does, the one way a song is opened: asks the desktop, without holding up the event
    // loop, whether it has an application for the service, resolves with the application link if so, then opens
    // the result through the desktop. False when there was nothing to open, the desktop refused it, or the
    // resolver went away meanwhile.
    QCoro::Task<bool> open(DiscoveredTrack track, StreamingService service);

    // The application link for a web track link: "spotify:track:<id>", "tidal://track/<digits>", Apple Music's
    // "music://" form; nothing for YouTube Music or a link that is not a track page.
    static std::optional<QUrl> nativeAppURL(StreamingService service, const QUrl &webLink);
    // The trimmed link with a leading "https://" (any case) turned into "music://".
    static std::optional<QUrl> appleMusicAppURL(const QString &link);

    // The direct links found so far, by song key (DiscoveredTrack::normalizedKey).
    const QHash<QString, Links> &webCache() const { return m_webCache; }

private:
    QCoro::Task<std::optional<QUrl>> resolveWebURL(DiscoveredTrack track, StreamingService service);
    QCoro::Task<std::optional<QString>> fetchAppleTrackViewURL(QString query, QString country);
    QCoro::Task<Links> fetchSongLinkPlatforms(QString catalogueLink);

    QUrl m_catalogueURL;
    QUrl m_linksURL;
    QHash<QString, Links> m_webCache;
};
