/*
 * Plays real streams from a local Icecast server through the complete store and checks the route
 * chosen, the titles, the cover art, pausing and reconnecting. Each test starts the mounts it
 * needs, calls play() and waits for the playing state, since everything after that call happens
 * while events run. Every state change is collected in a list, so a test can also check states
 * that passed between two looks. Listener counts on the server show whether a connection is really
 * held or let go.
 */
#include "support/StateFiles.h"
#include "support/FakeMediaControls.h"
#include "support/IcecastFixture.h"
#include "support/MediaFiles.h"
#include "support/NullSink.h"
#include "support/QtPrinters.h"
#include "support/ScriptedCatalogue.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include "store/RadioStore.h"

#include <gtest/gtest.h>

namespace {

using testsupport::IcecastServer;
using testsupport::ScriptedCatalogue;
using testsupport::spin;
using testsupport::waitFor;
using State = RadioPlaybackState;
using Route = RadioPlayer::Route;

// The store with its real decoder and GStreamer player, playing Icecast mounts into a null sink of its own; album
// art comes from a scripted catalogue, reconnect attempts follow each other every 300 ms.
class StoreWithIcecast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first so that nothing is started without sound. Skipping leaves SetUp at once with
        // no store made; TearDown still runs, and resetting an empty pointer does nothing.
        if (!sink.isValid())
            GTEST_SKIP() << "no sound server (scripts/services starts one)";
        ASSERT_TRUE(icecast.start()) << icecast.errorString().toStdString();
        RadioStore::Environment environment;
        environment.catalogueURL = catalogue.baseURL();
        // Ignores the attempt number, so the waits in the tests can be measured in attempts: 1500
        // ms is room for five.
        environment.player.reconnectDelay = [](qint64) { return std::chrono::milliseconds(300); };
        environment.mediaControls = testsupport::FakeMediaControls::factory(&controls);
        // Has to be in place before the store is made on the next line, as the store starts from
        // the saved library.
        statefiles::write(xdg, QStringLiteral("Stations.json"), "[]");
        store = std::make_unique<RadioStore>(environment);
        QObject::connect(store.get(), &RadioStore::stateChanged, [this] { states.append(store->state()); });
    }

    void TearDown() override
    {
        // The store goes first, while `states` still exists: that list is declared after the store
        // and would otherwise be destroyed before it, with the signal still connected. The waits
        // then let the catalogue's connections close and remaining events run.
        store.reset();
        waitFor([&] { return catalogue.server().openConnections() == 0; });
        spin(50);
    }

    RadioStation station(const QString &name, const QUrl &url, const QStringList &fallbacks = {})
    {
        RadioStation s = statefiles::station(name, url.toString());
        s.fallbackURLs = fallbacks;
        return s;
    }

    // Looks at the current state, so it returns at once if an earlier station is still playing.
    // After switching stations, wait for another state first.
    bool waitPlaying(int timeoutMs = 20000)
    {
        return waitFor([&] { return store->state() == State::playing(); }, timeoutMs);
    }

    testsupport::NullSink sink {QStringLiteral("qb_store_icecast")};
    testsupport::TempXdg xdg;
    IcecastServer icecast;
    ScriptedCatalogue catalogue;
    // Becomes null by itself when the store deletes its media controls.
    QPointer<testsupport::FakeMediaControls> controls;
    std::unique_ptr<RadioStore> store;
    QList<State> states;
};

