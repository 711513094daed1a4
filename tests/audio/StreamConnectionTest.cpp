/*
 * Runs StreamConnection against a local HTTP server and checks the bytes it delivers, how often it
 * wakes its reader, and how it ends. A Reader is connected to the signals before start(), collects
 * the body on readyRead and once more on finished, and keeps the error text. Each test waits for
 * its finished flag and only then compares, with an empty error string standing for a normal end.
 */
#include "audio/StreamConnection.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <functional>

using testsupport::TestHttpServer;
using testsupport::waitFor;
using Response = TestHttpServer::Response;

namespace {

// Reads everything the connection delivers, counting the wake-ups that brought it.
struct Reader
{
    // The lambdas capture `this`, so a Reader has to stay where it was built. It also has to be
    // built before start(), or early signals would go uncounted.
    explicit Reader(StreamConnection &connection)
    {
        QObject::connect(&connection, &StreamConnection::responded, [this] { ++responses; });
        QObject::connect(&connection, &StreamConnection::readyRead, [this, &connection] {
            ++wakeUps;
            drain(connection);
        });
        QObject::connect(&connection, &StreamConnection::finished, [this, &connection] {
            // Bytes below the gathering mark may never have caused a readyRead, so the rest is
            // fetched here before the end is recorded.
            drain(connection);
            finished = true;
            error = connection.errorString();
        });
    }
    // Takes at most 1 MiB per read until nothing is left. The empty piece has to end the loop,
    // which would otherwise spin while hasBody() stays true.
    void drain(StreamConnection &connection)
    {
        while (connection.hasBody()) {
            const QByteArray piece = connection.read(1 << 20);
            if (piece.isEmpty())
                break;
            body += piece;
        }
    }
    int responses = 0;
    int wakeUps = 0;
    QByteArray body;
    bool finished = false;
    QString error;
};

// Steps five letters at a time, since 31 % 26 = 5: a, f, k, p, u, z, e. It repeats after 26 bytes,
// so a lost or doubled piece shifts the rest unless its length is a multiple of 26.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 31) % 26);
    return bytes;
}

struct BodyCase
{
    const char *name;
    // Wraps the plain content in one kind of framing; whatever it adds must be gone again from the
    // body that is read.
    std::function<Response(const QByteArray &)> answer;
    friend void PrintTo(const BodyCase &c, std::ostream *os) { *os << c.name; }
};

class StreamConnectionBodies : public ::testing::TestWithParam<BodyCase>
{
};

// However the body is framed and however the network cuts it, it comes out whole and ends without an error.
TEST_P(StreamConnectionBodies, ComeOutWholeAndEndNormally)
{
    const QByteArray content = pattern(4000);
    TestHttpServer server;
    Response answer = GetParam().answer(content);
    answer.chunkSize = 7; // size lines, line ends and data straddle the reads
    answer.chunkDelayMs = 1;
    server.route(QStringLiteral("/body"), answer);
    StreamConnection connection(server.url(QStringLiteral("/body")), {{"User-Agent", "Test"}}, 5000);
    Reader reader(connection);
    connection.start();
    ASSERT_TRUE(waitFor([&] { return reader.finished; }, 15000));
    EXPECT_EQ(reader.error, QString());
    EXPECT_EQ(reader.responses, 1);
    EXPECT_EQ(connection.status(), 200);
    EXPECT_EQ(reader.body, content);
    EXPECT_EQ(server.requests().value(0).header("User-Agent"), "Test");
}

INSTANTIATE_TEST_SUITE_P(Framing, StreamConnectionBodies,
    ::testing::Values(BodyCase {"WithLength", [](const QByteArray &c) { return Response::ok(c, "audio/mpeg"); }},
        BodyCase {"UntilClosed",
            [](const QByteArray &c) {
                Response r = Response::ok(c, "audio/mpeg");
                // Without a length only the closing of the connection marks the end, so here a
                // close must not count as an error.
                r.contentLength = false;
                return r;
            }},
        BodyCase {"Chunked",
            [](const QByteArray &c) {
                QByteArray chunked;
                // Chunk sizes grow as 1, 4, 13, 40, 121, 364, 1093, and the last is cut from 3280
                // to the remaining 2364 bytes, so the hex sizes run from one digit to three (93c).
                // The ";x=y" is a chunk extension that must be skipped.
                for (qsizetype at = 0, size = 1; at < c.size(); at += size, size = size * 3 + 1)
                    chunked += QByteArray::number(std::min(size, c.size() - at), 16) + ";x=y\r\n" + c.mid(at, size)
                        + "\r\n";
                // The zero chunk is followed by a trailer field, which has to be consumed and kept
                // out of the body.
                chunked += "0\r\nExpires: never\r\n\r\n";
                Response r = Response::ok(chunked, "audio/mpeg");
                r.header("Transfer-Encoding", "chunked");
                return r;
            }}),
    [](const auto &info) { return std::string(info.param.name); });

