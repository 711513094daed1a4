/*
 * Records from a loopback server that streams without end and checks which station and title name
 * the file. Station and title are put on air directly through the access helper, so neither has to
 * come out of a stream. One recording starts, grows and is stopped after the title has changed,
 * and the folder listing then shows which title was used.
 */
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/StateFiles.h"
#include "support/StoreAccess.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testsupport::PlaybackWorld;
using testsupport::TestHttpServer;
using testsupport::waitFor;

// The record button reads the current station and the live title when it is pressed.
TEST(StoreRecording, ToggleRecordsTheCurrentStationUnderTheLiveTitleAndStops)
{
    testsupport::TempXdg xdg;
    PlaybackWorld world;
    TestHttpServer server;
    TestHttpServer::Response endless;
    // The argument is ignored and 2048 bytes come back on each call, so the stream has no end of
    // its own and the second press has to stop the recording.
    endless.source = [](qint64) { return QByteArray(2048, 'r'); };
    endless.chunkDelayMs = 5;
    server.route(QStringLiteral("/live.mp3"), endless);
    RadioStore store(world.environment());
    const QString folder = xdg.musicDir() + QStringLiteral("/Quillbrassa Recordings");
    const auto recordings = [&] { return QDir(folder).entryList(QDir::Files); };

    // A title alone is not enough: the station is empty here.
    RadioStoreTestAccess::onAir(store, std::nullopt, std::nullopt, QStringLiteral("Nothing"));
    store.toggleRecording();
    EXPECT_FALSE(store.recorder()->isRecording()) << "no station, no recording";

    RadioStation station
        = statefiles::station(QStringLiteral("Kanal"), server.url(QStringLiteral("/live.mp3")).toString());
    station.codec = QStringLiteral("MP3");
    RadioStoreTestAccess::onAir(store, station, QStringLiteral("Artist"), QStringLiteral("Song"));
    store.toggleRecording();
    ASSERT_TRUE(store.recorder()->isRecording());
    // More than 4096 bytes takes at least three chunks of 2048.
    ASSERT_TRUE(waitFor([&] { return store.recorder()->bytesRecorded() > 4096; }));

    // The title changes in mid-recording; the name checked below still says Song.
    RadioStoreTestAccess::onAir(store, station, QStringLiteral("Other"), QStringLiteral("Later"));
    store.toggleRecording();
    EXPECT_FALSE(store.recorder()->isRecording());
    ASSERT_EQ(recordings().size(), 1);
    EXPECT_TRUE(recordings().first().startsWith(QStringLiteral("Kanal \u2014 Artist \u2014 Song (")))
        << recordings().first().toStdString();
    EXPECT_TRUE(recordings().first().endsWith(QStringLiteral(".mp3")));
    world.settle();
}

} // namespace
