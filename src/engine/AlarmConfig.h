#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// The radio alarm's settings, kept as one JSON record in the preferences.
struct AlarmConfig
{
    Q_GADGET
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(qint64 hour MEMBER hour)
    Q_PROPERTY(qint64 minute MEMBER minute)
    Q_PROPERTY(QString stationURL MEMBER stationURL)
    Q_PROPERTY(bool repeatDaily MEMBER repeatDaily)
    Q_PROPERTY(QString timeText READ timeText)

public:
    bool enabled = false;
    qint64 hour = 7;
    qint64 minute = 30;
    QString stationURL; // empty: none chosen
    bool repeatDaily = true;

    bool operator==(const AlarmConfig &) const = default;

    // "07:05": the hour and minute, two digits each.
    QString timeText() const;

    QJsonObject toJson() const;
    // Every key is required; anything missing or of another type fails the record.
    static std::optional<AlarmConfig> fromJson(const QJsonValue &value);
};

Q_DECLARE_METATYPE(AlarmConfig)
