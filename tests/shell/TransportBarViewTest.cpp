/*
 * Drives the transport bar in a real window and checks what the user would see and hear. Each test
 * builds its own TransportWorld, changes the store directly or through mouse input, and then reads
 * item properties, grabbed pixels, the store or the fake player. Input travels from the bar to the
 * store and on to the player, and the clock's ticks bring the player's position back, so several
 * tests check that the two directions do not disturb each other. Layout is settled with
 * qWaitForPolish before geometry that has just changed is used.
 */
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/StateFiles.h"
#include "support/StoreAccess.h"
#include "support/views/ViewWorld.h"

#include "platform/Preferences.h"
#include "shell/theme/BrassaTheme.h"
#include "shell/transport/LiveMiniVULevels.h"
#include "tuner/TunerView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace viewtest;

namespace {

using State = RadioPlaybackState;
using TimeControl = SystemStreamPlayer::TimeControl;

constexpr double inf = std::numeric_limits<double>::infinity();

// The expected colours for windows that run with no theme preference set. A test that sets another
// theme cannot compare with these.
const BrassaPalette &walnut()
{
    return brassaTheme::palette(BrassaTheme::walnut);
}

RadioStation station(const QString &name, const QString &url, const QString &country = {}, const QString &tags = {})
{
    RadioStation s = statefiles::station(name, url);
    s.country = country;
    s.tags = tags;
    return s;
}

// The URL can be replaced for a test that plays the episode and looks up its saved position.
PodcastEpisode episode(const QString &title, const QString &url = QStringLiteral("http://127.0.0.1:9/ep.mp3"))
{
    PodcastEpisode e;
    e.showTitle = QStringLiteral("Abels tårn");
    e.title = title;
    e.audioURL = url;
    e.durationSeconds = 600;
    return e;
}

// The app in a window over fake system players and a capturing decoder output.
struct TransportWorld
{
    // The world is built from the result of environment(), a member function called while this
    // object is still under construction. That works because it uses only playback, which is
    // already complete by then.
    explicit TransportWorld(WorldOptions options = {}, std::function<void(RadioStore::Environment &)> adjust = {})
        : world(environment(std::move(adjust)), std::move(options))
    {
    }

    RadioStore::Environment environment(std::function<void(RadioStore::Environment &)> adjust)
    {
        RadioStore::Environment e = playback.environment();
        // An empty std::function throws when called, so the default argument has to be skipped.
        // The adjustment runs last and can therefore override what the fake playback has set.
        if (adjust)
            adjust(e);
        return e;
    }

    QQuickItem *item(const char *name) { return world.item(QString::fromLatin1(name)); }
    RadioStore &store() { return world.store(); }

