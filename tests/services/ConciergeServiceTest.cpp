/*
 * Runs concierge searches against a local HTTP server filled from a table, then checks the exact
 * query strings that were sent, the stations that came back and their order. A scripted directory
 * is built from a map of answers, its client is handed to the search, and awaitTask brings the
 * task to an outcome before the recorded requests are read. The last test needs no server: it
 * parses a prompt into an intent and scores hand-made stations against it.
 */
#include "support/AwaitTask.h"
#include "support/DirectoryFixture.h"
#include "support/RecordPrinters.h"

#include "services/ConciergeParser.h"
#include "services/ConciergeService.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

using testsupport::awaitTask;
using testsupport::DirectoryRecord;
using testsupport::TestHttpServer;
using Response = TestHttpServer::Response;

// Sits between the limit and the search terms in the expected queries. Those are compared byte for
// byte, so the order of the parameters counts as much as their values.
const QByteArray fixed = "order=votes&reverse=true&hidebroken=true";

// Names and addresses differ by index, so stations of one list are distinct, while two lists made
// with the same host repeat each other. MP3 at 64 is low enough to earn no quality points in the
// score table below.
QList<DirectoryRecord> numbered(const QString &host, int count, const QString &tags = {})
{
    QList<DirectoryRecord> records;
    for (int i = 0; i < count; ++i)
        records.append({QStringLiteral("%1 %2").arg(host).arg(i),
            QStringLiteral("https://%1.example/%2").arg(host).arg(i), {}, tags, QStringLiteral("MP3"), 64});
    return records;
}

// A directory that answers each search by its tag, or by its name when it has no tag; anything else is empty.
class ScriptedDirectory
{
public:
    explicit ScriptedDirectory(QHash<QString, QList<DirectoryRecord>> answers)
    {
        // The map is captured by copy because the handler runs long after the constructor's
        // argument is gone.
        server.setHandler([answers](const TestHttpServer::Request &request) {
            // The tag wins when both are sent: "name=noe%20rolig&tag=chill" is answered from
            // "chill", and the later search with the name alone from "noe rolig".
            const QString tag = request.queryValue(QStringLiteral("tag"));
            const QString key = tag.isEmpty() ? request.queryValue(QStringLiteral("name")) : tag;
            // A "fail:" entry takes effect when the plain key has no stations. An unlisted key
            // gives an empty answer instead, which the search must tell apart from a 503.
            if (answers.value(key).isEmpty() && answers.contains(QStringLiteral("fail:") + key))
                return Response::status(503);
            return testsupport::directoryAnswer(answers.value(key));
        });
    }

    RadioBrowserClient client() const { return RadioBrowserClient({testsupport::baseOf(server)}); }

    // Gives the queries undecoded, so a change in percent-encoding shows up as a difference too.
    QList<QByteArray> queries() const
    {
        QList<QByteArray> sent;
        for (const TestHttpServer::Request &request : server.requests())
            sent.append(request.rawQuery);
        return sent;
    }

    TestHttpServer server;
};

struct PlanCase
{
    const char *prompt;
    QHash<QString, QList<DirectoryRecord>> answers;
    // The complete list of searches: one too many fails the case just as one too few does.
    QList<QByteArray> expected;
};