TEST_F(StoreWithIcecast, AnMp3MountPlaysThroughTheDecoderAndItsTitlesBringArtistCoverAndHistory)
{
    const QString mount = QStringLiteral("/radio.mp3");
    // The stream title is one text, "artist - song", and the store is expected to split it into
    // the two parts checked below.
    ASSERT_TRUE(icecast.startSource({mount, IcecastServer::Codec::Mp3, "First Artist - First Song"}));
    store->play(station(QStringLiteral("Tone FM"), icecast.url(mount)));
    ASSERT_TRUE(waitPlaying());
    EXPECT_EQ(store->player()->route(), Route::decoder);
    ASSERT_TRUE(waitFor([&] { return store->liveSongTitle() == QStringLiteral("First Song"); }, 15000));
    EXPECT_EQ(store->liveArtist(), QStringLiteral("First Artist"));

    ASSERT_TRUE(icecast.setTitle(mount, "Second Artist - Second Song"));
    ASSERT_TRUE(waitFor([&] { return store->liveSongTitle() == QStringLiteral("Second Song"); }, 15000));
    // Waited for separately, because the history entry need not appear at the same moment as the
    // live title. The newest entry comes first.
    ASSERT_TRUE(waitFor([&] { return store->history().first().songTitle == QStringLiteral("Second Song"); }));
    EXPECT_EQ(store->history().first().artist, QStringLiteral("Second Artist"));
    EXPECT_EQ(store->history().first().stationName, QStringLiteral("Tone FM"));
    EXPECT_EQ(store->history().first().artworkURL, store->currentArtworkURL());
    // The scripted cover is tied to its search text, so this shows that the art belongs to the
    // second title and is not left over from the first.
    EXPECT_TRUE(ScriptedCatalogue::shows(store->currentArtwork(), QStringLiteral("Second Artist Second Song")));
    EXPECT_EQ(controls->last().title, QStringLiteral("Second Song"));
    EXPECT_TRUE(controls->last().artworkFile.has_value());

    // Paused, the decoder lets go of the mount and nothing asks for it again.
    store->togglePlay();
    EXPECT_EQ(store->state(), State::paused());
    ASSERT_TRUE(waitFor([&] { return icecast.listeners(mount) == 0; }, 10000));
    // Three seconds cover ten reconnect delays, so an attempt made in spite of the pause would
    // show up as a listener.
    spin(3000);
    EXPECT_EQ(icecast.listeners(mount), 0);
    EXPECT_EQ(store->state(), State::paused());
}

TEST_F(StoreWithIcecast, AnOpusMountPlaysOnTheSystemPlayerAndPausedItAsksForNothingNew)
{
    const QString mount = QStringLiteral("/radio.opus");
    ASSERT_TRUE(icecast.startSource({mount, IcecastServer::Codec::Opus, "Band - Tune"}));
    store->play(station(QStringLiteral("Opus FM"), icecast.url(mount)));
    ASSERT_TRUE(waitPlaying());
    // The codec decides the route: the MP3 mount goes through the decoder, while Opus goes to the
    // system player.
    EXPECT_EQ(store->player()->route(), Route::systemPlayer);
    ASSERT_TRUE(waitFor([&] { return store->liveSongTitle() == QStringLiteral("Tune"); }, 15000));
    EXPECT_EQ(store->liveArtist(), QStringLiteral("Band"));
    EXPECT_EQ(icecast.listeners(mount), 1);

    store->togglePlay();
    EXPECT_EQ(store->state(), State::paused());
    spin(3000);
    // Unlike the decoder, the system player may keep its connection while paused, so one listener
    // is allowed, but not a second.
    EXPECT_LE(icecast.listeners(mount), 1);
    EXPECT_EQ(store->state(), State::paused());
    // The last recorded change must be the pause itself, so no reconnecting state followed during
    // the wait.
    EXPECT_EQ(states.last(), State::paused());

    store->togglePlay();
    ASSERT_TRUE(waitPlaying()) << "the paused item goes on";
    EXPECT_EQ(store->player()->route(), Route::systemPlayer);
}

