/*
 * Drives ArtworkService against a local HTTP server that plays both the song catalogue and the
 * picture host. Each test sets routes, starts a lookup through a small coroutine and runs the
 * event loop until the answer is in. What the service did is then read mostly from the server's
 * request counts: a repeat that adds no request came from a cache, and a refusal that adds none
 * was decided before the network. The fixture holds a service with default limits, and tests about
 * bounds, timeouts or leftover files put another in its place.
 */
#include "engine/ArtworkService.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::TestHttpServer;
using Response = TestHttpServer::Response;
using AlbumArt = ArtworkService::AlbumArt;

namespace {

// Encodes a square of one colour in memory. The BMP form is uncompressed, so its byte count
// depends on the size and not on the colour; the cache tests rely on that to count in whole
// pictures.
QByteArray picture(int size, QColor color = Qt::red, const char *format = "PNG")
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Named coroutines, not capturing lambdas: a lambda's captures die with the temporary closure.
QCoro::Task<> fetchInto(
    ArtworkService *service, std::optional<QString> artist, QString title, std::optional<std::optional<AlbumArt>> *out)
{
    *out = co_await service->fetchAlbumArt(std::move(artist), std::move(title));
}

// The outer optional stays empty until the await ends, which lets a waiter tell "not finished"
// from "finished without a picture". The target of `out` has to outlive the coroutine.
QCoro::Task<> loadInto(ArtworkService *service, QUrl url, std::optional<std::optional<QImage>> *out)
{
    *out = co_await service->loadImage(std::move(url));
}

// Member order matters here: the service is built from the server's address and the folder's path,
// so it is declared after both and destroyed before them.
class ArtworkServiceTest : public ::testing::Test
{
protected:
    // The answer names the small picture, but no picture is routed. A test that expects art must
    // route `/art/600x600bb.png` itself.
    ArtworkServiceTest() { routeCatalogue(Response::ok(answer("/art/100x100bb.png"), "text/javascript")); }

    // Each service made here shares one folder. In `service = makeService(...)` the new service is
    // constructed before the old one is destroyed, so the two overlap briefly on that folder.
    std::unique_ptr<ArtworkService> makeService(ArtworkLimits limits = {})
    {
        return std::make_unique<ArtworkService>(server.url(QStringLiteral("/")), limits, files.path());
    }

    // Turns the asynchronous lookup into a plain call by running the event loop until `out` is
    // filled. The task stays in scope during the wait. A lookup that takes over 15 seconds is
    // reported as a failure and then looks like "no art" to the caller.
    std::optional<AlbumArt> fetch(std::optional<QString> artist, QString title)
    {
        std::optional<std::optional<AlbumArt>> out;
        auto task = fetchInto(service.get(), std::move(artist), std::move(title), &out);
        EXPECT_TRUE(testsupport::waitFor([&] { return out.has_value(); }, 15000));
        return out.value_or(std::nullopt);
    }

    // Same waiting as `fetch`, but for a known address, so the catalogue is not involved.
    std::optional<QImage> load(const QUrl &url)
    {
        std::optional<std::optional<QImage>> out;
        auto task = loadInto(service.get(), url, &out);
        EXPECT_TRUE(testsupport::waitFor([&] { return out.has_value(); }, 15000));
        return out.value_or(std::nullopt);
    }

    // A catalogue answer whose first item points at `path` on the test server.
    QByteArray answer(const QString &path) const
    {
        return QStringLiteral(R"({"resultCount":1,"results":[{"trackName":"x","artworkUrl100":"%1"}]})")
            .arg(server.url(path).toString())
            .toUtf8();
    }

    void routeCatalogue(const Response &response) { server.route(QStringLiteral("/search"), response); }

    int catalogueRequests() const { return server.requestCount(QStringLiteral("/search")); }

