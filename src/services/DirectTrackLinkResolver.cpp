/*
 * Finds the address for one song on one streaming service by two chained lookups. The catalogue is
 * asked for the song, the page address it returns is handed to the link service, and that answer
 * supplies pages on the several services. Links go into a map per song, read before a lookup and
 * written after it. If no direct page turns up, the result falls back to a search in the
 * application or on the web. Since the resolver can be destroyed while a request is awaited, code
 * that touches its members after an await checks a guarded pointer first.
 */
#include "services/DirectTrackLinkResolver.h"

#include "base/HttpFetch.h"
#include "base/JsonSupport.h"
#include "base/Network.h"
#include "base/PublicServices.h"
#include "base/QueryURL.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>

namespace {

// The application object owns the instance. When it deletes the instance, this pointer turns null
// rather than dangling.
QPointer<DirectTrackLinkResolver> sharedInstance;

constexpr std::array<const char *, 2> catalogueCountries {"NO", "US"};

// Decodes an object whose one field of interest is an optional text: the outer nothing is a decoding failure (not
// an object, or the field of another type), the inner one a missing or null field.
auto optionalTextOf(QLatin1String key)
{
    return [key](const QJsonValue &value) -> std::optional<std::optional<QString>> {
        std::optional<QString> text;
        if (!value.isObject() || !json::readOptional(value.toObject(), key, json::toString, text))
            return std::nullopt;
        return text;
    };
}

// The answer's "trackViewUrl" of the first result. A body that is not a catalogue answer, or one whose results
// have a field of the wrong type, gives nothing, as does a first result without the field.
std::optional<QString> firstTrackViewURL(const QByteArray &body)
{
    const QJsonValue results = QJsonDocument::fromJson(body).object().value(QLatin1String("results"));
    const auto trackViewURLs = json::toList(results, optionalTextOf(QLatin1String("trackViewUrl")));
    if (!trackViewURLs || trackViewURLs->isEmpty())
        return std::nullopt;
    return trackViewURLs->first();
}

// The link service's names of the four services, in the order they are read.
constexpr std::array<std::pair<const char *, StreamingService>, 4> platforms {{
    {"spotify", StreamingService::spotify},
    {"appleMusic", StreamingService::appleMusic},
    {"tidal", StreamingService::tidal},
    {"youtubeMusic", StreamingService::youtubeMusic},
}};

// The web links of the link service's answer. An answer that does not decode gives none; a link that is not an
// http(s) address is dropped.
DirectTrackLinkResolver::Links platformLinks(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return {};
    std::optional<QHash<QString, std::optional<QString>>> byPlatform;
    const bool decoded = json::readOptional(
        document.object(), QLatin1String("linksByPlatform"),
        [](const QJsonValue &value) { return json::toMap(value, optionalTextOf(QLatin1String("url"))); }, byPlatform);
    if (!decoded || !byPlatform)
        return {};

    DirectTrackLinkResolver::Links links;
    for (const auto &[name, service] : platforms) {
        // A platform missing from the map yields an empty optional, the same as one present
        // without an address.
        const std::optional<QString> url = byPlatform->value(QLatin1String(name));
        if (const auto link = url ? net::webURL(*url) : std::nullopt)
            links.insert(service, *link);
    }
    return links;
}

// The application's own search for the text; nothing for YouTube Music, which has no application link.
std::optional<QUrl> appSearchURL(StreamingService service, const QString &text)
{
    const QString encoded = net::encodeComponent(text);
    if (encoded.isEmpty())
        return std::nullopt;
    switch (service) {
    case StreamingService::spotify:
        return net::encodedURL(QLatin1String("spotify:search:") + encoded);
    case StreamingService::appleMusic:
        return net::encodedURL(QLatin1String("music://music.apple.com/search?term=") + encoded);
    case StreamingService::tidal:
        return net::encodedURL(QLatin1String("tidal://search?q=") + encoded);
    case StreamingService::youtubeMusic:
        break;
    }
    return std::nullopt;
}

std::optional<QUrl> firstMatchAsURL(const QRegularExpression &pattern, const QString &text, const QString &prefix)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return net::encodedURL(prefix + match.captured(1));
}

} // namespace

