/*
 * Runs the logo loader and its cache against a loopback HTTP server and checks which picture or
 * state each thumbnail ends in. Pictures are made in memory as colour bands, encoded, and either
 * passed straight to the decoder or served under a path that answers in one particular way.
 * Loaders are not handed a cache, so the fixture creates one before any loader, and the last test
 * shows what happens without it. Tests then wait for a loader to leave Loading and compare its
 * state and image with the server's count of requests and open connections.
 */
#include "browsers/StationLogoCache.h"
#include "browsers/StationLogoLoader.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::TestHttpServer;
using testsupport::waitFor;
using Request = TestHttpServer::Request;
using Response = TestHttpServer::Response;
using State = StationLogoLoader::State;

// Three vertical bands, red, green and blue, so a centre crop of a wide picture shows green only.
QImage bands(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 3, height, Qt::red);
    // The middle band takes the rounding remainder, so no column stays unpainted: a width of 40
    // splits into 13, 14 and 13.
    painter.fillRect(width / 3, 0, width - 2 * (width / 3), height, Qt::green);
    painter.fillRect(width - width / 3, 0, width / 3, height, Qt::blue);
    return image;
}

QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to derive it from.
    image.save(&buffer, format);
    return bytes;
}

// The bitwise, reflected CRC-32 that PNG requires at the end of each chunk. The mask built from
// the lowest bit is all ones or zero, so the polynomial is applied without a branch.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be widened
        // with ones and flip the upper 24 bits as well.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk is length, type, data and checksum, with both numbers big-endian. The length counts the
// data alone while the checksum covers type and data, so an empty IEND has length 0 and still
// carries a checksum.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return chunk + body + crc;
}

// A PNG whose header promises a picture of the given size, with a token of pixel data after it.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // Width fills bytes 0 to 3 and height bytes 4 to 7. The last three bytes stay zero, which
    // selects the standard compression and filter and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray::fromHex("789c63000100000500010d0a2db4")) + pngChunk("IEND", {});
}

// Compares exactly and stops at the first pixel that differs. An image without pixels gives true.
bool allPixels(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != color)
                return false;
        }
    }
    return true;
}

TEST(LogoDecoding, CoversTheSquareAtItsPixelsAndCutsTheCentre)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        int side;
        bool shown;
    } cases[] = {
        {"wide", encoded(bands(300, 100)), 50, true},
        {"wide and small, scaled up", encoded(bands(30, 10)), 72, true},
        {"square", encoded(bands(90, 90)), 90, true},
        {"large JPEG, scaled while read", encoded(bands(3000, 1000), "JPEG"), 80, true},
        {"not a picture", "<html><body>nothing here</body></html>", 72, false},
        {"empty", {}, 72, false},
        {"30000 by 30000 in its header", pngHeaderOnly(30000, 30000), 72, false},
        {"a header of 4097 by 4096 (just over 64 MiB of pixels)", pngHeaderOnly(4097, 4096), 72, false},
    };
    for (const auto &c : cases) {
        // The limit is 64 MiB, or 67108864 bytes. At 4 bytes a pixel, 4096 by 4096 meets it
        // exactly, and 4097 by 4096 needs 67125248, which is 16384 too many.
        const QImage image = StationLogoCache::decode(c.bytes, c.side, qint64(64) << 20);
        // A mismatch ends the test here, so the pixel checks below do not read from a null image.
        ASSERT_EQ(!image.isNull(), c.shown) << c.name;
        if (!c.shown)
            continue;
        EXPECT_EQ(image.size(), QSize(c.side, c.side)) << c.name;
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied) << c.name;
        // The square picture loses nothing to the crop and keeps its outer bands: at side 90 the
        // sample at x 15 lies in the red band, which covers 0 to 29.
        if (QByteArray(c.name) != "square") {
            // JPEG blurs the band edges a little; the middle third is all that is left.
            const QColor middle = image.pixelColor(c.side / 2, c.side / 2);
            EXPECT_GT(middle.green(), 200) << c.name;
            EXPECT_LT(middle.red(), 60) << c.name;
            EXPECT_LT(image.pixelColor(c.side / 6, c.side / 2).red(), 60) << c.name << ": no red band at the edge";
        }
    }
    // The centre 100 columns of a 300 wide picture are exactly the green band. PNG is lossless, so
    // a single edge pixel blended with red or blue would fail the comparison.
    EXPECT_TRUE(allPixels(StationLogoCache::decode(encoded(bands(300, 100)), 30, qint64(64) << 20), QColor(Qt::green)));
}

