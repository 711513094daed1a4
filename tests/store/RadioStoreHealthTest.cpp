/*
 * Runs whole health sweeps against a local stream server and a local station directory, and checks
 * the grades, the saved files and the search for replacements. A test saves a library, lets
 * store() build the store from it, starts a sweep and waits until the checking flag drops. The
 * stream server answers by path, so a station's address decides its grade, and the directory is
 * asked for stations that turn out dead and have no fallback. Request counts on both servers show
 * what was probed or looked up, and what was not.
 */
#include "support/StateFiles.h"
#include "support/DirectoryFixture.h"
#include "support/RecordPrinters.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include "base/JsonSupport.h"
#include "store/RadioStore.h"
#include "base/TextUtil.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using statefiles::station;
using testsupport::TempXdg;
using testsupport::TestHttpServer;
using Request = TestHttpServer::Request;
using Response = TestHttpServer::Response;

const QString healthFile = QStringLiteral("StationHealth.json");
const QString stationsFile = QStringLiteral("Stations.json");

// Stream answers by path: how each saved station behaves when probed.
Response streamAnswer(const Request &request)
{
    const QString path = request.path;
    // Refuses HEAD but serves the first bytes to other methods, so the station can be graded
    // online only if the check goes on to a GET.
    if (path == QStringLiteral("/refuses-head"))
        return request.method == "HEAD" ? Response::status(405) : Response::status(206, QByteArray(512, 'x'));
    // Paths are compared with case, so "/DEAD" does not match here and gets the plain OK at the
    // end. "/late-dead" does not start with "/dead" either and has its own answer below.
    if (path == QStringLiteral("/gone") || path.startsWith(QStringLiteral("/dead")))
        return Response::status(404);
    if (path == QStringLiteral("/moved"))
        return Response::redirect(302, "/moved-away");
    if (path == QStringLiteral("/moved-away"))
        return Response::status(404);
    Response ok = Response::ok("");
    // Long enough to pass the 1500 ms at which the sweep test expects the grade slow.
    if (path == QStringLiteral("/slow"))
        ok.headDelayMs = 1600;
    // The delay gives a test time to change the library while the probe is still waiting for its
    // answer.
    if (path == QStringLiteral("/late-dead")) {
        ok = Response::status(404);
        ok.headDelayMs = 400;
    }
    return ok;
}

class HealthSweep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        streams.setHandler(streamAnswer);
        // The upper-case address would answer OK if it were probed, so it is kept out of the
        // fallbacks only when the store sees that it names the dead station itself.
        directory.setHandler([this](const Request &) {
            // The directory knows the dead station under its own address and under a working mirror.
            return testsupport::directoryAnswer({
                {QStringLiteral("Dead"), address(QStringLiteral("/dead")).toUpper()},
                {QStringLiteral("Dead (mirror)"), address(QStringLiteral("/mirror"))},
            });
        });
    }

    QString address(const QString &path) const { return streams.url(path).toString(); }
    // Records are kept under the station's key, not its address as typed, so spellings that differ
    // in case or outer spaces share one record.
    QString key(const QString &path) const { return text::stationKey(address(path)); }

    void saveLibrary(const QList<RadioStation> &stations)
    {
        statefiles::write(xdg, stationsFile, statefiles::stationsJson(stations));
    }

    // Made on first use, so a test can save state files first.
    RadioStore &store()
    {
        if (!m_store)
            m_store = testsupport::storeWithDirectory(directory);
        return *m_store;
    }

    // Returns false when the sweep is still running after 20 seconds, so callers assert on it
    // before reading any result.
    bool sweep()
    {
        store().checkAllStationHealth();
        return testsupport::waitFor([&] { return !store().checkingHealth(); }, 20000);
    }

    // Content that cannot be read as records gives an empty map, so an empty result alone does not
    // prove that a file was written.
    RadioStore::HealthRecords savedRecords() const
    {
        const QJsonDocument document = QJsonDocument::fromJson(statefiles::read(xdg, healthFile));
        return json::toMap(document.object(), StationHealthRecord::fromJson).value_or(RadioStore::HealthRecords());
    }

    TempXdg xdg;
    TestHttpServer streams;
    TestHttpServer directory;
    // Declared last so that it is destroyed first, while the servers and the temporary folders it
    // uses still exist.
    std::unique_ptr<RadioStore> m_store;
};

