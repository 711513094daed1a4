/*
 * Builds the directory queries and turns their JSON answers into stations. The four query methods
 * differ just in path, filters and sort order; they all hand over to fetchEndpoint, which walks
 * the mirrors in order and passes a 2xx body to decodeStations. Decoding goes through RawStation,
 * so the type checks on the JSON stay apart from the rules on which stations are kept. A missing
 * result from decodeStations sends fetchEndpoint on to the next mirror, while an empty list is a
 * valid answer. No query writes to the client, so several can be under way at once.
 */
#include "engine/RadioBrowserClient.h"

#include "base/HttpFetch.h"
#include "base/JsonSupport.h"
#include "base/Network.h"
#include "base/TextUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// One directory record as it arrives; every other key of the record is ignored.
struct RawStation
{
    QString name;
    std::optional<QString> url_resolved;
    std::optional<QString> url;
    std::optional<QString> country;
    std::optional<QString> tags;
    std::optional<QString> codec;
    std::optional<qint64> bitrate;
    std::optional<QString> favicon;

    // A missing or null optional key is absent; a value of another type, or no name, fails the record, which the
    // answer then goes without.
    static std::optional<RawStation> fromJson(const QJsonValue &value)
    {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        RawStation raw;
        // The one required key. Blank text is not refused here; decodeStations drops such a record
        // after trimming.
        const auto name = json::toString(object.value(QLatin1String("name")));
        if (!name)
            return std::nullopt;
        raw.name = *name;
        // The chain stops at the first key that does not read; the half-filled record is then
        // thrown away as a whole.
        const bool ok = json::readOptional(object, QLatin1String("url_resolved"), json::toString, raw.url_resolved)
            && json::readOptional(object, QLatin1String("url"), json::toString, raw.url)
            && json::readOptional(object, QLatin1String("country"), json::toString, raw.country)
            && json::readOptional(object, QLatin1String("tags"), json::toString, raw.tags)
            && json::readOptional(object, QLatin1String("codec"), json::toString, raw.codec)
            && json::readOptional(object, QLatin1String("bitrate"), json::toInteger, raw.bitrate)
            && json::readOptional(object, QLatin1String("favicon"), json::toString, raw.favicon);
        if (!ok)
            return std::nullopt;
        return raw;
    }
};

// The first three non-empty comma pieces, trimmed; pieces blank after trimming are left out but still count.
QString firstThreeTags(const QString &tags)
{
    // Empty pieces go before the cut to three, blank ones after it: "rock,,pop, ,jazz" is cut to
    // "rock", "pop" and " ", and gives "rock, pop" without "jazz".
    const QStringList pieces = tags.split(QLatin1Char(','), Qt::SkipEmptyParts).mid(0, 3);
    QStringList kept;
    for (const QString &piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(QStringLiteral(", "));
}

// One filter, then the order (descending), working stations only and the limit.
net::QueryItems filteredList(const QString &key, const QString &value, const QString &order, int limit)
{
    return {
        {key, value},
        {QStringLiteral("order"), order},
        {QStringLiteral("reverse"), QStringLiteral("true")},
        {QStringLiteral("hidebroken"), QStringLiteral("true")},
        {QStringLiteral("limit"), QString::number(limit)},
    };
}

} // namespace

// The detail goes into the text of what(); callers tell the cases apart by kind(), since the
// detail may be empty.
DirectoryError::DirectoryError(Kind kind, const QString &detail)
    : std::runtime_error(("station directory unavailable: " + detail).toStdString())
    , m_kind(kind)
{
}

RadioBrowserClient::RadioBrowserClient(QList<QUrl> mirrors)
    : m_mirrors(std::move(mirrors))
{
}

// Not a coroutine itself: the reference parameters are read before it returns, and fetchEndpoint
// gets its own copies, so the caller's arguments need not outlive the call.
QCoro::Task<QList<RadioStation>> RadioBrowserClient::search(
    const QString &query, const std::optional<QString> &countryCode, const std::optional<QString> &tag, int limit) const
{
    net::QueryItems items {
        {QStringLiteral("limit"), QString::number(limit)},
        {QStringLiteral("order"), QStringLiteral("votes")},
        {QStringLiteral("reverse"), QStringLiteral("true")},
        {QStringLiteral("hidebroken"), QStringLiteral("true")},
    };
    // With a blank query and no filters, the request asks for the stations with the most votes, up
    // to the limit.
    if (const QString name = query.trimmed(); !name.isEmpty())
        items.append({QStringLiteral("name"), name});
    if (countryCode && !countryCode->isEmpty())
        items.append({QStringLiteral("countrycode"), *countryCode});
    if (tag && !tag->isEmpty())
        items.append({QStringLiteral("tag"), *tag});
    return fetchEndpoint(m_mirrors, QStringLiteral("/json/stations/search"), std::move(items));
}