    // Must stay declared before world: members are constructed in this order and destroyed in the
    // reverse one, so the fakes exist before the app is built on them and outlive it.
    testsupport::PlaybackWorld playback;
    ViewWorld world;
};

QString symbolOf(QQuickItem *button)
{
    // A missing button gives an empty text, so the comparison in the test fails with a message
    // instead of a crash on a null pointer.
    return button ? button->property("symbol").toString() : QString();
}

QString helpOf(QQuickItem *button)
{
    return button ? button->property("helpText").toString() : QString();
}

// Where the play button's glyph sits, from the button's centre.
qreal glyphOffset(QQuickItem *button)
{
    // x() is relative to the parent item, so the glyph's centre is x plus half its width, and the
    // button's own centre is half the button's width. For example, content 20 wide at x 11 in a
    // button 40 wide gives 11 + 10 - 20 = 1. The button must not be null here.
    auto *content = button->property("contentItem").value<QQuickItem *>();
    return content->x() + content->width() / 2 - button->width() / 2;
}

// Everything the bar shows of one state of the store, read from the window.
TEST(TransportBarWindow, TitleLinesGlyphsAndHelpTextsFollowTheStore)
{
    TransportWorld t;
    const RadioStation kos = station(QStringLiteral("Radio Kos"), QStringLiteral("http://127.0.0.1:9/kos.mp3"),
        QStringLiteral("Norge"), QStringLiteral("punk"));
    const std::optional<QString> none;
    struct Case
    {
        const char *name;
        std::optional<PodcastEpisode> episode;
        std::optional<RadioStation> station;
        State state;
        std::optional<QString> artist;
        std::optional<QString> song;
        const char *title;
        const char *subtitle;
        bool accented;
        bool active;
    };
    // A live title turns the accent on whatever the state is, so the failed case is accented while
    // reconnecting without a title is not. The state decides only the glyph, the help text and the
    // connecting or reconnecting subtitle.
    const Case cases[] = {
        {"episode", episode(QStringLiteral("Episode 12")), {}, State::playing(), none, none, "Episode 12", "Abels tårn",
            true, true},
        {"episode with an empty title", episode(QString()), {}, State::paused(), none, none, "", "Abels tårn", true,
            false},
        {"station without a live title", {}, kos, State::playing(), none, none, "Radio Kos", "106.3 MHz · Norge · punk",
            false, true},
        {"live artist and title", {}, kos, State::playing(), QStringLiteral("A"), QStringLiteral("T"), "T",
            "A · Radio Kos", true, true},
        {"live title without artist", {}, kos, State::playing(), none, QStringLiteral("T"), "T", "Radio Kos", true,
            true},
        {"reconnecting", {}, kos, State::reconnecting(3), none, none, "Radio Kos", "Gjenoppkobler (3) …", false, true},
        {"connecting", {}, kos, State::connecting(), none, none, "Radio Kos", "Kobler til Radio Kos …", false, true},
        {"paused", {}, kos, State::paused(), none, none, "Radio Kos", "106.3 MHz · Norge · punk", false, false},
        {"failed shows no message", {}, kos, State::failed(QStringLiteral("Borte")), QStringLiteral("A"),
            QStringLiteral("T"), "T", "A · Radio Kos", true, false},
        {"nothing current", {}, {}, State::idle(), none, none, "Ingen kanal valgt", "Velg en kanal under", false,
            false},
    };
    // Looked up once and used for all cases: a change in the store alters the properties of these
    // items, and the pointers must stay valid through the loop.
    QQuickItem *title = t.item("transportTitle");
    QQuickItem *subtitle = t.item("transportSubtitle");
    QQuickItem *play = t.item("playButton");
    QQuickItem *back = t.item("backButton");
    QQuickItem *forward = t.item("forwardButton");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets station, live texts, episode and state, with empty values where it has
        // none, so nothing carries over from the case before. The state comes last and applies to
        // the content already in place.
        RadioStoreTestAccess::onAir(t.store(), c.station, c.artist, c.song);
        RadioStoreTestAccess::setEpisode(t.store(), c.episode, 0, 600);
        RadioStoreTestAccess::setState(t.store(), c.state);
        // Qt Quick positions items in the polish step, so the glyph's offset could still be that
        // of the previous case without this wait.
        QQuickTest::qWaitForPolish(t.world.window());

        EXPECT_EQ(title->property("text").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(subtitle->property("text").toString(), QString::fromUtf8(c.subtitle));
        // Tolerance 0: this is the item's colour property and not a rendered pixel, so it must
        // match exactly.
        EXPECT_TRUE(
            near(subtitle->property("color").value<QColor>(), c.accented ? walnut().accent : walnut().secondaryInk, 0));

        EXPECT_EQ(symbolOf(play), c.active ? "pause.fill" : "play.fill");
        EXPECT_DOUBLE_EQ(glyphOffset(play), c.active ? 0 : 1);
        EXPECT_EQ(helpOf(play), c.active ? "Pause (Mellomrom)" : "Spill av (Mellomrom)");
        const bool ep = c.episode.has_value();
        EXPECT_EQ(symbolOf(back), ep ? "gobackward.15" : "backward.end.fill");
        EXPECT_EQ(helpOf(back), ep ? "Spol 15 sek tilbake" : "Forrige kanal (Ctrl+←)");
        EXPECT_EQ(symbolOf(forward), ep ? "goforward.30" : "forward.end.fill");
        EXPECT_EQ(helpOf(forward), ep ? "Spol 30 sek frem" : "Neste kanal (Ctrl+→)");
        EXPECT_EQ(t.item("transportArtworkSymbol")->property("name").toString(), ep ? "mic.fill" : "radio");
        EXPECT_EQ(isShown(t.item("scrubberRow")), ep);
    }
}

// Back and forward step through the sorted library, wrapping; with an episode they skip 15 s back and 30 s on.
TEST(TransportBarWindow, BackAndForwardStepStationsOrSkipInTheEpisode)
{
    TransportWorld t;
    QQuickItem *back = t.item("backButton");
    QQuickItem *forward = t.item("forwardButton");
    ASSERT_EQ(t.store().current()->name, QStringLiteral("Loopback A"));
    // Returns an empty name when nothing is current, so a step that loses the station fails the
    // comparison instead of dereferencing nothing.
    const auto currentName = [&] { return t.store().current() ? t.store().current()->name : QString(); };
    click(forward);
    EXPECT_EQ(currentName(), QStringLiteral("Loopback B"));
    // From Loopback B the next step leads back to Loopback A, which shows the wrap at the end; the
    // click on back below shows it at the start.
    click(forward);
    EXPECT_EQ(currentName(), QStringLiteral("Loopback A"));
    click(back);
    EXPECT_EQ(currentName(), QStringLiteral("Loopback B"));

    RadioStoreTestAccess::setEpisode(t.store(), episode(QStringLiteral("Episode")), 100, 600);
    // Each press goes on from where the last one ended: 100 - 15 = 85, 85 + 30 = 115, 115 - 15 =
    // 100.
    for (const auto &[button, after] : {std::pair {back, 85.0}, std::pair {forward, 115.0}, std::pair {back, 100.0}}) {
        click(button);
        EXPECT_EQ(t.store().episodeElapsed(), after);
    }
    // 5 - 15 would be -10 and, further down, 590 + 30 would be 620; both are held to the range 0
    // to 600.
    RadioStoreTestAccess::setEpisode(t.store(), episode(QStringLiteral("Episode")), 5, 600);
    click(back);
    EXPECT_EQ(t.store().episodeElapsed(), 0) << "not before the start";
    RadioStoreTestAccess::setEpisode(t.store(), episode(QStringLiteral("Episode")), 590, 600);
    click(forward);
    EXPECT_EQ(t.store().episodeElapsed(), 600) << "not past the end";
}

// Drags a slider's handle to `fraction` of its track in a few moves, holding it until `release` is called.
void dragHandle(QQuickItem *slider, qreal fraction, bool releaseAtEnd = true)
{
    auto *handle = slider->property("handle").value<QQuickItem *>();
    // A failed ASSERT only leaves this helper, not the test that called it, so the caller's own
    // checks still run.
    ASSERT_NE(handle, nullptr);
    press(handle);
    const QPointF start = scenePoint(handle);
    const qreal y = start.y();
    // The fraction may lie outside 0 to 1: -0.5 ends half a slider width to the left of the track,
    // which tests the clamping at the low end.
    const QPointF end = slider->mapToScene(QPointF(slider->width() * fraction, slider->height() / 2));
    // Moves in four equal parts along the height where the press began. From x 100 to 200 the
    // pointer visits 125, 150, 175 and 200, so the slider sees a drag and not one jump.
    for (int step = 1; step <= 4; ++step)
        moveTo(slider->window(), QPointF(start.x() + (end.x() - start.x()) * step / 4, y));
    // With releaseAtEnd false the button stays down, and the caller has to release it.
    if (releaseAtEnd)
        release(slider->window(), QPointF(end.x(), y));
}

TEST(TransportBarWindow, MuteRemembersTheVolumeItSilencedAndADragToZeroUnmutesToTheRemembered)
{
    TransportWorld t;
    QQuickItem *mute = t.item("muteButton");
    QQuickItem *slider = t.item("volumeSlider");
    EXPECT_EQ(symbolOf(mute), "speaker.wave.2.fill");
    EXPECT_EQ(helpOf(mute), "Demp eller slå på lyd");

    dragHandle(slider, -0.5);
    EXPECT_EQ(t.store().volume(), 0);
    EXPECT_EQ(symbolOf(mute), "speaker.slash.fill");
    EXPECT_EQ(slider->property("value").toDouble(), 0);
    // The volume is already 0, so this press unmutes. The drag to 0 has not replaced the
    // remembered volume; otherwise the sound would come back at 0.
    click(mute);
    EXPECT_EQ(t.store().volume(), 0.78) << "the remembered volume, never set by the mute button yet";
    EXPECT_NEAR(slider->property("value").toDouble(), 0.78, 1e-9);

    t.store().setVolume(0.5);
    // The first press silences 0.5 and remembers it, so the second restores 0.5 and not the
    // earlier 0.78. The third silences it again.
    const struct
    {
        double volume;
        const char *symbol;
    } presses[] = {{0, "speaker.slash.fill"}, {0.5, "speaker.wave.2.fill"}, {0, "speaker.slash.fill"}};
    for (const auto &press : presses) {
        click(mute);
        EXPECT_EQ(t.store().volume(), press.volume);
        EXPECT_EQ(symbolOf(mute), press.symbol);
        EXPECT_EQ(slider->property("value").toDouble(), press.volume);
    }
    // The main view keeps the remembered volume, which is still 0.5 although the store is now at
    // 0.
    EXPECT_EQ(t.world.mainView()->property("lastVolume").toDouble(), 0.5);
}

// The alarm's ramp raises the player's volume, never the store's: neither a theme switch nor a resize (each
// evaluates the slider's bindings again) writes the volume back, so the ramp goes on. A drag is the listener's
// volume and ends it.
TEST(TransportBarWindow, TheAlarmRampGoesOnThroughAThemeSwitchAndAResizeAndADragEndsIt)
{
    const RadioStation ogg = station(QStringLiteral("Morgen"), QStringLiteral("http://127.0.0.1:9/morgen.ogg"));
    WorldOptions options;
    options.stations = QList<RadioStation> {ogg};
    // Steps of 80 ms keep the ramp short enough to wait for, yet long enough for the theme switch
    // and the resize to fall inside it.
    TransportWorld t(
        options, [](RadioStore::Environment &e) { e.clock.alarmRampStep = std::chrono::milliseconds(80); });
    AlarmConfig alarm = t.store().alarm();
    alarm.enabled = true;
    alarm.hour = 12;
    alarm.minute = 1;
    alarm.stationURL = ogg.streamURL;
    t.store().setAlarm(alarm);
    // Created after the alarm is set, so it counts only what the ramp, the theme switch and the
    // resize write to the store.
    QSignalSpy volumeWrites(&t.store(), &RadioStore::volumeChanged);

    // The alarm is set for 12:01, and the test relies on these 60 seconds of the world's clock
    // reaching it.
    t.world.tick(60);
    testsupport::FakeSystemStreamPlayer *player = t.playback.latest();
    ASSERT_NE(player, nullptr);
    // 0.78f and the double 0.78 are slightly different numbers. The exact comparison with the
    // player's volume below needs the float form, while the store's volume and the slider are
    // compared with the double.
    const float target = 0.78f;
    ASSERT_LT(player->currentVolume, target / 2);
    t.world.app().preferences().setThemeRaw(QStringLiteral("neon"));
    t.world.resize({1100, 900});
    spin(50);
    // A slider binding that wrote its value back would have put the player at the full volume at
    // once, and this check would fail.
    EXPECT_LT(player->currentVolume, target) << "the ramp is still under way";
    EXPECT_EQ(t.item("volumeSlider")->property("value").toDouble(), 0.78) << "the slider shows the store's volume";
    EXPECT_TRUE(waitFor([&] { return player->currentVolume == target; }, 3000));
    EXPECT_EQ(volumeWrites.size(), 0);
    EXPECT_EQ(t.store().volume(), 0.78);

    // The next day's ramp, ended by a drag to the slider's middle.
    t.world.tick(24 * 3600);
    // The player is fetched again, since the second alarm may play through another one than the
    // first.
    player = t.playback.latest();
    ASSERT_NE(player, nullptr);
    ASSERT_LT(player->currentVolume, target / 2);
    dragHandle(t.item("volumeSlider"), 0.5);
    const double dragged = t.store().volume();
    // The tolerance is wide because the test is about the ramp and not the slider's geometry; what
    // the drag really gave is kept in dragged and compared with the player below.
    EXPECT_NEAR(dragged, 0.5, 0.1);
    // 1200 ms is room for 15 steps of 80 ms, so a ramp still running would have moved the volume
    // away from the dragged value.
    spin(1200);
    EXPECT_FLOAT_EQ(player->currentVolume, float(dragged)) << "no ramp step after the drag";
}

// An episode's length sets the scrubber's range; a length that is 0, unknown or endless gives 0…1. A length
// past 64-bit whole seconds reads 0:00.
TEST(TransportBarWindow, ScrubberRangeValueAndTextsForEachLength)
{
    TransportWorld t;
    QQuickItem *scrubber = t.item("episodeScrubber");
    const struct
    {
        double duration;
        double elapsed;
        double to;
        double value;
        const char *elapsedText;
        const char *durationText;
    } cases[] = {{600, 125, 600, 125, "2:05", "10:00"}, {0, 0.4, 1, 0.4, "0:00", "0:00"}, {0, 30, 1, 1, "0:30", "0:00"},
        {NAN, 30, 1, 1, "0:30", "0:00"}, {inf, 30, 1, 1, "0:30", "0:00"}, {1e30, 61, 1e30, 61, "1:01", "0:00"}};
    // The texts come from the raw seconds and the slider from clamped ones, so 30 seconds of an
    // unknown length read 0:30 while the handle stands at 1. A length of 1e30 is finite and
    // remains the slider's end; only its text falls back to 0:00.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duration);
        RadioStoreTestAccess::setEpisode(t.store(), episode(QStringLiteral("Episode")), c.elapsed, c.duration);
        EXPECT_TRUE(isShown(scrubber));
        EXPECT_EQ(scrubber->property("from").toDouble(), 0);
        EXPECT_EQ(scrubber->property("to").toDouble(), c.to);
        EXPECT_EQ(scrubber->property("value").toDouble(), c.value);
        EXPECT_EQ(t.item("elapsedText")->property("text").toString(), QString::fromLatin1(c.elapsedText));
        EXPECT_EQ(t.item("durationText")->property("text").toString(), QString::fromLatin1(c.durationText));
    }
}

