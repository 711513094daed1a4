/*
 * Drives a store through playback, sleep timer and alarm scenarios without waiting for real time.
 * Each test saves its state files or preferences, calls store() to build the store on first use,
 * then moves the fixture's clock with tick(), which passes the new time straight to the store.
 * Sound goes to fake players held by the playback world; a test reports them as playing through
 * playing() and then reads the volume, position or pause count they were given. The fake power
 * assertion counts how often an armed alarm takes and releases it.
 */
#include "support/FakePowerAssertion.h"
#include "support/StateFiles.h"
#include "support/PlaybackWorld.h"
#include "support/StoreAccess.h"
#include "support/TempXdg.h"
#include "support/Wait.h"

#include "base/JsonSupport.h"
#include "platform/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using testsupport::PlaybackWorld;
using testsupport::waitFor;
using TimeControl = SystemStreamPlayer::TimeControl;

// A store on a clock the test turns by hand: no timer runs, `clock` is the time, the ramp steps take 2 ms.
class StoreClock : public ::testing::Test
{
protected:
    StoreClock()
    {
        statefiles::write(xdg, QStringLiteral("Stations.json"), statefiles::stationsJson({alpha, bravo}));
    }

    // Built on the first call, so whatever a test writes to the state files or preferences before
    // that call is what the store loads at start-up.
    RadioStore &store()
    {
        if (!m_store) {
            RadioStore::Environment environment = world.environment();
            // The lambda reads the member at each call, so a later change to `clock` is seen by
            // the store without telling it.
            environment.clock.now = [this] { return clock; };
            environment.clock.tickInterval = std::chrono::milliseconds(0);
            environment.clock.alarmRampStep = std::chrono::milliseconds(2);
            environment.clock.powerAssertion = testsupport::FakePowerAssertion::factory(power);
            m_store = std::make_unique<RadioStore>(environment);
        }
        return *m_store;
    }

    // Makes one jump and one call, not one call per second: tick(57) shows the store a single tick
    // 57 seconds later. Tests that need every second in between must loop.
    void tick(qint64 seconds = 1)
    {
        clock = clock.addSecs(seconds);
        store().handleClockTick(clock);
    }

    // Reports the newest fake player as playing and returns it, or returns null when none has been
    // made. Call it after each new play, since an earlier pointer may belong to a replaced player.
    testsupport::FakeSystemStreamPlayer *playing()
    {
        auto *player = world.latest();
        if (player)
            player->reportTimeControl(TimeControl::Playing);
        return player;
    }

    void TearDown() override { world.settle(); }

    testsupport::TempXdg xdg;
    PlaybackWorld world;
    // Ogg streams go to the fake system players.
    RadioStation alpha = statefiles::station(QStringLiteral("Alpha"), QStringLiteral("http://127.0.0.1:1/alpha.ogg"));
    RadioStation bravo = statefiles::station(QStringLiteral("Bravo"), QStringLiteral("http://127.0.0.1:1/bravo.ogg"));
    // Two minutes before the 07:30 the alarm tests use, so tick(120) lands exactly on the alarm
    // minute.
    QDateTime clock = QDateTime(QDate(2026, 12, 19), QTime(7, 28, 0));
    std::shared_ptr<testsupport::FakePowerAssertion::Record> power
        = std::make_shared<testsupport::FakePowerAssertion::Record>();
    // The references point into the record that `power` owns, so `power` must stay declared above
    // them. The fixture's share also keeps the counts readable after the store is gone.
    int &takes = power->takes;
    int &releases = power->releases;
    std::unique_ptr<RadioStore> m_store;
};

TEST_F(StoreClock, AnEpisodePositionIsSavedOnEveryFifthSecond)
{
    PodcastEpisode episode;
    episode.showTitle = QStringLiteral("Show");
    episode.title = QStringLiteral("One");
    episode.audioURL = QStringLiteral("http://127.0.0.1:1/One.mp3");
    episode.durationSeconds = 600;
    store().playEpisode(episode);
    auto *player = playing();
    ASSERT_TRUE(player);
    // An infinite length must not replace the 600 seconds given with the episode.
    player->currentDuration = std::numeric_limits<double>::infinity();

    const auto saved = [&] {
        RadioStoreTestAccess::writer(store()).waitUntilWritten();
        return QJsonDocument::fromJson(statefiles::read(xdg, QStringLiteral("PodcastPositions.json")))
            .object()
            .value(episode.id());
    };
    // A position is saved when its whole seconds divide by five: 0.4 counts as 0 and 10.4 as 10,
    // while 14.99 counts as 14 and is not rounded up to 15.
    const struct {
        double position;
        bool saved;
    } ticks[] = {{0.4, true}, {3.9, false}, {5.0, true}, {7.2, false}, {10.4, true}, {14.99, false}};
    for (const auto &t : ticks) {
        // Lets queued writes finish before the file is reset; one landing afterwards would look
        // like a save made by this tick.
        RadioStoreTestAccess::writer(store()).waitUntilWritten();
        statefiles::write(xdg, QStringLiteral("PodcastPositions.json"), "{}");
        player->currentPosition = t.position;
        tick();
        EXPECT_EQ(store().episodeElapsed(), t.position);
        // With the file emptied beforehand, a number under the episode's id can only come from
        // this tick; a missing key is not a double.
        EXPECT_EQ(saved().isDouble(), t.saved) << t.position;
        if (t.saved) {
            EXPECT_EQ(saved().toDouble(), t.position);
        }
    }
    EXPECT_EQ(store().episodeDuration(), 600.0) << "an indefinite length keeps the feed's";
    player->currentDuration = 1234.5;
    tick();
    EXPECT_EQ(store().episodeDuration(), 1234.5);

    player->reportTimeControl(TimeControl::Paused);
    store().togglePlay();
    // The player moves on to 20, but the elapsed time must stay at 14.99, the value of the last
    // tick while playing.
    player->currentPosition = 20;
    tick();
    EXPECT_EQ(store().episodeElapsed(), 14.99) << "only while it plays";
}

