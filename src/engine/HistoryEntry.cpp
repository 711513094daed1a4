/*
 * Writes one play history row as a JSON object and reads it back, failing the whole row when a
 * required key is missing or unreadable.
 */
#include "engine/HistoryEntry.h"

#include "base/JsonSupport.h"

QJsonObject HistoryEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), json::fromUuid(id)},
        {QStringLiteral("stationName"), stationName},
        {QStringLiteral("streamURL"), streamURL},
        {QStringLiteral("timestamp"), json::fromDate(timestamp)},
    };
    // An absent text leaves its key out, while an empty one is written as "", so the two stay
    // apart in the record.
    if (artist)
        object.insert(QStringLiteral("artist"), *artist);
    if (songTitle)
        object.insert(QStringLiteral("songTitle"), *songTitle);
    if (artworkURL)
        object.insert(QStringLiteral("artworkURL"), *artworkURL);
    return object;
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = json::toUuid(object.value(QLatin1String("id")));
    const auto stationName = json::toString(object.value(QLatin1String("stationName")));
    const auto streamURL = json::toString(object.value(QLatin1String("streamURL")));
    const auto timestamp = json::toDate(object.value(QLatin1String("timestamp")));
    if (!id || !stationName || !streamURL || !timestamp)
        return std::nullopt;

    // A new entry starts with a fresh id and the current time; both are overwritten here, so a row
    // read back keeps its stored identity and moment.
    HistoryEntry entry;
    entry.id = *id;
    entry.stationName = *stationName;
    entry.streamURL = *streamURL;
    entry.timestamp = *timestamp;
    // One optional key that readOptional refuses drops the row, even when the required keys were
    // good.
    if (!json::readOptional(object, QLatin1String("artist"), json::toString, entry.artist)
        || !json::readOptional(object, QLatin1String("songTitle"), json::toString, entry.songTitle)
        || !json::readOptional(object, QLatin1String("artworkURL"), json::toString, entry.artworkURL))
        return std::nullopt;
    return entry;
}