// Each pointer move seeks at once and the release adds nothing; while the handle is held it follows the pointer,
// not the clock's copies of the player's position. The last seek is the saved position.
TEST(TransportBarWindow, ADragSeeksOncePerMoveAndTheHeldHandleIgnoresTicks)
{
    TransportWorld t;
    PodcastEpisode ep = episode(QStringLiteral("Episode"), QStringLiteral("http://127.0.0.1:9/ep.mp3"));
    // Started through the store and not with setEpisode, so there is a fake player that records
    // the seeks and supplies positions.
    t.store().playEpisode(ep);
    testsupport::FakeSystemStreamPlayer *player = t.playback.latest();
    ASSERT_NE(player, nullptr);
    // Length and position are put in the player first; the tick then copies them to the store, as
    // the two checks below it confirm.
    player->currentDuration = 600;
    player->currentPosition = 120;
    player->reportTimeControl(TimeControl::Playing);
    t.world.tick();
    ASSERT_EQ(t.store().episodeDuration(), 600);
    ASSERT_EQ(t.store().episodeElapsed(), 120);
    QQuickItem *scrubber = t.item("episodeScrubber");
    ASSERT_TRUE(isShown(scrubber));
    // The scrubber row has just appeared, and the drag needs the handle's final place.
    QQuickTest::qWaitForPolish(t.world.window());

    // Seeks made while the episode started must not count among those of the drag.
    player->seeks.clear();
    // The slider is known here only as a QQuickItem, which has no moved signal of its own, so the
    // signal is named by its string form.
    QSignalSpy moved(scrubber, SIGNAL(moved()));
    dragHandle(scrubber, 0.75, false);
    ASSERT_GE(moved.size(), 2);
    EXPECT_EQ(player->seeks.size(), moved.size()) << "one seek per move";
    const double held = scrubber->property("value").toDouble();
    // Three quarters of 600 seconds is 450. The margin allows for the handle's width, and the
    // checks that follow use the exact value the slider reached.
    EXPECT_NEAR(held, 450, 15);
    EXPECT_EQ(player->seeks.last(), held);
    EXPECT_EQ(t.store().episodeElapsed(), held);

    // The clock copies a position from the player while the handle is held: the handle stays with the pointer.
    player->currentPosition = 31;
    t.world.tick();
    EXPECT_EQ(t.store().episodeElapsed(), 31);
    EXPECT_EQ(scrubber->property("value").toDouble(), held);

    // Counted anew after the tick, so only the release can add to it.
    const qsizetype seeksBefore = player->seeks.size();
    auto *handle = scrubber->property("handle").value<QQuickItem *>();
    // Released at the handle's own place, so the release brings no new pointer position that would
    // rightly cause another seek.
    release(t.world.window(), scenePoint(handle));
    EXPECT_EQ(player->seeks.size(), seeksBefore) << "nothing extra on release";
    EXPECT_EQ(scrubber->property("value").toDouble(), 31) << "released, it follows the store again";

    // The positions file holds the last seek: the clock saves its copy only on a fifth second.
    const QString file = t.world.xdg().appDataDir() + QStringLiteral("/PodcastPositions.json");
    EXPECT_TRUE(waitFor([&] {
        QFile f(file);
        // A file that is not there yet counts as not saved, and the wait tries again. A missing
        // entry reads as 0, which cannot equal the held value near 450.
        if (!f.open(QIODevice::ReadOnly))
            return false;
        return QJsonDocument::fromJson(f.readAll()).object().value(ep.id()).toDouble() == held;
    }));
}