TEST_F(StoreWithIcecast, AServerKilledAndStartedAgainGivesReconnectingThenPlayingAgain)
{
    const QString primary = QStringLiteral("/radio.mp3");
    const QString backup = QStringLiteral("/backup.mp3");
    ASSERT_TRUE(icecast.startSource({primary, IcecastServer::Codec::Mp3, "Main - Song"}));
    ASSERT_TRUE(icecast.startSource({backup, IcecastServer::Codec::Mp3, "Backup - Song"}));
    // The backup mount is handed over as a fallback, so attempts may reach either of the two
    // mounts.
    store->play(station(QStringLiteral("Tone FM"), icecast.url(primary), {icecast.url(backup).toString()}));
    ASSERT_TRUE(waitPlaying());
    ASSERT_EQ(store->player()->route(), Route::decoder);

    icecast.stop();
    // Searches the recorded states, because the first attempt may already have given way to the
    // next when the current state is looked at.
    ASSERT_TRUE(waitFor([&] { return states.contains(State::reconnecting(1)); }, 20000));
    // Leaves time for several failed attempts while the server is down; none may be taken for
    // playing.
    spin(1500);
    EXPECT_NE(store->state(), State::playing());
    ASSERT_TRUE(icecast.start()) << icecast.errorString().toStdString();
    // Both mounts must be live again before the wait for sound, so that its 30 seconds are not
    // spent on sources still connecting.
    ASSERT_TRUE(icecast.waitUntilLive(primary) && icecast.waitUntilLive(backup));
    ASSERT_TRUE(waitPlaying(30000));
    EXPECT_EQ(store->player()->route(), Route::systemPlayer) << "attempts use the system player";
    EXPECT_EQ(store->player()->currentURL(), icecast.url(primary)) << "the primary stays the primary";
    // Either mount may be the one that sounds, so the sum is checked: exactly one connection, with
    // none left over from earlier attempts.
    EXPECT_EQ(icecast.listeners(primary) + icecast.listeners(backup), 1);
    for (const State &s : states)
        EXPECT_NE(s.kind, State::Kind::failed) << "no failure is shown while sound is wanted";
}

TEST_F(StoreWithIcecast, APlaylistWhoseFirstEntryIsFlacPlaysOnTheSystemPlayerAndOfTwoQuickPlaysOnlyTheSecondStarts)
{
    const QString mount = QStringLiteral("/radio.mp3");
    ASSERT_TRUE(icecast.startSource({mount, IcecastServer::Codec::Mp3, "Main - Song"}));
    testsupport::TestHttpServer files;
    const QByteArray flac = testsupport::flacTone(20.0);
    ASSERT_FALSE(flac.isEmpty());
    // The FLAC file comes first and the MP3 mount second, so the route shows which entry was
    // taken: system player for the first, decoder for the second.
    const QByteArray pls = "[playlist]\nNumberOfEntries=2\nFile1=" + files.url(QStringLiteral("/tone.flac")).toEncoded()
        + "\nFile2=" + icecast.url(mount).toEncoded() + "\n";
    files.setHandler([&](const testsupport::TestHttpServer::Request &request) {
        if (request.path == QLatin1String("/list.pls")) {
            auto answer = testsupport::TestHttpServer::Response::ok(pls, "audio/x-scpls");
            // Holds the playlist back for 200 ms, so the second play() arrives while the first is
            // still waiting for it.
            answer.headDelayMs = 200;
            return answer;
        }
        return testsupport::rangedFile(request, flac, "audio/flac");
    });
    const RadioStation playlist = station(QStringLiteral("Lossless"), files.url(QStringLiteral("/list.pls")));

    store->play(playlist);
    store->play(station(QStringLiteral("Tone FM"), icecast.url(mount)));
    ASSERT_TRUE(waitPlaying());
    EXPECT_EQ(store->player()->route(), Route::decoder);
    // Well past the 200 ms delay, so the late playlist has had time to arrive; it must not start
    // its FLAC entry over the station chosen afterwards.
    spin(1000);
    EXPECT_EQ(files.requestCount(QStringLiteral("/tone.flac")), 0) << "the first play started nothing";
    EXPECT_EQ(store->current()->name, QStringLiteral("Tone FM"));

    store->play(playlist);
    // The store is still playing Tone FM here. Without first seeing the connecting state,
    // waitPlaying() would succeed on the old station.
    ASSERT_TRUE(waitFor([&] { return store->state() == State::connecting(); }));
    ASSERT_TRUE(waitPlaying());
    EXPECT_EQ(store->player()->route(), Route::systemPlayer);
    EXPECT_GE(files.requestCount(QStringLiteral("/tone.flac")), 1);
    ASSERT_TRUE(waitFor([&] { return icecast.listeners(mount) == 0; }, 10000)) << "the decoder let go";
}

} // namespace
