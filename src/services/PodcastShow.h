#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// A podcast found in the catalogue or subscribed to. Shows are the same show when their feed addresses match
// without regard to case (`id`); equality is exact over all fields.
struct PodcastShow
{
    Q_GADGET
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString author MEMBER author)
    Q_PROPERTY(QString feedURL MEMBER feedURL)
    Q_PROPERTY(QString artworkURL MEMBER artworkURL)
    Q_PROPERTY(QString genre MEMBER genre)

public:
    QString title;
    QString author;
    QString feedURL;
    QString artworkURL;
    QString genre;

    bool operator==(const PodcastShow &) const = default;

    QString id() const { return feedURL.toLower(); }

    QJsonObject toJson() const;
    // All five keys are required strings.
    static std::optional<PodcastShow> fromJson(const QJsonValue &value);
};

size_t qHash(const PodcastShow &show, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(PodcastShow)