DirectTrackLinkResolver::DirectTrackLinkResolver(QUrl catalogueURL, QUrl linksURL, QObject *parent)
    : QObject(parent)
    , m_catalogueURL(publicService::orPublic(catalogueURL, publicService::catalogue))
    , m_linksURL(publicService::orPublic(linksURL, publicService::trackLinks))
{
}

DirectTrackLinkResolver &DirectTrackLinkResolver::shared()
{
    if (!sharedInstance)
        sharedInstance = new DirectTrackLinkResolver({}, {}, QCoreApplication::instance());
    return *sharedInstance;
}

// Changes the addresses in place and keeps the cached links. A lookup already under way takes the
// new address from its next request on, because each request reads the member when it is built.
void DirectTrackLinkResolver::configureShared(const QUrl &catalogueURL, const QUrl &linksURL)
{
    DirectTrackLinkResolver &resolver = shared();
    resolver.m_catalogueURL = publicService::orPublic(catalogueURL, publicService::catalogue);
    resolver.m_linksURL = publicService::orPublic(linksURL, publicService::trackLinks);
}

// Tries the most exact address first: the song's page in application form if wanted, that page on
// the web, the application's search, and last the service's own streamingURL. The track is passed
// on as a copy since both fallbacks still need it.
QCoro::Task<std::optional<QUrl>> DirectTrackLinkResolver::resolveURL(
    DiscoveredTrack track, StreamingService service, bool preferNativeApp)
{
    // Nothing below the lookup touches the resolver, which may be gone by then.
    const std::optional<QUrl> webLink = co_await resolveWebURL(track, service);
    if (webLink) {
        if (preferNativeApp) {
            // YouTube Music, and a page whose track id cannot be read, fall through to the web
            // link.
            if (auto appLink = nativeAppURL(service, *webLink))
                co_return appLink;
        }
        co_return webLink;
    }
    if (preferNativeApp) {
        if (auto appSearch = appSearchURL(service, track.cleanedSearchQuery()))
            co_return appSearch;
    }
    co_return track.streamingURL(service);
}

QCoro::Task<bool> DirectTrackLinkResolver::open(DiscoveredTrack track, StreamingService service)
{
    const QPointer<DirectTrackLinkResolver> self(this);
    const bool preferNativeApp = co_await streamingService::isNativeAppInstalledAsync(service);
    // resolveURL runs on this object, so it must still exist here. After the second await only the
    // shared Workspace is used.
    if (!self)
        co_return false;
    const std::optional<QUrl> url = co_await resolveURL(std::move(track), service, preferNativeApp);
    co_return url &&Workspace::shared().openURL(*url);
}