TEST(ConciergePlan, SearchesFollowWhatTheEarlierOnesBrought)
{
    // The rows sit on both sides of the thresholds. With two genres, 7 stations lead to a second
    // search and 8 do not; a decade is searched even after 9. In the three-part prompt 4 + 4 = 8
    // stops before blues, while 4 + 3 = 7 goes on to it. For progressive rock the short name is
    // tried after 5 stations but not after 6. The first search asks for 40 stations, the later
    // ones for 30.
    const PlanCase cases[] = {
        {"jazz", {{"jazz", numbered("j", 3)}}, {"limit=40&" + fixed + "&tag=jazz"}},
        {"norsk jazz fra 80-tallet", {{"jazz", numbered("j", 9)}},
            {"limit=40&" + fixed + "&countrycode=NO&tag=jazz", "limit=30&" + fixed + "&countrycode=NO&tag=80s"}},
        {"80-tallet", {}, {"limit=40&" + fixed + "&tag=80s"}},
        {"jazz og blues", {{"jazz", numbered("j", 7)}},
            {"limit=40&" + fixed + "&tag=jazz", "limit=30&" + fixed + "&tag=blues"}},
        {"jazz og blues", {{"jazz", numbered("j", 8)}}, {"limit=40&" + fixed + "&tag=jazz"}},
        // Repeats count: the same four stations twice make eight.
        {"jazz og blues fra 80-tallet", {{"jazz", numbered("same", 4)}, {"80s", numbered("same", 4)}},
            {"limit=40&" + fixed + "&tag=jazz", "limit=30&" + fixed + "&tag=80s"}},
        {"jazz og blues fra 80-tallet", {{"jazz", numbered("same", 4)}, {"80s", numbered("same", 3)}},
            {"limit=40&" + fixed + "&tag=jazz", "limit=30&" + fixed + "&tag=80s", "limit=30&" + fixed + "&tag=blues"}},
        {"progressive rock", {{"progressive rock", numbered("p", 5)}},
            {"limit=40&" + fixed + "&tag=progressive%20rock", "limit=30&" + fixed + "&name=prog"}},
        {"progressive rock", {{"progressive rock", numbered("p", 6)}},
            {"limit=40&" + fixed + "&tag=progressive%20rock"}},
        // The first mood tag stands in for a genre; nothing found makes a plain name search.
        {"noe rolig", {},
            {"limit=40&" + fixed + "&name=noe%20rolig&tag=chill", "limit=30&" + fixed + "&name=noe%20rolig"}},
        {"noe rolig", {{"chill", numbered("c", 1)}}, {"limit=40&" + fixed + "&name=noe%20rolig&tag=chill"}},
    };
    for (const PlanCase &c : cases) {
        // A new server for each case, so the recorded queries start empty.
        ScriptedDirectory directory(c.answers);
        const auto outcome = awaitTask(ConciergeService::search(QString::fromUtf8(c.prompt), directory.client()));
        // Holds for the rows without any stations too: finding nothing is a success with an empty
        // list.
        EXPECT_TRUE(outcome.value) << c.prompt;
        EXPECT_EQ(directory.queries(), c.expected) << c.prompt;
    }
}

TEST(ConciergePlan, FailuresCountAsEmptyUnlessEverySearchFailed)
{
    const QList<DirectoryRecord> decadeStations = numbered("d", 2);
    // When the tag search gets a 503 and the free search brings 3 stations, the result is those 3
    // and the failure is not reported. "jazz" with no entries at all is answered with an empty
    // list, hence 0 and not -1.
    const struct
    {
        const char *prompt;
        QHash<QString, QList<DirectoryRecord>> answers;
        int stations; // -1: the search fails
    } cases[] = {
        {"jazz", {{"fail:jazz", {}}}, -1},
        {"noe rolig", {{"fail:chill", {}}, {"fail:noe rolig", {}}}, -1},
        {"noe rolig", {{"fail:noe rolig", {}}}, -1}, // the free search failed after an empty first one
        {"noe rolig", {{"fail:chill", {}}, {"noe rolig", numbered("n", 3)}}, 3},
        {"norsk jazz fra 80-tallet", {{"fail:jazz", {}}, {"80s", decadeStations}}, 2},
        {"jazz", {}, 0},
    };
    for (const auto &c : cases) {
        ScriptedDirectory directory(c.answers);
        const auto outcome = awaitTask(ConciergeService::search(QString::fromUtf8(c.prompt), directory.client()));
        if (c.stations < 0) {
            EXPECT_TRUE(testsupport::failureOf<DirectoryError>(outcome)) << c.prompt;
        } else {
            ASSERT_TRUE(outcome.value) << c.prompt;
            EXPECT_EQ(outcome.value->stations.size(), c.stations) << c.prompt;
            // The outcome carries the parsed intent along with the stations, and it must equal
            // what the parser gives for the same prompt.
            EXPECT_EQ(outcome.value->intent, ConciergeParser::parse(QString::fromUtf8(c.prompt)));
        }
    }

    // Here nothing answers at all, unlike the 503 cases, so the kind of the error must be
    // transport.
    const auto unreachable = awaitTask(
        ConciergeService::search(QStringLiteral("jazz"), RadioBrowserClient({testsupport::refusingBase()})));
    const auto error = testsupport::failureOf<DirectoryError>(unreachable);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DirectoryError::Kind::transport);
}

