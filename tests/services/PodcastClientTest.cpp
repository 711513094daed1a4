/*
 * Runs PodcastSearchClient against a local HTTP server and checks the shows and episodes it
 * returns, the requests it sends and the failure it reports when something goes wrong. Small
 * coroutines await the client and store the outcome in the caller's variables; the fixture waits
 * for their done flag, so each test reads like plain sequential code. A test sets up the server's
 * answer first, then calls search or episodes, and only then looks at the result and the recorded
 * requests.
 */
#include "services/PodcastSearchClient.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using testsupport::TestHttpServer;
using Response = TestHttpServer::Response;
using Failure = PodcastSearchClient::Failure;

namespace {

// The client and the query are taken by value, so the coroutine owns them while it is suspended.
// The two pointers lead to the caller's variables, which must live until done is set; that happens
// last, after the result is in place.
QCoro::Task<> searchInto(PodcastSearchClient client, QString query, PodcastSearchClient::Shows *out, bool *done)
{
    *out = co_await client.search(query, QStringLiteral("NO"), 24);
    *done = true;
}

// Works like searchInto. The 40 is the limit on episodes that the endless feed below runs into.
QCoro::Task<> episodesInto(PodcastSearchClient client, PodcastShow show, PodcastSearchClient::Episodes *out, bool *done)
{
    *out = co_await client.fetchEpisodes(show, 40);
    *done = true;
}

// Each test gets its own fixture, and with it a new server whose request count starts at 0.
class PodcastClient : public ::testing::Test
{
protected:
    PodcastSearchClient::Shows search(const QString &query)
    {
        PodcastSearchClient::Shows result;
        bool done = false;
        auto task = searchInto(client, query, &result, &done);
        // On a timeout the test is marked as failed, but the call still returns the result as it
        // stands.
        EXPECT_TRUE(testsupport::waitFor([&] { return done; }, 20000));
        return result;
    }

    PodcastSearchClient::Episodes episodes(const QString &feedURL)
    {
        PodcastSearchClient::Episodes result;
        bool done = false;
        // The picture given to the show is what an episode without one of its own is expected to
        // carry.
        auto task
            = episodesInto(client, PodcastShow {"Show", "", feedURL, "https://img.example/a.jpg", ""}, &result, &done);
        // Waits up to three times as long as a search, since one of the feeds is read until a size
        // cap stops it.
        EXPECT_TRUE(testsupport::waitFor([&] { return done; }, 60000));
        return result;
    }

    // Must be declared before the client: members are initialised in the order of declaration, and
    // the client's address comes from the server.
    TestHttpServer server;
    PodcastSearchClient client {
        server.url(QStringLiteral("/itunes")), QLocale(QStringLiteral("en_GB")), QTimeZone(QByteArrayLiteral("UTC"))};
};

TEST_F(PodcastClient, SearchKeepsEachFeedOnceInCatalogueOrder)
{
    server.route(QStringLiteral("/itunes/search"),
        Response::ok(R"json({"resultCount":7,"results":[
        {"wrapperType":"track","kind":"podcast","collectionId":1,"collectionName":"  Abels tårn ",
         "artistName":" NRK ","feedUrl":" https://Feeds.example/Abels.rss ","artworkUrl600":"",
         "artworkUrl100":"https://img.example/100.jpg","primaryGenreName":"Science","trackCount":300},
        {"collectionName":"Abels tårn (kopi)","feedUrl":"https://feeds.example/abels.rss"},
        {"collectionName":"   ","feedUrl":"https://feeds.example/blank.rss"},
        {"collectionName":"Uten feed","artistName":"X"},
        {"collectionName":null,"artistName":null,"feedUrl":null,"artworkUrl600":null,"artworkUrl100":null,
         "primaryGenreName":null},
        {"collectionName":"Misjonen","feedUrl":"https://feeds.example/misjonen.rss",
         "artworkUrl100":"https://img.example/m100.jpg"},
        {"collectionName":"Krim","feedUrl":"https://feeds.example/krim.rss","artworkUrl600":"https://img.example/k600.jpg",
         "artworkUrl100":"https://img.example/k100.jpg"}
    ]})json",
            "text/javascript"));

    const PodcastSearchClient::Shows found = search(QStringLiteral("  Abels & tårn\n"));
    ASSERT_FALSE(found.failure);
    // Seven results give three shows. The copy of Abels tårn has the same feed address apart from
    // letter case and is dropped, while the first keeps its own spelling. Entries with a blank
    // name, a missing feed or nulls are left out. The small picture replaces a missing large one,
    // as for Misjonen, but not an empty one, so the first show has no picture. Title and address
    // are trimmed; the artist is not.
    const QList<PodcastShow> expected {
        {"Abels tårn", " NRK ", "https://Feeds.example/Abels.rss", "", "Science"},
        {"Misjonen", "", "https://feeds.example/misjonen.rss", "https://img.example/m100.jpg", ""},
        {"Krim", "", "https://feeds.example/krim.rss", "https://img.example/k600.jpg", ""},
    };
    EXPECT_EQ(found.value, expected);

    ASSERT_EQ(server.requestCount(), 1);
    const TestHttpServer::Request request = server.requests().first();
    // The blanks around the query are gone, and the ampersand is sent as %26; left bare, it would
    // begin a new parameter and cut the term short.
    EXPECT_EQ(request.rawQuery, "term=Abels%20%26%20t%C3%A5rn&media=podcast&entity=podcast&country=NO&limit=24");
    EXPECT_EQ(request.header("User-Agent"), "Quillbrassa/1.1.0 (Linux)");
}

