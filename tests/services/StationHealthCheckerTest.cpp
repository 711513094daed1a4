/*
 * Runs the station health probe against local HTTP servers and compares both its result and the
 * requests it sent. A probe starts with a HEAD; if that is refused or fails, a GET for the first
 * 512 bytes follows, and redirects are judged by where they end. Further tests cover lost
 * connections, a lack of file descriptors, latency, endless bodies and many probes at once. The
 * last fixture adds a second server as station directory, whose candidates are probed in turn
 * until one answers.
 */
#include "support/AwaitTask.h"
#include "support/DirectoryFixture.h"
#include "support/RecordPrinters.h"

#include "services/StationHealthChecker.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::awaitTask;
using testsupport::TestHttpServer;
using Response = TestHttpServer::Response;
using Request = TestHttpServer::Request;
using ProbeResult = StationHealthChecker::ProbeResult;

StationHealthChecker::ProbeResult probe(const QUrl &url)
{
    // A probe that gives no value becomes online with a latency of -1. In the tables this fails
    // either the offline expectation or the lower bound on latency, so a hang can't pass as a
    // result.
    return awaitTask(StationHealthChecker::probe(url)).value.value_or(ProbeResult {true, -1});
}

// Lists the methods in the order the server recorded them, which is how the tests see whether a
// GET followed the HEAD.
QList<QByteArray> methodsOf(const TestHttpServer &server)
{
    QList<QByteArray> methods;
    for (const Request &request : server.requests())
        methods.append(request.method);
    return methods;
}

// Answers HEAD and GET differently.
TestHttpServer::Handler byMethod(Response head, Response get)
{
    // Both responses are captured by value, because the handler runs after this function has
    // returned. Whatever is not a HEAD gets the second one.
    return [head, get](const Request &request) { return request.method == "HEAD" ? head : get; };
}

struct ProbeCase
{
    const char *name;
    // Makes the handler when the test runs, not when the parameters are registered.
    std::function<TestHttpServer::Handler()> handler;
    // Also decides whether a latency is expected: an offline result must carry none.
    bool online;
    // The exact sequence of requests; a single HEAD means that its answer settled the matter.
    QList<QByteArray> methods;

    // Lets GoogleTest print the case by name in failure messages, since a std::function has no
    // readable form.
    friend void PrintTo(const ProbeCase &c, std::ostream *out) { *out << c.name; }
};

class Probe : public ::testing::TestWithParam<ProbeCase>
{
};

// Runs one probe per case and checks the result first, then the headers of what the server
// received.
TEST_P(Probe, HeadThenRangedGet)
{
    const ProbeCase &c = GetParam();
    TestHttpServer server;
    server.setHandler(c.handler());
    const ProbeResult result = probe(server.url(QStringLiteral("/live")));
    EXPECT_EQ(result.online, c.online);
    EXPECT_EQ(result.latencyMs.has_value(), c.online);
    if (result.latencyMs) {
        EXPECT_GE(*result.latencyMs, 0);
    }
    EXPECT_EQ(methodsOf(server), c.methods);
    for (const Request &request : server.requests()) {
        EXPECT_EQ(request.header("User-Agent"), "Quillbrassa/2.0.0 (Linux)");
        // The GET asks for bytes 0 to 511, which is 512 bytes, so that a station need not send its
        // stream. A HEAD must carry no Range header, and the empty QByteArray stands for that.
        EXPECT_EQ(request.header("Range"), request.method == "GET" ? QByteArray("bytes=0-511") : QByteArray());
    }
}

