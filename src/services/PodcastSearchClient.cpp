/*
 * Searches a podcast catalogue for shows and reads a show's episodes from its feed. The public
 * methods check their input and build the request address, then hand over to file-local coroutines
 * that fetch the body and have it parsed. Results and failures come back in the same structure, so
 * a caller tells an empty list from a failure by the `failure` field. The client's own state is
 * set in the constructor and only read afterwards.
 */
#include "services/PodcastSearchClient.h"

#include "base/HttpFetch.h"
#include "base/JsonSupport.h"
#include "base/Network.h"
#include "base/PublicServices.h"
#include "base/QueryURL.h"
#include "services/RSSPodcastParser.h"

#include <QCoroThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QThread>
#include <memory>

namespace {

// The six optional texts of one catalogue item; a key holding anything but a string or null fails the item, which
// the answer then goes without.
struct CatalogueItem
{
    std::optional<QString> collectionName, artistName, feedUrl, artworkUrl600, artworkUrl100, primaryGenreName;

    static std::optional<CatalogueItem> fromJson(const QJsonValue &value)
    {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        CatalogueItem item;
        // Pairs each key with the member it fills, so one loop reads them all; the pointers lead
        // into the local `item` and are used only before it is returned.
        const std::pair<QLatin1String, std::optional<QString> *> keys[] {
            {QLatin1String("collectionName"), &item.collectionName},
            {QLatin1String("artistName"), &item.artistName},
            {QLatin1String("feedUrl"), &item.feedUrl},
            {QLatin1String("artworkUrl600"), &item.artworkUrl600},
            {QLatin1String("artworkUrl100"), &item.artworkUrl100},
            {QLatin1String("primaryGenreName"), &item.primaryGenreName},
        };
        for (const auto &[key, field] : keys) {
            if (!json::readOptional(object, key, json::toString, *field))
                return std::nullopt;
        }
        return item;
    }
};

// Takes the address by value because the coroutine can still be suspended after its caller has
// returned.
QCoro::Task<PodcastSearchClient::Shows> searchCatalogue(QUrl url, const QObject *owner)
{
    // The same time serves twice here: as the request's own time-out and as the deadline for the
    // whole body.
    const net::Fetched answer
        = co_await net::fetch(net::request(url, net::userAgent::directory, PodcastSearchClient::searchTimeoutMs),
            PodcastSearchClient::answerBodyLimit, PodcastSearchClient::searchTimeoutMs, owner);
    if (answer.transportFailure)
        co_return PodcastSearchClient::Shows {{}, PodcastSearchClient::Failure::transport, answer.errorText};
    auto shows = PodcastSearchClient::showsFromAnswer(answer.body);
    // An answer without usable shows is an empty list and counts as success; only one that cannot
    // be read as a catalogue answer is a decoding failure.
    if (!shows)
        co_return PodcastSearchClient::Shows {{}, PodcastSearchClient::Failure::decoding, {}};
    co_return PodcastSearchClient::Shows {std::move(*shows), std::nullopt, {}};
}

// Lets `search` answer a blank query with a finished task while staying an ordinary function
// itself.
QCoro::Task<PodcastSearchClient::Shows> noShows()
{
    co_return PodcastSearchClient::Shows {};
}

QCoro::Task<PodcastSearchClient::Episodes> readFeed(
    QUrl url, PodcastShow show, int limit, QLocale locale, QTimeZone zone, const QObject *owner)
{
    // Feeds can be large and slow, so only the idle time-out applies, not a deadline for the whole body.
    const net::Fetched answer
        = co_await net::fetch(net::request(url, net::userAgent::directory, PodcastSearchClient::feedTimeoutMs),
            PodcastSearchClient::feedBodyLimit, 0, owner);
    if (answer.transportFailure)
        co_return PodcastSearchClient::Episodes {{}, PodcastSearchClient::Failure::transport, answer.errorText};

    // A large feed takes a noticeable time to read, so it is read on a thread of its own, away from the views.
    QList<PodcastEpisode> episodes;
    // The lambda works on `show`, `answer` and `episodes` in the coroutine's frame by reference.
    // Nothing here touches them between the start and the end of the thread, so no lock is needed.
    const std::unique_ptr<QThread> reader(QThread::create([&] {
        RSSPodcastParser parser(show.title, show.artworkURL, limit, locale, zone);
        parser.parse(answer.body);
        episodes = parser.episodes();
    }));
    reader->start();
    // Awaiting the end, rather than blocking in QThread::wait, keeps the calling thread's event
    // loop running. `episodes` may be read only after this.
    co_await qCoro(reader.get()).waitForFinished();
    // No failure is set even when the feed yields nothing, so a body that is no feed looks like a
    // show without episodes.
    co_return PodcastSearchClient::Episodes {std::move(episodes), std::nullopt, {}};
}

QCoro::Task<PodcastSearchClient::Episodes> badFeedAddress()
{
    co_return PodcastSearchClient::Episodes {{}, PodcastSearchClient::Failure::badAddress, {}};
}

} // namespace