// A logo host on loopback: each path answers one way.
class Logos : public ::testing::Test
{
protected:
    Logos()
    {
        QImage real = bands(60, 60);
        realPicture = folder.filePath(QStringLiteral("real.png"));
        real.save(realPicture);
        // The handler reads realPicture, so the path and the file are in place before it is
        // installed.
        server.setHandler([this](const Request &request) { return answer(request); });
        StationLogoCache::Options options;
        // Both limits lie well below the 5 seconds that settled() waits, so a stalled transfer
        // fails before the test gives up on it.
        options.deadlineMs = 1500;
        options.idleTimeoutMs = 1000;
        cache = std::make_unique<StationLogoCache>(options);
    }

    Response answer(const Request &request)
    {
        const QString path = request.path;
        // Prefix matches come first, so a new path beginning with /good or /p would end here
        // whatever is added below. The numbered addresses /p0 to /p39 rely on this.
        if (path.startsWith(u"/good") || path.startsWith(u"/p"))
            return Response::ok(encoded(bands(120, 80)), "image/png");
        if (path == u"/late-good") {
            Response late = Response::ok(encoded(bands(120, 80)), "image/png");
            late.headDelayMs = 300;
            return late;
        }
        if (path.startsWith(u"/staggered/")) {
            Response late = Response::ok(encoded(bands(40, 40)), "image/png");
            // Splitting at the slashes leaves an empty piece in front, so for /staggered/450 piece
            // 2 is the delay, 450 ms.
            late.headDelayMs = path.section(u'/', 2).toInt();
            return late;
        }
        if (path == u"/named-png")
            return Response::ok("<html>a page, whatever the address says</html>", "image/png");
        // The body is a valid picture, so only the status can make this one fail.
        if (path == u"/missing")
            return Response::status(404, encoded(bands(10, 10)));
        if (path == u"/endless") {
            Response endless;
            endless.headers = {{"Content-Type", "image/png"}};
            // Each call yields another 64 KiB, so the body has no end. The stored offset tells the
            // tests how far the server has got.
            endless.source = [this](qint64 offset) {
                endlessOffset.store(offset);
                return QByteArray(64 * 1024, 'x');
            };
            return endless;
        }
        if (path == u"/cut") {
            Response cut = Response::ok(encoded(bands(300, 300)), "image/png");
            cut.dropAfterBytes = 200;
            return cut;
        }
        if (path == u"/slow") {
            Response slow = Response::ok(encoded(bands(300, 300)), "image/png");
            // A piece every 200 ms keeps the transfer from ever being idle for 1000 ms, which
            // leaves the overall deadline to end it.
            slow.chunkSize = 64;
            slow.chunkDelayMs = 200;
            return slow;
        }
        if (path == u"/frozen") {
            Response frozen = Response::ok(encoded(bands(300, 300)), "image/png");
            frozen.freezeAfterBytes = 100;
            return frozen;
        }
        if (path == u"/huge")
            return Response::ok(pngHeaderOnly(30000, 30000), "image/png");
        // The target exists and is a valid picture, so a failure here comes from the redirect to a
        // local file and not from a missing one.
        if (path == u"/to-file")
            return Response::redirect(302, QUrl::fromLocalFile(realPicture).toEncoded());
        if (path == u"/held") {
            Response held;
            held.neverAnswer = true;
            return held;
        }
        return Response::status(404);
    }

    // The size is set before the address because a loader without a size requests nothing.
    std::unique_ptr<StationLogoLoader> loader(const QUrl &address, int side = 72)
    {
        auto made = std::make_unique<StationLogoLoader>();
        made->setPixelSize(side);
        made->setAddress(address);
        return made;
    }

    std::unique_ptr<StationLogoLoader> loader(const char *path, int side = 72)
    {
        return loader(server.url(QString::fromUtf8(path)), side);
    }

    // Waits only for Loading to end, whichever state follows, so callers check the state
    // themselves.
    static bool settled(const StationLogoLoader &loader, int timeoutMs = 5000)
    {
        return waitFor([&] { return loader.state() != State::Loading; }, timeoutMs);
    }

    // Members are destroyed in reverse order: the cache goes first, while the server still runs,
    // and the server goes before the path and counter its handler uses.
    QTemporaryDir folder;
    QString realPicture;
    std::atomic<qint64> endlessOffset {0};
    TestHttpServer server;
    std::unique_ptr<StationLogoCache> cache;
};