    testsupport::TempXdg xdg;
    QTemporaryDir files;
    TestHttpServer server;
    const QByteArray png = picture(600);
    std::unique_ptr<ArtworkService> service = makeService();
};

// The catalogue gives a 100x100 address and the service asks for the 600x600 one in its place, so
// one lookup costs two requests: the search, then the picture.
TEST_F(ArtworkServiceTest, FindsTheLargePictureAndAnswersRepeatsFromTheCache)
{
    server.route(QStringLiteral("/art/600x600bb.png"), Response::ok(png, "image/png"));
    const std::optional<AlbumArt> art = fetch(QStringLiteral("Kaizers Orchestra"), QStringLiteral("Hjerteknuser"));
    ASSERT_TRUE(art.has_value());
    EXPECT_EQ(art->url, server.url(QStringLiteral("/art/600x600bb.png")));
    EXPECT_EQ(art->image.size(), QSize(600, 600));

    const QList<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, QStringLiteral("/search"));
    // The raw query is compared because a decoded one would hide how spaces are escaped and in
    // which order the parameters stand.
    EXPECT_EQ(requests[0].rawQuery, "term=Kaizers%20Orchestra%20Hjerteknuser&media=music&entity=song&limit=1");
    for (const auto &request : requests)
        EXPECT_EQ(request.header("User-Agent"), "Quillbrassa/1.1.0 (Linux)");

    // Another letter case is the same song: no request at all.
    const std::optional<AlbumArt> again = fetch(QStringLiteral("KAIZERS orchestra"), QStringLiteral("hjerteknuser"));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->url, art->url);
    EXPECT_EQ(again->image, art->image);
    // Still two requests, so neither the search nor the picture was asked for again.
    EXPECT_EQ(server.requestCount(), 2);
}

// One search: what the caller passes, and the term the server must receive, both decoded and as
// sent.
struct TermCase
{
    // Becomes part of the test's name, so it must be unique in the list and hold letters and
    // digits without spaces.
    const char *name;
    std::optional<QString> artist;
    QString title;
    const char *term; // nullptr: too short, no request
    const char *rawTerm;
};

class ArtworkTerms : public ArtworkServiceTest, public ::testing::WithParamInterface<TermCase>
{
};

// The result of `fetch` is ignored: no picture is routed, and the search request alone shows the
// term.
TEST_P(ArtworkTerms, BuildTheSearchTerm)
{
    const TermCase &c = GetParam();
    fetch(c.artist, c.title);
    if (!c.term) {
        EXPECT_EQ(server.requestCount(), 0);
        return;
    }
    ASSERT_GE(catalogueRequests(), 1);
    const TestHttpServer::Request request = server.requests().first();
    EXPECT_EQ(request.queryValue(QStringLiteral("term")), QString::fromUtf8(c.term));
    // The escaped form is checked as well, since a bare `+` can be read as a space: `AC+DC` has to
    // travel as `AC%2BDC`. The closing `&media=` pins the end of the term, so an unescaped `&` or
    // trailing text would fail.
    EXPECT_TRUE(request.rawQuery.startsWith(QByteArray("term=") + c.rawTerm + "&media=")) << request.rawQuery.data();
}

INSTANTIATE_TEST_SUITE_P(Cases, ArtworkTerms,
    ::testing::Values(TermCase {"TwoLettersNoArtist", std::nullopt, QStringLiteral("ab"), nullptr, nullptr},
        TermCase {"TwoLettersAfterTrimming", QStringLiteral("  "), QStringLiteral(" a\u0301b\n"), nullptr, nullptr},
        TermCase {"BlankArtist", QStringLiteral(" \t "), QStringLiteral(" Song "), "Song", "Song"},
        TermCase {"ThreeCharacters", std::nullopt, QStringLiteral("abc"), "abc", "abc"},
        TermCase {"BothTrimmedAndJoined", QStringLiteral("\nA-ha "), QStringLiteral(" Take On Me"), "A-ha Take On Me",
            "A-ha%20Take%20On%20Me"},
        TermCase {"ReservedCharactersArriveIntact", QStringLiteral("AC+DC"), QStringLiteral("T.N.T. & =#?"),
            "AC+DC T.N.T. & =#?", "AC%2BDC%20T.N.T.%20%26%20%3D%23%3F"},
        TermCase {"NonAscii", QStringLiteral("Sigur Rós"), QStringLiteral("Glósóli"), "Sigur Rós Glósóli",
            "Sigur%20R%C3%B3s%20Gl%C3%B3s%C3%B3li"}),
    [](const auto &info) { return std::string(info.param.name); });

// One catalogue answer and what must follow from it: whether art is found, and which picture
// address is tried.
struct AnswerCase
{
    const char *name;
    int status;
    const char *body; // %1: the test server's address
    bool found;
    const char *picturePath; // what is asked for after the answer, if anything
};