TEST_F(StoreClock, TheSleepTimerFadesTheLastFiveSecondsThenPausesAndRestores)
{
    store().setVolume(0.6);
    store().play(alpha);
    auto *player = playing();
    store().setSleepTimer(1);
    EXPECT_EQ(store().sleepFormatted(), QStringLiteral("1:00"));
    QList<float> volumes;
    // After pass i the timer has 59 - i seconds left, so passes 0 to 53 cover 59 down to 6 seconds
    // and the last five cover 5 down to 1.
    for (int i = 0; i < 59; ++i) {
        tick();
        EXPECT_EQ(store().sleepRemainingSeconds(), 59 - i);
        volumes.append(player->currentVolume);
    }
    EXPECT_EQ(volumes.mid(0, 54), QList<float>(54, 0.6f));
    const QList<float> fade = volumes.mid(54);
    // Volume is seconds left / 5 * 0.6: still the full 0.6 at 5 seconds, then 0.48, 0.36, 0.24 and
    // 0.12. The comparison is exact, so the values are computed as doubles and narrowed to float
    // at the end.
    const QList<float> expected {float(5 / 5.0 * 0.6), float(4 / 5.0 * 0.6), float(3 / 5.0 * 0.6),
        float(2 / 5.0 * 0.6), float(1 / 5.0 * 0.6)};
    EXPECT_EQ(fade, expected);
    EXPECT_EQ(store().volume(), 0.6) << "the store's own volume never fades";
    const int pausesBefore = player->pauseCalls;
    // The sixtieth second ends the timer: one pause, no time left to show, and the player back at
    // full volume for the next start.
    tick();
    EXPECT_EQ(player->pauseCalls, pausesBefore + 1);
    EXPECT_EQ(store().sleepRemainingSeconds(), std::nullopt);
    EXPECT_EQ(store().sleepFormatted(), std::nullopt);
    EXPECT_EQ(player->currentVolume, 0.6f);

    store().setSleepTimer(90);
    EXPECT_EQ(store().sleepFormatted(), QStringLiteral("90:00"));
    store().setSleepTimer(0);
    EXPECT_EQ(store().sleepRemainingSeconds(), std::nullopt);
}

TEST_F(StoreClock, CancellingDuringTheFadeRestoresAtOnceAndAPausedStreamIsNotFaded)
{
    store().setVolume(0.5);
    store().play(alpha);
    auto *player = playing();
    store().setSleepTimer(1);
    tick(57); // 3 s left
    EXPECT_FLOAT_EQ(player->currentVolume, float(3 / 5.0 * 0.5));
    // Setting a new timer replaces the running one, so the half-faded volume must return without
    // waiting for a tick.
    store().setSleepTimer(30);
    EXPECT_EQ(player->currentVolume, 0.5f);
    EXPECT_EQ(store().sleepRemainingSeconds(), 1800);

    player->reportTimeControl(TimeControl::Paused);
    store().togglePlay();
    // Again 3 seconds are left, where a playing stream would be at 0.3; a paused one keeps its
    // 0.5.
    tick(1797);
    EXPECT_EQ(player->currentVolume, 0.5f);
    tick(3);
    EXPECT_EQ(store().sleepRemainingSeconds(), std::nullopt);
    EXPECT_EQ(player->currentVolume, 0.5f);
}

