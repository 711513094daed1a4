/*
 * Drives the radio player through its states with fakes on its edges and a real loopback server
 * for the streams the decoder fetches. A test calls play, pause or resume, then acts as the system
 * player by reporting playing, waiting, stall, failure or end, and checks the published state and
 * the address of the next start. Attempts are started asynchronously, so tests note how many
 * system players exist, cause the break, and wait for one more. The reconnect delay is read at
 * each break, which lets a test change it midway.
 */
#include "support/CapturingAudioOutput.h"
#include "support/FakeNetworkWatch.h"
#include "support/FakeSystemStreamPlayer.h"
#include "support/MediaFiles.h"
#include "support/QtPrinters.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include "audio/AudioStudioController.h"
#include "engine/RadioPlayer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using testsupport::FakeSystemStreamPlayer;
using testsupport::spin;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Response = TestHttpServer::Response;
using State = RadioPlaybackState;
using TimeControl = SystemStreamPlayer::TimeControl;
using namespace std::chrono_literals;

// A player with fake system players, a fake network watch, a capturing sound output for the decoder and reconnect
// delays of a few milliseconds (or what the test sets).
class RadioPlayerTest : public ::testing::Test
{
protected:
    // Both routes carry the same sound and differ in the stream title and in having an extension
    // or not. The states are recorded from here on, so a test interested in one step clears the
    // list first.
    RadioPlayerTest()
    {
        const QByteArray audio = testsupport::mp3Tone(2.0);
        server.route(QStringLiteral("/live.mp3"), Response::icyStream(audio, 16000, [](qint64) { return "A - B"; }));
        server.route(QStringLiteral("/live"), Response::icyStream(audio, 16000, [](qint64) { return ""; }));
        QObject::connect(&player, &RadioPlayer::stateChanged, [this] { states.append(player.state()); });
    }

    RadioPlayer::Options options()
    {
        RadioPlayer::Options o;
        o.decoderOutput = testsupport::CapturingAudioOutput::factory(capture);
        o.systemPlayer = FakeSystemStreamPlayer::factory(&made);
        o.networkWatch = testsupport::FakeNetworkWatch::factory(&watch);
        // Called when a break is handled, so it reads the delay set at that moment and records the
        // attempt number that the player passed.
        o.reconnectDelay = [this](qint64 attempt) {
            attempts.append(attempt);
            return delay;
        };
        return o;
    }

    QUrl url(const char *path) const { return server.url(QString::fromLatin1(path)); }
    FakeSystemStreamPlayer *latest() const { return made.isEmpty() ? nullptr : made.last().data(); }
    // Gives an empty URL while the newest player has not been started, so it can be polled without
    // further checks.
    QUrl latestURL() const { return latest() && latest()->started ? latest()->started->url : QUrl(); }

    // Plays a live address that goes to the system player and lets it report playing.
    void playLive(const char *path, const QList<QUrl> &fallbacks = {})
    {
        // A fatal assertion in this helper returns from the helper and not from the test that
        // called it.
        player.play(url(path), 0.5f, 0, true, fallbacks);
        ASSERT_TRUE(waitFor([&] { return latest() != nullptr; }));
        latest()->reportTimeControl(TimeControl::Playing);
        ASSERT_EQ(player.state(), State::playing());
    }

    // Waits for the attempt that follows a break to start its system player.
    bool waitForAttempt(qsizetype playersBefore)
    {
        // The count must be taken before the break is reported: with a delay of 5 ms the new
        // player could otherwise already be included. Being made is not enough, since tests read
        // what it was started with.
        return waitFor([&] { return made.size() > playersBefore && latest() && latest()->started; });
    }

    std::shared_ptr<testsupport::CaptureRecord> capture = std::make_shared<testsupport::CaptureRecord>();
    // Grows with each system player made. The entry of a destroyed player stays in place as null,
    // so the size counts the starts over the whole test and old entries can be checked for being
    // gone.
    QList<QPointer<FakeSystemStreamPlayer>> made;
    QPointer<testsupport::FakeNetworkWatch> watch;
    QList<qint64> attempts;
    std::chrono::milliseconds delay = 5ms;
    TestHttpServer server;
    // Must stay below the members above it: options() runs in this initializer and passes on
    // capture and the addresses of made and watch.
    RadioPlayer player {options()};
    QList<State> states;
};

