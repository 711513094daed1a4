// The health sweep over 500 saved stations spread over 20 loopback hosts that each answer after 300 ms, against
// one probe of one such host in the same run: medians over interleaved rounds, printed as their ratio. A sweep
// that probes every station at once takes about as long as its slowest probe; one that queues probes behind
// each other (six connections per host in one network manager) takes several answer times.

#include "engine/RadioStation.h"
#include "store/RadioStore.h"
#include "services/StationHealthChecker.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int hostCount = 20;
constexpr int stationCount = 500;
constexpr int answerDelayMs = 300;
constexpr int rounds = 7;

using testsupport::TestHttpServer;

void writeLibrary(const std::vector<std::unique_ptr<TestHttpServer>> &hosts)
{
    QJsonArray stations;
    for (int i = 0; i < stationCount; ++i) {
        RadioStation station;
        station.name = QStringLiteral("Station %1").arg(i);
        station.streamURL = hosts[std::size_t(i % hostCount)]->url(QStringLiteral("/live/%1.mp3").arg(i)).toString();
        stations.append(station.toJson());
    }
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillbrassa");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/Stations.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(stations).toJson()) < 0)
        qFatal("cannot write the library");
}

QCoro::Task<> probeOnce(QUrl url, std::shared_ptr<std::optional<StationHealthChecker::ProbeResult>> result)
{
    *result = co_await StationHealthChecker::probe(url);
}

double timeOneProbe(const QUrl &url)
{
    auto result = std::make_shared<std::optional<StationHealthChecker::ProbeResult>>();
    QElapsedTimer timer;
    timer.start();
    probeOnce(url, result);
    if (!testsupport::waitFor([&] { return result->has_value(); }, 30'000) || !(*result)->online)
        qFatal("the single probe failed");
    return double(timer.nsecsElapsed()) / 1e6;
}

double timeSweep(RadioStore &store)
{
    QElapsedTimer timer;
    timer.start();
    store.checkAllStationHealth();
    if (!testsupport::waitFor([&] { return !store.checkingHealth(); }, 120'000))
        qFatal("the sweep did not end");
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    for (const StationHealthRecord &record : store.healthRecords()) {
        if (record.status == HealthStatus::offline)
            qFatal("a station was graded offline");
    }
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testsupport::TempXdg xdg;

    std::vector<std::unique_ptr<TestHttpServer>> hosts;
    TestHttpServer::Response late = TestHttpServer::Response::ok("", "audio/mpeg");
    late.headDelayMs = answerDelayMs;
    for (int i = 0; i < hostCount; ++i) {
        hosts.push_back(std::make_unique<TestHttpServer>());
        hosts.back()->setHandler([late](const TestHttpServer::Request &) { return late; });
    }
    writeLibrary(hosts);
    // A loopback directory, so that a station found offline is never looked up on the internet.
    TestHttpServer directory;
    directory.setHandler([](const TestHttpServer::Request &) { return TestHttpServer::Response::ok("[]"); });
    RadioStore::Environment environment;
    environment.directoryURLs = {directory.url(QString())};
    RadioStore store(environment);
    if (store.stations().size() != stationCount)
        qFatal("the library did not load");

    // A first sweep warms the network managers and threads up; it is not counted.
    timeSweep(store);
    std::vector<double> probeMs;
    std::vector<double> sweepMs;
    for (int round = 0; round < rounds; ++round) {
        probeMs.push_back(timeOneProbe(hosts.front()->url(QStringLiteral("/alone.mp3"))));
        sweepMs.push_back(timeSweep(store));
    }
    // Each host answers in 300 ms, so a probe recorded as slow waited in a queue on this side.
    qint64 slowest = 0;
    int gradedSlow = 0;
    for (const StationHealthRecord &record : store.healthRecords()) {
        slowest = std::max(slowest, record.latencyMs.value_or(0));
        gradedSlow += record.status == HealthStatus::slow ? 1 : 0;
    }

    const double probe = median(probeMs);
    const double sweep = median(sweepMs);
    std::printf("health_sweep: %d stations on %d loopback hosts answering after %d ms; medians of %d rounds\n",
        stationCount, hostCount, answerDelayMs, rounds);
    std::printf("  one probe                 %8.1f ms\n", probe);
    std::printf("  sweep over the library    %8.1f ms   (last sweep: slowest latency %lld ms, %d of %d graded slow)\n",
        sweep, static_cast<long long>(slowest), gradedSlow, stationCount);
    std::printf("  ratio                     %8.2f      (target: at most 5)\n", sweep / probe);
    return 0;
}