class ArtworkAnswers : public ArtworkServiceTest, public ::testing::WithParamInterface<AnswerCase>
{
};

// Routes three addresses an answer may point at; `/gone` is left unrouted on purpose to stand for
// a missing picture. Each case looks up the same song twice, and the second call shows whether the
// first was remembered.
TEST_P(ArtworkAnswers, DecideWhetherThereIsArt)
{
    const AnswerCase &c = GetParam();
    const QString base = server.url(QStringLiteral("")).toString();
    routeCatalogue(Response::status(c.status, QString::fromUtf8(c.body).replace(QLatin1String("%1"), base).toUtf8()));
    server.route(QStringLiteral("/a/600x600bb.png"), Response::ok(png, "image/png"));
    server.route(QStringLiteral("/plain.png"), Response::ok(png, "image/png"));
    server.route(QStringLiteral("/page/600x600bb.html"), Response::ok("<html></html>", "text/html"));

    EXPECT_EQ(fetch(QStringLiteral("Artist"), QStringLiteral("Song")).has_value(), c.found);
    const QList<TestHttpServer::Request> requests = server.requests();
    // Asserted rather than expected, because the second entry is read next.
    ASSERT_EQ(requests.size(), c.picturePath ? 2 : 1);
    if (c.picturePath) {
        EXPECT_EQ(requests[1].path, QString::fromLatin1(c.picturePath));
    }

    // Nothing found is not remembered: the next call asks again.
    fetch(QStringLiteral("Artist"), QStringLiteral("Song"));
    // Counts both calls together: 1 means the second came from the cache, 2 means it asked again.
    // The cases whose picture fails also need 2, so a usable address from the catalogue is not
    // enough for a term to be kept.
    EXPECT_EQ(catalogueRequests(), c.found ? 1 : 2);
}

// The status code does not decide: a 500 with a usable body still gives art. The types do: a
// non-text `artworkUrl100` in a later item rejects the whole answer although the first item is
// good, and a first item without art is not made up for by the second.
INSTANTIATE_TEST_SUITE_P(Cases, ArtworkAnswers,
    ::testing::Values(
        AnswerCase {"Match", 200, R"({"results":[{"artworkUrl100":"%1/a/100x100bb.png"}]})", true, "/a/600x600bb.png"},
        AnswerCase {"ErrorStatusStillUsed", 500, R"({"results":[{"artworkUrl100":"%1/a/100x100bb.png"}]})", true,
            "/a/600x600bb.png"},
        AnswerCase {"AddressWithoutSizeUnchanged", 200, R"({"results":[{"artworkUrl100":"%1/plain.png"}]})", true,
            "/plain.png"},
        AnswerCase {"OnlyFirstResultCounts", 200,
            R"({"results":[{"trackName":"no art"},{"artworkUrl100":"%1/a/100x100bb.png"}]})", false, nullptr},
        AnswerCase {"EmptyResults", 200, R"({"resultCount":0,"results":[]})", false, nullptr},
        AnswerCase {"NoResultsKey", 200, R"({"errorMessage":"Invalid value(s) for key(s): [term]"})", false, nullptr},
        AnswerCase {"ArtworkNotAText", 200, R"({"results":[{"artworkUrl100":100}]})", false, nullptr},
        AnswerCase {"LaterItemNotAText", 200,
            R"({"results":[{"artworkUrl100":"%1/a/100x100bb.png"},{"artworkUrl100":false}]})", false, nullptr},
        AnswerCase {"EmptyAddress", 200, R"({"results":[{"artworkUrl100":""}]})", false, nullptr},
        AnswerCase {"NotJson", 200, "<html>busy</html>", false, nullptr},
        AnswerCase {"PictureNotAnImage", 200, R"({"results":[{"artworkUrl100":"%1/page/100x100bb.html"}]})", false,
            "/page/600x600bb.html"},
        AnswerCase {"PictureMissing", 200, R"({"results":[{"artworkUrl100":"%1/gone/100x100bb.png"}]})", false,
            "/gone/600x600bb.png"}),
    [](const auto &info) { return std::string(info.param.name); });