// Live streams go to the decoder if they end in .mp3 or have no extension; the other live formats
// listed go to the system player, in either letter case. An episode goes there even as .mp3, so
// the extension alone does not settle the choice.
TEST_F(RadioPlayerTest, StreamChoiceFollowsTheLowerCasedExtension)
{
    struct Case
    {
        const char *path;
        bool live;
        RadioPlayer::Route route;
    };
    const Case cases[] = {
        {"/live.mp3", true, RadioPlayer::Route::decoder},
        {"/live", true, RadioPlayer::Route::decoder},
        {"/a.m3u8", true, RadioPlayer::Route::systemPlayer},
        {"/a.ogg", true, RadioPlayer::Route::systemPlayer},
        {"/a.OGG", true, RadioPlayer::Route::systemPlayer},
        {"/a.opus", true, RadioPlayer::Route::systemPlayer},
        {"/a.flac", true, RadioPlayer::Route::systemPlayer},
        {"/episode.mp3", false, RadioPlayer::Route::systemPlayer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const qsizetype before = made.size();
        // Leaves just the states of this round, so the first entry must be the connecting that
        // play publishes.
        states.clear();
        player.play(url(c.path), 0.5f, 0, c.live, {});
        ASSERT_EQ(states.value(0), State::connecting());
        EXPECT_EQ(player.liveRawTitle(), std::nullopt);
        if (c.route == RadioPlayer::Route::decoder) {
            // This route fetches and decodes real audio, hence the longer limit; the fake system
            // player needs none of that.
            ASSERT_TRUE(waitFor([&] { return player.state() == State::playing(); }, 10000));
            EXPECT_EQ(made.size(), before);
        } else {
            ASSERT_TRUE(waitFor([&] { return made.size() == before + 1; }));
            EXPECT_EQ(latestURL(), url(c.path));
        }
        EXPECT_EQ(player.route(), c.route);
        for (qsizetype i = 0; i < before; ++i)
            EXPECT_TRUE(made[i].isNull()) << "the previous system player is gone";
    }
    // The decoder's title reaches the player's raw title.
    player.play(url("/live.mp3"), 0.5f, 0, true, {});
    ASSERT_TRUE(waitFor([&] { return player.liveRawTitle() == QStringLiteral("A - B"); }, 10000));
}

TEST_F(RadioPlayerTest, APlaylistIsResolvedFirstAndOnlyTheLaterOfTwoQuickPlaysStarts)
{
    // The first entry needs the system player and the second would suit the decoder, so the player
    // made below shows both which entry was taken and that the choice follows the entry, not the
    // .pls address.
    const QByteArray pls
        = "[playlist]\nFile1=" + url("/stream.flac").toEncoded() + "\nFile2=" + url("/live.mp3").toEncoded() + "\n";
    Response slow = Response::ok(pls, "audio/x-scpls");
    slow.headDelayMs = 300;
    server.route(QStringLiteral("/slow.pls"), slow);
    server.route(QStringLiteral("/list.pls"), Response::ok(pls, "audio/x-scpls"));

    player.play(url("/list.pls"), 0.5f, 0, true, {});
    ASSERT_TRUE(waitFor([&] { return latest() != nullptr; }));
    EXPECT_EQ(latestURL(), url("/stream.flac")) << "the choice is made on the resolved address";

    player.play(url("/slow.pls"), 0.5f, 0, true, {});
    // Comes while the slow playlist is still 300 ms from its answer. That answer belongs to a play
    // that has been replaced and must not start anything when it arrives.
    player.play(url("/a.ogg"), 0.5f, 0, true, {});
    // Twice the delay of the slow answer, so a late start would be seen in the count: one player
    // from the first list and one for /a.ogg.
    spin(600);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(latestURL(), url("/a.ogg"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/stream.flac")), 0);
}

TEST_F(RadioPlayerTest, BreaksRotateThroughTheFallbacksThenThePrimaryWithGrowingDelays)
{
    const QList<QUrl> fallbacks {url("/f0.ogg"), url("/f1.ogg")};
    playLive("/primary.ogg", fallbacks);
    const QList<QUrl> expected {
        fallbacks[0], fallbacks[1], url("/primary.ogg"), fallbacks[0], fallbacks[1], url("/primary.ogg")};
    // n is the attempt number, hence the start at 1. No attempt reports playing within the loop,
    // and this is why the number keeps growing. Odd rounds break with a failure and even ones with
    // a stall, as both must lead to the same rotation.
    for (qsizetype n = 1; n <= expected.size(); ++n) {
        const qsizetype before = made.size();
        if (n % 2)
            latest()->reportFailure(QStringLiteral("gone"));
        else
            latest()->reportStall();
        // The state changes as soon as the break is reported, before the delay has passed and
        // before a new player exists.
        EXPECT_EQ(player.state(), State::reconnecting(n));
        ASSERT_TRUE(waitForAttempt(before));
        EXPECT_EQ(latestURL(), expected[n - 1]) << "attempt " << n;
        EXPECT_EQ(latest()->started->startAt, 0.0);
        // Waiting for data keeps the attempt's number on show.
        latest()->reportTimeControl(TimeControl::Waiting);
        EXPECT_EQ(player.state(), State::reconnecting(n));
    }
    EXPECT_EQ(attempts, (QList<qint64> {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(player.currentURL(), url("/primary.ogg"));

    latest()->reportTimeControl(TimeControl::Playing);
    EXPECT_EQ(player.state(), State::playing());

    // The fixture replaces the delays, so the standard ones are checked directly. They double from
    // 2 seconds and stop at 15, where the fourth step would have reached 16.
    QList<qint64> seconds;
    for (qint64 n = 1; n <= 6; ++n)
        seconds.append(
            std::chrono::duration_cast<std::chrono::seconds>(RadioPlayer::standardReconnectDelay(n)).count());
    EXPECT_EQ(seconds, (QList<qint64> {2, 4, 8, 15, 15, 15}));
}

TEST_F(RadioPlayerTest, AStallThatHealsWithinTheDelayCancelsTheAttemptAndTheRotationGoesOn)
{
    // Long enough for the recovery to be reported before the attempt is due.
    delay = 300ms;
    const QList<QUrl> fallbacks {url("/f0.ogg"), url("/f1.ogg")};
    playLive("/primary.ogg", fallbacks);
    latest()->reportTimeControl(TimeControl::Waiting);
    EXPECT_EQ(player.state(), State::connecting());
    latest()->reportStall();
    EXPECT_EQ(player.state(), State::reconnecting(1));
    latest()->reportTimeControl(TimeControl::Playing);
    EXPECT_EQ(player.state(), State::playing());
    // Waits beyond the 300 ms after which the cancelled attempt would have run.
    spin(500);
    EXPECT_EQ(made.size(), 1) << "the cancelled attempt started nothing";

    delay = 5ms;
    latest()->reportFailure();
    EXPECT_EQ(player.state(), State::reconnecting(1)) << "the counter went back to 0";
    ASSERT_TRUE(waitForAttempt(1));
    // The first break had already claimed f0, even though its attempt did not start. Recovery sets
    // the attempt number back to 1 for the next break but leaves the place in the rotation, so f1
    // follows.
    EXPECT_EQ(latestURL(), fallbacks[1]) << "the next break takes the next address";
}

TEST_F(RadioPlayerTest, PauseWhileResolvingStartsNothingAndResumeStartsAfresh)
{
    // The comma expression pauses first and then looks at the recorded states.
    EXPECT_TRUE((player.pause(), states.isEmpty())) << "pause in idle publishes nothing";
    Response slow = Response::ok("[playlist]\nFile1=" + url("/s.flac").toEncoded() + "\n", "audio/x-scpls");
    slow.headDelayMs = 300;
    server.route(QStringLiteral("/slow.pls"), slow);

    player.play(url("/slow.pls"), 0.5f, 0, true, {url("/f0.ogg")});
    player.pause();
    EXPECT_EQ(player.state(), State::paused());
    // The playlist answer comes after 300 ms, so by now it has arrived and must have been ignored.
    spin(600);
    EXPECT_TRUE(made.isEmpty());

    // No system player exists yet that could continue, so resume has to go through the whole start
    // again, with the volume given here and not the 0.5 from play.
    player.resume(0.4f);
    EXPECT_EQ(player.state(), State::connecting());
    ASSERT_TRUE(waitFor([&] { return latest() != nullptr; }));
    EXPECT_EQ(latestURL(), url("/s.flac"));
    EXPECT_EQ(latest()->started->volume, 0.4f);
    latest()->reportFailure();
    ASSERT_TRUE(waitForAttempt(1));
    EXPECT_EQ(latestURL(), url("/f0.ogg")) << "the restart kept the station's fallbacks";
}

TEST_F(RadioPlayerTest, APausedItemThatFailsShowsFailedAndResumeBuildsItAgain)
{
    // The second round reports a failure without text, for which the player puts its own
    // itemFailedText on show.
    for (const QString &text : {QStringLiteral("Not Found"), QString()}) {
        playLive("/a.ogg");
        player.pause();
        EXPECT_EQ(latest()->pauseCalls, 1);
        EXPECT_EQ(player.state(), State::paused());
        latest()->reportTimeControl(TimeControl::Waiting);
        EXPECT_EQ(player.state(), State::connecting()) << "waiting outside an attempt reads as connecting";
        // The listener has paused, so a failure of this live stream ends in failed and does not
        // set off a reconnect.
        latest()->reportFailure(text);
        EXPECT_EQ(player.state(), State::failed(text.isEmpty() ? RadioPlayer::itemFailedText : text));
        player.pause();
        EXPECT_EQ(player.state(), State::paused()) << "pause from failed";
    }
    const qsizetype before = made.size();
    // The failed item cannot go on playing, so resume makes a new system player for the same
    // address.
    player.resume(0.5f);
    ASSERT_TRUE(waitFor([&] { return made.size() == before + 1; }));
    EXPECT_EQ(latestURL(), url("/a.ogg"));
}

TEST_F(RadioPlayerTest, ALiveEndReconnectsWhileAnEpisodeEndPausesAtItsStart)
{
    playLive("/a.ogg");
    // A live stream has no natural end, so an end report is handled as a break.
    latest()->reportEnd();
    EXPECT_EQ(player.state(), State::reconnecting(1));
    ASSERT_TRUE(waitForAttempt(1));

    QSignalSpy ended(&player, &RadioPlayer::episodeEnded);
    player.play(url("/episode.mp3"), 0.5f, 125.0, false, {});
    ASSERT_TRUE(waitFor([&] { return latestURL() == url("/episode.mp3"); }));
    EXPECT_EQ(latest()->started->startAt, 125.0);
    latest()->reportTimeControl(TimeControl::Playing);
    latest()->reportEnd();
    // An episode that has run out stays loaded: it is paused once and moved to 0, ready to be
    // played again from the beginning, and the signal tells listeners once.
    EXPECT_EQ(player.state(), State::paused());
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(latest()->pauseCalls, 1);
    EXPECT_EQ(latest()->seeks, QList<double> {0.0});
    spin(50);
    // The three are the first live player, its reconnect and the episode. The 50 ms wait is ten
    // times the reconnect delay.
    EXPECT_EQ(made.size(), 3) << "no reconnect for an episode";
}

TEST_F(RadioPlayerTest, NetworkLossReconnectsAndRegainRestartsTheStreamAsItWasStarted)
{
    const QList<QUrl> fallbacks {url("/f0.ogg")};
    // Far longer than the wait allows, so the new start below can only come from the network's
    // return and not from the timer.
    delay = 10s;
    playLive("/a.ogg", fallbacks);
    watch->report(false);
    EXPECT_EQ(player.state(), State::reconnecting(1));
    watch->report(true);
    EXPECT_EQ(player.state(), State::connecting());
    ASSERT_TRUE(waitForAttempt(1));
    // The regained stream starts at its primary address, not at the fallback that a normal attempt
    // would take.
    EXPECT_EQ(latestURL(), url("/a.ogg"));
    delay = 5ms;
    latest()->reportFailure();
    EXPECT_EQ(player.state(), State::reconnecting(1)) << "the regain set the counter back";
    ASSERT_TRUE(waitForAttempt(2));
    EXPECT_EQ(latestURL(), fallbacks[0]) << "the fallbacks stay with the regained stream";

    // An episode comes back as an episode where it was.
    player.play(url("/talk.mp3"), 0.5f, 60.0, false, {});
    ASSERT_TRUE(waitFor([&] { return latestURL() == url("/talk.mp3"); }));
    latest()->reportTimeControl(TimeControl::Playing);
    // Differs from the 60 seconds passed to play, so the check on startAt shows whether the
    // current position or the original one is used.
    latest()->currentPosition = 300.0;
    EXPECT_EQ(player.elapsedSeconds(), 300.0);
    const qsizetype before = made.size();
    // Was lowered to 5 ms above; raised again so that the timer cannot start the episode before
    // the network does.
    delay = 10s;
    watch->report(false);
    watch->report(true);
    ASSERT_TRUE(waitForAttempt(before));
    EXPECT_EQ(latestURL(), url("/talk.mp3"));
    EXPECT_EQ(latest()->started->startAt, 300.0);
    EXPECT_FALSE(player.isLiveStream());
    EXPECT_EQ(player.route(), RadioPlayer::Route::systemPlayer);

    // While paused the network changes nothing.
    player.pause();
    states.clear();
    watch->report(false);
    watch->report(true);
    spin(50);
    EXPECT_TRUE(states.isEmpty());
    // The one player beyond the earlier count is the episode's restart; the network changes during
    // the pause added none.
    EXPECT_EQ(made.size(), before + 1);
}

TEST_F(RadioPlayerTest, VolumeReachesWhatPlaysAndTheDecoderFallbackStartsAtIt)
{
    // The address has no extension, which sends it to the decoder, but the body is Opus in Ogg.
    // The decoder finds this out after the start and hands the stream over to the system player.
    server.route(QStringLiteral("/disguised"),
        Response::icyStream(
            testsupport::opusTone(1.0), 16000, [](qint64) { return ""; }, "audio/ogg"));
    player.play(url("/disguised"), 0.5f, 0, true, {});
    EXPECT_EQ(player.route(), RadioPlayer::Route::decoder);
    // Set while the decoder still has the stream, so the system player made later has to take over
    // 0.25 and not the 0.5 given to play.
    player.applyVolume(0.25f);
    ASSERT_TRUE(waitFor([&] { return latest() != nullptr; }, 10000)) << "the decoder asked to fall back";
    EXPECT_EQ(latestURL(), url("/disguised"));
    EXPECT_EQ(latest()->started->volume, 0.25f);
    EXPECT_EQ(player.state(), State::connecting()) << "until the system player plays";
    player.applyVolume(0.6f);
    EXPECT_EQ(latest()->currentVolume, 0.6f);
    EXPECT_EQ(player.currentVolume(), 0.6f);
    latest()->reportTimeControl(TimeControl::Playing);
    EXPECT_EQ(player.state(), State::playing());
    EXPECT_EQ(player.route(), RadioPlayer::Route::systemPlayer);
}

// While no view shows the visualizer the decoder analyses nothing and the studio hears of nothing.
TEST_F(RadioPlayerTest, LiveAnalysisReachesTheStudioOnlyWhileAViewAsksForIt)
{
    testsupport::TempXdg xdg;
    AudioStudioController studio;
    player.setStudio(&studio);
    int updates = 0;
    // Adds 1 for a signal that finds the analysis active and 0 otherwise, so the signal for
    // switching it off does not raise the count.
    QObject::connect(
        &studio, &AudioStudioController::isRealFFTActiveChanged, [&] { updates += studio.isRealFFTActive(); });
    player.play(url("/live.mp3"), 0.5f, 0, true, {});
    ASSERT_TRUE(waitFor([&] { return player.state() == State::playing(); }, 10000));
    // Gives sound that is already playing half a second to produce analysis data, which without a
    // demand must not happen.
    spin(500);
    EXPECT_EQ(updates, 0);

    studio.addAnalysisDemand();
    ASSERT_TRUE(waitFor([&] { return updates > 0; }, 5000));
    EXPECT_TRUE(studio.isRealFFTActive());
    EXPECT_GT(studio.vuLeft(), 0.0f);

    // Takes effect at once, without waiting for the decoder; the pause after it then shows that no
    // late result switches the analysis on again.
    studio.removeAnalysisDemand();
    EXPECT_FALSE(studio.isRealFFTActive());
    const int seen = updates;
    spin(300);
    EXPECT_EQ(updates, seen);
    EXPECT_FALSE(studio.isRealFFTActive());
}

TEST_F(RadioPlayerTest, ADecoderStreamThatBreaksGoesOnOnTheSystemPlayerWithoutLiveAnalysis)
{
    testsupport::TempXdg xdg;
    AudioStudioController studio;
    player.setStudio(&studio);
    Response dropping = Response::icyStream(testsupport::mp3Tone(2.0), 16000, [](qint64) { return ""; });
    // Lets enough through for the stream to be heard before the connection breaks.
    dropping.dropAfterBytes = 200000;
    server.route(QStringLiteral("/drops.mp3"), dropping);
    player.play(url("/drops.mp3"), 0.5f, 0, true, {});
    ASSERT_TRUE(waitFor([&] { return player.state() == State::playing(); }, 10000));
    // This state can be polled despite the short delay: the new system player reports nothing by
    // itself, so the attempt number stays on show.
    ASSERT_TRUE(waitFor([&] { return player.state() == State::reconnecting(1); }, 10000));
    // Zero, because the decoder played first and no system player has been made yet.
    ASSERT_TRUE(waitForAttempt(0));
    EXPECT_EQ(latestURL(), url("/drops.mp3"));
    // By its extension this live address would go to the decoder; after a break there the stream
    // moves to the system player and keeps its address, as no fallbacks were given.
    EXPECT_EQ(player.route(), RadioPlayer::Route::systemPlayer);
    EXPECT_FALSE(studio.isRealFFTActive());
    // The spectrum must hold a zero for each band and not the last picture from the decoder.
    EXPECT_EQ(studio.spectrum(), QList<float>(AudioStudioController::spectrumBandCount, 0.0f));
}

} // namespace