// A socket told to gather wakes its reader once per gathered piece, not once per packet; bytes that it holds back
// while they trickle in are not idleness.
TEST(StreamConnection, AGatheringSocketWakesItsReaderInLargePieces)
{
    TestHttpServer server;
    Response trickle = Response::ok({}, "audio/mpeg");
    // 120 pieces of 500 bytes at 20 ms take at least 2.4 s, longer than the 1000 ms limit given to
    // the connection, so arriving bytes have to restart that limit even while they are held back.
    trickle.source = [](qint64 offset) { return offset < 60'000 ? pattern(500) : QByteArray(); };
    trickle.chunkDelayMs = 20; // 25 kB/s in 500-byte pieces
    server.route(QStringLiteral("/trickle"), trickle);
    for (const int gather : {1, 16 * 1024}) {
        StreamConnection connection(server.url(QStringLiteral("/trickle")), {}, 1000);
        Reader reader(connection);
        // Set once the response is there, while the next test sets it before start().
        QObject::connect(&connection, &StreamConnection::responded, [&] { connection.setGatherBytes(gather); });
        connection.start();
        ASSERT_TRUE(waitFor([&] { return reader.finished; }, 20000)) << gather;
        EXPECT_EQ(reader.error, QString()) << "gathering is not idleness: " << gather;
        EXPECT_EQ(reader.body.size(), 60'000) << gather;
        // Packets may merge, so 40 is well below the 120 pieces sent. Gathering 16 KiB fills three
        // times within 60,000 bytes, which leaves 8 as a generous ceiling.
        if (gather == 1)
            EXPECT_GT(reader.wakeUps, 40);
        else
            EXPECT_LE(reader.wakeUps, 8);
    }
}

// Redirects are followed to the body; a status line that is not HTTP's, and a server that sends a little and then
// nothing (held back below the gathering mark), end in an error.
TEST(StreamConnection, FollowsRedirectsAndGivesUpOnWhatIsNotHttpOrStops)
{
    TestHttpServer server;
    // The target is relative and resolves to /second. The next one carries a percent-encoded query
    // that must reach the server unchanged.
    server.route(QStringLiteral("/first"), Response::redirect(301, "second"));
    server.route(QStringLiteral("/second"), Response::redirect(307, "/last?x=%C3%A5"));
    server.route(QStringLiteral("/last"), Response::ok("there", "text/plain"));
    {
        StreamConnection connection(server.url(QStringLiteral("/first")), {}, 5000);
        Reader reader(connection);
        connection.start();
        ASSERT_TRUE(waitFor([&] { return reader.finished; }, 10000));
        EXPECT_EQ(reader.body, "there");
        // The two redirects are not announced; only the final answer counts as a response.
        EXPECT_EQ(reader.responses, 1);
        EXPECT_EQ(server.requests().value(2).target, "/last?x=%C3%A5");
    }

    Response old = Response::ok("audio", "audio/mpeg");
    old.statusLine = "ICY 200 OK";
    server.route(QStringLiteral("/old"), old);
    Response frozen = Response::ok(pattern(10'000), "audio/mpeg");
    // 1000 bytes stay far below the 64 KiB mark set below, so no gathered piece ever fills and the
    // 800 ms limit has to end the wait.
    frozen.freezeAfterBytes = 1000;
    server.route(QStringLiteral("/frozen"), frozen);
    for (const char *path : {"/old", "/frozen"}) {
        StreamConnection connection(server.url(QString::fromLatin1(path)), {}, 800);
        connection.setGatherBytes(64 * 1024);
        Reader reader(connection);
        connection.start();
        ASSERT_TRUE(waitFor([&] { return reader.finished; }, 10000)) << path;
        EXPECT_FALSE(reader.error.isEmpty()) << path;
    }
    EXPECT_TRUE(server.waitForNoConnections());
}

} // namespace
