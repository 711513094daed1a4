/*
 * Runs the station directory client against loopback servers that stand for its mirrors. A test
 * sets a handler on a mirror, awaits a client call through awaitTask and then looks at both the
 * outcome and the request counts, because which mirrors were asked matters as much as what came
 * back. Three stages are covered: the path and query that go out, the decision to accept an answer
 * or move on to the next mirror, and the conversion of directory records into stations. Handlers
 * must be set before the call, and counts add up over calls unless they are cleared.
 */
#include "support/AwaitTask.h"
#include "support/DirectoryFixture.h"
#include "support/RecordPrinters.h"
#include "support/TestHttpServer.h"

#include "engine/RadioBrowserClient.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::awaitTask;
using testsupport::baseOf;
using testsupport::directoryAnswer;
using testsupport::failureOf;
using testsupport::TestHttpServer;
using Response = TestHttpServer::Response;
using Outcome = tasks::Outcome<QList<RadioStation>>;

// Served by the second mirror in the failover tests, so these names in a result prove which
// mirror's answer was used. Two distinct addresses are needed, as repeats are dropped.
const QList<testsupport::DirectoryRecord> secondMirrorStations {
    {QStringLiteral("Second One"), QStringLiteral("https://one.example/live")},
    {QStringLiteral("Second Two"), QStringLiteral("https://two.example/live")},
};

QStringList namesOf(const QList<RadioStation> &stations)
{
    QStringList names;
    for (const RadioStation &station : stations)
        names.append(station.name);
    return names;
}

// Three loopback mirrors, tried in the order a, b, c.
class DirectoryMirrors : public ::testing::Test
{
protected:
    // Builds a new client for each call, so nothing a client might hold carries over between calls
    // made through it. Tests that need one client across calls create their own.
    RadioBrowserClient client() const { return RadioBrowserClient({baseOf(a), baseOf(b), baseOf(c)}); }

    TestHttpServer a;
    TestHttpServer b;
    TestHttpServer c;
};

// One way in which the first mirror can fail. The answer is a function, so a fresh response is
// built for each request, and an empty function selects a mirror that refuses the connection.
struct FailureCase
{
    const char *name;
    std::function<Response()> firstAnswer; // nullptr: the first mirror refuses connections

    // GoogleTest finds this by argument lookup and prints the case name in failure messages;
    // without it the parameter would show up as raw bytes.
    friend void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }
};

// DirectoryMirrors is a plain fixture, so the parameter has to come in through WithParamInterface
// as a second base.
class FailOver : public DirectoryMirrors, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FailOver, SecondMirrorAnswersAndTheFirstIsAskedAgainNextTime)
{
    const FailureCase &failure = GetParam();
    // Starts out with a refusing address in first place; a case that has an answer to give
    // replaces it with mirror a.
    QList<QUrl> mirrors {testsupport::refusingBase(), baseOf(b), baseOf(c)};
    if (failure.firstAnswer) {
        a.setHandler([&](const auto &) { return failure.firstAnswer(); });
        mirrors.first() = baseOf(a);
    }
    b.setHandler([](const auto &) { return directoryAnswer(secondMirrorStations); });
    const RadioBrowserClient client(mirrors);

    // The same client is used twice on purpose: after the first failure the second call must start
    // again at the first mirror, so both counts grow in step with the call number.
    for (int call = 1; call <= 2; ++call) {
        const Outcome outcome = awaitTask(client.fetchPopular(36));
        ASSERT_TRUE(outcome.value) << "call " << call;
        EXPECT_EQ(namesOf(*outcome.value), (QStringList {"Second One", "Second Two"}));
        // In the refusing case mirror a is not in the list, so there is no count to compare.
        if (failure.firstAnswer) {
            EXPECT_EQ(a.requestCount(), call) << "a failed mirror is not remembered";
        }
        EXPECT_EQ(b.requestCount(), call);
    }
    // The search for an answer stops at the first mirror that gives a usable one.
    EXPECT_EQ(c.requestCount(), 0);
}

