#include "engine/HistoryEntry.h"

#include "engine/JsonSupport.h"

namespace {

// Missing or null is absent; any other non-string fails the record.
bool readOptionalText(const QJsonObject &object, QLatin1String key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace

QJsonObject HistoryEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), json::fromUuid(id)},
        {QStringLiteral("stationName"), stationName},
        {QStringLiteral("streamURL"), streamURL},
        {QStringLiteral("timestamp"), json::fromDate(timestamp)},
    };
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

    HistoryEntry entry;
    entry.id = *id;
    entry.stationName = *stationName;
    entry.streamURL = *streamURL;
    entry.timestamp = *timestamp;
    if (!readOptionalText(object, QLatin1String("artist"), entry.artist)
        || !readOptionalText(object, QLatin1String("songTitle"), entry.songTitle)
        || !readOptionalText(object, QLatin1String("artworkURL"), entry.artworkURL))
        return std::nullopt;
    return entry;
}