// At the window's smallest width a long live title is cut short before the heart.
TEST(TransportBarWindow, ALongTitleElidesBeforeTheHeartAt780)
{
    TransportWorld t;
    t.world.resize({780, 680});
    // Keeps the current station and adds only the live artist and the long title.
    RadioStoreTestAccess::onAir(t.store(), t.store().current(), QStringLiteral("The Artist"),
        QStringLiteral("A Song Whose Title Goes On Far Longer Than The Bar Can Show At Its Smallest"));
    RadioStoreTestAccess::setState(t.store(), State::playing());
    QQuickTest::qWaitForPolish(t.world.window());
    QQuickItem *title = t.item("transportTitle");
    QQuickItem *heart = t.item("saveSongButton");
    ASSERT_TRUE(isShown(heart));
    EXPECT_TRUE(title->property("truncated").toBool());
    EXPECT_LE(sceneRect(title).right(), sceneRect(heart).left());
    // Guards against a title that passes the check above by shrinking to almost nothing.
    EXPECT_GT(title->width(), 60);
    const QRectF bar = sceneRect(t.item("transportBar"));
    // The slider must stay inside the bar's right margin of 14 as well, so the long title cannot
    // push the controls out. The 0.01 absorbs floating-point rounding in the layout.
    EXPECT_LE(sceneRect(t.item("volumeSlider")).right(), bar.right() - 14 + 0.01);
}

