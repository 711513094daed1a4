#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// One playable episode read from a show's feed. Its identity, the audio address lower-cased, also keys its saved
// listening position.
struct PodcastEpisode
{
    Q_GADGET
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString showTitle MEMBER showTitle)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString audioURL MEMBER audioURL)
    Q_PROPERTY(QString pubDate MEMBER pubDate)
    Q_PROPERTY(double durationSeconds MEMBER durationSeconds)
    Q_PROPERTY(QString artworkURL MEMBER artworkURL)
    Q_PROPERTY(QString formattedDuration READ formattedDuration)

public:
    QString showTitle;
    QString title;
    QString audioURL;
    QString pubDate; // already formatted for display, or empty
    double durationSeconds = 0; // 0 when unknown
    QString artworkURL;

    // Numeric comparison of the duration: 0 and -0 are equal.
    bool operator==(const PodcastEpisode &) const = default;

    QString id() const { return audioURL.toLower(); }

    // "m:ss" below an hour, "h:mm:ss" from an hour on; empty for no positive, finite, 64-bit-sized duration.
    QString formattedDuration() const;

    QJsonObject toJson() const;
    // All six keys are required: "durationSeconds" a number, the others strings.
    static std::optional<PodcastEpisode> fromJson(const QJsonValue &value);
};

size_t qHash(const PodcastEpisode &episode, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(PodcastEpisode)
