/*
 * Carries a prompt from parsing to a ranked station list. The search loop asks the plan for each
 * step in turn, passing the number of stations gathered so far, so later steps can widen a thin
 * result. The merged stations then lose repeats, get a score from their name, tags, country and
 * sound quality, and are sorted and cut to the limit. No results are kept between calls; planning
 * and scoring depend only on their arguments.
 */
#include "services/ConciergeService.h"

#include "base/TaskSupport.h"
#include "base/TextUtil.h"
#include "services/ConciergeParser.h"

#include <QSet>
#include <algorithm>
#include <exception>

namespace {

// The tag of the first search: the first genre, else the decade, else the first mood tag.
std::optional<QString> primaryTag(const ConciergeIntent &intent)
{
    if (!intent.genres.isEmpty())
        return intent.genres.first();
    if (intent.decade)
        return intent.decade;
    if (!intent.moodTags.isEmpty())
        return intent.moodTags.first();
    return std::nullopt;
}

const QStringList &talkMarkers()
{
    static const QStringList markers {"talk", "news", "speech", "sports", "podcast", "debate", "nyheter", "prat"};
    return markers;
}

} // namespace

std::optional<ConciergeService::PlannedSearch> ConciergeService::plannedSearch(
    int step, const ConciergeIntent &intent, qsizetype accumulated)
{
    const std::optional<QString> primary = primaryTag(intent);
    switch (step) {
    case 1:
        return PlannedSearch {intent.freeQuery, intent.countryCode, primary, 40};
    case 2:
        // The first search used the genre as its tag, so the decade gets a search of its own.
        if (intent.decade && !intent.genres.isEmpty())
            return PlannedSearch {QString(), intent.countryCode, intent.decade, 30};
        break;
    case 3:
        if (accumulated <= 7 && intent.genres.size() >= 2)
            return PlannedSearch {QString(), intent.countryCode, intent.genres.at(1), 30};
        break;
    case 4:
        if (accumulated <= 5 && primary == QLatin1String("progressive rock"))
            return PlannedSearch {QStringLiteral("prog"), intent.countryCode, std::nullopt, 30};
        break;
    case planSteps:
        // A free query means that no genre, country or decade is set, so this step can only follow
        // step 1. For "rolig" step 1 adds the tag "chill"; this one repeats the text without it.
        if (accumulated == 0 && !intent.freeQuery.isEmpty())
            return PlannedSearch {intent.freeQuery, std::nullopt, std::nullopt, 30};
        break;
    }
    return std::nullopt;
}

QCoro::Task<ConciergeService::Result> ConciergeService::search(QString prompt, RadioBrowserClient client)
{
    const ConciergeIntent intent = ConciergeParser::parse(prompt);
    QList<RadioStation> accumulated; // repeats included: the plan's tests count them
    bool anySucceeded = false;
    bool freeSearchFailed = false;
    std::exception_ptr lastFailure;

    // One search after another: each step's test counts what the earlier ones brought.
    for (int step = 1; step <= planSteps; ++step) {
        const std::optional<PlannedSearch> planned = plannedSearch(step, intent, accumulated.size());
        if (!planned)
            continue;
        auto request = client.search(planned->query, planned->countryCode, planned->tag, planned->limit);
        // A failure comes back as a value here, so one failed search does not end the plan.
        auto outcome = co_await tasks::settle(std::move(request));
        if (outcome.value) {
            anySucceeded = true;
            accumulated.append(*outcome.value);
        } else {
            lastFailure = outcome.failure;
            freeSearchFailed = step == planSteps;
        }
    }
    // Step 1 is always planned, so when nothing succeeded there is a failure to rethrow. A failed
    // last step is thrown even if step 1 succeeded, because it runs only while no station has been
    // found.
    if (freeSearchFailed || !anySucceeded)
        std::rethrow_exception(lastFailure);

    QSet<QString> seen;
    std::vector<std::pair<qint64, RadioStation>> ranked;
    for (RadioStation &station : accumulated) {
        const QString key = text::stationKey(station.streamURL);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The cast to an rvalue moves nothing by itself; the score is worked out before the pair
        // takes the station over.
        ranked.emplace_back(score(station, intent), std::move(station));
    }
    // Stability keeps stations of equal score in the order in which the searches brought them.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    Result result {intent, {}};
    for (auto &entry : ranked) {
        if (result.stations.size() == maxStations)
            break;
        result.stations.append(std::move(entry.second));
    }
    co_return result;
}

// Sums independent points. Asked for jazz with little talk, a station tagged "jazz" with bitrate
// 192 gets 35 + 15 + 8 = 58; with "news" among its tags it gets 35 - 70 + 8 = -27. No score is a
// threshold: a negative total only sorts a station lower.
qint64 ConciergeService::score(const RadioStation &station, const ConciergeIntent &intent)
{
    const QString haystack
        = (station.name + QLatin1Char(' ') + station.tags + QLatin1Char(' ') + station.country).toLower();
    qint64 total = 0;
    if (intent.countryLabel && haystack.contains(intent.countryLabel->toLower()))
        total += 40;
    for (const QString &genre : intent.genres) {
        if (haystack.contains(genre.toLower()))
            total += 35;
        else if (genre == QLatin1String("progressive rock") && haystack.contains(QLatin1String("prog")))
            total += 30;
    }
    if (intent.decade && haystack.contains(*intent.decade))
        total += 30;
    for (const QString &mood : intent.moodTags) {
        if (haystack.contains(mood))
            total += 15;
    }
    if (intent.avoidTalk) {
        const bool talky = std::any_of(talkMarkers().begin(), talkMarkers().end(),
            [&](const QString &marker) { return haystack.contains(marker); });
        total += talky ? -70 : 15;
    }
    const QString codec = station.codec.toUpper();
    // With the hi-fi wish, a bitrate below 192 earns nothing unless the codec is FLAC; the 4
    // points for 128 exist only without the wish.
    if (intent.preferHiFi) {
        if (codec.contains(QLatin1String("FLAC")))
            total += 45;
        else if (station.bitrate >= 256)
            total += 25;
        else if (station.bitrate >= 192)
            total += 12;
    } else if (station.bitrate >= 192) {
        total += 8;
    } else if (station.bitrate >= 128) {
        total += 4;
    }
    return total;
}
