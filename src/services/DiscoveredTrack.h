#pragma once

#include "engine/RawValues.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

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

public:
    QUuid id = QUuid::createUuid();
    QString artist; // may be empty
    QString title;
    QString stationName;
    std::optional<QString> artworkURL;
    QDateTime savedAt = QDateTime::currentDateTimeUtc();

    bool operator==(const DiscoveredTrack &) const = default;

    QString artworkURLText() const { return artworkURL.value_or(QString()); }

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

Q_DECLARE_METATYPE(DiscoveredTrack)
Q_DECLARE_METATYPE(StreamingService)