// Each answer ends as a picture or as the stand-in for the rest of the run, and no connection is left open.
TEST_F(Logos, AnswersEndAsAPictureOrAStandIn)
{
    const struct
    {
        const char *path;
        State state;
    } cases[] = {
        {"/good", State::Ready},
        {"/named-png", State::Failed},
        {"/missing", State::Failed},
        {"/endless", State::Failed},
        {"/cut", State::Failed},
        {"/slow", State::Failed},
        {"/frozen", State::Failed},
        {"/huge", State::Failed},
        {"/to-file", State::Failed},
    };
    for (const auto &c : cases) {
        server.clearRequests();
        const auto shown = loader(c.path);
        EXPECT_EQ(shown->state(), State::Loading) << c.path;
        ASSERT_TRUE(settled(*shown)) << c.path;
        EXPECT_EQ(shown->state(), c.state) << c.path;
        EXPECT_EQ(shown->image().isNull(), c.state != State::Ready) << c.path;
        EXPECT_TRUE(server.waitForNoConnections()) << c.path;
        const int requests = server.requestCount();
        EXPECT_GE(requests, 1) << c.path;

        // Known for the run: a second thumbnail gets the same answer at once, without asking again.
        const auto again = loader(c.path);
        // Checked without waiting, so the remembered answer has to be there as soon as the address
        // is set.
        EXPECT_EQ(again->state(), c.state) << c.path;
        EXPECT_EQ(server.requestCount(), requests) << c.path;
    }
    // The count is cleared at the start of each case, so this covers only the last one and needs
    // /to-file to stay at the end of the table.
    EXPECT_EQ(server.requestCount(QStringLiteral("/to-file")), 1);
    EXPECT_EQ(cache->inFlight(), 0);
}

// Also while the main thread is too busy to take the data for a while: what piles up meanwhile stays small.
TEST_F(Logos, AnEndlessBodyIsCutAtTheCapAndStopsFlowing)
{
    const auto shown = loader("/endless");
    ASSERT_TRUE(server.waitForRequests(1));
    // The first piece is asked for at offset 0, so a larger value means the body is really
    // flowing.
    ASSERT_TRUE(waitFor([&] { return endlessOffset.load() > 0; }));
    // A plain sleep runs no event loop, so the loader cannot take data and whatever the server
    // sends has to pile up.
    QThread::msleep(500);
    ASSERT_TRUE(settled(*shown));
    EXPECT_EQ(shown->state(), State::Failed);
    ASSERT_TRUE(server.waitForNoConnections());
    const qint64 sent = endlessOffset.load();
    testsupport::spin(300);
    EXPECT_EQ(endlessOffset.load(), sent) << "nothing more is read";
    EXPECT_LT(sent, qint64(16) << 20) << "what the socket buffers held beyond the 2 MiB cap";
}

TEST_F(Logos, OnlyWebAddressesWithAHostAreLoaded)
{
    const QString picture = QUrl::fromLocalFile(realPicture).toString();
    // The file and data addresses lead to valid pictures, so only the kind of address can rule
    // them out. The others are a resource, an address without a host, another scheme and an empty
    // one.
    for (const QString &address : {picture, QStringLiteral("qrc:/Quillbrassa/Shell/org.quillbrassa.Quillbrassa.svg"),
             QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encoded(bands(9, 9)).toBase64()),
             QStringLiteral("https:///x.png"), QStringLiteral("ftp://127.0.0.1/x.png"), QString()}) {
        const auto shown = loader(QUrl(address));
        EXPECT_EQ(shown->state(), State::NoAddress) << address.left(60).toStdString();
        EXPECT_TRUE(shown->image().isNull());
    }
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(cache->inFlight(), 0);
}

TEST_F(Logos, ManyThumbnailsOfOneAddressShareOneRequestAndTheCache)
{
    std::vector<std::unique_ptr<StationLogoLoader>> rows;
    // The answer is held back for 300 ms, so all the rows can join while the one request is still
    // open.
    for (int i = 0; i < 11; ++i)
        rows.push_back(loader("/late-good"));
    rows.push_back(loader("/late-good", 80)); // another size shares the transfer too
    for (const auto &row : rows)
        ASSERT_TRUE(settled(*row));
    EXPECT_EQ(server.requestCount(), 1);
    for (const auto &row : rows)
        EXPECT_EQ(row->state(), State::Ready);
    EXPECT_EQ(rows.front()->image().size(), QSize(72, 72));
    EXPECT_EQ(rows.back()->image().size(), QSize(80, 80));
    // Equal cache keys mean that both rows share the same image data and not merely equal pixels.
    EXPECT_EQ(rows.front()->image().cacheKey(), rows.at(5)->image().cacheKey()) << "one decoded picture";

    const auto later = loader("/late-good");
    EXPECT_EQ(later->state(), State::Ready) << "from the cache at once";
    EXPECT_EQ(server.requestCount(), 1);

    const Request sent = server.requests().first();
    EXPECT_FALSE(sent.header("User-Agent").contains("Quillbrassa")) << "thumbnails go without our User-Agent";
}