TEST_F(HealthSweep, GradesEveryStationSavesAndFindsAReplacementOnce)
{
    RadioStation gone = station(QStringLiteral("Gone"), address(QStringLiteral("/gone")));
    // With a fallback already present, this dead station must not be looked up in the directory.
    gone.fallbackURLs = {QStringLiteral("https://backup.example/gone")};
    // Later checks use positions in this list: 3 is Gone and 5 is Dead. The second entry differs
    // from the first by a leading space and upper case, so both have one key.
    saveLibrary({
        station(QStringLiteral("Ok"), address(QStringLiteral("/ok"))),
        station(QStringLiteral("Ok again"), QStringLiteral(" ") + address(QStringLiteral("/OK")).toUpper()),
        station(QStringLiteral("Partial"), address(QStringLiteral("/refuses-head"))),
        gone,
        station(QStringLiteral("Slow"), address(QStringLiteral("/slow"))),
        station(QStringLiteral("Dead"), address(QStringLiteral("/dead"))),
        station(QStringLiteral("Ftp"), QStringLiteral("ftp://files.example/radio")),
    });
    // Uneven counts, 4 of 5, make any change visible: a probe, or a reset to checking, would break
    // the comparison with this record.
    StationHealthRecord ftpRecord;
    ftpRecord.status = HealthStatus::online;
    ftpRecord.checksTotal = 5;
    ftpRecord.checksSucceeded = 4;
    statefiles::write(xdg, healthFile,
        QJsonDocument(QJsonObject {{QStringLiteral("ftp://files.example/radio"), ftpRecord.toJson()}}).toJson());

    // store() is built here, after both files were written, and the spy is in place before the
    // sweep raises the flag.
    QSignalSpy flag(&store(), &RadioStore::checkingHealthChanged);
    store().checkAllStationHealth();
    EXPECT_TRUE(store().checkingHealth());
    // No events have run since the call, so the checking status must be set before
    // checkAllStationHealth() returns.
    for (const char *path : {"/ok", "/refuses-head", "/gone", "/slow", "/dead"})
        EXPECT_EQ(store().healthRecords().value(key(QString::fromLatin1(path))).status, HealthStatus::checking) << path;
    EXPECT_EQ(store().healthRecords().value(QStringLiteral("ftp://files.example/radio")), ftpRecord);
    store().checkAllStationHealth();
    EXPECT_EQ(flag.count(), 1) << "a second press while the sweep runs does nothing";
    ASSERT_TRUE(testsupport::waitFor([&] { return !store().checkingHealth(); }, 20000));

    const RadioStore::HealthRecords records = store().healthRecords();
    const StationHealthRecord ok = records.value(key(QStringLiteral("/ok")));
    EXPECT_EQ(ok.status, HealthStatus::online);
    EXPECT_EQ(ok.checksTotal, 2) << "two stations of one identity count two checks";
    EXPECT_EQ(ok.checksSucceeded, 2);
    EXPECT_TRUE(ok.latencyMs && ok.lastChecked);
    EXPECT_EQ(records.value(key(QStringLiteral("/refuses-head"))).status, HealthStatus::online);
    const StationHealthRecord slow = records.value(key(QStringLiteral("/slow")));
    EXPECT_EQ(slow.status, HealthStatus::slow);
    EXPECT_GE(slow.latencyMs.value_or(0), 1500);
    for (const char *path : {"/gone", "/dead"}) {
        const StationHealthRecord offline = records.value(key(QString::fromLatin1(path)));
        EXPECT_EQ(offline.status, HealthStatus::offline) << path;
        EXPECT_EQ(offline.latencyMs, std::nullopt) << path;
        EXPECT_EQ(offline.checksTotal, 1) << path;
        EXPECT_EQ(offline.checksSucceeded, 0) << path;
        EXPECT_TRUE(offline.lastChecked) << path;
    }
    EXPECT_EQ(records.value(QStringLiteral("ftp://files.example/radio")), ftpRecord) << "never probed";
    // The file must hold the finished records, not the checking status shown while the sweep ran.
    EXPECT_EQ(savedRecords(), records);

    // Only the dead station without fallbacks is looked up, and it gains the working mirror.
    ASSERT_EQ(directory.requestCount(), 1);
    EXPECT_EQ(directory.requests().first().queryValue(QStringLiteral("name")), QStringLiteral("Dead"));
    // Of the two directory entries only the mirror is added; the other is the dead address in
    // upper case.
    EXPECT_EQ(store().stations().at(5).fallbackURLs, QStringList {address(QStringLiteral("/mirror"))});
    EXPECT_EQ(store().stations().at(3).fallbackURLs, gone.fallbackURLs);
    const auto saved
        = json::toList(QJsonDocument::fromJson(statefiles::read(xdg, stationsFile)).array(), RadioStation::fromJson);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, store().stations());
    // One change when the sweep starts and one when it ends; the second press added none.
    EXPECT_EQ(flag.count(), 2);

    // Counts go on across sweeps: two stations under one key make 2 + 2 = 4 checks, and the dead
    // one makes 1 + 1 = 2.
    ASSERT_TRUE(sweep());
    EXPECT_EQ(directory.requestCount(), 1) << "a station with a fallback is not looked up again";
    EXPECT_EQ(store().healthRecords().value(key(QStringLiteral("/ok"))).checksTotal, 4);
    EXPECT_EQ(store().healthRecords().value(key(QStringLiteral("/dead"))).checksTotal, 2);
    EXPECT_EQ(store().stations().at(5).fallbackURLs.size(), 1);
}