std::optional<QUrl> DirectTrackLinkResolver::nativeAppURL(StreamingService service, const QUrl &webLink)
{
    static const QRegularExpression spotifyTrack(
        QStringLiteral(R"(open\.spotify\.com/track/([A-Za-z0-9]+))"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tidalTrack(
        QStringLiteral(R"(tidal\.com/(?:browse/)?track/([0-9]+))"), QRegularExpression::CaseInsensitiveOption);

    // The patterns capture just the id and stop at the first character outside it: a Spotify path
    // "track/4abC9?si=x" becomes "spotify:track:4abC9". Apple Music keeps the whole address and
    // changes only its scheme.
    const QString text = QString::fromUtf8(webLink.toEncoded());
    switch (service) {
    case StreamingService::spotify:
        return firstMatchAsURL(spotifyTrack, text, QStringLiteral("spotify:track:"));
    case StreamingService::tidal:
        return firstMatchAsURL(tidalTrack, text, QStringLiteral("tidal://track/"));
    case StreamingService::appleMusic:
        return appleMusicAppURL(text);
    case StreamingService::youtubeMusic:
        break;
    }
    return std::nullopt;
}

std::optional<QUrl> DirectTrackLinkResolver::appleMusicAppURL(const QString &link)
{
    QString text = link.trimmed();
    if (text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        text = QLatin1String("music://") + text.mid(8);
    return net::encodedURL(text);
}

QCoro::Task<std::optional<QUrl>> DirectTrackLinkResolver::resolveWebURL(DiscoveredTrack track, StreamingService service)
{
    const QPointer<DirectTrackLinkResolver> self(this);
    const QString key = track.normalizedKey();
    // A hit needs a link for this very service. A song stored with its Apple Music link alone is
    // looked up again when Tidal is asked for.
    if (const auto cached = m_webCache.constFind(key); cached != m_webCache.cend() && cached->contains(service))
        co_return cached->value(service);

    // The cleaned query comes first and the raw one second. When both are equal only one stays,
    // which halves the requests to two at most; when both are empty no request is made.
    QStringList candidates;
    for (const QString &query : {track.cleanedSearchQuery(), track.searchQuery()}) {
        if (!query.isEmpty() && !candidates.contains(query))
            candidates.append(query);
    }

    // At most four catalogue requests, one after another: each query in "NO", then in "US".
    std::optional<QString> catalogueLink;
    for (const QString &query : std::as_const(candidates)) {
        for (const char *country : catalogueCountries) {
            catalogueLink = co_await fetchAppleTrackViewURL(query, QLatin1String(country));
            if (!self)
                co_return std::nullopt;
            if (catalogueLink)
                break;
        }
        if (catalogueLink)
            break;
    }
    // Without a catalogue address there is nothing to ask the link service about. Nothing is
    // stored either, so the next call tries again.
    if (!catalogueLink)
        co_return std::nullopt;

    // Copied only now, so links that another lookup of the song stored during the catalogue
    // requests are included.
    Links entry = m_webCache.value(key);
    if (const auto appleLink = net::webURL(*catalogueLink))
        entry.insert(StreamingService::appleMusic, *appleLink);
    // Apple Music can be answered by the catalogue alone, which saves the second request. A
    // catalogue address that is not a web link is not stored, and the link service is asked
    // instead.
    if (service == StreamingService::appleMusic && entry.contains(service)) {
        m_webCache.insert(key, entry);
        co_return entry.value(service);
    }

    const Links found = co_await fetchSongLinkPlatforms(*catalogueLink);
    if (!self)
        co_return std::nullopt;
    // Existing keys are overwritten, so an Apple Music address from the link service replaces the
    // catalogue's. The map is stored before the test below, which keeps the other services' links
    // even when the wanted one is missing.
    entry.insert(found);
    m_webCache.insert(key, entry);
    if (!entry.contains(service))
        co_return std::nullopt;
    co_return entry.value(service);
}

QCoro::Task<std::optional<QString>> DirectTrackLinkResolver::fetchAppleTrackViewURL(QString query, QString country)
{
    const QString term = query.trimmed();
    if (term.isEmpty())
        co_return std::nullopt;
    const QUrl url = net::endpoint(m_catalogueURL, QStringLiteral("/search"),
        {{QStringLiteral("term"), term}, {QStringLiteral("media"), QStringLiteral("music")},
            {QStringLiteral("entity"), QStringLiteral("song")}, {QStringLiteral("country"), country},
            {QStringLiteral("limit"), QStringLiteral("1")}});
    const net::Fetched answer = co_await net::fetch(
        net::request(url, net::userAgent::trackLinks, requestTimeoutMs), answerBodyLimit, requestTimeoutMs, this);
    // Only a transport failure is caught here; any other answer is judged by its body. Nothing
    // found and nothing reached look the same to the caller, which moves on to the next country or
    // query.
    if (answer.transportFailure)
        co_return std::nullopt;
    co_return firstTrackViewURL(answer.body);
}

QCoro::Task<DirectTrackLinkResolver::Links> DirectTrackLinkResolver::fetchSongLinkPlatforms(QString catalogueLink)
{
    const QUrl url = net::endpoint(m_linksURL, QStringLiteral("/v1-alpha.1/links"),
        {{QStringLiteral("url"), catalogueLink}, {QStringLiteral("userCountry"), QStringLiteral("NO")}});
    const net::Fetched answer = co_await net::fetch(
        net::request(url, net::userAgent::trackLinks, requestTimeoutMs), answerBodyLimit, requestTimeoutMs, this);
    // An empty result, not an error, lets the caller still store the catalogue link.
    if (answer.transportFailure)
        co_return Links {};
    co_return platformLinks(answer.body);
}
