#include "support/StateFiles.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include "store/RadioStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::TestHttpServer;

constexpr int stationCount = 3000;
constexpr int healthyHosts = 10;
constexpr int socketSlack = 8;

// Sockets this process has open, read without opening a descriptor of its own (the limit may be reached).
class SocketCounter
{
public:
    SocketCounter()
        : m_folder(::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~SocketCounter() { ::close(m_folder); }

    int count() const
    {
        int sockets = 0;
        alignas(8) char entries[8192];
        ::lseek(m_folder, 0, SEEK_SET);
        for (long got; (got = ::syscall(SYS_getdents64, m_folder, entries, sizeof entries)) > 0;) {
            for (long at = 0; at < got;) {
                const auto *entry = reinterpret_cast<const struct dirent64 *>(entries + at);
                char target[64];
                const ssize_t length = ::readlinkat(m_folder, entry->d_name, target, sizeof target - 1);
                if (length > 0 && std::string_view(target, std::size_t(length)).starts_with("socket:"))
                    ++sockets;
                at += entry->d_reclen;
            }
        }
        return sockets;
    }

private:
    int m_folder;
};

int openDescriptors()
{
    int open = 0;
    for (int fd = 0; fd < 65536; ++fd)
        open += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return open;
}

// Run only as the child of the test below, in the folders it made: sweeps the saved library under the open-file
// limit it names ("tight": what is open now and a few more) and prints how the stations were graded and the most
// sockets the sweep had open at once.
TEST(HealthSweepAtScale, DISABLED_SweepsUnderTheLimit)
{
    RadioStore::Environment environment;
    environment.directoryURLs = {QUrl(qEnvironmentVariable("QB_SWEEP_DIRECTORY"))};
    RadioStore store(environment);
    ASSERT_EQ(store.stations().size(), stationCount);
    const QString limitName = qEnvironmentVariable("QB_SWEEP_OPEN_FILES");
    if (limitName == QStringLiteral("tight")) {
        // A first sweep under the usual limit makes the checker's network managers and their threads.
        store.checkAllStationHealth();
        ASSERT_TRUE(testsupport::waitFor([&] { return !store.checkingHealth(); }, 120'000));
    }
    const SocketCounter counter;
    const int baseline = counter.count();
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limitName == QStringLiteral("tight") ? rlim_t(openDescriptors() + 24) : limitName.toULongLong();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    std::atomic<bool> sweeping {true};
    std::atomic<int> peak {0};
    std::thread sampler([&] {
        while (sweeping) {
            peak = std::max(peak.load(), counter.count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    store.checkAllStationHealth();
    const bool ended = testsupport::waitFor([&] { return !store.checkingHealth(); }, 180'000);
    sweeping = false;
    sampler.join();
    ASSERT_TRUE(ended);

    std::map<HealthStatus, int> graded;
    qint64 slowest = 0;
    for (const StationHealthRecord &record : store.healthRecords()) {
        ++graded[record.status];
        slowest = std::max(slowest, record.latencyMs.value_or(0));
    }
    std::printf("graded online=%d slow=%d offline=%d other=%d slowest=%lld sockets=%d\n", graded[HealthStatus::online],
        graded[HealthStatus::slow], graded[HealthStatus::offline],
        int(store.healthRecords().size()) - graded[HealthStatus::online] - graded[HealthStatus::slow]
            - graded[HealthStatus::offline],
        static_cast<long long>(slowest), peak.load() - baseline);
    std::fflush(stdout);
}

struct LimitCase
{
    const char *name;
    const char *limit;
    friend void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }
};

class HealthSweepUnderALimit : public ::testing::TestWithParam<LimitCase>
{
};

// A library of thousands on a handful of hosts, one of them dead, swept by a process that may open only so many
// files: every station is graded as its host answers (none offline for want of a descriptor here, none slow for
// waiting in our own queue), with never more sockets open than the probes in flight and a few.
TEST_P(HealthSweepUnderALimit, GradesEveryStationAsItsHostAnswers)
{
    testsupport::TempXdg xdg;
    std::vector<std::unique_ptr<TestHttpServer>> hosts;
    TestHttpServer::Response late = TestHttpServer::Response::ok("", "audio/mpeg");
    late.headDelayMs = 50;
    for (int i = 0; i <= healthyHosts; ++i) {
        hosts.push_back(std::make_unique<TestHttpServer>());
        hosts.back()->setHandler([late, dead = i == healthyHosts](const TestHttpServer::Request &) {
            return dead ? TestHttpServer::Response::status(404) : late;
        });
    }
    QList<RadioStation> library;
    int dead = 0;
    for (int i = 0; i < stationCount; ++i) {
        const std::size_t host = std::size_t(i) % hosts.size();
        dead += host == std::size_t(healthyHosts) ? 1 : 0;
        library.append(statefiles::station(
            QStringLiteral("Station %1").arg(i), hosts[host]->url(QStringLiteral("/live/%1").arg(i)).toString()));
    }
    statefiles::write(xdg, QStringLiteral("Stations.json"), statefiles::stationsJson(library));
    TestHttpServer directory; // no replacement for the dead ones
    directory.setHandler([](const TestHttpServer::Request &) { return TestHttpServer::Response::ok("[]"); });

    QProcess child; // inherits this process's HOME and XDG folders
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QB_SWEEP_DIRECTORY"), directory.url(QString()).toString());
    environment.insert(QStringLiteral("QB_SWEEP_OPEN_FILES"), QString::fromLatin1(GetParam().limit));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=HealthSweepAtScale.DISABLED_SweepsUnderTheLimit")});
    ASSERT_TRUE(child.waitForFinished(220'000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    const QRegularExpressionMatch figures = QRegularExpression(
        QStringLiteral("graded online=(\\d+) slow=(\\d+) offline=(\\d+) other=(\\d+) slowest=(\\d+) sockets=(-?\\d+)"))
                                                .match(output);
    ASSERT_TRUE(figures.hasMatch()) << output.toStdString();
    EXPECT_EQ(figures.captured(1).toInt(), stationCount - dead);
    EXPECT_EQ(figures.captured(2).toInt(), 0) << "slowest " << figures.captured(5).toStdString() << " ms";
    EXPECT_EQ(figures.captured(3).toInt(), dead);
    EXPECT_EQ(figures.captured(4).toInt(), 0);
    EXPECT_LE(figures.captured(6).toInt(), RadioStore::healthProbesInFlight + socketSlack);
}

INSTANTIATE_TEST_SUITE_P(OpenFiles, HealthSweepUnderALimit,
    ::testing::Values(
        LimitCase {"TheUsualSoftLimitQuartered", "256"}, LimitCase {"FewerDescriptorsThanProbes", "tight"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