TEST_F(StoreClock, TheAlarmFiresOncePerDayAndTimeAndRampsUp)
{
    AlarmConfig alarm = store().alarm();
    alarm.enabled = true;
    alarm.hour = 7;
    alarm.minute = 30;
    // Upper case shows that the station is matched without regard to case. Bravo is not the first
    // sorted station, so the fallback could not give the same result.
    alarm.stationURL = bravo.streamURL.toUpper();
    store().setAlarm(alarm);
    EXPECT_EQ(takes, 1);
    store().setVolume(0.2);

    tick(60); // 07:29
    EXPECT_TRUE(world.made.isEmpty());
    tick(60); // 07:30
    ASSERT_EQ(world.made.size(), 1);
    ASSERT_EQ(store().current()->name, QStringLiteral("Bravo"));
    auto *player = playing();
    EXPECT_EQ(player->currentVolume, 0.05f);
    // The ramp runs in real time, so this waits instead of ticking. It climbs past the listener's
    // 0.2 on the player while the store's own volume stays as it was.
    ASSERT_TRUE(waitFor([&] { return player->currentVolume == 0.35f; }));
    EXPECT_EQ(store().volume(), 0.2);

    // Within the minute, even after switching it off and on, it does not fire again.
    alarm.enabled = false;
    store().setAlarm(alarm);
    alarm.enabled = true;
    store().setAlarm(alarm);
    // Five steps of ten seconds end at 07:30:50, still inside the minute that has already fired.
    // Switching off gave one release and switching on a second take.
    for (int i = 0; i < 5; ++i)
        tick(10);
    EXPECT_EQ(world.made.size(), 1);
    EXPECT_EQ(takes, 2);
    EXPECT_EQ(releases, 1);

    clock = QDateTime(QDate(2026, 12, 20), QTime(7, 29, 59));
    tick(1);
    EXPECT_EQ(world.made.size(), 2) << "the next day it fires again";
    EXPECT_TRUE(store().alarm().enabled);
}

TEST_F(StoreClock, AOneShotAlarmDisarmsItselfAndAMissingStationPlaysTheFirstSorted)
{
    AlarmConfig alarm;
    alarm.enabled = true;
    alarm.hour = 7;
    alarm.minute = 30;
    alarm.stationURL = QStringLiteral("http://127.0.0.1:1/removed.ogg");
    alarm.repeatDaily = false;
    store().setAlarm(alarm);
    // Jumps from 07:28 straight to 07:30:00, with no tick at 07:29.
    tick(120);
    ASSERT_TRUE(store().current());
    EXPECT_EQ(store().current()->name, QStringLiteral("Alpha"));
    EXPECT_FALSE(store().alarm().enabled);
    EXPECT_EQ(releases, 1);
    // The disarmed state must reach the preferences too, or the next start would load an armed
    // alarm.
    const auto saved = AlarmConfig::fromJson(
        QJsonDocument::fromJson(preferences::value(RadioStore::alarmDefaultsKey).toByteArray()).object());
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->enabled);
}

TEST_F(StoreClock, TheListenersVolumeOrANewPlayEndsTheRamp)
{
    AlarmConfig alarm = store().alarm();
    alarm.enabled = true;
    alarm.hour = 7;
    alarm.minute = 30;
    store().setAlarm(alarm);
    tick(120);
    auto *player = playing();
    store().setVolume(0.1);
    // At 2 ms a step, 100 ms leaves room for many more steps, so a ramp still running would have
    // moved the volume off 0.1.
    testsupport::spin(100);
    EXPECT_EQ(player->currentVolume, 0.1f);

    // A new player (compared by count: the new one may take the freed one's address).
    const qsizetype made = world.made.size();
    // Exactly one day on is 07:30:00 again, so the daily alarm starts a second ramp for play() to
    // end.
    tick(24 * 3600);
    ASSERT_GT(world.made.size(), made);
    playing();
    store().play(alpha);
    auto *chosen = playing();
    testsupport::spin(100);
    EXPECT_EQ(chosen->currentVolume, 0.1f);
}

TEST_F(StoreClock, AnEmptyLibraryPlaysNothingAndTheAlarmStaysArmed)
{
    // Replaces the two stations saved by the constructor; it has to come before the first call of
    // store().
    statefiles::write(xdg, QStringLiteral("Stations.json"), "[]");
    AlarmConfig alarm;
    alarm.enabled = true;
    alarm.hour = 7;
    alarm.minute = 30;
    alarm.repeatDaily = false;
    store().setAlarm(alarm);
    tick(120);
    EXPECT_TRUE(world.made.isEmpty());
    // A one-shot alarm disarms when it has played something. Here nothing could play, so it stays
    // armed.
    EXPECT_TRUE(store().alarm().enabled);
}

TEST_F(StoreClock, AnArmedAlarmIsHeldFromStartUp)
{
    AlarmConfig alarm;
    alarm.enabled = true;
    alarm.stationURL = alpha.streamURL;
    preferences::setValue(RadioStore::alarmDefaultsKey, QJsonDocument(alarm.toJson()).toJson(QJsonDocument::Compact));
    // The call alone builds the store, which must take the assertion for the saved alarm without
    // setAlarm() being called.
    store();
    EXPECT_EQ(takes, 1);
    m_store.reset();
    EXPECT_EQ(releases, 1) << "released when the store goes";
}

} // namespace
