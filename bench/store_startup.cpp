// Start-up of the store over a 10,000-station library and a full history, against the bare parse of the same
// Stations.json in the same run: median time over interleaved rounds, and the peak memory each adds to a fresh
// process (measured in child processes, so one case's leftover heap cannot hide the other's).

#include "StationLibraryFixture.h"
#include "engine/HistoryEntry.h"
#include "engine/RadioStation.h"
#include "store/RadioStore.h"
#include "support/TempXdg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds a large stations file and a history file in a temporary data folder, then compares
// loading them through the store with merely parsing the stations. Timing runs inside the parent
// process, one parse and one store per round. For memory the program starts itself again with
// --peak, and each child finds the same files through the inherited environment, prints one KiB
// figure and reports a wrong station count through its exit code. The fixtures have to be written
// before the first store is built, since every measured case checks that it loaded the full count.
constexpr int stationCount = 10'000;
constexpr int historyCount = 100;
constexpr int rounds = 15;
constexpr int memoryRuns = 5;

// Reads the environment on each call, so the parent may call it only once its temporary folders
// are set up.
QString stationsPath()
{
    return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Quillbrassa/Stations.json"));
}

void writeFile(const QString &path, const QJsonArray &array)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(array).toJson(QJsonDocument::Compact)) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

void writeFixtures()
{
    writeFile(stationsPath(), benchfixture::toJson(benchfixture::stationLibrary(stationCount)));

    QJsonArray history;
    // The index goes into every field, so no two rows are equal: row 7 is "Station 7" with "Artist
    // 7" and "Song 7".
    for (int i = 0; i < historyCount; ++i) {
        HistoryEntry entry;
        entry.stationName = QStringLiteral("Station %1").arg(i);
        entry.streamURL = QStringLiteral("https://stream.example.net/live/%1.mp3").arg(i);
        entry.artist = QStringLiteral("Artist %1").arg(i);
        entry.songTitle = QStringLiteral("Song %1").arg(i);
        entry.artworkURL = QStringLiteral("https://art.example.net/%1/600x600bb.jpg").arg(i);
        history.append(entry.toJson());
    }
    writeFile(QFileInfo(stationsPath()).absolutePath() + QStringLiteral("/History.json"), history);
}

// Does not look at parse errors itself: invalid JSON gives a null document whose array is empty,
// which the callers catch by comparing its size with stationCount.
QJsonDocument parseStations()
{
    QFile file(stationsPath());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(stationsPath()));
    return QJsonDocument::fromJson(file.readAll());
}

// The field name must include its colon. For "VmHWM:   52000 kB" the prefix is cut, the rest
// trimmed and split at the space, giving 52000; -1 means the file or field was not found.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Child mode: runs one case once and prints how far the resident set rose above where it stood before.
int measurePeak(const QByteArray &which)
{
    // Writing 5 to clear_refs resets the kernel's peak resident figure to the current one, so a
    // higher peak during process start cannot hide the case's own.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 2;
    // QFile buffers the write, so closing is what makes sure the kernel has it before the baseline
    // is read.
    clear.close();
    const qint64 before = statusKiB("VmRSS:");
    if (which == "store") {
        RadioStore store;
        // VmHWM is a high-water mark, so memory the store took and freed while loading counts too.
        // With 40000 before and a peak of 52000 this prints 12000.
        std::printf("%lld\n", statusKiB("VmHWM:") - before);
        return store.stations().size() == stationCount ? 0 : 3;
    }
    const QJsonDocument document = parseStations();
    std::printf("%lld\n", statusKiB("VmHWM:") - before);
    return document.array().size() == stationCount ? 0 : 3;
}

// Takes a copy to sort and needs at least one value. Both callers pass odd counts, so the result
// is a real middle sample: index 7 of 15, index 2 of 5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double medianPeakKiB(const QString &which)
{
    std::vector<double> peaks;
    for (int run = 0; run < memoryRuns; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), which});
        // A child that fails to start, hangs for a minute or exits with 2 or 3 ends the whole
        // benchmark, so no partial figure enters the median.
        if (!child.waitForFinished(60'000) || child.exitCode() != 0)
            qFatal("peak run for %s failed", qPrintable(which));
        peaks.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    return median(peaks);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Has to come before TempXdg: a child that made its own folders would not see the parent's
    // fixtures.
    if (argc == 3 && qstrcmp(argv[1], "--peak") == 0)
        return measurePeak(argv[2]);

    testsupport::TempXdg xdg; // the children inherit these folders
    writeFixtures();
    {
        RadioStore seeding;
    } // the first start seeds and saves the alarm; the measured ones only read

    std::vector<double> storeMs;
    std::vector<double> parseMs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // The clock is read after the inner block closes, so freeing the document is part of the
        // time, as destroying the store is below.
        timer.start();
        {
            const QJsonDocument document = parseStations();
            if (document.array().size() != stationCount)
                qFatal("fixture did not parse");
        }
        parseMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.start();
        {
            RadioStore store;
            if (store.stations().size() != stationCount || !store.current())
                qFatal("store did not load the fixture");
        }
        storeMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double storeTime = median(storeMs);
    const double parseTime = median(parseMs);
    const double storePeak = medianPeakKiB(QStringLiteral("store"));
    // Any name other than "store" makes the child run the plain parse.
    const double parsePeak = medianPeakKiB(QStringLiteral("json"));
    std::printf("store_startup: %d stations (%.1f MB Stations.json), %d history rows; medians of %d rounds, "
                "peaks of %d fresh processes\n",
        stationCount, double(QFileInfo(stationsPath()).size()) / 1e6, historyCount, rounds, memoryRuns);
    std::printf("  RadioStore start-up       %8.2f ms   peak +%7.1f MiB\n", storeTime, storePeak / 1024);
    std::printf("  QJsonDocument::fromJson   %8.2f ms   peak +%7.1f MiB\n", parseTime, parsePeak / 1024);
    // The target is only printed; the exit code is 0 whatever the ratio.
    std::printf("  ratio                     %8.2f      peak  %7.2f       (target: at most 3)\n", storeTime / parseTime,
        storePeak / parsePeak);
    return 0;
}
