/*
 * Turns the alarm settings into clock text and a JSON record, and reads the record back; toJson
 * writes the same five keys that fromJson demands, so the two key lists must change together.
 */
#include "engine/AlarmConfig.h"

#include "base/JsonSupport.h"

QString AlarmConfig::timeText() const
{
    return QString::asprintf("%02lld:%02lld", hour, minute);
}

QJsonObject AlarmConfig::toJson() const
{
    return QJsonObject{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("hour"), hour},
        {QStringLiteral("minute"), minute},
        {QStringLiteral("stationURL"), stationURL},
        {QStringLiteral("repeatDaily"), repeatDaily},
    };
}

std::optional<AlarmConfig> AlarmConfig::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto enabled = json::toBool(object.value(QLatin1String("enabled")));
    const auto hour = json::toInteger(object.value(QLatin1String("hour")));
    const auto minute = json::toInteger(object.value(QLatin1String("minute")));
    const auto stationURL = json::toString(object.value(QLatin1String("stationURL")));
    const auto repeatDaily = json::toBool(object.value(QLatin1String("repeatDaily")));
    // Nothing is filled in from the struct's defaults: a record without "repeatDaily" gives no
    // alarm at all, not one that repeats daily.
    if (!enabled || !hour || !minute || !stationURL || !repeatDaily)
        return std::nullopt;
    AlarmConfig alarm;
    alarm.enabled = *enabled;
    alarm.hour = *hour;
    alarm.minute = *minute;
    alarm.stationURL = *stationURL;
    alarm.repeatDaily = *repeatDaily;
    return alarm;
}