QCoro::Task<QList<RadioStation>> RadioBrowserClient::fetchPopular(int limit) const
{
    return fetchEndpoint(m_mirrors, QStringLiteral("/json/stations/topclick/") + QString::number(limit),
        {{QStringLiteral("hidebroken"), QStringLiteral("true")}});
}

QCoro::Task<QList<RadioStation>> RadioBrowserClient::fetchLocal(const QString &countryCode, int limit) const
{
    return fetchEndpoint(m_mirrors, QStringLiteral("/json/stations/search"),
        filteredList(QStringLiteral("countrycode"), countryCode, QStringLiteral("clickcount"), limit));
}

QCoro::Task<QList<RadioStation>> RadioBrowserClient::fetchByCodec(const QString &codec, int limit) const
{
    return fetchEndpoint(m_mirrors, QStringLiteral("/json/stations/search"),
        filteredList(QStringLiteral("codec"), codec, QStringLiteral("votes"), limit));
}

std::optional<QList<RadioStation>> RadioBrowserClient::decodeStations(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const auto records = json::toListOfDecodable(document.array(), RawStation::fromJson);
    if (!records)
        return std::nullopt;

    QList<RadioStation> stations;
    QSet<QString> seen;
    for (const RawStation &raw : *records) {
        const QString stream
            = (raw.url_resolved && !raw.url_resolved->isEmpty() ? *raw.url_resolved : raw.url.value_or(QString()))
                  .trimmed();
        const QString name = raw.name.trimmed();
        // Skipped before the address is recorded, so a nameless record does not shut out a later
        // one with a name and the same address.
        if (name.isEmpty() || stream.isEmpty())
            continue;
        // Repeats are judged by the address key alone: of two records with different names and one
        // key, the first in the directory's order is considered.
        const QString key = text::stationKey(stream);
        if (seen.contains(key))
            continue;
        // Recorded before the playability test, so a later copy of an unplayable address is dropped as well.
        seen.insert(key);
        RadioStation station;
        station.name = name;
        station.streamURL = stream;
        station.country = raw.country.value_or(QString());
        station.tags = firstThreeTags(raw.tags.value_or(QString()));
        station.codec = raw.codec.value_or(QString());
        station.bitrate = raw.bitrate.value_or(0);
        station.faviconURL = raw.favicon.value_or(QString()).trimmed();
        if (station.url())
            stations.append(std::move(station));
    }
    return stations;
}

// Static and with parameters by value: the body is suspended while it waits for a mirror, and
// references or a client pointer could dangle by then.
QCoro::Task<QList<RadioStation>> RadioBrowserClient::fetchEndpoint(
    QList<QUrl> mirrors, QString path, net::QueryItems items)
{
    // Thrown as it is when the list is empty or every base is skipped below.
    DirectoryError last(DirectoryError::Kind::cannotConnectToHost);
    for (const QUrl &base : mirrors) {
        const QUrl url = net::endpoint(base, path, items);
        // A skipped base leaves `last` alone: after a 503 from the first mirror and an unusable
        // second one, the 503 is what gets thrown.
        if (!net::isWebURL(url))
            continue;
        auto pending = net::fetch(net::request(url, net::userAgent::directory, timeoutMs), bodyLimit);
        const net::Fetched answer = co_await std::move(pending);
        if (answer.transportFailure) {
            last = DirectoryError(DirectoryError::Kind::transport, answer.errorText);
            continue;
        }
        // A 204 passes, but its empty body then fails to decode and the next mirror is asked.
        if (answer.status < 200 || answer.status > 299) {
            last = DirectoryError(DirectoryError::Kind::badServerResponse, QString::number(answer.status));
            continue;
        }
        // A body cut short, by the connection or by the cap, does not decode either.
        auto stations = decodeStations(answer.body);
        if (!stations) {
            last = DirectoryError(DirectoryError::Kind::decoding, answer.errorText);
            continue;
        }
        // An empty list counts as an answer as well, and the remaining mirrors are not asked.
        co_return std::move(*stations);
    }
    throw last;
}
