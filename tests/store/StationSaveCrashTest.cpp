/*
 * Checks that a process killed in the middle of saving leaves Stations.json whole. The parent test
 * writes the library, starts its own executable with a filter that picks the disabled test, waits
 * for the child's "saving", kills it and parses the file. The folder is kept between rounds, so
 * each child loads what the killed one before it left.
 */
#include "support/StateFiles.h"

#include "base/JsonSupport.h"
#include "store/RadioStore.h"
#include "support/TempXdg.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr int librarySize = 400;

// Run only as the child of the test below: saves the library over and over until it is killed (or a minute passed).
TEST(StationSaveCrash, DISABLED_SavesInALoop)
{
    RadioStore store;
    ASSERT_EQ(store.stations().size(), librarySize);
    QDeadlineTimer deadline(60'000);
    for (qsizetype n = 0; !deadline.hasExpired(); ++n) {
        store.toggleFavorite(store.stations().at(n % librarySize));
        // Reported once the first toggle has returned. Standard output to a pipe is buffered, so
        // without the flush the word could stay in the child and the parent would wait in vain.
        if (n == 0) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}

TEST(StationSaveCrash, KillDuringSavesNeverLeavesABrokenFile)
{
    testsupport::TempXdg xdg;
    QList<RadioStation> library;
    for (int i = 0; i < librarySize; ++i)
        library.append(statefiles::station(
            QStringLiteral("Station %1").arg(i), QStringLiteral("https://s%1.example/live").arg(i)));
    statefiles::write(xdg, QStringLiteral("Stations.json"), statefiles::stationsJson(library));

    // The delay before the kill differs in every round: 3, 10, 17 and 24 ms, then 28 % 23 = 5
    // gives 8 ms, and so on.
    for (int round = 0; round < 12; ++round) {
        QProcess child; // inherits this process's HOME and XDG folders
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=StationSaveCrash.DISABLED_SavesInALoop")});
        ASSERT_TRUE(child.waitForStarted());
        QDeadlineTimer ready(30'000);
        while (!child.readAllStandardOutput().contains("saving") && !ready.hasExpired())
            child.waitForReadyRead(100);
        ASSERT_FALSE(ready.hasExpired()) << "the child never started saving";
        // Spread the kills over the save cycle.
        QThread::msleep(3 + (round * 7) % 23);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10'000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "killed while it was still saving";

        const QJsonDocument document = QJsonDocument::fromJson(statefiles::read(xdg, QStringLiteral("Stations.json")));
        const auto stations = json::toList(document.array(), RadioStation::fromJson);
        ASSERT_TRUE(stations) << "round " << round << ": the file does not parse";
        // Text that does not parse gives a null document whose array() is empty, so the count
        // matters as well as the conversion above.
        EXPECT_EQ(stations->size(), librarySize);
    }
    EXPECT_TRUE(QDir(xdg.appDataDir()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).isEmpty());
}

} // namespace