TEST(TransportBarLooks, TheHeartSavesAndUnsavesTheLiveSong)
{
    TransportWorld t;
    QQuickItem *heart = t.item("saveSongButton");
    EXPECT_FALSE(isShown(heart)) << "no live song";
    RadioStoreTestAccess::onAir(t.store(), t.store().current(), QStringLiteral("Artist"), QStringLiteral("Song"));
    RadioStoreTestAccess::setState(t.store(), State::playing());
    ASSERT_TRUE(isShown(heart));
    EXPECT_EQ(symbolOf(heart), "heart");
    EXPECT_EQ(helpOf(heart), "Lagre låt i Oppdaget (Spotify / Apple Music / Tidal / YouTube)");
    const QColor panel = walnut().panel;
    // Near the button's corner, away from the heart, the plain panel shows through: an unsaved
    // song has no tinted square behind its symbol.
    EXPECT_TRUE(near(pixel(grab(t.world.window()), heart, {2, 2}), panel, 2)) << renderer().toStdString();

    click(heart);
    EXPECT_TRUE(t.store().isCurrentSongSaved());
    EXPECT_EQ(symbolOf(heart), "heart.fill");
    EXPECT_EQ(helpOf(heart), "Fjern fra Oppdaget");
    EXPECT_TRUE(near(heart->property("ink").value<QColor>(), walnut().secondaryAccent, 0));
    // A saved song puts the second accent at 16 per cent opacity behind the heart. The expected
    // pixel is that colour blended over the panel, since a grab holds only the final result.
    QColor square = walnut().secondaryAccent;
    square.setAlphaF(0.16f);
    EXPECT_TRUE(near(pixel(grab(t.world.window()), heart, {3, 3}), over(square, panel), 3));

    click(heart);
    EXPECT_FALSE(t.store().isCurrentSongSaved());
    EXPECT_EQ(symbolOf(heart), "heart");
}

