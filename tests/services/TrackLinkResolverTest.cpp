/*
 * Runs a DirectTrackLinkResolver against a local HTTP server that plays both the song catalogue
 * and the link service, then checks which link comes out, which requests went in and what the
 * cache holds. The fixture's serve() installs the answers, resolve() drives the resolver's
 * coroutine to its end, and the server's request log is compared with the expected attempts. Tests
 * of open() add a FakeWorkspace, which records the opened addresses and can hold back its answer
 * about a handler. serve() has to come before the first lookup, and clearRequests() keeps the
 * counts of one step apart from those of the next.
 */
#include "services/DirectTrackLinkResolver.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using testsupport::TestHttpServer;
using Request = TestHttpServer::Request;
using Response = TestHttpServer::Response;

namespace {

// The fixture hands the resolver only /catalogue and /links as bases, so the rest of both paths is
// what the resolver appends itself.
const QString cataloguePath = QStringLiteral("/catalogue/search");
const QString linksPath = QStringLiteral("/links/v1-alpha.1/links");

DiscoveredTrack song(const QString &artist, const QString &title)
{
    DiscoveredTrack track;
    track.artist = artist;
    track.title = title;
    track.stationName = QStringLiteral("Radio Nova");
    return track;
}

// Wraps an object as a successful answer. Failing answers are built with Response::status instead.
Response json(const QJsonObject &object)
{
    return Response::ok(QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json");
}

// A catalogue answer with one song, or none.
Response catalogueAnswer(const QString &trackViewURL = {})
{
    QJsonArray results;
    // Without a link the answer is still well formed, with resultCount 0 and an empty array, so it
    // stands for "song not found" and not for a failed request.
    if (!trackViewURL.isEmpty())
        results.append(QJsonObject {{"wrapperType", "track"}, {"trackViewUrl", trackViewURL}, {"trackId", 12}});
    return json({{"resultCount", results.size()}, {"results", results}});
}

// A link-service answer as it comes: every platform with its own fields, some the app does not know.
Response linksAnswer(const QList<std::pair<const char *, QString>> &links)
{
    // Even linksAnswer({}) carries this entry, so the case "no usable link" is tested with a
    // filled linksByPlatform object.
    QJsonObject byPlatform {{"deezer", QJsonObject {{"url", "https://www.deezer.com/track/9"}}}};
    for (const auto &[platform, url] : links)
        byPlatform.insert(QLatin1String(platform), QJsonObject {{"url", url}, {"entityUniqueId", "X::1"}});
    return json({{"entityUniqueId", "ITUNES_SONG::1"}, {"userCountry", "NO"}, {"linksByPlatform", byPlatform}});
}

const QString appleLink = QStringLiteral("https://music.apple.com/no/album/mrs-robinson/1?i=2");
const QString spotifyLink = QStringLiteral("https://open.spotify.com/track/AbC123?si=f00");
const QString tidalLink = QStringLiteral("https://tidal.com/browse/track/123");

// Bridges the coroutine to plain test code. The outer optional is filled when the lookup ends and
// the inner one is the resolver's answer, so an empty outer value means "still running" and a
// filled one with nothing inside means "finished without a link". The track is taken by value and
// lives in the coroutine frame; resolver and out are plain pointers, and out has to live until the
// result is written.
QCoro::Task<> resolveInto(DirectTrackLinkResolver *resolver, DiscoveredTrack track, StreamingService service,
    bool preferNativeApp, std::optional<std::optional<QUrl>> *out)
{
    *out = co_await resolver->resolveURL(track, service, preferNativeApp);
}

// The same bridge for open(): out stays empty until the call has ended, so a test can tell "not
// done yet" from a false result.
QCoro::Task<> openInto(
    DirectTrackLinkResolver *resolver, DiscoveredTrack track, StreamingService service, std::optional<bool> *out)
{
    *out = co_await resolver->open(track, service);
}

// GoogleTest builds a new fixture object for each test, so neither the request log nor the link
// cache carries over from one test to another.
class TrackLinks : public ::testing::Test
{
protected:
    // Answers each catalogue query with what `catalogue` says for its term and country, the link service with
    // `links`.
    void serve(std::function<Response(const QString &term, const QString &country)> catalogue, Response links)
    {
        // Both answers are captured by value because the handler runs after serve() has returned.
        server.setHandler([catalogue, links](const Request &request) {
            if (request.path == cataloguePath)
                return catalogue(request.queryValue("term"), request.queryValue("country"));
            // The link service answers the same whatever it is asked; a test that cares about the
            // query reads it from the request log.
            if (request.path == linksPath)
                return links;
            return Response::status(404);
        });
    }

    // Waits until the coroutine has written its result and returns that. The task is held in a
    // local so that it lives as long as the wait. A timeout fails the test and gives nullopt, the
    // same value as a finished lookup without a link.
    std::optional<QUrl> resolve(const DiscoveredTrack &track, StreamingService service, bool preferNativeApp)
    {
        std::optional<std::optional<QUrl>> result;
        auto task = resolveInto(&resolver, track, service, preferNativeApp, &result);
        EXPECT_TRUE(testsupport::waitFor([&] { return result.has_value(); }, 20000));
        // Removes the outer optional only: a finished lookup gives its inner value, which may
        // itself be empty.
        return result.value_or(std::nullopt);
    }

    // The catalogue requests as (term, country).
    QList<std::pair<QString, QString>> catalogueAsked() const
    {
        // Keeps the order of arrival, which the tests compare as the order of attempts. Requests
        // to the link service are left out.
        QList<std::pair<QString, QString>> asked;
        for (const Request &request : server.requests()) {
            if (request.path == cataloguePath)
                asked.append({request.queryValue("term"), request.queryValue("country")});
        }
        return asked;
    }

    // Declared before the resolver because the resolver's addresses come from server.url().
    // Members are built in this order and destroyed in reverse, so the server also outlives the
    // resolver.
    TestHttpServer server;
    DirectTrackLinkResolver resolver {server.url(QStringLiteral("/catalogue")), server.url(QStringLiteral("/links"))};
};

// A lookup that finds nothing makes two texts times two countries, four catalogue requests, before
// it falls back to a search.
TEST_F(TrackLinks, FourCatalogueAttemptsThenTheAppSearchOrTheSearchPage)
{
    serve([](const QString &, const QString &) { return catalogueAnswer(); }, linksAnswer({}));
    const DiscoveredTrack track = song(QStringLiteral("Kate Bush"), QStringLiteral("Running Up That Hill (2018)"));

    // The application search uses the cleaned text, in which "Running Up That Hill (2018)" has
    // lost its " (2018)".
    EXPECT_EQ(resolve(track, StreamingService::spotify, true),
        QUrl(QStringLiteral("spotify:search:Kate%20Bush%20Running%20Up%20That%20Hill")));
    const QString cleaned = QStringLiteral("Kate Bush Running Up That Hill");
    const QString plain = QStringLiteral("Kate Bush Running Up That Hill (2018)");
    // The order counts: the cleaned text goes before the plain one, and within each text NO goes
    // before US.
    EXPECT_EQ(catalogueAsked(),
        (QList<std::pair<QString, QString>> {{cleaned, "NO"}, {cleaned, "US"}, {plain, "NO"}, {plain, "US"}}));
    // The link service is asked about a link from the catalogue, so without one there is nothing
    // to ask.
    EXPECT_EQ(server.requestCount(linksPath), 0);
    EXPECT_TRUE(resolver.webCache().isEmpty()) << "nothing found, nothing cached";

    const Request first = server.requests().first();
    // Collected as an ordered list, so a parameter that is added, dropped or moved fails the
    // comparison.
    QStringList keys;
    for (const auto &item : first.query)
        keys.append(item.first);
    EXPECT_EQ(keys, (QStringList {"term", "media", "entity", "country", "limit"}));
    EXPECT_EQ(first.queryValue("media"), QStringLiteral("music"));
    EXPECT_EQ(first.queryValue("entity"), QStringLiteral("song"));
    EXPECT_EQ(first.queryValue("limit"), QStringLiteral("1"));
    EXPECT_EQ(first.header("User-Agent"), "Quillbrassa/2.0.1 (Linux)");

    // Each click repeats the lookups; the fallback depends on the service and the wish for an application.
    const QList<std::tuple<StreamingService, bool, const char *>> fallbacks {
        {StreamingService::appleMusic, true,
            "music://music.apple.com/search?term=Kate%20Bush%20Running%20Up%20That%20Hill"},
        {StreamingService::tidal, true, "tidal://search?q=Kate%20Bush%20Running%20Up%20That%20Hill"},
        {StreamingService::youtubeMusic, true,
            "https://music.youtube.com/search?q=Kate%20Bush%20Running%20Up%20That%20Hill%20(2018)"},
        {StreamingService::spotify, false,
            "https://open.spotify.com/search/Kate%20Bush%20Running%20Up%20That%20Hill%20(2018)"},
    };
    // The application searches carry the cleaned text, the web pages the plain one with (2018).
    // YouTube Music gets its web page even when an application is wanted.
    for (const auto &[service, preferNativeApp, expected] : fallbacks) {
        // Cleared in each round so that the count of 4 belongs to one lookup. It is 4 again each
        // time because an empty result was not cached.
        server.clearRequests();
        // Compares the encoded bytes, so the escapes in the table have to match literally. A
        // missing link becomes an empty byte array and fails the comparison.
        EXPECT_EQ(resolve(track, service, preferNativeApp).value_or(QUrl()).toEncoded(), QByteArray(expected));
        EXPECT_EQ(server.requestCount(cataloguePath), 4) << expected;
    }

    // Equal cleaned and plain texts are asked once per country.
    server.clearRequests();
    // This title has nothing to strip, so both texts are "a-ha Take On Me" and two requests remain
    // of the four.
    resolve(song(QStringLiteral("a-ha"), QStringLiteral("Take On Me")), StreamingService::spotify, false);
    EXPECT_EQ(
        catalogueAsked(), (QList<std::pair<QString, QString>> {{"a-ha Take On Me", "NO"}, {"a-ha Take On Me", "US"}}));
}

TEST_F(TrackLinks, QueryValuesAreEncodedWhole)
{
    serve([](const QString &, const QString &) { return catalogueAnswer(appleLink); }, linksAnswer({}));
    resolve(
        song(QStringLiteral("Simon & Garfunkel"), QStringLiteral("Mrs. Robinson")), StreamingService::spotify, false);
    // The NO attempt already finds the song, so there is one catalogue request and then one to the
    // link service.
    ASSERT_EQ(server.requestCount(), 2);
    const Request catalogue = server.requests().at(0);
    // An unescaped & would end the term after "Simon " and start another parameter; as %26 it
    // stays inside the value.
    EXPECT_TRUE(catalogue.rawQuery.startsWith("term=Simon%20%26%20Garfunkel%20Mrs.%20Robinson&media=music"))
        << catalogue.rawQuery.constData();
    // The five parameters are term, media, entity, country and limit; a split term would add to
    // them.
    EXPECT_EQ(catalogue.query.size(), 5);
    const Request links = server.requests().at(1);
    EXPECT_EQ(links.queryValue("url"), appleLink);
    EXPECT_EQ(links.queryValue("userCountry"), QStringLiteral("NO"));
    EXPECT_EQ(links.query.size(), 2) << "the link's own query stays inside the value: " << links.rawQuery.constData();

    server.clearRequests();
    resolve(
        song(QStringLiteral("Earth, Wind + Fire"), QStringLiteral("September; #1")), StreamingService::tidal, false);
    // The comma is gone from the cleaned text, while +, ; and # arrive unchanged. That needs
    // escaping on the way: a raw # would end the query, and a raw + may be read as a space.
    // value(0) gives an empty request if none was sent, so the test fails without a bad index.
    EXPECT_EQ(server.requests().value(0).queryValue("term"), QStringLiteral("Earth Wind + Fire September; #1"));
}

TEST_F(TrackLinks, AppleMusicIsAnsweredByTheCatalogueAloneThenLinksAreMerged)
{
    // Differs from the catalogue's link so that the merged cache shows which of the two was kept.
    const QString otherAppleLink = QStringLiteral("https://music.apple.com/no/song/mrs-robinson/2");
    serve([](const QString &, const QString &country) { return catalogueAnswer(country == "NO" ? appleLink : ""); },
        linksAnswer({{"spotify", spotifyLink}, {"appleMusic", otherAppleLink}, {"tidal", tidalLink}}));
    const DiscoveredTrack track = song(QStringLiteral("Simon & Garfunkel"), QStringLiteral("Mrs. Robinson"));

    // The catalogue's link is itself the Apple Music answer, so the link service is not asked and
    // the request count stays at one.
    EXPECT_EQ(resolve(track, StreamingService::appleMusic, false), QUrl(appleLink));
    EXPECT_EQ(server.requestCount(), 1);
    // Links are cached per song under its normalized key, and at this point only the service that
    // was answered has an entry.
    EXPECT_EQ(resolver.webCache().value(track.normalizedKey()).keys(), QList {StreamingService::appleMusic});
    // The cache holds the web link and the application form is made from it on the way out: the
    // scheme is swapped, and the path and ?i=2 stay.
    EXPECT_EQ(resolve(track, StreamingService::appleMusic, true),
        QUrl(QStringLiteral("music://music.apple.com/no/album/mrs-robinson/1?i=2")));
    EXPECT_EQ(server.requestCount(), 1) << "answered from the cache";

    // The cached entry has no Spotify link, so the lookup starts again at the catalogue, its
    // second request, and then asks the link service once.
    EXPECT_EQ(resolve(track, StreamingService::spotify, false), QUrl(spotifyLink));
    EXPECT_EQ(server.requestCount(cataloguePath), 2);
    EXPECT_EQ(server.requestCount(linksPath), 1);
    const DirectTrackLinkResolver::Links cached = resolver.webCache().value(track.normalizedKey());
    EXPECT_EQ(cached.value(StreamingService::appleMusic), QUrl(otherAppleLink)) << "the link service's link wins";
    EXPECT_EQ(cached.value(StreamingService::tidal), QUrl(tidalLink));
    // YouTube Music was not in the link service's answer, and a platform without a link gets no
    // entry.
    EXPECT_FALSE(cached.contains(StreamingService::youtubeMusic));
}

TEST_F(TrackLinks, SecondClicksAreCacheHitsAndWebLinksBecomeAppLinks)
{
    // The first attempt fails on the way; the next one finds the song.
    serve(
        [](const QString &, const QString &country) {
            if (country == "NO") {
                // Names the same song as the US answer. The second catalogue request counted below
                // therefore shows that the dropped answer was treated as a failed attempt and did
                // not end the lookup.
                Response dropped = catalogueAnswer(appleLink);
                dropped.dropAfterBytes = 0;
                return dropped;
            }
            return catalogueAnswer(appleLink);
        },
        linksAnswer(
            {{"spotify", spotifyLink}, {"tidal", tidalLink}, {"youtubeMusic", "https://music.youtube.com/watch?v=q"}}));
    const DiscoveredTrack track = song(QStringLiteral("Röyksopp"), QStringLiteral("Eple"));

    // The track id is taken from the path of the web link, and the ?si=f00 behind it is left out.
    EXPECT_EQ(resolve(track, StreamingService::spotify, true), QUrl(QStringLiteral("spotify:track:AbC123")));
    EXPECT_EQ(resolve(track, StreamingService::spotify, true), QUrl(QStringLiteral("spotify:track:AbC123")));
    EXPECT_EQ(server.requestCount(cataloguePath), 2) << "NO failed, US found it; nothing more";
    EXPECT_EQ(server.requestCount(linksPath), 1);

    // Tidal has not been asked for before, but its link came with the answer to the Spotify
    // lookup, so no request is needed.
    EXPECT_EQ(resolve(track, StreamingService::tidal, true), QUrl(QStringLiteral("tidal://track/123")));
    EXPECT_EQ(resolve(track, StreamingService::tidal, false), QUrl(tidalLink));
    EXPECT_EQ(resolve(track, StreamingService::youtubeMusic, true),
        QUrl(QStringLiteral("https://music.youtube.com/watch?v=q")));
    // Two catalogue requests and one to the link service, all from the first lookup; the five
    // results come from those three.
    EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(TrackLinks, OnlyWebLinksAndTheServicesOwnSchemeAreOpened)
{
    // Each service gets an address it must refuse, and so does the catalogue. The entry for
    // YouTube Music uses spotify:, a scheme that belongs to another service, so being known to the
    // application is not enough.
    serve([](const QString &, const QString &) { return catalogueAnswer(QStringLiteral("file:///etc/passwd")); },
        linksAnswer({{"spotify", "file:///etc/passwd"}, {"tidal", "javascript:alert(1)"},
            {"appleMusic", "ssh://music.apple.com/x"}, {"youtubeMusic", "spotify:track:Sneaky"}}));
    testsupport::FakeWorkspace desktop;
    // Only spotify: has a handler, so Spotify is expected to open as an application search and the
    // other three as web pages.
    desktop.handlers = {{QStringLiteral("spotify"), QStringLiteral("spotify.desktop")}};
    const DiscoveredTrack track = song(QStringLiteral("Todd Terje"), QStringLiteral("Inspector Norse"));

    // The expected list below depends on the order of allCases: Spotify, Apple Music, Tidal,
    // YouTube Music.
    for (StreamingService service : allCases<StreamingService>()) {
        std::optional<bool> opened;
        auto task = openInto(&resolver, track, service, &opened);
        ASSERT_TRUE(testsupport::waitFor([&] { return opened.has_value(); }, 20000));
        EXPECT_TRUE(*opened);
    }
    // One request per service, because a refused link is not cached and each click looks it up
    // anew.
    EXPECT_EQ(server.requestCount(linksPath), 4) << "the link service is asked with the catalogue's text as it came";
    EXPECT_TRUE(resolver.webCache().value(track.normalizedKey()).isEmpty());

    const QList<QUrl> expected {
        QUrl(QStringLiteral("spotify:search:Todd%20Terje%20Inspector%20Norse")),
        QUrl(QStringLiteral("https://music.apple.com/search?term=Todd%20Terje%20Inspector%20Norse")),
        QUrl(QStringLiteral("https://listen.tidal.com/search?q=Todd%20Terje%20Inspector%20Norse")),
        QUrl(QStringLiteral("https://music.youtube.com/search?q=Todd%20Terje%20Inspector%20Norse")),
    };
    EXPECT_EQ(desktop.opened, expected);
}

TEST_F(TrackLinks, AButtonWaitsForTheDesktopsAnswerAndThenOpensTheAppLink)
{
    serve([](const QString &, const QString &) { return catalogueAnswer(appleLink); },
        linksAnswer({{"spotify", spotifyLink}}));
    testsupport::FakeWorkspace desktop;
    desktop.handlers = {{QStringLiteral("spotify"), QStringLiteral("spotify.desktop")}};
    // Holds back the answer about the spotify: handler, so the test can look at the state between
    // the question and the answer.
    desktop.holdAnswers = true;

    std::optional<bool> opened;
    auto task = openInto(
        &resolver, song(QStringLiteral("Röyksopp"), QStringLiteral("Eple")), StreamingService::spotify, &opened);
    // Gives the event loop time, so that a lookup started too early would show up in the request
    // count.
    testsupport::spin(100);
    EXPECT_EQ(desktop.heldAnswers, 1);
    EXPECT_EQ(server.requestCount(), 0) << "the link is looked up once the desktop has answered";
    // Still empty means open() has not ended; it does not mean that opening failed.
    EXPECT_FALSE(opened);

    desktop.releaseAnswers();
    ASSERT_TRUE(testsupport::waitFor([&] { return opened.has_value(); }, 20000));
    EXPECT_TRUE(*opened);
    EXPECT_EQ(desktop.opened, QList {QUrl(QStringLiteral("spotify:track:AbC123"))});
    // One question for the whole click, asked about the scheme of the service and not about the
    // link.
    EXPECT_EQ(desktop.asked, QStringList {"spotify"});
}

// Uses no fixture: the resolver has to be destroyed in the middle of the test, and no request is
// expected, so nothing needs to answer at these addresses.
TEST(TrackLinkButtons, AResolverGoneWhileTheDesktopIsAskedOpensNothing)
{
    testsupport::FakeWorkspace desktop;
    desktop.holdAnswers = true;
    auto resolver = std::make_unique<DirectTrackLinkResolver>(
        QUrl(QStringLiteral("http://127.0.0.1:9")), QUrl(QStringLiteral("http://127.0.0.1:9")));
    std::optional<bool> opened;
    auto task = openInto(
        resolver.get(), song(QStringLiteral("a-ha"), QStringLiteral("Take On Me")), StreamingService::tidal, &opened);
    // The order is the point of the test. open() is suspended on the held answer when its resolver
    // is destroyed, and it is resumed only afterwards by releaseAnswers().
    resolver.reset();
    desktop.releaseAnswers();
    ASSERT_TRUE(testsupport::waitFor([&] { return opened.has_value(); }));
    // The call has to end with false; a coroutine that was never resumed would leave opened empty
    // and fail the wait above.
    EXPECT_FALSE(*opened);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(TrackLinks, LinkServiceFailuresLeaveOnlyTheCatalogueLink)
{
    // Three ways to give no usable link: an error status with HTML, JSON without linksByPlatform,
    // and a platform whose entry is a bare string where an object with a url is expected.
    for (Response links : {Response::status(500, "<html>busy</html>"), json({{"entityUniqueId", "x"}}),
             json({{"linksByPlatform", QJsonObject {{"spotify", "https://open.spotify.com/track/A"}}}})}) {
        // A new resolver per round, so the cache check at the end sees the links of this round
        // alone. The fixture's resolve() is tied to the shared resolver, hence the direct use of
        // resolveInto().
        DirectTrackLinkResolver fresh {server.url(QStringLiteral("/catalogue")), server.url(QStringLiteral("/links"))};
        serve([](const QString &, const QString &) { return catalogueAnswer(appleLink); }, links);
        const DiscoveredTrack track = song(QStringLiteral("Susanne Sundfør"), QStringLiteral("Delirious"));
        std::optional<std::optional<QUrl>> result;
        auto task = resolveInto(&fresh, track, StreamingService::spotify, false, &result);
        ASSERT_TRUE(testsupport::waitFor([&] { return result.has_value(); }, 20000));
        // Falls back to the Spotify search page, where ø appears as its two UTF-8 bytes, %C3%B8.
        EXPECT_EQ(*result, QUrl(QStringLiteral("https://open.spotify.com/search/Susanne%20Sundf%C3%B8r%20Delirious")));
        // The catalogue's link is kept although the step after it failed, so a later click on
        // Apple Music has an entry to use.
        EXPECT_EQ(fresh.webCache().value(track.normalizedKey()).keys(), QList {StreamingService::appleMusic});
    }
}

TEST_F(TrackLinks, ABlankSongAsksNothing)
{
    serve([](const QString &, const QString &) { return catalogueAnswer(appleLink); }, linksAnswer({}));
    // Artist and title hold only white space. The result is nullopt, not even a search page, and
    // although the catalogue would find a song here, no request is sent.
    for (StreamingService service : allCases<StreamingService>())
        EXPECT_EQ(resolve(song(QStringLiteral(" "), QStringLiteral("\n")), service, true), std::nullopt);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(TrackLinkForms, AppLinksFromWebLinks)
{
    // Each row is service, web link and application link, with nullptr where there is no
    // application form. The host may be in upper case, an id ends at the first character that is
    // neither letter nor digit (7xYz_9 gives 7xYz), and albums have no form for Spotify and Tidal.
    // Apple Music only swaps the scheme.
    const QList<std::tuple<StreamingService, const char *, const char *>> cases {
        {StreamingService::spotify, "https://open.spotify.com/track/AbC123?si=f00", "spotify:track:AbC123"},
        {StreamingService::spotify, "https://OPEN.SPOTIFY.COM/track/7xYz_9", "spotify:track:7xYz"},
        {StreamingService::spotify, "https://open.spotify.com/album/AbC123", nullptr},
        {StreamingService::tidal, "https://tidal.com/browse/track/123", "tidal://track/123"},
        {StreamingService::tidal, "https://listen.tidal.com/track/4567?u", "tidal://track/4567"},
        {StreamingService::tidal, "https://tidal.com/browse/album/123", nullptr},
        {StreamingService::appleMusic, "https://music.apple.com/no/album/x/1?i=2",
            "music://music.apple.com/no/album/x/1?i=2"},
        {StreamingService::youtubeMusic, "https://music.youtube.com/watch?v=q", nullptr},
    };
    for (const auto &[service, web, app] : cases) {
        const auto converted = DirectTrackLinkResolver::nativeAppURL(service, QUrl(QString::fromLatin1(web)));
        // The null check has to come before the conversion: a null pointer would give an empty
        // QUrl, which is not the same as nullopt.
        EXPECT_EQ(converted, app ? std::optional(QUrl(QString::fromLatin1(app))) : std::nullopt) << web;
    }
    // White space around the text is dropped and the scheme is matched without regard to case.
    EXPECT_EQ(DirectTrackLinkResolver::appleMusicAppURL(QStringLiteral("  HTTPS://music.apple.com/no/song/x/2 \n")),
        QUrl(QStringLiteral("music://music.apple.com/no/song/x/2")));
}

} // namespace