TEST_F(PodcastClient, SearchFailuresAndWhatCountsAsAnAnswer)
{
    // Chooses the answer by search term, so one server covers all the cases. A term not listed
    // gets no answer at all, which the last part of the test relies on.
    server.setHandler([](const TestHttpServer::Request &request) {
        const QString term = request.queryValue("term");
        if (term == "json500")
            return Response::status(500, R"({"results":[{"collectionName":"A","feedUrl":"https://f.example/a"}]})");
        if (term == "html500")
            return Response::status(500, "<html><body>Internal error</body></html>");
        if (term == "wrongtype")
            return Response::ok(
                R"({"results":[{"collectionName":"A","feedUrl":"https://f.example/a","artistName":7}]})");
        if (term == "oddmiddle")
            return Response::ok(R"({"results":[{"collectionName":"A","feedUrl":"https://f.example/a"},
                {"collectionName":"Odd","feedUrl":"https://f.example/odd","trackCount":"3","artistName":["x"]},
                {"collectionName":"C","feedUrl":"https://f.example/c","artworkUrl600":7},
                {"collectionName":"D","feedUrl":"https://f.example/d","primaryGenreName":"News"}]})");
        if (term == "nonobject")
            return Response::ok(R"({"results":[{"collectionName":"A","feedUrl":"https://f.example/a"},"B"]})");
        if (term == "object")
            return Response::ok(R"({"results":{"collectionName":"A","feedUrl":"https://f.example/a"}})");
        if (term == "noresults")
            return Response::ok(R"({"resultCount":0})");
        if (term == "empty")
            return Response::ok(R"({"resultCount":0,"results":[]})");
        Response silent;
        silent.neverAnswer = true;
        return silent;
    });

    EXPECT_EQ(search(QStringLiteral("json500")).value.size(), 1) << "the status is not looked at";

    // An item with a key of another type is left out; the items around it stay, in order.
    const PodcastSearchClient::Shows odd = search(QStringLiteral("oddmiddle"));
    EXPECT_FALSE(odd.failure);
    EXPECT_EQ(odd.value,
        (QList<PodcastShow> {{"A", "", "https://f.example/a", "", ""}, {"D", "", "https://f.example/d", "", "News"}}));
    // When the one item is left out, the result is an empty list and not a failure.
    const PodcastSearchClient::Shows alone = search(QStringLiteral("wrongtype"));
    EXPECT_FALSE(alone.failure);
    EXPECT_TRUE(alone.value.isEmpty());

    // These answers fail as a whole: a body that is not JSON, no "results", a "results" that is
    // not an array, and an array holding something other than objects. In the last case the valid
    // item beside the stray string is lost too, unlike an item that merely has a wrong type
    // inside.
    for (const char *term : {"html500", "noresults", "nonobject", "object"}) {
        const PodcastSearchClient::Shows result = search(QString::fromLatin1(term));
        EXPECT_EQ(result.failure, Failure::decoding) << term;
        EXPECT_TRUE(result.value.isEmpty()) << term;
    }
    const PodcastSearchClient::Shows empty = search(QStringLiteral("empty"));
    EXPECT_FALSE(empty.failure);
    EXPECT_TRUE(empty.value.isEmpty());

    // Clears the earlier requests, so the count below shows that a query of blanks is answered
    // without asking the server.
    server.clearRequests();
    const PodcastSearchClient::Shows blank = search(QStringLiteral(" \n\t"));
    EXPECT_FALSE(blank.failure);
    EXPECT_EQ(server.requestCount(), 0);

    // The server takes the request and drops the connection without a word (also when the client tries again).
    PodcastSearchClient::Shows dropped;
    bool done = false;
    auto task = searchInto(client, QStringLiteral("silent"), &dropped, &done);
    // The connections are closed inside the condition so that this happens again at each check;
    // closing them once would leave a repeated request hanging.
    ASSERT_TRUE(testsupport::waitFor([&] {
        server.closeAllConnections();
        return done;
    }));
    EXPECT_EQ(dropped.failure, Failure::transport);
}

TEST_F(PodcastClient, FeedsAreReadWhateverTheStatus)
{
    server.route(QStringLiteral("/feed.rss"),
        Response::ok(R"(<rss><channel><item><title>En</title><enclosure url="https://cdn.example/1.mp3"/>
            <pubDate>Tue, 10 Jun 2003 04:00:00 +0000</pubDate></item></channel></rss>)",
            "application/rss+xml"));
    // An error page is read as a feed like any other body. It holds no items, so the result is an
    // empty list without a failure.
    server.route(QStringLiteral("/gone.rss"), Response::status(404, "<html><body>Not found</body></html>"));

    const PodcastSearchClient::Episodes feed = episodes(server.url(QStringLiteral("/feed.rss")).toString());
    ASSERT_FALSE(feed.failure);
    ASSERT_EQ(feed.value.size(), 1);
    // The feed gives neither a duration nor a picture, hence 0 and the show's own picture.
    EXPECT_EQ(feed.value.first(),
        (PodcastEpisode {"Show", "En", "https://cdn.example/1.mp3", "10 Jun 2003", 0, "https://img.example/a.jpg"}));
    EXPECT_EQ(server.requests().first().header("User-Agent"), "Quillbrassa/1.1.0 (Linux)");

    const PodcastSearchClient::Episodes gone = episodes(server.url(QStringLiteral("/gone.rss")).toString());
    EXPECT_FALSE(gone.failure);
    EXPECT_TRUE(gone.value.isEmpty());
}

TEST_F(PodcastClient, AFeedWhoseTransferBreaksOffIsATransportFailure)
{
    QByteArray feed = "<rss><channel>";
    for (const char *n : {"1", "2", "3", "4"})
        feed += QByteArray("<item><title>E") + n + "</title><enclosure url=\"https://cdn.example/" + n
            + ".mp3\"/></item>";
    feed += "</channel></rss>";
    // Cuts just before the third item, so two complete items do arrive. They must not be returned:
    // a broken transfer gives a failure and no episodes, whereas the parser alone would have kept
    // them.
    const qsizetype cut = feed.indexOf("<item><title>E3");
    Response dropped = Response::ok(feed, "application/rss+xml");
    dropped.dropAfterBytes = cut;
    server.route(QStringLiteral("/dropped.rss"), dropped);
    // Closed cleanly before the length it announced.
    Response closedEarly = Response::ok(feed.left(cut), "application/rss+xml");
    // Announces the length of the full feed while the body stops at the cut, so the missing bytes
    // are the one sign that something was lost.
    closedEarly.headers.append({"Content-Length", QByteArray::number(feed.size())});
    server.route(QStringLiteral("/closed.rss"), closedEarly);

    for (const QString &path : {QStringLiteral("/dropped.rss"), QStringLiteral("/closed.rss")}) {
        const PodcastSearchClient::Episodes result = episodes(server.url(path).toString());
        EXPECT_EQ(result.failure, Failure::transport) << path.toStdString();
        EXPECT_TRUE(result.value.isEmpty()) << path.toStdString();
    }
}

TEST_F(PodcastClient, OnlyWebFeedAddressesAreFetched)
{
    for (const char *address : {"", "feed.rss", " https://feeds.example/a.rss", "file:///etc/hosts",
             "ftp://f.example/a", "https://", "data:text/xml,<rss/>"}) {
        const PodcastSearchClient::Episodes result = episodes(QString::fromLatin1(address));
        EXPECT_EQ(result.failure, Failure::badAddress) << '"' << address << '"';
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(PodcastClient, AnEndlessFeedIsReadUpToTheCapAndParsed)
{
    const QByteArray head = "<rss><channel>";
    server.route(QStringLiteral("/endless.rss"), [&] {
        Response endless = Response::ok({}, "application/rss+xml");
        // Called with the number of bytes sent so far: the opening tags go out once, at 0, and
        // then 200 items at a time without end. The closing tags never come, so the feed can be
        // read only as a document that was cut off.
        endless.source = [head](qint64 offset) -> QByteArray {
            if (offset == 0)
                return head;
            QByteArray items;
            for (int i = 0; i < 200; ++i)
                items += "<item><title>Igjen</title><enclosure url=\"https://cdn.example/x.mp3\"/></item>";
            return items;
        };
        return endless;
    }());
    const PodcastSearchClient::Episodes result = episodes(server.url(QStringLiteral("/endless.rss")).toString());
    EXPECT_FALSE(result.failure);
    // Stopping at the cap is not a failure, unlike a dropped connection: the complete items are
    // parsed, and the limit of 40 applies to them.
    EXPECT_EQ(result.value.size(), 40);
    EXPECT_TRUE(server.waitForNoConnections()) << "the transfer stops at the cap";
}

} // namespace