// The tinted square with its symbol stands in for a missing picture; a picture fills the square, cropped to its
// middle, inside round corners.
TEST(TransportBarPixels, ArtworkPlaceholdersAndACroppedPictureInRoundCorners)
{
    TransportWorld t;
    QQuickItem *art = t.item("transportArtwork");
    QQuickItem *symbol = t.item("transportArtworkSymbol");
    QColor tint = walnut().accent;
    tint.setAlphaF(0.14f);
    const QColor tinted = over(tint, walnut().panel);
    QImage shot = grab(t.world.window());
    EXPECT_TRUE(isShown(symbol));
    EXPECT_EQ(symbol->property("name").toString(), "radio");
    // The square is about 42 wide, so this point and the next lie at the middle of the left and
    // top sides, clear of the symbol in the centre.
    EXPECT_TRUE(near(pixel(shot, art, {5, 21}), tinted, 3)) << renderer().toStdString();
    EXPECT_TRUE(near(pixel(shot, art, {21, 5}), tinted, 3));
    // Half a unit from the top is within the edge line, which is drawn over the tint. The larger
    // tolerance allows for differences in how renderers smooth a thin line.
    EXPECT_TRUE(near(pixel(shot, art, {21, 0.5}), over(walnut().edge, tinted), 6)) << "the edge inside the square";

    RadioStoreTestAccess::setEpisode(t.store(), episode(QStringLiteral("Episode")), 0, 600);
    EXPECT_EQ(symbol->property("name").toString(), "mic.fill");

    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // RGB32 uses four bytes a pixel, so a row can be written as 600 QRgb values. The left 300 stay
    // red and the right 300 become blue.
    for (int y = 0; y < 300; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)) + 300, 300, qRgb(0, 0, 255));
    RadioStoreTestAccess::setArtwork(t.store(), picture);
    EXPECT_FALSE(isShown(symbol));
    shot = grab(t.world.window());
    // Scaled to a height of 42, the picture is 84 wide and its middle 42 remain, source columns
    // 150 to 450. The colours therefore meet at x 21: x 10 shows column 221, in the red half, and
    // x 32 column 379, in the blue.
    EXPECT_TRUE(near(pixel(shot, art, {10, 21}), Qt::red, 3));
    EXPECT_TRUE(near(pixel(shot, art, {32, 21}), Qt::blue, 3));
    // Fitted whole, the picture would be only 21 high and leave this point uncovered. The
    // tolerance is large because the edge line lies close by.
    EXPECT_TRUE(near(pixel(shot, art, {10, 2}), Qt::red, 40)) << "the picture fills the square to its edge";
    for (const QPointF corner : {QPointF(1.5, 1.5), QPointF(40.5, 1.5), QPointF(1.5, 40.5), QPointF(40.5, 40.5)}) {
        const QColor c = pixel(shot, art, corner);
        // Red and blue are both at 255 in their halves of the picture, so a stronger channel below
        // 140 shows that the round corner has cut it away.
        EXPECT_LT(std::max(c.red(), c.blue()), 140) << "no picture in the corner " << corner.x() << "," << corner.y();
    }

    // A null image takes the picture away, and the tinted square with its symbol has to return.
    RadioStoreTestAccess::setArtwork(t.store(), QImage());
    EXPECT_TRUE(isShown(symbol));
    EXPECT_TRUE(near(pixel(grab(t.world.window()), art, {5, 21}), tinted, 3));
}

