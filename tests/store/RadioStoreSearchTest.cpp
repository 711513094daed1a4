/*
 * Runs the store's station searches, ready-made lists, concierge requests and roulette spins
 * against a loopback directory whose answers each test scripts. The fixture makes the store on
 * first use and points it at that server; a test sets an answer, starts a request, waits for the
 * busy flags to drop and compares results, notices, banners and the query that was sent. Delayed
 * answers let an older request finish after a newer one, which must not replace the newer result.
 * Spins play into a fake playback world.
 */
#include "support/StateFiles.h"
#include "support/DirectoryFixture.h"
#include "support/PlaybackWorld.h"
#include "support/RecordPrinters.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include "store/RadioStore.h"
#include "services/ConciergeParser.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

using testsupport::directoryAnswer;
using testsupport::DirectoryRecord;
using testsupport::TempXdg;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Request = TestHttpServer::Request;
using Response = TestHttpServer::Response;

QStringList names(const QList<RadioStation> &stations)
{
    QStringList list;
    for (const RadioStation &s : stations)
        list.append(s.name);
    return list;
}

// The host is made from the name, so "NRK Jazz" gets the label nrk-jazz. Names that differ only in
// case, or in a space against a hyphen, would share one address.
DirectoryRecord record(const QString &name, qint64 bitrate = 128, const QString &codec = QStringLiteral("MP3"))
{
    return {name,
        QStringLiteral("https://%1.example/live").arg(name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))), {},
        {}, codec, bitrate};
}

// A store whose directory is one loopback server, answered by `answer` (a handler the test may change).
class StoreWithDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler looks up the current answer on each request, so a test can swap it while the
        // server runs. The lock is held for the whole call and is not recursive, so an answer must
        // not call answerWith itself.
        directory.setHandler([this](const Request &request) {
            std::lock_guard lock(answerMutex);
            return answer(request);
        });
    }

    // Applies to requests handled from now on; one that already has its response keeps it.
    void answerWith(std::function<Response(const Request &)> handler)
    {
        std::lock_guard lock(answerMutex);
        answer = std::move(handler);
    }

    // Made on first use, so a test can save state files first.
    RadioStore &store()
    {
        if (!m_store)
            m_store = testsupport::storeWithDirectory(directory, world.environment());
        return *m_store;
    }

    // Until no load, concierge request or spin runs.
    bool waitUntilIdle()
    {
        // All three flags are read in one pass, so a test may have several kinds of request
        // running. Calling this also makes the store if no test step has done so yet.
        return waitFor(
            [&] { return !store().searching() && !store().conciergeSearching() && !store().rouletteScanning(); },
            15000);
    }

    TempXdg xdg;
    testsupport::PlaybackWorld world; // what a spin plays into: no stream leaves the machine
    TestHttpServer directory;
    std::mutex answerMutex;
    // A test that sets no answer gets an empty directory, not an error.
    std::function<Response(const Request &)> answer = [](const Request &) { return directoryAnswer({}); };
    // Declared last and so destroyed first, while the server, the playback world and the temporary
    // folders are still there.
    std::unique_ptr<RadioStore> m_store;
};

TEST_F(StoreWithDirectory, UsesTheDirectoryItWasGivenOrThePublicMirrors)
{
    // The plain store below is only asked for its mirror list; this test starts no load on it.
    EXPECT_EQ(store().client().mirrors(), QList<QUrl> {testsupport::baseOf(directory)});
    const RadioStore plain;
    EXPECT_EQ(plain.client().mirrors(), publicService::directoryMirrors);
}

// One row of the load table: the call that starts the load, whether the server fails it, the
// stations it answers with, and the notice and exact query expected. An empty notice means that
// none may be shown. A failing row leaves its answer empty, since that list also serves as the
// expected result.
struct LoadCase
{
    const char *name;
    std::function<void(RadioStore &)> start;
    bool fails;
    QList<DirectoryRecord> answer;
    std::optional<QString> notice;
    const char *rawQuery;

    // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
    // raw bytes of the struct.
    friend void PrintTo(const LoadCase &c, std::ostream *out) { *out << c.name; }
};

class DirectoryLoads : public StoreWithDirectory, public ::testing::WithParamInterface<LoadCase>
{
};

// Each row starts from a list that already holds "Before". That makes two things visible which an
// empty list would hide: old results stay while the load runs, and they are gone when it ends
// empty or failed.
TEST_P(DirectoryLoads, PublishResultsNoticeAndFlag)
{
    const LoadCase &c = GetParam();
    answerWith([](const Request &) { return directoryAnswer({record(QStringLiteral("Before"))}); });
    store().loadPopular();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(names(store().searchResults()), QStringList {"Before"});
    // Drops the request that fetched "Before", so the count and the query below belong to the load
    // under test.
    directory.clearRequests();

    answerWith([&](const Request &) { return c.fails ? Response::status(503) : directoryAnswer(c.answer); });
    QSignalSpy noticeChanges(&store(), &RadioStore::searchNoticeChanged);
    c.start(store());
    // These three checks run before any waiting, so they pin what the start call does by itself:
    // flag up, notice cleared, results untouched.
    EXPECT_TRUE(store().searching());
    EXPECT_EQ(noticeChanges.count(), 1) << "cleared at the start";
    EXPECT_EQ(names(store().searchResults()), QStringList {"Before"}) << "kept while the load runs";
    ASSERT_TRUE(waitUntilIdle());

    // Failing and empty rows have no stations, so the expected list is empty and "Before" must
    // have gone.
    QStringList expected;
    for (const DirectoryRecord &r : c.answer)
        expected.append(r.name);
    EXPECT_EQ(names(store().searchResults()), expected);
    EXPECT_EQ(store().searchNotice(), c.notice);
    // One request also in the failing rows: a 503 is not tried again.
    ASSERT_EQ(directory.requestCount(), 1);
    EXPECT_EQ(directory.requests().first().rawQuery, QByteArray(c.rawQuery));
}

// Compared byte for byte with what the server received, so the order of the parameters counts as
// well as their values.
const char *const searchQuery = "limit=36&order=votes&reverse=true&hidebroken=true&name=Jazz&countrycode=NO";
const char *const localQuery = "countrycode=NO&order=clickcount&reverse=true&hidebroken=true&limit=36";