// Two kinds of failure: a catalogue that accepts the request and stays silent, and one that cannot
// be reached.
TEST_F(ArtworkServiceTest, CataloguesThatFailGiveNothing)
{
    Response silent;
    silent.neverAnswer = true;
    routeCatalogue(silent);
    service = makeService(
        {.bodyBytes = 8 << 20, .pictureCacheBytes = 4 << 20, .termCacheBytes = 1 << 16, .timeoutMs = 300});
    EXPECT_FALSE(fetch(QStringLiteral("Artist"), QStringLiteral("Song")).has_value());
    // Giving up after 300 ms must also close the connection, not just return an empty answer.
    EXPECT_TRUE(server.waitForNoConnections());

    // The inner server lives just long enough to supply a port number. Once the block ends it no
    // longer listens there, so the connection fails.
    quint16 port;
    {
        TestHttpServer closed;
        port = closed.port();
    }
    service = std::make_unique<ArtworkService>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    EXPECT_FALSE(fetch(QStringLiteral("Artist"), QStringLiteral("Song")).has_value());
}

TEST_F(ArtworkServiceTest, LoadsAPictureOnceAndRefusesOtherSchemesWithoutARequest)
{
    server.route(QStringLiteral("/logo.png"), Response::ok(png, "image/png"));
    const QUrl logo = server.url(QStringLiteral("/logo.png"));
    ASSERT_TRUE(load(logo).has_value());
    const std::optional<QImage> again = load(logo);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->size(), QSize(600, 600));
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().value(0).header("User-Agent"), "Quillbrassa/1.1.0 (Linux)");

    // The file holds a valid picture, as does the data address below, so a refusal can come from
    // the kind of address but not from the content.
    QFile local(files.filePath(QStringLiteral("local.png")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(png);
    local.close();
    for (const QUrl &url :
        {QUrl::fromLocalFile(local.fileName()), QUrl(QStringLiteral("ftp://127.0.0.1:%1/logo.png").arg(server.port())),
            QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())),
            QUrl(QStringLiteral("http:///logo.png")), QUrl()}) {
        // The address is cut to 60 characters to keep the base64 text out of the failure message.
        EXPECT_FALSE(load(url).has_value()) << url.toString().left(60).toStdString();
    }
    EXPECT_EQ(server.requestCount(), 1);
}

// The cap covers a body without end, a valid picture that is too large, and the catalogue's own
// answer.
TEST_F(ArtworkServiceTest, BodiesOverTheCapAreDropped)
{
    service = makeService(
        {.bodyBytes = 64 * 1024, .pictureCacheBytes = 4 << 20, .termCacheBytes = 1 << 16, .timeoutMs = 6000});
    Response endless;
    endless.header("Content-Type", "image/png");
    // Each call yields another 16 KiB, so the fifth piece passes the 64 KiB cap. The transfer has
    // to be stopped while it runs, as waiting for its end would not finish before the timeout.
    endless.source = [](qint64) { return QByteArray(16 * 1024, 'x'); };
    server.route(QStringLiteral("/endless.png"), endless);
    EXPECT_FALSE(load(server.url(QStringLiteral("/endless.png"))).has_value());
    EXPECT_TRUE(server.waitForNoConnections());

    const QByteArray large = picture(1200, Qt::blue, "BMP"); // over 64 KiB, a valid picture
    ASSERT_GT(large.size(), 64 * 1024);
    server.route(QStringLiteral("/large.bmp"), Response::ok(large, "image/bmp"));
    EXPECT_FALSE(load(server.url(QStringLiteral("/large.bmp"))).has_value());

    // Leading spaces are legal in JSON, so this answer would parse and lead to `/x.png` if its
    // size were not checked.
    server.route(QStringLiteral("/search"), Response::ok(QByteArray(100 * 1024, ' ') + answer("/x.png")));
    EXPECT_FALSE(fetch(QStringLiteral("Artist"), QStringLiteral("Song")).has_value());
    EXPECT_EQ(server.requestCount(QStringLiteral("/x.png")), 0);
}

