#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

// One row of the play history, newest first in the store.
struct HistoryEntry
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString stationName MEMBER stationName)
    Q_PROPERTY(QString streamURL MEMBER streamURL)
    Q_PROPERTY(QString artist READ artistText)
    Q_PROPERTY(QString songTitle READ songTitleText)
    Q_PROPERTY(QDateTime timestamp MEMBER timestamp)
    Q_PROPERTY(QString artworkURL READ artworkURLText)

public:
    QUuid id = QUuid::createUuid();
    QString stationName;
    QString streamURL; // as stored in the station: neither trimmed nor lower-cased
    std::optional<QString> artist;
    std::optional<QString> songTitle;
    QDateTime timestamp = QDateTime::currentDateTimeUtc();
    std::optional<QString> artworkURL;

    bool operator==(const HistoryEntry &) const = default;

    // The optional texts for views, empty when absent.
    QString artistText() const { return artist.value_or(QString()); }
    QString songTitleText() const { return songTitle.value_or(QString()); }
    QString artworkURLText() const { return artworkURL.value_or(QString()); }

    QJsonObject toJson() const;
    static std::optional<HistoryEntry> fromJson(const QJsonValue &value);
};

Q_DECLARE_METATYPE(HistoryEntry)