// Empty answers are treated differently by kind: a search and a Hi-Fi list give a notice, the
// popular and local lists do not. SearchEmpty passes an empty third argument and expects the same
// query as the calls without one. The filter "all" asks for FLAC. The last lambda makes each row's
// name part of the test name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DirectoryLoads,
    ::testing::Values(
        LoadCase {"SearchFound", [](RadioStore &s) { s.search(QStringLiteral("Jazz"), QStringLiteral("NO")); }, false,
            {record(QStringLiteral("A")), record(QStringLiteral("B"))}, std::nullopt, searchQuery},
        LoadCase {"SearchEmpty", [](RadioStore &s) { s.search(QStringLiteral("Jazz"), QStringLiteral("NO"), {}); },
            false, {}, RadioStore::searchEmptyText, searchQuery},
        LoadCase {"SearchFailed", [](RadioStore &s) { s.search(QStringLiteral("Jazz"), QStringLiteral("NO")); }, true,
            {}, QStringLiteral("Kunne ikke nå radiokatalogen. Kontroller internettforbindelsen."), searchQuery},
        LoadCase {"PopularEmptyHasNoNotice", [](RadioStore &s) { s.loadPopular(); }, false, {}, std::nullopt,
            "hidebroken=true"},
        LoadCase {"PopularFailed", [](RadioStore &s) { s.loadPopular(); }, true, {},
            QStringLiteral("Kunne ikke hente populære radiokanaler."), "hidebroken=true"},
        LoadCase {"LocalEmptyHasNoNotice", [](RadioStore &s) { s.loadLocal(); }, false, {}, std::nullopt, localQuery},
        LoadCase {"LocalFailed", [](RadioStore &s) { s.loadLocal(); }, true, {},
            QStringLiteral("Kunne ikke hente lokale norske radiokanaler."), localQuery},
        LoadCase {"HiFiAllAsksForFlac", [](RadioStore &s) { s.loadHiFiStations(AudioCodecFilter::all); }, false, {},
            QStringLiteral("Fant ingen FLAC-kanaler akkurat nå."),
            "codec=FLAC&order=votes&reverse=true&hidebroken=true&limit=36"},
        LoadCase {"HiFiOggUpperCased", [](RadioStore &s) { s.loadHiFiStations(AudioCodecFilter::ogg); }, false, {},
            QStringLiteral("Fant ingen OGG-kanaler akkurat nå."),
            "codec=OGG&order=votes&reverse=true&hidebroken=true&limit=36"},
        LoadCase {"HiFiFound", [](RadioStore &s) { s.loadHiFiStations(AudioCodecFilter::aac); }, false,
            {record(QStringLiteral("C"), 320, QStringLiteral("AAC"))}, std::nullopt,
            "codec=AAC&order=votes&reverse=true&hidebroken=true&limit=36"},
        LoadCase {"HiFiFailed", [](RadioStore &s) { s.loadHiFiStations(AudioCodecFilter::mp3); }, true, {},
            QStringLiteral("Kunne ikke hente Hi-Fi-kanaler."),
            "codec=MP3&order=votes&reverse=true&hidebroken=true&limit=36"}),
    [](const auto &info) { return std::string(info.param.name); });

// Answers a search named "slow" after a while, any other at once, each with one station of its name.
Response slowOrFast(const Request &request)
{
    const QString name = request.queryValue(QStringLiteral("name"));
    // The station carries the search term as its name, so the published list tells which request
    // it came from.
    Response r = directoryAnswer({record(name)});
    if (name == QStringLiteral("slow"))
        r.headDelayMs = 600;
    return r;
}

