#pragma once

#include "base/RawValues.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

enum class StreamingService;

// A song the listener saved while it was on the air.
struct DiscoveredTrack
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString artist MEMBER artist)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString stationName MEMBER stationName)
    Q_PROPERTY(QString artworkURL READ artworkURLText)
    Q_PROPERTY(QDateTime savedAt MEMBER savedAt)
    Q_PROPERTY(QString searchQuery READ searchQuery)

public:
    QUuid id = QUuid::createUuid();
    QString artist; // may be empty
    QString title;
    QString stationName;
    std::optional<QString> artworkURL;
    QDateTime savedAt = QDateTime::currentDateTimeUtc();

    bool operator==(const DiscoveredTrack &) const = default;

    QString artworkURLText() const { return artworkURL.value_or(QString()); }

    // Artist and title, each kept when it is not blank, joined by a blank.
    QString searchQuery() const;
    // The search text without a station's "Prefix: ", bracketed parts, featured artists, commas and runs of blanks.
    QString cleanedSearchQuery() const;
    // Identifies a song by its texts: lower-cased and trimmed artist, "::", title.
    QString normalizedKey() const { return songKey(artist, title); }
    static QString songKey(const QString &artist, const QString &title);

    // The service's web search page for `searchQuery`; nothing when the text is blank.
    std::optional<QUrl> streamingURL(StreamingService service) const;

    QJsonObject toJson() const;
    // Every key but "artworkURL" is required; a value of the wrong type fails the record.
    static std::optional<DiscoveredTrack> fromJson(const QJsonValue &value);
};

// The music services a saved song can be opened in, in button order.
enum class StreamingService { spotify, appleMusic, tidal, youtubeMusic };

template<> struct RawValueTable<StreamingService>
{
    // The raw value is the display name.
    static constexpr std::array<RawValueRow<StreamingService>, 4> rows {{
        {StreamingService::spotify, "Spotify"},
        {StreamingService::appleMusic, "Apple Music"},
        {StreamingService::tidal, "Tidal"},
        {StreamingService::youtubeMusic, "YouTube Music"},
    }};
};

namespace streamingService {

// The scheme of the service's desktop application ("spotify", "music", "tidal"); nothing for YouTube Music.
std::optional<QString> appScheme(StreamingService service);

// Whether the desktop names an application for the service's scheme. Asks the desktop each time (a process run
// of up to a few seconds that holds up the calling thread).
bool isNativeAppInstalled(StreamingService service);
// The same answer while the event loop runs on: what a click asks, once, before it looks up the link.
QCoro::Task<bool> isNativeAppInstalledAsync(StreamingService service);

} // namespace streamingService

Q_DECLARE_METATYPE(DiscoveredTrack)
Q_DECLARE_METATYPE(StreamingService)