// The meter's bars stand at 4 while nothing plays and at 10 with reduced motion; playing, they move with the
// clock, at most 18 times a second. A paused window draws nothing at all.
TEST(TransportBarWindow, TheLevelMeterMovesOnlyWhilePlayingWithMotion)
{
    TransportWorld t;
    QQuickItem *meter = t.item("liveMiniVU");
    const auto heights = [&] {
        QList<qreal> list;
        // The bars are found by structure: rectangles whose grandparent is the meter. Changing the
        // nesting in the meter's item tree would leave this list empty and fail the comparisons.
        for (QQuickItem *bar : findItems(t.world.window(), [&](QQuickItem *item) {
                 return item->parentItem() && item->parentItem()->parentItem() == meter
                     && item->inherits("QQuickRectangle");
             }))
            list.append(bar->height());
        return list;
    };
    // Parentheses make this five entries of 4, not a list of 5 and 4, so the number of bars is
    // checked along with their heights.
    EXPECT_EQ(heights(), QList<qreal>(5, 4));
    EXPECT_EQ(meter->width(), 26);
    EXPECT_EQ(meter->height(), 22);

    RadioStoreTestAccess::setState(t.store(), State::playing());
    QList<QList<qreal>> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        spin(10);
        // Sampled about every 10 ms, but a step is recorded only when the heights differ from the
        // last one, so the size of the list counts movements and not samples.
        if (seen.isEmpty() || seen.last() != heights())
            seen.append(heights());
    }
    // The lower bound is well under 18 so that a slow machine passes; the upper one leaves room
    // for the first sample and one extra step.
    EXPECT_GE(seen.size(), 8);
    EXPECT_LE(seen.size(), 20) << "about 18 steps a second";
    for (const QList<qreal> &step : seen) {
        for (const qreal h : step) {
            EXPECT_GE(h, 5);
            EXPECT_LE(h, 20);
        }
    }

    // The state is still playing here, so the flat height of 10 comes from reduced motion alone.
    t.world.reduceMotion()->set(true);
    EXPECT_EQ(heights(), QList<qreal>(5, 10));
    t.world.reduceMotion()->set(false);

    RadioStoreTestAccess::setState(t.store(), State::paused());
    EXPECT_EQ(heights(), QList<qreal>(5, 4));
    // Lets frames already on their way after the pause be shown before the count starts.
    spin(100);
    QSignalSpy frames(t.world.window(), &QQuickWindow::frameSwapped);
    spin(2000);
    EXPECT_EQ(frames.size(), 0) << "no frame while paused";
}