// The short timeout is there for the stalled case, which ends in no other way.
TEST_F(ArtworkServiceTest, APictureWhoseTransferBreaksOffIsNoPicture)
{
    // A cut JPEG still decodes, grey below the cut; it must be neither shown nor kept.
    const QByteArray jpeg = picture(300, Qt::darkRed, "JPG");
    service = makeService(
        {.bodyBytes = 8 << 20, .pictureCacheBytes = 4 << 20, .termCacheBytes = 1 << 16, .timeoutMs = 500});
    // Three ways to lose the second half: the connection is dropped, the sender freezes, or the
    // body ends before the announced length.
    Response dropped = Response::ok(jpeg, "image/jpeg");
    dropped.dropAfterBytes = jpeg.size() / 2;
    Response stalled = Response::ok(jpeg, "image/jpeg");
    stalled.freezeAfterBytes = jpeg.size() / 2;
    Response closedEarly = Response::ok(jpeg.left(jpeg.size() / 2), "image/jpeg");
    // Announces the full length over half a body. The mismatch is the sign that something is
    // missing, since the half alone would decode.
    closedEarly.headers.append({"Content-Length", QByteArray::number(jpeg.size())});
    for (const auto &[path, broken] : {std::pair {QStringLiteral("/dropped.jpg"), dropped},
             std::pair {QStringLiteral("/stalled.jpg"), stalled},
             std::pair {QStringLiteral("/closed.jpg"), closedEarly}}) {
        server.route(path, broken);
        const QUrl url = server.url(path);
        EXPECT_FALSE(load(url).has_value()) << path.toStdString();
        // A cut picture left in the cache would be served on the next load without a request.
        EXPECT_FALSE(service->cachedBytes(url).has_value()) << path.toStdString();
    }
}

// The limit is three pictures exactly, so the fourth forces one out. Loading 0, 1, 2, 0, 3 makes
// four requests, as the second use of 0 is a hit, and it leaves 2, 0 and 3.
TEST_F(ArtworkServiceTest, PictureCacheDropsTheLeastRecentlyUsedPastItsBytes)
{
    const QList<QColor> colors = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QList<QUrl> urls;
    qint64 each = 0;
    for (int i = 0; i < colors.size(); ++i) {
        const QByteArray bytes = picture(64, colors[i], "BMP"); // same size for every colour
        each = bytes.size();
        const QString path = QStringLiteral("/p%1.bmp").arg(i);
        server.route(path, Response::ok(bytes, "image/bmp"));
        urls.append(server.url(path));
    }
    service = makeService(
        {.bodyBytes = 8 << 20, .pictureCacheBytes = 3 * each, .termCacheBytes = 1 << 16, .timeoutMs = 6000});
    for (int i : {0, 1, 2, 0, 3}) // 0 is used again before 3 arrives, so 1 is the oldest
        ASSERT_TRUE(load(urls[i]).has_value()) << i;
    ASSERT_EQ(server.requestCount(), 4);

    const auto requestsFor = [&](int i) { return server.requestCount(urls[i].path()); };
    for (int i : {0, 2, 3})
        load(urls[i]);
    // The sum is one request for each of the three, all made in the first round.
    EXPECT_EQ(requestsFor(0) + requestsFor(2) + requestsFor(3), 3) << "kept pictures are answered from the cache";
    EXPECT_FALSE(service->cachedBytes(urls[1]).has_value());
    // Brings 1 back with a second request. The last uses were 0, 2, 3, so 0 is now the one to go,
    // and the loop below looks at 1, 2 and 3.
    load(urls[1]);
    EXPECT_EQ(requestsFor(1), 2);

    // The bound holds for the memory kept, not only the bytes counted: a reply's buffer is far larger than a small
    // body, and the cache keeps no more than the body.
    for (int i : {1, 2, 3}) {
        const std::optional<QByteArray> kept = service->cachedBytes(urls[i]);
        ASSERT_TRUE(kept.has_value());
        // Capacity is what the array really occupies; the 64 bytes leave room for the allocator's
        // rounding.
        EXPECT_LE(kept->capacity(), kept->size() + 64) << i;
    }
}

// All three songs lead to the same picture, which stays cached, so catalogue requests are counted
// instead of all requests.
TEST_F(ArtworkServiceTest, TermCacheDropsTheLeastRecentlyUsedPastItsBytes)
{
    server.route(QStringLiteral("/art/600x600bb.png"), Response::ok(png, "image/png"));
    // Room for about two terms with their addresses.
    service
        = makeService({.bodyBytes = 8 << 20, .pictureCacheBytes = 4 << 20, .termCacheBytes = 250, .timeoutMs = 6000});
    for (const char *title : {"First song", "Second song", "Third song"})
        ASSERT_TRUE(fetch(QStringLiteral("Band"), QString::fromLatin1(title)).has_value()) << title;
    EXPECT_EQ(catalogueRequests(), 3);
    // The newest term is tried first and must be a hit; the oldest then costs a fourth search.
    ASSERT_TRUE(fetch(QStringLiteral("Band"), QStringLiteral("Third song")).has_value());
    EXPECT_EQ(catalogueRequests(), 3);
    ASSERT_TRUE(fetch(QStringLiteral("Band"), QStringLiteral("First song")).has_value());
    EXPECT_EQ(catalogueRequests(), 4);
}