TEST_F(Logos, ATransferNobodyWaitsForIsAbortedAndNotCountedAsFailed)
{
    {
        std::vector<std::unique_ptr<StationLogoLoader>> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back(loader("/held"));
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(server.openConnections(), 1);
        rows.pop_back();
        testsupport::spin(100);
        EXPECT_EQ(server.openConnections(), 1) << "two rows still wait";
    }
    EXPECT_TRUE(server.waitForNoConnections()) << "the rows scrolled away";
    EXPECT_EQ(cache->inFlight(), 0);

    // A reused row that gets another address lets go of the first one too.
    const auto row = loader("/held");
    // The count includes the request from the block above. A second one shows that the aborted
    // transfer was not remembered as a failure, which would have been answered without asking.
    ASSERT_TRUE(server.waitForRequests(2));
    row->setAddress(server.url(QStringLiteral("/good")));
    EXPECT_EQ(row->state(), State::Loading);
    EXPECT_TRUE(row->image().isNull());
    ASSERT_TRUE(settled(*row));
    EXPECT_EQ(row->state(), State::Ready);
    EXPECT_TRUE(server.waitForNoConnections());
    row->setAddress(server.url(QStringLiteral("/held")));
    EXPECT_TRUE(row->image().isNull()) << "the old picture goes at once";
    EXPECT_EQ(row->state(), State::Loading) << "not failed: it was only left";
}

TEST_F(Logos, AtMostSixTransfersNewestFirst)
{
    // The first six answer one after another; the four that wait start newest first as places come free.
    std::vector<std::unique_ptr<StationLogoLoader>> rows;
    // The delays run from 300 to 1050 ms in steps of 150. The row number in the query keeps every
    // address different, so no two rows share a transfer.
    for (int i = 0; i < 6; ++i)
        rows.push_back(loader(server.url(QStringLiteral("/staggered/%1?row=%2").arg(300 + 150 * i).arg(i))));
    for (int i = 6; i < 10; ++i)
        rows.push_back(loader(server.url(QStringLiteral("/staggered/0?row=%1").arg(i))));
    ASSERT_TRUE(server.waitForRequests(6));
    // Shorter than the first delay of 300 ms, so all six places are still taken when the counts
    // are checked.
    testsupport::spin(150);
    EXPECT_EQ(server.requestCount(), 6);
    EXPECT_EQ(cache->inFlight(), 6);
    for (const auto &row : rows)
        ASSERT_TRUE(settled(*row));
    QStringList order;
    for (const Request &request : server.requests())
        order.append(request.queryValue(QStringLiteral("row")));
    EXPECT_EQ(order, (QStringList {"0", "1", "2", "3", "4", "5", "9", "8", "7", "6"}));
}

TEST_F(Logos, TheCacheKeepsItsBound)
{
    std::vector<std::unique_ptr<StationLogoLoader>> rows;
    for (int i = 0; i < 40; ++i) {
        // Each picture takes 256 × 256 × 4 bytes, or 256 KiB. Forty would need 10 MiB, while 8 MiB
        // holds 32, so the earliest ones have to go. Waiting for each row in turn makes /p0 the
        // oldest.
        rows.push_back(loader(server.url(QStringLiteral("/p%1").arg(i)), 256));
        ASSERT_TRUE(settled(*rows.back()));
    }
    EXPECT_LE(cache->cachedBytes(), qint64(8) << 20);
    // The lower bound shows that old pictures are dropped a few at a time and the cache is not
    // simply emptied when full.
    EXPECT_GT(cache->cachedBytes(), qint64(6) << 20);
    // The rows are released first, so that the pictures asked for next come from the cache or the
    // server and not from a living row.
    rows.clear();
    server.clearRequests();
    const auto oldest = loader("/p0", 256);
    const auto newest = loader("/p39", 256);
    EXPECT_EQ(newest->state(), State::Ready);
    ASSERT_TRUE(settled(*oldest));
    EXPECT_EQ(server.requestCount(), 1) << "only the picture that fell out is fetched again";
}

TEST(LogoLoader, WithoutACacheOrASizeNothingLoads)
{
    TestHttpServer server;
    StationLogoLoader loader;
    loader.setAddress(server.url(QStringLiteral("/good")));
    EXPECT_EQ(loader.state(), State::Loading);
    {
        StationLogoCache cache;
        loader.setAddress(server.url(QStringLiteral("/other")));
        EXPECT_EQ(loader.state(), State::Loading) << "no size yet";
        // Gives a request time to reach the server before the count is taken as zero.
        testsupport::spin(100);
        EXPECT_EQ(server.requestCount(), 0);
    }
    // Destroying the cache also clears the global pointer, so nothing is left pointing at the dead
    // object.
    EXPECT_EQ(StationLogoCache::instance(), nullptr);
}

} // namespace
