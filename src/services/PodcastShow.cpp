/*
 * Carries a show to and from its JSON form and hashes it. Writing and reading share the same five
 * keys, so a key renamed on one side has to be renamed on the other. The id is not written, since
 * it is derived from the feed address.
 */
#include "services/PodcastShow.h"

#include "base/JsonSupport.h"

#include <QHashFunctions>

QJsonObject PodcastShow::toJson() const
{
    return QJsonObject {
        {QStringLiteral("title"), title},
        {QStringLiteral("author"), author},
        {QStringLiteral("feedURL"), feedURL},
        {QStringLiteral("artworkURL"), artworkURL},
        {QStringLiteral("genre"), genre},
    };
}

std::optional<PodcastShow> PodcastShow::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto title = json::toString(object.value(QLatin1String("title")));
    const auto author = json::toString(object.value(QLatin1String("author")));
    const auto feedURL = json::toString(object.value(QLatin1String("feedURL")));
    const auto artworkURL = json::toString(object.value(QLatin1String("artworkURL")));
    const auto genre = json::toString(object.value(QLatin1String("genre")));
    if (!title || !author || !feedURL || !artworkURL || !genre)
        return std::nullopt;
    // Filled by position in the order the fields are declared. All five are strings, so a swapped
    // pair would still compile.
    return PodcastShow {*title, *author, *feedURL, *artworkURL, *genre};
}

size_t qHash(const PodcastShow &show, size_t seed) noexcept
{
    // Covers the same fields as the defaulted equality, so equal shows hash alike. Feed addresses
    // differing only in case share an id, yet are separate keys in a hash.
    return qHashMulti(seed, show.title, show.author, show.feedURL, show.artworkURL, show.genre);
}