PodcastSearchClient::PodcastSearchClient(QUrl catalogueURL, QLocale locale, QTimeZone zone)
    : m_catalogueURL(publicService::orPublic(catalogueURL, publicService::catalogue))
    , m_locale(std::move(locale))
    , m_zone(std::move(zone))
{
}

// Not a coroutine: the referenced texts are used up before it returns, and the task it hands back
// does not refer to this client.
QCoro::Task<PodcastSearchClient::Shows> PodcastSearchClient::search(
    const QString &query, const QString &country, int limit, const QObject *owner) const
{
    const QString term = query.trimmed();
    if (term.isEmpty())
        return noShows();
    // `limit` is only a request to the catalogue; the answer is not shortened to it afterwards.
    return searchCatalogue(
        net::endpoint(m_catalogueURL, QStringLiteral("/search"),
            {{QStringLiteral("term"), term}, {QStringLiteral("media"), QStringLiteral("podcast")},
                {QStringLiteral("entity"), QStringLiteral("podcast")}, {QStringLiteral("country"), country},
                {QStringLiteral("limit"), QString::number(limit)}}),
        owner);
}

QCoro::Task<PodcastSearchClient::Episodes> PodcastSearchClient::fetchEpisodes(
    const PodcastShow &show, int limit, const QObject *owner) const
{
    // Taken as stored: no trimming or repair. Only web addresses are fetched, never local files or other schemes.
    const QUrl url(show.feedURL);
    if (!net::isWebURL(url))
        return badFeedAddress();
    // The show, locale and zone are copied into the coroutine, so neither the caller's show nor
    // this client has to outlive the task.
    return readFeed(url, show, limit, m_locale, m_zone, owner);
}

std::optional<QList<PodcastShow>> PodcastSearchClient::showsFromAnswer(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const auto items
        = json::toListOfDecodable(document.object().value(QLatin1String("results")), CatalogueItem::fromJson);
    if (!items)
        return std::nullopt;

    QList<PodcastShow> shows;
    QSet<QString> seenFeeds;
    for (const CatalogueItem &item : *items) {
        const QString title = item.collectionName.value_or(QString()).trimmed();
        const QString feed = item.feedUrl.value_or(QString()).trimmed();
        // An item skipped for its missing title is not remembered, so a later item with the same
        // feed and a title still gets in. Lower-casing serves the comparison only; the show keeps
        // the feed address as the catalogue spelled it.
        if (title.isEmpty() || feed.isEmpty() || seenFeeds.contains(feed.toLower()))
            continue;
        seenFeeds.insert(feed.toLower());
        // The smaller picture stands in only when the larger one is absent; a larger one given as
        // an empty string still wins.
        const QString artwork = item.artworkUrl600 ? *item.artworkUrl600 : item.artworkUrl100.value_or(QString());
        shows.append(PodcastShow {
            title, item.artistName.value_or(QString()), feed, artwork, item.primaryGenreName.value_or(QString())});
    }
    return shows;
}
