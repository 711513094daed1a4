#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

// One row of the play history, newest first in the store.
struct HistoryEntry
{
    QUuid id = QUuid::createUuid();
    QString stationName;
    QString streamURL; // as stored in the station: neither trimmed nor lower-cased
    std::optional<QString> artist;
    std::optional<QString> songTitle;
    QDateTime timestamp = QDateTime::currentDateTimeUtc();
    std::optional<QString> artworkURL;

    bool operator==(const HistoryEntry &) const = default;

    QJsonObject toJson() const;
    static std::optional<HistoryEntry> fromJson(const QJsonValue &value);
};
