/*
 * Drives the scripted loopback server with a real QNetworkAccessManager client and checks chunked
 * answers, request recording, an endless ICY stream, a cut body and a frozen one. The server
 * answers on its own thread, while the client makes progress only when waitFor or spin runs the
 * event loop of the test thread. Each test builds its own server and manager, so recorded requests
 * and open connections do not carry over.
 */
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

using testsupport::TestHttpServer;

namespace {

// The result of waitFor is dropped here, so a reply that does not finish in time shows only
// through the body and status that the caller checks.
QByteArray fetch(QNetworkAccessManager &manager, const QNetworkRequest &request, int *status = nullptr)
{
    QNetworkReply *reply = manager.get(request);
    testsupport::waitFor([reply] { return reply->isFinished(); });
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

TEST(TestHttpServer, AnswersRoutesInChunksAndRecordsRequests)
{
    TestHttpServer server;
    TestHttpServer::Response response = TestHttpServer::Response::ok("0123456789abcdef");
    // Sixteen bytes in pieces of three give five full pieces and a last one of a single byte.
    response.chunkSize = 3;
    response.chunkDelayMs = 5;
    server.route(QStringLiteral("/a"), response);

    QNetworkAccessManager manager;
    // The query must be split before it is decoded, or the %26 would cut the y item in two. The
    // repeated x checks that duplicates are kept in order.
    QNetworkRequest request(server.url(QStringLiteral("/a?x=1%2B2&y=%26&x=3")));
    request.setRawHeader("Icy-MetaData", "1");
    int status = 0;
    EXPECT_EQ(fetch(manager, request, &status), "0123456789abcdef");
    EXPECT_EQ(status, 200);
    fetch(manager, QNetworkRequest(server.url(QStringLiteral("/missing"))), &status);
    EXPECT_EQ(status, 404);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, QStringLiteral("/a"));
    EXPECT_EQ(requests[0].rawQuery, "x=1%2B2&y=%26&x=3");
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("x"), QStringLiteral("1+2")}, {QStringLiteral("y"), QStringLiteral("&")},
        {QStringLiteral("x"), QStringLiteral("3")}};
    EXPECT_EQ(requests[0].query, expected);
    EXPECT_EQ(requests[0].header("icy-metadata"), "1");
}

TEST(TestHttpServer, EndlessIcyStreamCarriesTitlesAndEndsWhenTheClientAborts)
{
    TestHttpServer server;
    // The 100 audio bytes are no multiple of 16, so the loop point falls between two metadata
    // blocks.
    server.route(QStringLiteral("/live"), TestHttpServer::Response::icyStream(QByteArray(100, 'a'), 16, [](qint64 n) {
        return n == 1 ? QByteArray("Artist - Song") : QByteArray();
    }));
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/live"))));
    QByteArray received;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
    ASSERT_TRUE(testsupport::waitFor([&] { return received.size() > 200000; }));
    EXPECT_EQ(reply->rawHeader("icy-metaint"), "16");
    // 16 audio bytes, an empty block, 16 audio bytes, then the title block.
    EXPECT_EQ(received.mid(0, 16), QByteArray(16, 'a'));
    EXPECT_EQ(received.at(16), '\0');
    // Offset 33 is 16 audio bytes, one zero byte and 16 more audio bytes. The text with its
    // closing semicolon has 28 characters, which rounds up to two 16-byte units.
    EXPECT_EQ(received.at(33), char(2));
    EXPECT_EQ(received.mid(34, 27), "StreamTitle='Artist - Song'");
    reply->abort();
    reply->deleteLater();
    EXPECT_TRUE(server.waitForNoConnections());
}

TEST(TestHttpServer, DropsTheConnectionAfterTheGivenBytes)
{
    TestHttpServer server;
    TestHttpServer::Response response = TestHttpServer::Response::ok(QByteArray(1000, 'x'));
    response.dropAfterBytes = 10;
    server.route(QStringLiteral("/drop"), response);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/drop"))));
    ASSERT_TRUE(testsupport::waitFor([reply] { return reply->isFinished(); }));
    // Qt may end a reply cut mid-body without an error; the announced length shows the cut.
    EXPECT_EQ(reply->rawHeader("Content-Length"), "1000");
    EXPECT_EQ(reply->readAll(), QByteArray(10, 'x')) << "those bytes, once";
    reply->deleteLater();
}

TEST(TestHttpServer, FreezesTheBodyWithTheConnectionOpen)
{
    TestHttpServer server;
    TestHttpServer::Response response;
    // The source ends by itself at no offset, and the limit of 250 falls inside the third 100-byte
    // piece, so that piece must be cut to 50.
    response.source = [](qint64) { return QByteArray(100, 'x'); };
    response.freezeAfterBytes = 250;
    server.route(QStringLiteral("/freeze"), response);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url(QStringLiteral("/freeze"))));
    QByteArray received;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
    ASSERT_TRUE(testsupport::waitFor([&] { return received.size() == 250; }));
    // Reaching 250 bytes does not show that the body stopped there; this wait gives surplus bytes
    // time to arrive.
    testsupport::spin(300);
    EXPECT_EQ(received.size(), 250);
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(server.openConnections(), 1);
    reply->abort();
    reply->deleteLater();
    EXPECT_TRUE(server.waitForNoConnections());
}

} // namespace