TEST_F(HealthSweep, AReplacementThatRedirectsToAMissingStreamIsNotWritten)
{
    // The single candidate answers with a redirect to a 404, so judging it by its first answer
    // would accept a dead stream.
    directory.setHandler([this](const Request &) {
        return testsupport::directoryAnswer({{QStringLiteral("Dead (moved)"), address(QStringLiteral("/moved"))}});
    });
    saveLibrary({station(QStringLiteral("Dead"), address(QStringLiteral("/dead")))});
    // Kept as bytes, to show that the saved library is unchanged when no replacement was found.
    const QByteArray savedLibrary = statefiles::read(xdg, stationsFile);
    ASSERT_TRUE(sweep());

    ASSERT_EQ(directory.requestCount(), 1);
    EXPECT_EQ(streams.requestCount(QStringLiteral("/moved")), 2) << "HEAD and GET of the candidate";
    EXPECT_EQ(streams.requestCount(QStringLiteral("/moved-away")), 2) << "both followed to the target";
    EXPECT_TRUE(store().stations().first().fallbackURLs.isEmpty());
    EXPECT_EQ(statefiles::read(xdg, stationsFile), savedLibrary);
    EXPECT_EQ(store().healthRecords().value(key(QStringLiteral("/dead"))).status, HealthStatus::offline);
}

TEST_F(HealthSweep, AnEmptyLibraryStillSavesTheRecordsOnce)
{
    saveLibrary({});
    QSignalSpy flag(&store(), &RadioStore::checkingHealthChanged);
    ASSERT_TRUE(sweep());
    EXPECT_EQ(flag.count(), 2);
    // Checked separately because savedRecords() is empty for a missing file as well.
    EXPECT_TRUE(QFileInfo::exists(statefiles::path(xdg, healthFile)));
    EXPECT_TRUE(savedRecords().isEmpty());
}

TEST_F(HealthSweep, AStationRemovedDuringTheProbesIsRecordedButNotLookedUp)
{
    const RadioStation late = station(QStringLiteral("Late"), address(QStringLiteral("/late-dead")));
    saveLibrary({late});
    store().checkAllStationHealth();
    // Removed before any events run, while the answer is still to come. The result is recorded
    // under the key, but there is no station left to find a replacement for.
    store().remove(late);
    ASSERT_TRUE(testsupport::waitFor([&] { return !store().checkingHealth(); }, 20000));
    EXPECT_EQ(store().healthRecords().value(key(QStringLiteral("/late-dead"))).status, HealthStatus::offline);
    EXPECT_EQ(directory.requestCount(), 0);
}

TEST_F(HealthSweep, AStoreGoneDuringTheSweepIsLeftAlone)
{
    saveLibrary({station(QStringLiteral("Slow"), address(QStringLiteral("/slow"))),
        station(QStringLiteral("Dead"), address(QStringLiteral("/dead")))});
    store().checkAllStationHealth();
    // Both probes must have reached the server before the store goes, or there would be nothing
    // left running to outlive it.
    ASSERT_TRUE(streams.waitForRequests(2));
    m_store.reset();
    // 1900 ms outlasts the 1600 ms delay of the slow station, so its late answer falls inside the
    // wait. The dead station must not lead to a lookup either.
    testsupport::spin(1900); // the probes end without a store to report to
    EXPECT_EQ(directory.requestCount(), 0);
}

} // namespace