TEST_F(StoreWithDirectory, OnlyTheLatestLoadPublishes)
{
    answerWith(slowOrFast);
    QSignalSpy resultChanges(&store(), &RadioStore::searchResultsChanged);
    // The slow search goes first, so its answer is due about 600 ms later, long after the fast one
    // has been published.
    store().search(QStringLiteral("slow"));
    store().search(QStringLiteral("fast"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(names(store().searchResults()), QStringList {"fast"});
    ASSERT_TRUE(directory.waitForRequests(2));
    // 900 is longer than the 600 of delay, so a late answer would have shown up by the checks
    // below.
    testsupport::spin(900); // the slow answer arrives meanwhile
    EXPECT_EQ(names(store().searchResults()), QStringList {"fast"});
    EXPECT_FALSE(store().searching());
    // One change in all: the fast result. The slow one did not appear even for a moment.
    EXPECT_EQ(resultChanges.count(), 1);

    // The other way round the flag stays up until the latest one ends.
    store().search(QStringLiteral("fast"));
    // A popular load sends no name, so its answer would be a station with an empty name; seeing
    // that in the list would mean a superseded load had published.
    store().loadPopular();
    store().search(QStringLiteral("slow"));
    // Two requests from the first round and three from this one.
    ASSERT_TRUE(directory.waitForRequests(5));
    // Long enough for the two quick answers, well short of the slow one's 600.
    testsupport::spin(200);
    EXPECT_TRUE(store().searching()) << "the earlier loads ended, the latest has not";
    EXPECT_EQ(names(store().searchResults()), QStringList {"fast"});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(names(store().searchResults()), QStringList {"slow"});
    // The second round adds a single change, although three loads ran in it.
    EXPECT_EQ(resultChanges.count(), 2);
}

TEST_F(StoreWithDirectory, ConciergePublishesIntentRankedStationsAndNotice)
{
    const QString prompt = QStringLiteral("norsk jazz fra 80-tallet uten prat");
    answerWith([](const Request &request) {
        // Only a request tagged jazz finds anything, so other queries the prompt may lead to come
        // back empty and do not disturb the expected list.
        if (request.queryValue(QStringLiteral("tag")) != QStringLiteral("jazz"))
            return directoryAnswer({});
        // The talk station comes first in the answer but is expected last, so the order must come
        // from the store's ranking and not from the directory.
        DirectoryRecord talk = record(QStringLiteral("Jazz Talk"), 64);
        talk.tags = QStringLiteral("jazz,talk");
        DirectoryRecord jazz = record(QStringLiteral("NRK Jazz"), 192);
        jazz.tags = QStringLiteral("jazz");
        return directoryAnswer({talk, jazz});
    });
    QSignalSpy flagChanges(&store(), &RadioStore::conciergeSearchingChanged);
    // The blanks and the newline around the prompt must not reach the parser; the intent is
    // compared with that of the bare prompt.
    store().askConcierge(QStringLiteral("  ") + prompt + QStringLiteral("\n"));
    EXPECT_TRUE(store().conciergeSearching());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(store().conciergeIntent(), ConciergeParser::parse(prompt)) << "parsed from the trimmed prompt";
    EXPECT_EQ(names(store().conciergeResults()), (QStringList {"NRK Jazz", "Jazz Talk"}));
    EXPECT_EQ(store().conciergeNotice(), std::nullopt);
    // Up once and down once for the whole request, however many directory queries it made.
    EXPECT_EQ(flagChanges.count(), 2);

    // Nothing found: the chips still update.
    answerWith([](const Request &) { return directoryAnswer({}); });
    store().askConcierge(QStringLiteral("svensk blues"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(store().conciergeIntent(), ConciergeParser::parse(QStringLiteral("svensk blues")));
    EXPECT_TRUE(store().conciergeResults().isEmpty());
    EXPECT_EQ(store().conciergeNotice(), RadioStore::conciergeEmptyText);

    // A blank prompt changes nothing and asks nobody.
    directory.clearRequests();
    // New spies, so changes from the two earlier prompts are not counted.
    QSignalSpy anyNotice(&store(), &RadioStore::conciergeNoticeChanged);
    QSignalSpy anyFlag(&store(), &RadioStore::conciergeSearchingChanged);
    store().askConcierge(QStringLiteral(" \t\n "));
    // Gives a stray request time to reach the server before the count is read.
    testsupport::spin(100);
    EXPECT_EQ(anyNotice.count() + anyFlag.count(), 0);
    EXPECT_EQ(directory.requestCount(), 0);
}

TEST_F(StoreWithDirectory, ConciergeWithoutDirectoryCannotReachItWhateverThePrompt)
{
    // An earlier success leaves a station and an intent behind, so the loop can tell that a
    // failure clears the one and replaces the other.
    answerWith([](const Request &) { return directoryAnswer({record(QStringLiteral("Earlier"))}); });
    store().askConcierge(QStringLiteral("jazz"));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(names(store().conciergeResults()), QStringList {"Earlier"});

    answerWith([](const Request &) { return Response::status(503); });
    for (const char *prompt : {"noe rolig", "norsk jazz fra 80-tallet", "Radio Nova"}) {
        store().askConcierge(QString::fromUtf8(prompt));
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_TRUE(store().conciergeResults().isEmpty()) << prompt;
        EXPECT_EQ(store().conciergeNotice(),
            QStringLiteral("Kunne ikke kontakte radiokatalogen. Kontroller internettforbindelsen."))
            << prompt;
        EXPECT_EQ(store().conciergeIntent(), ConciergeParser::parse(QString::fromUtf8(prompt)))
            << prompt << ": the chips are this prompt's, not the last successful one's";
    }
}

TEST_F(StoreWithDirectory, OnlyTheLatestConciergeRequestPublishes)
{
    answerWith([](const Request &request) {
        const QString tag = request.queryValue(QStringLiteral("tag"));
        // The station is named after the tag, which shows whose answer was published. The jazz
        // request comes first and is delayed, so it would finish after the blues one.
        Response r = directoryAnswer({record(tag)});
        if (tag == QStringLiteral("jazz"))
            r.headDelayMs = 600;
        return r;
    });
    store().askConcierge(QStringLiteral("jazz"));
    store().askConcierge(QStringLiteral("blues"));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(directory.waitForRequests(2));
    // Outlasts the 600 of delay on the jazz answer.
    testsupport::spin(900);
    EXPECT_EQ(names(store().conciergeResults()), QStringList {"blues"});
    EXPECT_EQ(store().conciergeIntent(), ConciergeParser::parse(QStringLiteral("blues")));
    EXPECT_FALSE(store().conciergeSearching());
}

// The country of a roulette request, from the table.
std::optional<RadioStore::RouletteCountry> countryOf(const Request &request)
{
    // A code that is not in the table gives no country, so the caller's assertion fails on a spin
    // to an unlisted one.
    for (const RadioStore::RouletteCountry &country : RadioStore::rouletteCountries()) {
        if (request.queryValue(QStringLiteral("countrycode")) == QLatin1String(country.code))
            return country;
    }
    return std::nullopt;
}

// Builds the expected banner from the table row, because the spin picks its country at random. For
// a station "Good" in the row named Sør-Korea it is the flag, then "Du landet i Sør-Korea —
// Good!".
QString landedBanner(const RadioStore::RouletteCountry &country, const QString &station)
{
    return RadioStore::flag(QString::fromLatin1(country.code)) + QStringLiteral(" Du landet i ")
        + QString::fromUtf8(country.name) + QStringLiteral(" — ") + station + QLatin1Char('!');
}

TEST(RouletteTable, FourteenCountriesWithFlags)
{
    // The size, the first row and row 7 pin the order of the table, and "Sør-Korea" also shows
    // that names are stored as UTF-8.
    EXPECT_EQ(RadioStore::rouletteCountries().size(), 14u);
    EXPECT_EQ(QString::fromLatin1(RadioStore::rouletteCountries().front().code), QStringLiteral("JP"));
    EXPECT_EQ(QString::fromUtf8(RadioStore::rouletteCountries().at(7).name), QStringLiteral("Sør-Korea"));
    // A flag is the two regional indicator symbols of the country code, here N and O.
    EXPECT_EQ(RadioStore::flag(QStringLiteral("NO")), QStringLiteral("🇳🇴"));
    EXPECT_EQ(RadioStore::flag(QStringLiteral("JM")), QStringLiteral("🇯🇲"));
}

// Ogg addresses go to the (fake) system player, so a spin's play opens no connection.
DirectoryRecord oggRecord(const QString &name, qint64 bitrate = 128, const QString &codec = QStringLiteral("MP3"))
{
    DirectoryRecord r = record(name, bitrate, codec);
    r.url.replace(QStringLiteral("/live"), QStringLiteral("/live.ogg"));
    return r;
}

TEST_F(StoreWithDirectory, RoulettePlaysAWellSoundingStationOfARandomCountry)
{
    // In the first case 64 and 95 are too low and 128 is enough. In the second the codec decides:
    // "flac" in lower case qualifies although its bitrate is 0. In the last no station qualifies,
    // so the choice falls back to the whole list.
    const struct
    {
        QList<DirectoryRecord> answer;
        QStringList possible;
    } cases[] = {
        {{oggRecord(QStringLiteral("Quiet"), 64), oggRecord(QStringLiteral("Good"), 128), oggRecord(QStringLiteral("Edge"), 95)},
            {"Good"}},
        {{oggRecord(QStringLiteral("Quiet"), 64), oggRecord(QStringLiteral("Lossless"), 0, QStringLiteral("flac"))},
            {"Lossless"}},
        // None sounds well: any of them plays.
        {{oggRecord(QStringLiteral("One"), 64), oggRecord(QStringLiteral("Two"), 64)}, {"One", "Two"}},
    };
    for (const auto &c : cases) {
        // The answer is copied into the handler, which stays installed in the fixture after this
        // loop and its table are gone.
        answerWith([answer = c.answer](const Request &) { return directoryAnswer(answer); });
        directory.clearRequests();
        store().spinRadioRoulette();
        EXPECT_TRUE(store().rouletteScanning());
        // Set by the call itself, before any answer has come.
        EXPECT_EQ(store().rouletteBanner(), QStringLiteral("🎲 Scanner eteren verden rundt …"));
        ASSERT_TRUE(waitUntilIdle());

        ASSERT_EQ(directory.requestCount(), 1);
        const Request request = directory.requests().first();
        // The country is read back from the request, since the test cannot know which one was
        // drawn.
        const auto country = countryOf(request);
        ASSERT_TRUE(country) << request.rawQuery.toStdString();
        EXPECT_EQ(request.rawQuery,
            "countrycode=" + QByteArray(country->code) + "&order=clickcount&reverse=true&hidebroken=true&limit=20");
        ASSERT_TRUE(store().rouletteBanner());
        bool matched = false;
        // Accepts any station the case allows; the check after it ties the banner to the one that
        // is really current.
        for (const QString &name : c.possible)
            matched = matched || store().rouletteBanner() == landedBanner(*country, name);
        EXPECT_TRUE(matched) << store().rouletteBanner()->toStdString();
        ASSERT_TRUE(store().current());
        EXPECT_EQ(store().rouletteBanner(), landedBanner(*country, store().current()->name));
        ASSERT_TRUE(world.latest());
        // The fake player keeps what it was asked to start, so this shows that the station was
        // played and not just selected.
        ASSERT_TRUE(world.latest()->started);
        EXPECT_EQ(world.latest()->started->url, store().current()->url());
    }
    world.settle();
}

TEST_F(StoreWithDirectory, RouletteFallsBackToASavedStationOrRemovesTheBanner)
{
    // Has to come before the first store() call, which makes the store that finds this station.
    statefiles::write(xdg, QStringLiteral("Stations.json"),
        statefiles::stationsJson(
            {statefiles::station(QStringLiteral("Only"), QStringLiteral("https://only.example/live.ogg"))}));
    // A directory that fails and one that answers with nothing lead to the same fallback.
    for (const bool fails : {true, false}) {
        answerWith([fails](const Request &) { return fails ? Response::status(503) : directoryAnswer({}); });
        store().spinRadioRoulette();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(store().rouletteBanner(), QStringLiteral("🎲 Tilfeldig stopp: Only")) << fails;
        ASSERT_TRUE(store().current());
        EXPECT_EQ(store().current()->name, QStringLiteral("Only"));
    }

    // The last handler, with its empty answer, is still installed. With the saved station gone
    // too, there is nowhere to land and the scanning banner must be removed.
    store().remove(store().stations().first());
    store().spinRadioRoulette();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(store().rouletteBanner(), std::nullopt);
}

TEST_F(StoreWithDirectory, ADoubleClickOnTheRouletteSendsOneRequest)
{
    answerWith([](const Request &) {
        Response r = directoryAnswer({oggRecord(QStringLiteral("Good"))});
        // Keeps the first spin waiting for its answer while the second click comes.
        r.headDelayMs = 200;
        return r;
    });
    QSignalSpy scanning(&store(), &RadioStore::rouletteScanningChanged);
    QSignalSpy banner(&store(), &RadioStore::rouletteBannerChanged);
    store().spinRadioRoulette();
    store().spinRadioRoulette();
    // The second call emits nothing: neither the flag nor the banner changes again.
    EXPECT_EQ(scanning.count(), 1);
    EXPECT_EQ(banner.count(), 1);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(directory.requestCount(), 1);
    // The second change is the flag going down at the end of the single spin.
    EXPECT_EQ(scanning.count(), 2);
}

} // namespace