// A file is made from a picture already in the cache: asking before the load gives nothing and
// does not start a download.
TEST_F(ArtworkServiceTest, CachedPicturesCanBeHadAsBytesAndFiles)
{
    const QByteArray jpeg = picture(100, Qt::darkGreen, "JPG");
    server.route(QStringLiteral("/cover.jpg"), Response::ok(jpeg, "image/jpeg"));
    const QUrl cover = server.url(QStringLiteral("/cover.jpg"));
    EXPECT_FALSE(service->cachedFile(cover).has_value());
    ASSERT_TRUE(load(cover).has_value());
    // The bytes are those the server sent, not a picture encoded anew.
    EXPECT_EQ(service->cachedBytes(cover), jpeg);

    const std::optional<QString> path = service->cachedFile(cover);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->startsWith(files.path()));
    // The ending is not copied from the address, which has `.jpg`.
    EXPECT_TRUE(path->endsWith(QStringLiteral(".jpeg")));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), jpeg);
    EXPECT_EQ(service->cachedFile(cover), path);

    // Files last no longer than the service that wrote them.
    service.reset();
    EXPECT_FALSE(QFileInfo::exists(*path));
}

// The fixture's service was built before these files existed, so a second one is made on the same
// folder to find them. The name of 40 hex digits with a picture ending is taken for a leftover;
// `notes.txt` is not, so the folder may hold other files.
TEST_F(ArtworkServiceTest, FilesOfAnEarlierRunAreRemovedOthersStay)
{
    const QString stale = files.filePath(QStringLiteral("0123456789abcdef0123456789abcdef01234567.png"));
    const QString other = files.filePath(QStringLiteral("notes.txt"));
    for (const QString &path : {stale, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    service = makeService();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(other));
}

// The cache has room for exactly one of these equal-sized pictures. The first fills it to the
// limit and is kept; loading the second pushes it out, and its file must go with it.
TEST_F(ArtworkServiceTest, FilesGoWhenTheirPictureLeavesTheCache)
{
    const QByteArray first = picture(64, Qt::red, "BMP");
    const QByteArray second = picture(64, Qt::blue, "BMP");
    server.route(QStringLiteral("/1.bmp"), Response::ok(first, "image/bmp"));
    server.route(QStringLiteral("/2.bmp"), Response::ok(second, "image/bmp"));
    service = makeService(
        {.bodyBytes = 8 << 20, .pictureCacheBytes = first.size(), .termCacheBytes = 1 << 16, .timeoutMs = 6000});
    ASSERT_TRUE(load(server.url(QStringLiteral("/1.bmp"))).has_value());
    // The path is taken while the picture is cached, because it could not be asked for after the
    // eviction.
    const std::optional<QString> path = service->cachedFile(server.url(QStringLiteral("/1.bmp")));
    ASSERT_TRUE(path && QFileInfo::exists(*path));
    ASSERT_TRUE(load(server.url(QStringLiteral("/2.bmp"))).has_value());
    EXPECT_FALSE(QFileInfo::exists(*path));
}

// The answer is delayed by 300 ms so that the service is destroyed while the load is waiting. The
// coroutine must still finish, and with an empty result: the outer optional fills while the inner
// one stays empty. A load that merely hung would leave its caller waiting.
TEST_F(ArtworkServiceTest, AServiceGoneWhileWaitingAnswersNothing)
{
    Response slow = Response::ok(png, "image/png");
    slow.headDelayMs = 300;
    server.route(QStringLiteral("/slow.png"), slow);
    std::optional<std::optional<QImage>> out;
    auto task = loadInto(service.get(), server.url(QStringLiteral("/slow.png")), &out);
    service.reset();
    ASSERT_TRUE(testsupport::waitFor([&] { return out.has_value(); }, 5000));
    EXPECT_FALSE(out->has_value());
}

} // namespace
