// The health sweep against one probe of one host in the same run (medians over interleaved rounds), in two cases:
//
//  1. 500 saved stations over 20 loopback hosts that each answer after 300 ms: a sweep that queues probes behind
//     each other on this side (six connections per host in one network manager) takes several answer times.
//  2. 10,000 stations over 50 such hosts with the open-file limit at 1,024, Linux's usual soft limit: the sweep
//     against its ideal (stations ÷ probes in flight × one probe's time), and every station graded online. A sweep
//     that opens a socket for every station at once runs out of descriptors and grades healthy stations offline.
//
//   health_sweep [rounds [open-file limit]]   (the limit defaults to 1,024)

#include "engine/RadioStation.h"
#include "services/StationHealthChecker.h"
#include "store/RadioStore.h"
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
#include <map>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int answerDelayMs = 300;

using testsupport::TestHttpServer;

struct Case
{
    int hosts;
    int stations;
};

void writeLibrary(const std::vector<std::unique_ptr<TestHttpServer>> &hosts, int stationCount)
{
    QJsonArray stations;
    for (int i = 0; i < stationCount; ++i) {
        RadioStation station;
        station.name = QStringLiteral("Station %1").arg(i);
        station.streamURL = hosts[std::size_t(i) % hosts.size()]->url(QStringLiteral("/live/%1.mp3").arg(i)).toString();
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

struct Sweep
{
    double ms = 0;
    std::map<HealthStatus, int> graded;
    qint64 slowestMs = 0;
};

Sweep timeSweep(RadioStore &store)
{
    QElapsedTimer timer;
    timer.start();
    store.checkAllStationHealth();
    if (!testsupport::waitFor([&] { return !store.checkingHealth(); }, 600'000))
        qFatal("the sweep did not end");
    Sweep sweep;
    sweep.ms = double(timer.nsecsElapsed()) / 1e6;
    for (const StationHealthRecord &record : store.healthRecords()) {
        ++sweep.graded[record.status];
        sweep.slowestMs = std::max(sweep.slowestMs, record.latencyMs.value_or(0));
    }
    return sweep;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints the case's figures and returns false when a station was graded anything but online.
bool run(const Case &c, int rounds)
{
    testsupport::TempXdg xdg;
    std::vector<std::unique_ptr<TestHttpServer>> hosts;
    TestHttpServer::Response late = TestHttpServer::Response::ok("", "audio/mpeg");
    late.headDelayMs = answerDelayMs;
    for (int i = 0; i < c.hosts; ++i) {
        hosts.push_back(std::make_unique<TestHttpServer>());
        hosts.back()->setHandler([late](const TestHttpServer::Request &) { return late; });
    }
    writeLibrary(hosts, c.stations);
    // A loopback directory, so that a station found offline is never looked up on the internet.
    TestHttpServer directory;
    directory.setHandler([](const TestHttpServer::Request &) { return TestHttpServer::Response::ok("[]"); });
    RadioStore::Environment environment;
    environment.directoryURLs = {directory.url(QString())};
    RadioStore store(environment);
    if (store.stations().size() != c.stations)
        qFatal("the library did not load");

    // A first sweep warms the network managers and threads up; it is not counted.
    timeSweep(store);
    std::vector<double> probeMs;
    std::vector<double> sweepMs;
    Sweep last;
    for (int round = 0; round < rounds; ++round) {
        probeMs.push_back(timeOneProbe(hosts.front()->url(QStringLiteral("/alone.mp3"))));
        last = timeSweep(store);
        sweepMs.push_back(last.ms);
    }
    const double probe = median(probeMs);
    const double sweep = median(sweepMs);
    const int notOnline = c.stations - last.graded[HealthStatus::online];
    std::printf("%d stations on %d loopback hosts answering after %d ms; medians of %d rounds\n", c.stations, c.hosts,
        answerDelayMs, rounds);
    std::printf("  one probe                 %9.1f ms\n", probe);
    std::printf("  sweep over the library    %9.1f ms   (last sweep: slowest latency %lld ms; online %d, slow %d, "
                "offline %d, other %d)\n",
        sweep, static_cast<long long>(last.slowestMs), last.graded[HealthStatus::online],
        last.graded[HealthStatus::slow], last.graded[HealthStatus::offline],
        notOnline - last.graded[HealthStatus::slow] - last.graded[HealthStatus::offline]);
    const double ideal = std::ceil(double(c.stations) / RadioStore::healthProbesInFlight) * probe;
    std::printf("  ratio to one probe        %9.2f\n", sweep / probe);
    std::printf("  ratio to the ideal        %9.2f      (%d probes in flight: %.0f ms; target at most 1.5)\n",
        sweep / ideal, RadioStore::healthProbesInFlight, ideal);
    std::printf("  graded other than online  %9d      (target 0)\n\n", notOnline);
    return notOnline == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    // The usual soft limit of a desktop session, whatever this shell allows.
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(argc > 2 ? rlim_t(std::atoll(argv[2])) : 1024, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    std::printf("health_sweep: open-file limit %llu\n\n", static_cast<unsigned long long>(limit.rlim_cur));
    bool allOnline = run({20, 500}, rounds);
    allOnline = run({50, 10'000}, std::max(1, rounds / 2)) && allOnline;
    return allOnline ? 0 : 1;
}
