/*
 * Formats an episode's duration for display, converts the episode to and from JSON, and hashes it
 * in step with its equality.
 */
#include "services/PodcastEpisode.h"

#include "base/JsonSupport.h"

#include <QHashFunctions>
#include <cmath>

QString PodcastEpisode::formattedDuration() const
{
    // 2^63: the first value that no longer fits a signed 64-bit whole number.
    constexpr double limit = 9223372036854775808.0;
    // Written as negated comparisons so that NaN, for which every comparison is false, is turned
    // away too. The upper limit matters because converting a larger double to qint64 is undefined.
    if (!(durationSeconds > 0) || !(durationSeconds < limit))
        return {};
    // The fraction is cut off, not rounded: 3725.9 gives s = 3725, m = 125 / 60 = 2 and r = 5,
    // shown as "1:02:05". Likewise 0.5 is shown as "0:00".
    const qint64 s = qint64(durationSeconds);
    const qint64 m = (s % 3600) / 60;
    const qint64 r = s % 60;
    const auto twoDigits = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // The leading number is not padded: 65 seconds give "1:05".
    if (s < 3600)
        return QString::number(m) + QLatin1Char(':') + twoDigits(r);
    return QString::number(s / 3600) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(r);
}

QJsonObject PodcastEpisode::toJson() const
{
    return QJsonObject {
        {QStringLiteral("showTitle"), showTitle},
        {QStringLiteral("title"), title},
        {QStringLiteral("audioURL"), audioURL},
        {QStringLiteral("pubDate"), pubDate},
        {QStringLiteral("durationSeconds"), json::fromDouble(durationSeconds)},
        {QStringLiteral("artworkURL"), artworkURL},
    };
}

std::optional<PodcastEpisode> PodcastEpisode::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto showTitle = json::toString(object.value(QLatin1String("showTitle")));
    const auto title = json::toString(object.value(QLatin1String("title")));
    const auto audioURL = json::toString(object.value(QLatin1String("audioURL")));
    const auto pubDate = json::toString(object.value(QLatin1String("pubDate")));
    const auto durationSeconds = json::toDouble(object.value(QLatin1String("durationSeconds")));
    const auto artworkURL = json::toString(object.value(QLatin1String("artworkURL")));
    // Tests for presence, not content: an empty string is accepted.
    if (!showTitle || !title || !audioURL || !pubDate || !durationSeconds || !artworkURL)
        return std::nullopt;
    // Values are matched to fields by position. Five of the six are strings, so the compiler would
    // not notice two of them swapped.
    return PodcastEpisode {*showTitle, *title, *audioURL, *pubDate, *durationSeconds, *artworkURL};
}

size_t qHash(const PodcastEpisode &episode, size_t seed) noexcept
{
    // Adding 0.0 turns -0 into +0, so the two zeros that compare equal also hash alike.
    return qHashMulti(seed, episode.showTitle, episode.title, episode.audioURL, episode.pubDate,
        episode.durationSeconds + 0.0, episode.artworkURL);
}