// While a moving face's clock ticks (punk's equaliser, playing), the meter's bars move within its ticks, so the
// window draws no frame for the meter alone; they still move about every second tick.
TEST(TransportBarWindow, TheLevelMeterMovesInTheTunersFrames)
{
    WorldOptions options;
    options.preferences = {{QStringLiteral("brassaTheme"), QStringLiteral("punk")}};
    TransportWorld t(std::move(options));
    // Either lookup gives null when the type does not match, which the assertion below catches
    // before anything is connected.
    auto *levels = t.item("liveMiniVU")->findChild<LiveMiniVULevels *>();
    auto *tuner = qobject_cast<TunerView *>(t.item("tunerView"));
    ASSERT_TRUE(levels && tuner);
    // One clock stamps both the moves and the ticks, so their times can be compared directly.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> moves;
    QList<qint64> ticks;
    // Gone before the lists, as the world's teardown moves the bars once more.
    QObject listening;
    QObject::connect(
        levels, &LiveMiniVULevels::heightsChanged, &listening, [&] { moves.append(clock.nsecsElapsed()); });
    // Runs after the window's own handler, which hands each tick to the meter.
    QObject::connect(tuner, &TunerView::clockTicked, &listening, [&] { ticks.append(clock.nsecsElapsed()); });
    RadioStoreTestAccess::setState(t.store(), State::playing());
    ASSERT_TRUE(waitFor([&] { return tuner->clockRunning(); }));
    // The first 200 ms are thrown away, so the start of the two clocks does not count.
    spin(200);
    moves.clear();
    ticks.clear();
    spin(1500);

    // A move caused by a tick is recorded just before the tick itself, because the window's
    // handler runs first. So the tick must come at the same time or up to 2 ms later, written here
    // in nanoseconds.
    const auto inATick = [&](qint64 move) {
        return std::any_of(
            ticks.begin(), ticks.end(), [&](qint64 tick) { return tick >= move && tick - move < 2'000'000; });
    };
    // At least four fifths of the moves must lie in a tick: of 20 moves, 16 are enough, since 16 *
    // 5 equals 20 * 4.
    const auto within = std::count_if(moves.begin(), moves.end(), inATick);
    EXPECT_GE(moves.size(), 10) << ticks.size() << " ticks";
    // A stall of the loaded machine past the meter's interval may let its own timer tick once or twice.
    EXPECT_GE(within * 5, moves.size() * 4) << within << " of " << moves.size() << " moves in a tick";
    // Allows at most two moves for three ticks. With 45 ticks, 22 moves pass, as 66 is below 90,
    // while a move on every tick would give 135 and fail.
    EXPECT_LE(moves.size() * 3, ticks.size() * 2) << "about every second tick";
}

} // namespace