// Where HEAD alone is expected, the GET response is left as {}. The statuses 400, 404, 405 and 500
// on HEAD all lead to a GET, whose answer then decides. A 302 without a target can't be followed
// and counts as a sign of life.
INSTANTIATE_TEST_SUITE_P(Cases, Probe,
    ::testing::Values(ProbeCase {"HeadOk", [] { return byMethod(Response::ok(""), {}); }, true, {"HEAD"}},
        ProbeCase {"HeadRefusedRangedGetPartial",
            [] { return byMethod(Response::status(405), Response::status(206, QByteArray(512, 'x'))); }, true,
            {"HEAD", "GET"}},
        ProbeCase {
            "RedirectWithoutTargetIsAnAnswer", [] { return byMethod(Response::status(302), {}); }, true, {"HEAD"}},
        ProbeCase {"NotFoundTwice", [] { return byMethod(Response::status(404), Response::status(404)); }, false,
            {"HEAD", "GET"}},
        ProbeCase {"ServerErrorThenOk", [] { return byMethod(Response::status(500), Response::ok("audio")); }, true,
            {"HEAD", "GET"}},
        ProbeCase {"BadRequestTwice", [] { return byMethod(Response::status(400), Response::status(400)); }, false,
            {"HEAD", "GET"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct RedirectCase
{
    const char *name;
    std::function<Response(const Request &)> answer;
    bool online;
    // Lower bound built from the delays the server adds; 0 where the case sets no delay.
    qint64 minimumLatencyMs;
    // An empty list leaves the requests unchecked, as in the loop case, where the number of hops
    // is not pinned down.
    QStringList paths; // asked in this order, "METHOD /path"

    friend void PrintTo(const RedirectCase &c, std::ostream *out) { *out << c.name; }
};

class ProbeRedirects : public ::testing::TestWithParam<RedirectCase>
{
};

// Measures the whole probe as well as its reported latency, so a probe that ends by running into
// the timeout fails here even if its result is right.
TEST_P(ProbeRedirects, AreJudgedWhereTheyLead)
{
    const RedirectCase &c = GetParam();
    TestHttpServer server;
    server.setHandler(c.answer);
    QElapsedTimer clock;
    clock.start();
    const ProbeResult result = probe(server.url(QStringLiteral("/live")));
    EXPECT_LT(clock.elapsed(), StationHealthChecker::timeoutMs);
    EXPECT_EQ(result.online, c.online);
    EXPECT_EQ(result.latencyMs.has_value(), c.online);
    if (result.latencyMs) {
        // With a 300 ms hop and a target that takes 1300 ms, the latency must be at least 1600 ms.
        // A clock restarted at the redirect would show about 1300.
        EXPECT_GE(*result.latencyMs, c.minimumLatencyMs) << "from the request, hops included";
    }
    if (!c.paths.isEmpty()) {
        QStringList asked;
        for (const Request &request : server.requests())
            asked.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
        EXPECT_EQ(asked, c.paths);
    }
}

// HEAD refused (405), and the GET of /live answered by `get`; /target answers as `target` for a GET.
std::function<Response(const Request &)> refusedHeadThenRedirect(Response target, int hopDelayMs = 0)
{
    return [target, hopDelayMs](const Request &request) {
        // Comes before the path checks, so a HEAD is refused on any path and the redirect is met
        // by the GET.
        if (request.method == "HEAD")
            return Response::status(405);
        if (request.path == QStringLiteral("/target"))
            return target;
        Response hop = Response::redirect(302, "/target");
        hop.headDelayMs = hopDelayMs;
        return hop;
    };
}

// Works on its own copy, so the response passed in keeps its delay.
Response delayed(Response response, int ms)
{
    response.headDelayMs = ms;
    return response;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeRedirects,
    ::testing::Values(RedirectCase {"HeadRefusedGetRedirectsToNotFound", refusedHeadThenRedirect(Response::status(404)),
                          false, 0, {"HEAD /live", "GET /live", "GET /target"}},
        RedirectCase {"HeadRefusedGetRedirectsToASlowStream",
            refusedHeadThenRedirect(delayed(Response::status(200, "audio"), 1300), 300), true, 1600,
            {"HEAD /live", "GET /live", "GET /target"}},
        RedirectCase {"HeadRefusedGetRedirectsToAStream", refusedHeadThenRedirect(Response::ok("audio")), true, 0,
            {"HEAD /live", "GET /live", "GET /target"}},
        RedirectCase {"RedirectLoop",
            [](const Request &request) {
                // /live and /loop point at each other for HEAD and GET alike, so following them
                // never reaches an answer.
                return Response::redirect(302, request.path == QStringLiteral("/live") ? "/loop" : "/live");
            },
            false, 0, {}},
        RedirectCase {"HeadRedirectsToAStream",
            [](const Request &request) {
                // The HEAD follows the redirect itself and gets its answer at /target, so no GET
                // is expected.
                return request.path == QStringLiteral("/target") ? Response::ok("")
                                                                 : Response::redirect(301, "/target");
            },
            true, 0, {"HEAD /live", "HEAD /target"}},
        RedirectCase {"HeadRefusedGetRedirectNotFollowed",
            [](const Request &request) {
                // A 302 without a target counts as an answer for the GET too, just as it does for
                // the HEAD.
                return request.method == "HEAD" ? Response::status(405) : Response::status(302);
            },
            true, 0, {"HEAD /live", "GET /live"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProbeFailures, UnreachableAndVanishingServersAreOffline)
{
    // A default ProbeResult means offline, with no latency and no local failure.
    EXPECT_EQ(probe(testsupport::refusingBase()), ProbeResult {});

    TestHttpServer dropping;
    // Accepts requests but never answers, so a request ends when the test closes its connection.
    dropping.setHandler([](const Request &) {
        Response r;
        r.neverAnswer = true;
        return r;
    });
    // Every connection is closed as soon as its request arrived; one still on its way in is left to arrive.
    int answered = 0;
    const auto outcome = awaitTask(StationHealthChecker::probe(dropping.url(QStringLiteral("/live"))), 20000, [&] {
        // Closes once per newly arrived request. Closing on each pass could cut a connection whose
        // request is still on its way, and the GET might then never be recorded.
        if (dropping.requestCount() > answered) {
            answered = dropping.requestCount();
            dropping.closeAllConnections();
        }
    });
    EXPECT_EQ(outcome.value, ProbeResult {});
    EXPECT_TRUE(methodsOf(dropping).contains("GET")) << "the HEAD failed, so a GET followed";
}

// Out of descriptors here: the probe says so instead of calling a healthy station offline, and asks nothing more.
TEST(ProbeFailures, NoDescriptorLeftHereIsALocalFailure)
{
    TestHttpServer server;
    server.setHandler([](const Request &) { return Response::ok(""); });
    ASSERT_TRUE(probe(server.url(QStringLiteral("/live"))).online); // makes the network manager and its thread
    // An open connection from the first probe could be reused without a new descriptor, and the
    // shortage would not show.
    ASSERT_TRUE(server.waitForNoConnections());
    // Baseline for the check below that the failing probe sent nothing.
    const int requests = server.requestCount();

    // Every descriptor the limit allows is taken.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // A soft limit of at most 4096 keeps the loop below short. It may not exceed the hard limit,
    // hence the minimum.
    low.rlim_cur = std::min<rlim_t>(4096, saved.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    // Opens descriptors until open() fails, and keeps them all so that they can be given back.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    const ProbeResult result = probe(server.url(QStringLiteral("/live")));
    // Gives the descriptors back and restores the limit before the result is checked, so that the
    // rest of the test and later tests can open files again.
    for (const int fd : taken)
        ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    // The third field marks the local failure; no latency is reported.
    EXPECT_EQ(result, (ProbeResult {false, std::nullopt, true}));
    // An unchanged count shows that neither a HEAD nor a follow-up GET reached the server.
    EXPECT_EQ(server.requestCount(), requests);

    // The local failure must not stick once descriptors are available again.
    EXPECT_EQ(probe(server.url(QStringLiteral("/live"))).localFailure, false);
}

// Two paths tell the two clocks apart: /slow-head answers its HEAD after 300 ms, while other paths
// refuse the HEAD after 700 ms and answer the GET without added delay.
TEST(ProbeLatency, CountsTheRequestThatAnswered)
{
    TestHttpServer server;
    Response slowRefusal = Response::status(405);
    slowRefusal.headDelayMs = 700;
    Response slowAnswer = Response::ok("");
    slowAnswer.headDelayMs = 300;
    server.route(QStringLiteral("/slow-head"), slowAnswer);
    server.setHandler(byMethod(slowRefusal, Response::status(206)));

    const ProbeResult slowHead = probe(server.url(QStringLiteral("/slow-head")));
    ASSERT_TRUE(slowHead.latencyMs);
    EXPECT_GE(*slowHead.latencyMs, 300);
    const ProbeResult afterRefusal = probe(server.url(QStringLiteral("/refused-head")));
    ASSERT_TRUE(afterRefusal.latencyMs);
    // If the refused HEAD were counted too, the latency would be at least 700 ms.
    EXPECT_LT(*afterRefusal.latencyMs, 700) << "the clock starts again for the GET";
}

TEST(ProbeStreams, AnEndlessStreamIsCutOffOnceItsHeadArrived)
{
    TestHttpServer server;
    // Shared with the source below, so the counter lives as long as the server may still call it.
    auto produced = std::make_shared<std::atomic<qint64>>(0);
    Response endless;
    endless.header("Content-Type", "audio/mpeg");
    // Returns another 16 KiB for whichever offset is asked, so the body has no end. The stored
    // offset tells how far the server got.
    endless.source = [produced](qint64 offset) {
        produced->store(offset);
        return QByteArray(16 * 1024, '\x55');
    };
    server.setHandler(byMethod(Response::status(405), endless));

    EXPECT_TRUE(probe(server.url(QStringLiteral("/stream"))).online);
    // The probe must close the connection itself, as the server would go on sending.
    EXPECT_TRUE(server.waitForNoConnections(3000));
    // What the loopback socket buffers hold is sent anyway; reading on would take hundreds of megabytes.
    EXPECT_LT(produced->load(), 16 * 1024 * 1024) << "the body was not read on";
}

// Takes its arguments by value: the coroutine goes on after the caller's temporary URL is gone,
// and its shared pointer keeps the counter alive.
QCoro::Task<> probeAndCount(QUrl url, std::shared_ptr<int> finished)
{
    co_await StationHealthChecker::probe(url);
    ++*finished;
}

TEST(ProbeConcurrency, ProbesOfOneHostAreNotQueuedBehindEachOther)
{
    // A server that never answers: every probe that is really under way shows as an open request.
    TestHttpServer silent;
    silent.setHandler([](const Request &) {
        Response r;
        r.neverAnswer = true;
        return r;
    });
    // Far above the six parallel connections per host that QNetworkAccessManager allows for
    // HTTP/1.1, so probes sharing one such queue would not all arrive.
    constexpr int probes = 40;
    auto finished = std::make_shared<int>(0);
    // The returned tasks are dropped on purpose. A QCoro task starts at once and runs on without
    // its handle, and the counter tells when it is done.
    for (int i = 0; i < probes; ++i)
        probeAndCount(silent.url(QStringLiteral("/live/%1").arg(i)), finished);
    EXPECT_TRUE(silent.waitForRequests(probes, 3000)) << silent.requestCount() << " of " << probes;

    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            // Closing once is not enough: a probe whose HEAD was cut goes on with a GET, which
            // opens a new request. Each pass therefore closes whatever is open until all 40 have
            // finished.
            silent.closeAllConnections();
            return *finished == probes;
        },
        20000));
}

// Holds two servers, one for the directory search and one for the streams, so their requests are
// counted separately.
class FallbackLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        streams.setHandler([](const Request &request) {
            // /dead refuses both HEAD and GET; other paths answer at once.
            return request.path == QStringLiteral("/dead") ? Response::status(404) : Response::ok("");
        });
    }

    QString stream(const QString &path) const { return streams.url(path).toString(); }

    // Looks for a replacement for a station with the given address. Empty means that the search
    // ended without a find, while "?" means that it gave no value in time, so a hang can't pass as
    // "nothing found".
    std::optional<QString> lookUp(const QString &ownAddress)
    {
        RadioStation station;
        station.name = QStringLiteral("Dead Radio");
        station.streamURL = ownAddress;
        const RadioBrowserClient client({testsupport::baseOf(directory)});
        return awaitTask(StationHealthChecker::findFallbackStream(station, client)).value.value_or(QStringLiteral("?"));
    }

    TestHttpServer directory;
    TestHttpServer streams;
};

TEST_F(FallbackLookup, FirstOtherStreamThatAnswers)
{
    const QString own = stream(QStringLiteral("/own"));
    // The order matters. The station's own address comes first, in capitals and with blanks around
    // it, then an address that is not HTTP, then a dead stream. All three must be passed over
    // before /alive is chosen.
    directory.setHandler([&](const Request &) {
        return testsupport::directoryAnswer({
            {QStringLiteral("Me again"), QStringLiteral("  ") + own.toUpper() + QStringLiteral(" ")},
            {QStringLiteral("Ftp"), QStringLiteral("ftp://127.0.0.1/x")},
            {QStringLiteral("Dead too"), stream(QStringLiteral("/dead"))},
            {QStringLiteral("Alive"), stream(QStringLiteral("/alive"))},
            {QStringLiteral("Alive too"), stream(QStringLiteral("/second"))},
        });
    });

    EXPECT_EQ(lookUp(own), stream(QStringLiteral("/alive")));
    // Stops here on failure, because the next check reads the first request.
    ASSERT_EQ(directory.requestCount(), 1);
    EXPECT_EQ(
        directory.requests().first().rawQuery, "limit=8&order=votes&reverse=true&hidebroken=true&name=Dead%20Radio");
    EXPECT_EQ(streams.requestCount(QStringLiteral("/own")), 0) << "its own address is never probed";
    // One HEAD and one GET, both answered with 404.
    EXPECT_EQ(streams.requestCount(QStringLiteral("/dead")), 2);
    EXPECT_EQ(streams.requestCount(QStringLiteral("/second")), 0) << "probes run one after another";
}

// Three ways to find nothing: the directory fails, its one candidate is dead, or its list is
// empty. Each must end in an empty optional.
TEST_F(FallbackLookup, NothingWhenTheDirectoryFailsOrNoCandidateAnswers)
{
    directory.setHandler([](const Request &) { return Response::status(503); });
    EXPECT_EQ(lookUp(stream(QStringLiteral("/own"))), std::nullopt);

    directory.setHandler([&](const Request &) {
        return testsupport::directoryAnswer({{QStringLiteral("Dead too"), stream(QStringLiteral("/dead"))}});
    });
    EXPECT_EQ(lookUp(stream(QStringLiteral("/own"))), std::nullopt);

    directory.setHandler([&](const Request &) { return testsupport::directoryAnswer({}); });
    EXPECT_EQ(lookUp(stream(QStringLiteral("/own"))), std::nullopt);
}

} // namespace
