/*
 * Checks how a playlist address is turned into the stream address inside it, using a loopback
 * server that serves chosen bodies. Each test hands an address to resolve(), which runs the
 * coroutine and pumps until it has stored a result. A good outcome is the first http or https
 * entry; in the other cases the original address comes back, so a failure shows up as an unchanged
 * URL and not as an error. Request counts and closed connections show what happened on the wire.
 */
#include "engine/RadioBrowserClient.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using testsupport::TestHttpServer;
using Response = TestHttpServer::Response;

namespace {

// A named coroutine, not a capturing lambda: a lambda's captures die with the temporary closure while the
// coroutine still runs.
QCoro::Task<> resolveInto(QUrl url, std::optional<QUrl> *result)
{
    *result = co_await RadioBrowserClient::resolvePlaylistURLIfNeeded(url);
}

// A coroutine that has not finished in time gives about:unfinished, which equals no address
// expected here, so a timeout fails the comparison instead of passing for "address unchanged".
QUrl resolve(const QUrl &url, int timeoutMs = 15000)
{
    std::optional<QUrl> result;
    auto task = resolveInto(url, &result);
    testsupport::waitFor([&] { return result.has_value(); }, timeoutMs);
    return result.value_or(QUrl(QStringLiteral("about:unfinished")));
}

struct BodyCase {
    const char *name;
    const char *path;
    QByteArray body;
    int status;
    const char *expected; // nullptr: the playlist address itself
};

class PlaylistBodies : public ::testing::TestWithParam<BodyCase>
{};

TEST_P(PlaylistBodies, ResolvesToFirstHttpEntry)
{
    const BodyCase &c = GetParam();
    TestHttpServer server;
    // The route is registered without the query: "/c.pls?sid=1" is served under "/c.pls", while
    // the client still gets the full address.
    server.route(QString::fromLatin1(c.path).section(QLatin1Char('?'), 0, 0), Response::status(c.status, c.body));
    const QUrl playlist = server.url(QString::fromLatin1(c.path));
    const QUrl resolved = resolve(playlist);
    EXPECT_EQ(resolved, c.expected ? QUrl(QString::fromLatin1(c.expected)) : playlist);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().value(0).header("User-Agent"), "Quillbrassa/1.1.0 (Linux)");
}

// Beyond plain lists, the bodies cover a title that is not valid UTF-8, U+2028 and U+2029 as line
// ends, and an entry that is itself a playlist, which is returned and not followed. Relative, rtsp
// and mms entries are passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistBodies,
    ::testing::Values(
        BodyCase{"M3uDirectives", "/a.m3u", "#EXTM3U\n#EXTINF:-1,Radio\nhttp://s.example/live\n", 200,
                 "http://s.example/live"},
        BodyCase{"M3uCrlf", "/a.M3U", "#EXTM3U\r\n\r\n  https://s.example/crlf  \r\n", 200, "https://s.example/crlf"},
        BodyCase{"PlsFirstFileWins", "/b.pls",
                 "[playlist]\nNumberOfEntries=2\nFile1=https://one.example/a\nTitle1=One\nFile2=http://two.example/b\n"
                 "Version=2\n",
                 200, "https://one.example/a"},
        BodyCase{"PlsKeysInAnyCase", "/b.PLS", "[Playlist]\r\nFILE1 = http://caps.example/x\r\n", 200,
                 "http://caps.example/x"},
        BodyCase{"QueryAfterExtension", "/c.pls?sid=1", "[playlist]\nfile1=http://q.example/\n", 200,
                 "http://q.example/"},
        BodyCase{"ErrorStatusBodyStillUsed", "/e.m3u", "http://err.example/stream\n", 500, "http://err.example/stream"},
        BodyCase{"Latin1Title", "/l.m3u", "#EXTINF:-1,Caf\xE9 del R\xEDo\nhttp://latin.example/s\n", 200,
                 "http://latin.example/s"},
        BodyCase{"UnicodeLineSeparators", "/u.m3u", "#x\xE2\x80\xA8http://u.example/s\xE2\x80\xA9", 200,
                 "http://u.example/s"},
        BodyCase{"OneLevelOnly", "/n.m3u", "http://inner.example/list.pls\n", 200, "http://inner.example/list.pls"},
        BodyCase{"RelativeAndOtherSchemes", "/r.m3u", "stream.mp3\nrtsp://x.example/a\nmms://y.example/b\n", 200,
                 nullptr},
        BodyCase{"EmptyBody", "/z.pls", "", 200, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// "/live.m3u8" does not count as an m3u playlist, and in "/dir.pls/stream" the .pls belongs to a
// directory, not to the last segment.
TEST(PlaylistResolution, LeavesOtherAddressesAloneWithoutARequest)
{
    TestHttpServer server;
    for (const char *path : {"/live", "/live.m3u8", "/live.mp3", "/live.aac", "/dir.pls/stream"}) {
        const QUrl url = server.url(QString::fromLatin1(path));
        EXPECT_EQ(resolve(url), url) << path;
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(PlaylistResolution, UnreachableServerGivesTheAddressBack)
{
    quint16 port;
    {
        // Lives just long enough to learn a port; once it is destroyed nothing listens there.
        TestHttpServer closed;
        port = closed.port();
    }
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/gone.pls").arg(port));
    EXPECT_EQ(resolve(url), url);
}

TEST(PlaylistResolution, EndlessBodyIsCutAtTheSizeCap)
{
    TestHttpServer server;
    Response endless;
    endless.header("Content-Type", "audio/x-scpls");
    endless.source = [](qint64) { return QByteArray(4096, 'x'); };
    server.route(QStringLiteral("/endless.pls"), endless);
    const QUrl url = server.url(QStringLiteral("/endless.pls"));
    EXPECT_EQ(resolve(url), url);
    // The client has to hang up by itself, since this body has no end.
    EXPECT_TRUE(server.waitForNoConnections());
}

TEST(PlaylistResolution, ABodyBrokenOffAfterAnEntryGivesTheAddressBack)
{
    TestHttpServer server;
    const QByteArray body = "#EXTM3U\nhttp://s.example/live\n#EXTINF:-1,More to come\n";
    Response dropped = Response::ok(body, "audio/x-mpegurl");
    // The cut falls after 30 bytes, so a complete entry line has arrived. It is still not used: an
    // error status is tolerated above, a broken transfer is not.
    dropped.dropAfterBytes = body.indexOf("#EXTINF");
    server.route(QStringLiteral("/dropped.m3u"), dropped);
    const QUrl url = server.url(QStringLiteral("/dropped.m3u"));
    EXPECT_EQ(resolve(url), url);
}

TEST(PlaylistResolution, SlowTrickleEndsAtTheDeadline)
{
    TestHttpServer server;
    Response trickle;
    // An entry comes first; the deadline gives the address back all the same.
    trickle.source = [](qint64 offset) { return QByteArray(offset == 0 ? "http://s.example/live\n" : "#\n"); };
    // Data keeps coming every 200 ms, so a limit on silence would not trigger, and 20 seconds
    // bring only some 220 bytes. What ends this is a limit on the total time.
    trickle.chunkDelayMs = 200;
    server.route(QStringLiteral("/slow.m3u"), trickle);
    const QUrl url = server.url(QStringLiteral("/slow.m3u"));
    EXPECT_EQ(resolve(url, 20000), url);
    EXPECT_TRUE(server.waitForNoConnections());
}

} // namespace