TEST(ConciergeRanking, BestFirstWithoutRepeatsTiesInArrivalOrderAtMost36)
{
    // The lower-scoring stations arrive first, so the expected order cannot come from arrival
    // alone. Without a jazz tag or name they score 0, and the tagged ones 35.
    QList<DirectoryRecord> jazz;
    for (int i = 0; i < 30; ++i)
        jazz.append({QStringLiteral("Plain %1").arg(i), QStringLiteral("https://plain.example/%1").arg(i)});
    for (int i = 0; i < 20; ++i) {
        jazz.append({QStringLiteral("Jazz %1").arg(i), QStringLiteral("https://jazz.example/%1").arg(i), {},
            QStringLiteral("jazz")});
    }
    // Already listed, in other letter case and with blanks: dropped, the first arrival keeps its place.
    jazz.insert(40, {QStringLiteral("Repeat"), QStringLiteral(" HTTPS://jazz.example/3 "), {}, QStringLiteral("jazz")});
    // The handler does not look at the requested limit of 40, so all 51 records go into the answer
    // and the cap of 36 has to come from the ranking.
    ScriptedDirectory directory({{"jazz", jazz}});

    const auto outcome = awaitTask(ConciergeService::search(QStringLiteral("jazz"), directory.client()));
    ASSERT_TRUE(outcome.value);
    QStringList names;
    for (const RadioStation &station : outcome.value->stations)
        names.append(station.name);
    // 20 jazz stations leave 36 - 20 = 16 places, which go to Plain 0 to Plain 15. Equal scores
    // keep the order of arrival.
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected.append(QStringLiteral("Jazz %1").arg(i));
    for (int i = 0; i < 16; ++i)
        expected.append(QStringLiteral("Plain %1").arg(i));
    EXPECT_EQ(names, expected);
}

TEST(ConciergeScore, AddsUpCountryGenreDecadeMoodTalkAndQuality)
{
    const auto station
        = [](const char *name, const char *tags, const char *country, const char *codec, qint64 bitrate) {
              RadioStation s;
              s.name = QString::fromUtf8(name);
              s.tags = QString::fromUtf8(tags);
              s.country = QString::fromUtf8(country);
              s.codec = QString::fromUtf8(codec);
              s.bitrate = bitrate;
              return s;
          };
    // The sums are written in parts so that each weight can be read off: 40 for country, 35 for a
    // genre tag, 30 for a decade, 15 for music without talk. A talk tag or a news word in the name
    // turns that 15 into -70, and the total may go below zero: 35 - 70 = -35. Bitrate 128 gives 4
    // and 192 gives 8; a hifi prompt raises this to 12 at 192, 25 at 320 and 45 for FLAC, even
    // with bitrate 0.
    const struct
    {
        const char *prompt;
        RadioStation station;
        qint64 score;
    } cases[] = {
        // The label is Norwegian: "Norway" does not count for "Norge".
        {"norsk jazz fra 80-tallet uten prat", station("NRK Jazz", "Jazz", "Norway", "AAC", 192), 35 + 15 + 8},
        {"norsk jazz fra 80-tallet uten prat", station("Radio Norge", "80s,pop", "Norway", "MP3", 128),
            40 + 30 + 15 + 4},
        {"jazz uten prat", station("Jazz FM", "jazz", "", "MP3", 64), 35 + 15},
        {"jazz uten prat", station("Jazz FM", "jazz,talk", "", "MP3", 64), 35 - 70},
        {"jazz uten prat", station("Nyheter og jazz", "jazz", "", "MP3", 64), 35 - 70},
        {"progressive rock", station("Prog Palace", "", "", "", 0), 30},
        {"progressive rock", station("X", "Progressive Rock", "", "", 0), 35},
        {"japansk city pop", station("Tokyo", "city pop", "Japan", "MP3", 128), 40 + 35 + 4},
        {"jazz i hifi", station("A", "jazz", "", "flac", 0), 35 + 45},
        {"jazz i hifi", station("A", "jazz", "", "AAC", 320), 35 + 25},
        {"jazz i hifi", station("A", "jazz", "", "AAC", 192), 35 + 12},
        {"jazz i hifi", station("A", "jazz", "", "AAC", 191), 35},
        {"jazz", station("A", "", "", "FLAC", 256), 8},
        {"jazz", station("A", "", "", "MP3", 127), 0},
        // Repeated mood tags count again: chill and ambient twice each.
        {"noe rolig for natta", station("Chill Ambient", "", "", "MP3", 64), 4 * 15},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ConciergeService::score(c.station, ConciergeParser::parse(QString::fromUtf8(c.prompt))), c.score)
            << c.prompt << " / " << c.station.name.toStdString() << " " << c.station.tags.toStdString();
    }
}

} // namespace