// The two error statuses carry "[]", which would be a valid empty list, so the status alone must
// make the client move on. The last case has a string among the objects: that spoils the whole
// answer, unlike an object with bad fields, which costs just that one record.
INSTANTIATE_TEST_SUITE_P(Cases, FailOver,
    ::testing::Values(FailureCase {"ConnectionRefused", nullptr},
        FailureCase {"BodyCutShort",
            [] {
                Response r = directoryAnswer(secondMirrorStations);
                // Ends the transfer inside the JSON text, after the head has already announced
                // success.
                r.dropAfterBytes = 20;
                return r;
            }},
        FailureCase {"Status503", [] { return Response::status(503, "[]"); }},
        FailureCase {"Status404", [] { return Response::status(404, "[]"); }},
        FailureCase {"NotJson", [] { return Response::ok("<html>maintenance</html>", "text/html"); }},
        FailureCase {"ObjectInsteadOfList", [] { return Response::ok(R"({"name":"x"})", "application/json"); }},
        FailureCase {"ListWithANonObject",
            [] { return Response::ok(R"([{"name":"ok","url":"https://a.example/"},"https://b.example/"])"); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Finding nothing is an answer, not a failure: were the client to move on here, a search without
// hits would trouble the other mirrors as well.
TEST_F(DirectoryMirrors, AnEmptyListFromTheFirstMirrorIsFinal)
{
    a.setHandler([](const auto &) { return Response::ok("[]", "application/json"); });
    const Outcome outcome = awaitTask(client().search(QStringLiteral("nothing"), std::nullopt, std::nullopt, 36));
    ASSERT_TRUE(outcome.value);
    EXPECT_TRUE(outcome.value->isEmpty());
    EXPECT_EQ(a.requestCount(), 1);
    EXPECT_EQ(b.requestCount() + c.requestCount(), 0);
}

// A client call together with the exact request it must produce. The call takes the client as an
// argument because the mirror's address is known only once the fixture exists, long after the
// cases are listed.
struct QueryCase
{
    const char *name;
    std::function<QCoro::Task<QList<RadioStation>>(const RadioBrowserClient &)> call;
    const char *path;
    const char *rawQuery;

    friend void PrintTo(const QueryCase &c, std::ostream *out) { *out << c.name; }
};

class QueryStrings : public DirectoryMirrors, public ::testing::WithParamInterface<QueryCase>
{
};

TEST_P(QueryStrings, ItemsInOrderAndValuesEncoded)
{
    const QueryCase &query = GetParam();
    a.setHandler([](const auto &) { return Response::ok("[]", "application/json"); });
    // The temporary client lives until the end of the full expression, so it outlasts the
    // coroutine that awaitTask runs to its end. Storing the task and awaiting it in a later
    // statement would leave it with a destroyed client.
    ASSERT_TRUE(awaitTask(query.call(client())).value);
    ASSERT_EQ(a.requestCount(), 1);
    const TestHttpServer::Request request = a.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, QString::fromLatin1(query.path));
    // Compares the raw bytes, not decoded items, so both the order of the items and their escaping
    // are fixed. A decoded comparison would hide a bare plus sign, which many servers read as a
    // space.
    EXPECT_EQ(request.rawQuery, QByteArray(query.rawQuery));
    EXPECT_EQ(request.header("User-Agent"), "Quillbrassa/1.1.0 (Linux)");
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryStrings,
    ::testing::Values(QueryCase {"SearchWithEverything",
                          [](const RadioBrowserClient &c) {
                              // The outer blanks and the newline are trimmed from the search text,
                              // while the plus, ampersand and equals sign inside it are escaped so
                              // that they cannot split the query.
                              return c.search(QStringLiteral("  Jazz + Blues & more=1\n"), QStringLiteral("NO"),
                                  QStringLiteral("smooth jazz"), 36);
                          },
                          "/json/stations/search",
                          "limit=36&order=votes&reverse=true&hidebroken=true&name=Jazz%20%2B%20Blues%20%26%20more%3D1"
                          "&countrycode=NO&tag=smooth%20jazz"},
        QueryCase {"SearchBlankQueryOnlyFixedItems",
            [](const RadioBrowserClient &c) {
                // Trimming leaves nothing of this text, and the name item is then omitted instead
                // of being sent empty.
                return c.search(QStringLiteral(" \t\n"), std::nullopt, std::nullopt, 8);
            },
            "/json/stations/search", "limit=8&order=votes&reverse=true&hidebroken=true"},
        QueryCase {"SearchEmptyCountryAndTagLeftOut",
            [](const RadioBrowserClient &c) { return c.search(QStringLiteral("Blåbær FM"), QString(), QString(), 40); },
            "/json/stations/search", "limit=40&order=votes&reverse=true&hidebroken=true&name=Bl%C3%A5b%C3%A6r%20FM"},
        QueryCase {"SearchCountryAndTagAsGiven",
            [](const RadioBrowserClient &c) {
                // Country and tag are sent as given: the leading blank becomes %20 and "no" keeps
                // its lower case, in contrast to the trimmed search text.
                return c.search(QString(), QStringLiteral(" no"), QStringLiteral("Hip Hop"), 30);
            },
            "/json/stations/search",
            "limit=30&order=votes&reverse=true&hidebroken=true&countrycode=%20no&tag=Hip%20Hop"},
        QueryCase {"Popular", [](const RadioBrowserClient &c) { return c.fetchPopular(36); },
            "/json/stations/topclick/36", "hidebroken=true"},
        QueryCase {"Local", [](const RadioBrowserClient &c) { return c.fetchLocal(QStringLiteral("NO"), 20); },
            "/json/stations/search", "countrycode=NO&order=clickcount&reverse=true&hidebroken=true&limit=20"},
        QueryCase {"Codec", [](const RadioBrowserClient &c) { return c.fetchByCodec(QStringLiteral("AAC+"), 36); },
            "/json/stations/search", "codec=AAC%2B&order=votes&reverse=true&hidebroken=true&limit=36"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DirectoryMirrors, RecordsBecomePlayableStationsWithoutRepeats)
{
    // Nine records give three stations. "Alpha again" repeats Alpha's address in other letter
    // case, two records have ftp addresses, one name is blank and one record has no address.
    // "Blank resolved" is dropped although its url is good: a url_resolved of blanks is not empty,
    // so it does not give way to url.
    const QByteArray body = R"([
        {"name":" Alpha \n","url_resolved":" https://a.example/live \n","url":"https://ignored.example/",
         "country":"Norway","tags":"rock,,pop, jazz ,blues","codec":"MP3","bitrate":128,
         "favicon":" https://a.example/logo.png ","votes":12,"stationuuid":"x"},
        {"name":"Beta","url_resolved":"","url":"https://b.example/x","country":null},
        {"name":"Blank resolved","url_resolved":"   ","url":"https://blank.example/"},
        {"name":"Alpha again","url_resolved":"HTTPS://A.example/live"},
        {"name":"Ftp","url_resolved":"ftp://f.example/s"},
        {"name":"Ftp again","url":" FTP://F.example/s"},
        {"name":"   ","url":"https://noname.example/"},
        {"name":"No address"},
        {"name":"Delta","url_resolved":"https://d.example/","codec":" aac+ ","tags":" , ,a,b"}
    ])";
    a.setHandler([&](const auto &) { return Response::ok(body, "application/json"); });

    const Outcome outcome = awaitTask(client().search(QStringLiteral("x"), std::nullopt, std::nullopt, 36));
    ASSERT_TRUE(outcome.value);
    const QList<RadioStation> &stations = *outcome.value;
    ASSERT_EQ(namesOf(stations), (QStringList {"Alpha", "Beta", "Delta"}));

    RadioStation alpha;
    // The id is taken over from the result, so the comparison turns on the other fields; the ids
    // get their own checks at the end.
    alpha.id = stations[0].id;
    alpha.name = QStringLiteral("Alpha");
    alpha.streamURL = QStringLiteral("https://a.example/live");
    alpha.country = QStringLiteral("Norway");
    // "rock,,pop, jazz ,blues" has an empty piece after rock that does not use up a place, so jazz
    // still makes it into the first three.
    alpha.tags = QStringLiteral("rock, pop, jazz");
    alpha.codec = QStringLiteral("MP3");
    alpha.bitrate = 128;
    alpha.faviconURL = QStringLiteral("https://a.example/logo.png");
    EXPECT_EQ(stations[0], alpha);

    RadioStation beta;
    beta.id = stations[1].id;
    beta.name = QStringLiteral("Beta");
    beta.streamURL = QStringLiteral("https://b.example/x");
    EXPECT_EQ(stations[1], beta) << "an empty url_resolved gives way to url; absent keys give empty values";

    EXPECT_EQ(stations[2].codec, QStringLiteral(" aac+ ")) << "codec as received";
    // In " , ,a,b" the first two pieces hold a blank each. They use up two of the three places and
    // are dropped afterwards, which leaves "a" and cuts off "b".
    EXPECT_EQ(stations[2].tags, QStringLiteral("a")) << "blank pieces count towards the first three";
    EXPECT_NE(stations[0].id, stations[1].id);
    EXPECT_FALSE(stations[0].id.isNull());
}

TEST_F(DirectoryMirrors, ARecordThatDoesNotDecodeIsLeftOutAndTheRestKept)
{
    // In each record one field has the wrong type or the name is absent or null. The address is
    // usable throughout, so it cannot be the reason for leaving the record out.
    const std::pair<const char *, const char *> oddRecords[] = {
        {"text bitrate and array tags", R"({"name":"Odd","url":"https://odd.example/","bitrate":"128","tags":["a"]})"},
        {"fractional bitrate", R"({"name":"Odd","url":"https://odd.example/","bitrate":128.5})"},
        {"number as tags", R"({"name":"Odd","url":"https://odd.example/","tags":7})"},
        {"number as name", R"({"name":7,"url":"https://odd.example/"})"},
        {"object as codec", R"({"name":"Odd","url_resolved":"https://odd.example/","codec":{}})"},
        {"no name", R"({"url":"https://odd.example/"})"},
        {"null name", R"({"name":null,"url":"https://odd.example/"})"},
    };
    for (const auto &[name, odd] : oddRecords) {
        // The odd record stands between two good ones, which shows that decoding goes on after it.
        const QByteArray body = QByteArray(R"([{"name":"First","url":"https://first.example/"},)") + odd
            + R"(,{"name":"Third","url":"https://third.example/","bitrate":64}])";
        a.setHandler([&](const auto &) { return Response::ok(body, "application/json"); });
        // Sets the count back so that the check for a single request holds in every round.
        a.clearRequests();
        const Outcome outcome = awaitTask(client().fetchPopular(36));
        ASSERT_TRUE(outcome.value) << name;
        EXPECT_EQ(namesOf(*outcome.value), (QStringList {"First", "Third"})) << name;
        EXPECT_EQ(outcome.value->last().bitrate, 64) << name;
        EXPECT_EQ(a.requestCount(), 1) << name;
    }
    EXPECT_EQ(b.requestCount() + c.requestCount(), 0) << "an answer with one odd record is final";

    // The same record repeated: the odd copy does not claim the address, the later good one keeps it.
    const auto stations = RadioBrowserClient::decodeStations(
        R"([{"name":"Odd","url":"https://same.example/","bitrate":"x"},{"name":"Good","url":"https://same.example/"}])");
    // Calls the decoder directly, as no mirror is needed to see the order of its two steps: a
    // record has to decode before its address is noted as taken.
    ASSERT_TRUE(stations);
    EXPECT_EQ(namesOf(*stations), QStringList {"Good"});
}

// With several failures the caller gets the one from the last mirror that could be tried. An
// unusable base address is passed over and does not replace an earlier failure: "not a base" at
// the end of the fourth list still leaves the 503 before it as the result. If no mirror is usable,
// or the list is empty, the error is cannotConnectToHost.
TEST(DirectoryFailures, TheLastMirrorsFailureIsThrown)
{
    TestHttpServer unavailable;
    unavailable.setHandler([](const auto &) { return Response::status(503); });
    TestHttpServer broken;
    broken.setHandler([](const auto &) { return Response::ok("not json"); });
    const QUrl refused = testsupport::refusingBase();
    using Kind = DirectoryError::Kind;
    const struct
    {
        QList<QUrl> mirrors;
        Kind expected;
    } cases[] = {
        {{refused, refused, refused}, Kind::transport},
        {{refused, baseOf(broken), baseOf(unavailable)}, Kind::badServerResponse},
        {{baseOf(unavailable), refused, baseOf(broken)}, Kind::decoding},
        {{baseOf(broken), baseOf(unavailable), QUrl(QStringLiteral("not a base"))}, Kind::badServerResponse},
        {{QUrl(), QUrl(QStringLiteral("http://")), QUrl(QStringLiteral("mailto:x"))}, Kind::cannotConnectToHost},
        {{}, Kind::cannotConnectToHost},
    };
    for (const auto &c : cases) {
        const Outcome outcome = awaitTask(RadioBrowserClient(c.mirrors).fetchLocal(QStringLiteral("NO"), 36));
        ASSERT_FALSE(outcome.value);
        const auto error = failureOf<DirectoryError>(outcome);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.expected) << c.mirrors.size();
    }
    // Both servers appear in three of the lists and are asked once in each, so a failed mirror is
    // not retried within a call.
    EXPECT_EQ(unavailable.requestCount(), 3);
    EXPECT_EQ(broken.requestCount(), 3);
}

TEST(DirectoryMirrorsDefault, ThreeHttpsHostsWithoutPath)
{
    const RadioBrowserClient client;
    const QList<QUrl> &mirrors = client.mirrors();
    EXPECT_EQ(mirrors, publicService::directoryMirrors);
    ASSERT_EQ(mirrors.size(), 3);
    for (const QUrl &mirror : mirrors) {
        EXPECT_EQ(mirror.scheme(), QStringLiteral("https"));
        EXPECT_FALSE(mirror.host().isEmpty());
        // The request paths begin with "/json", so a path on the base address has no place here.
        EXPECT_TRUE(mirror.path().isEmpty()) << mirror.toString().toStdString();
    }
}

} // namespace
