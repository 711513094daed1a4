#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

// One radio station: in the library, in directory results, in the curated tables, the alarm and the recorder.
// Stations are matched across lists by text::stationKey(streamURL), never by id.
struct RadioStation
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString streamURL MEMBER streamURL)
    Q_PROPERTY(QString country MEMBER country)
    Q_PROPERTY(QString tags MEMBER tags)
    Q_PROPERTY(QString codec MEMBER codec)
    Q_PROPERTY(qint64 bitrate MEMBER bitrate)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite)
    Q_PROPERTY(QString faviconURL MEMBER faviconURL)
    Q_PROPERTY(QStringList fallbackURLs MEMBER fallbackURLs)
    Q_PROPERTY(QString displaySubtitle READ displaySubtitle)
    Q_PROPERTY(QString signalDescription READ signalDescription)
    Q_PROPERTY(QString formatBadge READ formatBadge)
    Q_PROPERTY(double dialFrequency READ dialFrequency)

public:
    QUuid id = QUuid::createUuid();
    QString name;
    QString streamURL;
    QString country;
    QString tags;
    QString codec;
    qint64 bitrate = 0;
    bool isFavorite = false;
    QString faviconURL;
    QStringList fallbackURLs;

    bool operator==(const RadioStation &) const = default;

    // The playable stream address: the trimmed streamURL when it is http(s) with a host.
    std::optional<QUrl> url() const;
    // The same test applied to faviconURL.
    std::optional<QUrl> logoURL() const;
    QString displaySubtitle() const;
    QString signalDescription() const;
    QString formatBadge() const;
    // Pseudo FM frequency in MHz, from the name alone (88.1 to 107.7 in steps of 0.2).
    double dialFrequency() const;
    // The frequency views show where there is no station.
    static constexpr double noStationFrequency = 96.5;

    QString idText() const;

    QJsonObject toJson() const;
    static std::optional<RadioStation> fromJson(const QJsonValue &value);

    static const QList<RadioStation> &presets();
    static const QList<RadioStation> &punkPresets();
    static const QList<RadioStation> &reggaePresets();
};

size_t qHash(const RadioStation &station, size_t seed = 0) noexcept;

// The one test for a playable address, shared by every place that takes a stream or logo address.
std::optional<QUrl> validStreamURL(const QString &text);

Q_DECLARE_METATYPE(RadioStation)
