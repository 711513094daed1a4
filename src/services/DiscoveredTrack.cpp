#include "services/DiscoveredTrack.h"

#include "engine/JsonSupport.h"

QJsonObject DiscoveredTrack::toJson() const
{
    QJsonObject object {
        {QStringLiteral("id"), json::fromUuid(id)},
        {QStringLiteral("artist"), artist},
        {QStringLiteral("title"), title},
        {QStringLiteral("stationName"), stationName},
        {QStringLiteral("savedAt"), json::fromDate(savedAt)},
    };
    if (artworkURL)
        object.insert(QStringLiteral("artworkURL"), *artworkURL);
    return object;
}

std::optional<DiscoveredTrack> DiscoveredTrack::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = json::toUuid(object.value(QLatin1String("id")));
    const auto artist = json::toString(object.value(QLatin1String("artist")));
    const auto title = json::toString(object.value(QLatin1String("title")));
    const auto stationName = json::toString(object.value(QLatin1String("stationName")));
    const auto savedAt = json::toDate(object.value(QLatin1String("savedAt")));
    if (!id || !artist || !title || !stationName || !savedAt)
        return std::nullopt;

    DiscoveredTrack track;
    track.id = *id;
    track.artist = *artist;
    track.title = *title;
    track.stationName = *stationName;
    track.savedAt = *savedAt;
    if (!json::readOptional(object, QLatin1String("artworkURL"), json::toString, track.artworkURL))
        return std::nullopt;
    return track;
}
