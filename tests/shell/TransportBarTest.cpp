/*
 * Checks the texts, symbols and numbers of the transport bar without a window. Most tests call
 * static functions with a NowPlaying value, a playback state or plain numbers and compare the
 * results with literals. The last test attaches a model to a RadioStore, changes the store through
 * RadioStoreTestAccess and reads the answers back through the model, which covers the path from a
 * store change to the signals and published values.
 */
#include "shell/store/TransportText.h"
#include "shell/transport/TransportBarModel.h"
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"
#include "support/TempXdg.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using transportText::NowPlaying;
using State = RadioPlaybackState;

constexpr double inf = std::numeric_limits<double>::infinity();

// The URL is built from the name, so stations with different names get different URLs. Country and
// tags stay empty unless given.
RadioStation station(const char *name, const char *country = "", const char *tags = "")
{
    RadioStation s;
    s.name = QString::fromUtf8(name);
    s.streamURL = QStringLiteral("http://127.0.0.1:1/") + s.name;
    s.country = QString::fromUtf8(country);
    s.tags = QString::fromUtf8(tags);
    return s;
}

PodcastEpisode episode(const char *title)
{
    PodcastEpisode e;
    e.showTitle = QStringLiteral("Abels tårn");
    e.title = QString::fromUtf8(title);
    e.audioURL = QStringLiteral("http://127.0.0.1:1/ep.mp3");
    e.durationSeconds = 600;
    return e;
}

// Everything the bar shows of one state of the store, from its title lines to its buttons.
TEST(TransportBar, TextsGlyphsAndHelpFollowWhatIsCurrent)
{
    const RadioStation kos = station("Radio Kos", "Norge", "punk");
    const std::optional<QString> none;
    const std::optional<QString> artist = QStringLiteral("Artist");
    const std::optional<QString> song = QStringLiteral("Song");
    struct Case
    {
        const char *name;
        // Filled in the order episode, station, state, live artist, live title.
        NowPlaying now;
        const char *title;
        const char *subtitle;
        bool accented;
        bool active; // pause glyph without offset, "Pause" help
    };
    // An episode outranks the live title: with an empty title of its own the line stays empty and
    // does not show Chapter 2. The accent follows an episode or a live title, not the playback
    // state, so a failed or connecting station with a song keeps it. An artist that is present but
    // empty counts as no artist, which avoids a subtitle that starts with a separator.
    const Case cases[] = {
        {"episode", {episode("Episode 12"), {}, State::playing(), none, none}, "Episode 12", "Abels tårn", true, true},
        {"episode with an empty title", {episode(""), {}, State::paused(), none, QStringLiteral("Chapter 2")}, "",
            "Abels tårn", true, false},
        {"station playing without a live title", {{}, kos, State::playing(), none, none}, "Radio Kos",
            "106.3 MHz · Norge · punk", false, true},
        {"station without description", {{}, station("Alpha"), State::idle(), none, none}, "Alpha",
            "102.1 MHz · Nettradio", false, false},
        {"live artist and title", {{}, kos, State::playing(), artist, song}, "Song", "Artist · Radio Kos", true, true},
        {"live title without artist", {{}, kos, State::playing(), none, song}, "Song", "Radio Kos", true, true},
        {"live title with an empty artist", {{}, kos, State::playing(), QString(), song}, "Song", "Radio Kos", true,
            true},
        {"reconnecting", {{}, kos, State::reconnecting(3), none, none}, "Radio Kos", "Gjenoppkobler (3) …", false,
            true},
        {"connecting", {{}, kos, State::connecting(), artist, song}, "Song", "Kobler til Radio Kos …", true, true},
        {"paused", {{}, kos, State::paused(), none, none}, "Radio Kos", "106.3 MHz · Norge · punk", false, false},
        {"failed shows no message", {{}, kos, State::failed(QStringLiteral("Borte")), artist, song}, "Song",
            "Artist · Radio Kos", true, false},
        {"nothing current", {{}, {}, State::idle(), none, none}, "Ingen kanal valgt", "Velg en kanal under", false,
            false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transportText::title(c.now), QString::fromUtf8(c.title));
        EXPECT_EQ(transportText::transportSubtitle(c.now), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(transportText::subtitleAccented(c.now), c.accented);

        // Connecting and reconnecting count as active, so the button offers pause in those states
        // too; paused, failed and idle offer play.
        EXPECT_EQ(TransportBarModel::playSymbol(c.now.state), c.active ? "pause.fill" : "play.fill");
        EXPECT_EQ(TransportBarModel::playSymbolOffset(c.now.state), c.active ? 0 : 1);
        EXPECT_EQ(TransportBarModel::playHelp(c.now.state), c.active ? "Pause (Mellomrom)" : "Spill av (Mellomrom)");

        const bool ep = c.now.episode.has_value();
        EXPECT_EQ(TransportBarModel::backSymbol(ep), ep ? "gobackward.15" : "backward.end.fill");
        EXPECT_EQ(TransportBarModel::backHelp(ep), ep ? "Spol 15 sek tilbake" : "Forrige kanal (Ctrl+←)");
        EXPECT_EQ(TransportBarModel::forwardSymbol(ep), ep ? "goforward.30" : "forward.end.fill");
        EXPECT_EQ(TransportBarModel::forwardHelp(ep), ep ? "Spol 30 sek frem" : "Neste kanal (Ctrl+→)");
        EXPECT_EQ(TransportBarModel::artworkSymbol(ep), ep ? "mic.fill" : "radio");
    }
}

TEST(TransportBar, ClockTexts)
{
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {{0, "0:00"}, {59.9, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725.4, "1:02:05"},
        {-5, "0:00"}, {-0.5, "0:00"}, {360000, "100:00:00"}, {NAN, "0:00"}, {inf, "0:00"}, {-inf, "0:00"},
        {1e300, "0:00"}, {9.3e18, "0:00"}};
    // Fractions are cut, not rounded, so 59.9 reads 0:59. Hours appear from 3600 and do not roll
    // over into days: 360000 / 3600 is 100. Negative, NaN and infinite values read 0:00, and so
    // does 9.3e18, which is past the largest signed 64-bit integer, about 9.22e18.
    for (const auto &c : cases)
        EXPECT_EQ(transportText::formatClock(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

// An unknown or endless length gives a slider of 0…1 that the store's ticks cannot push past its end.
TEST(TransportBar, ScrubberRangeValueAndTexts)
{
    const struct
    {
        double duration;
        double elapsed;
        double to;
        double value;
        const char *durationText;
    } cases[] = {{600, 125, 600, 125, "10:00"}, {600, 700, 600, 600, "10:00"}, {0, 0.4, 1, 0.4, "0:00"},
        {0, 30, 1, 1, "0:00"}, {NAN, 30, 1, 1, "0:00"}, {inf, 30, 1, 1, "0:00"}, {0.5, 0.2, 1, 0.2, "0:00"}};
    // A length below one second also gives a range of 0…1: 0.5 gives an end of 1, while the
    // elapsed 0.2 is kept as it is, not scaled. Past the end the value is clamped, so 700 of 600
    // shows 600.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duration);
        EXPECT_EQ(TransportBarModel::scrubberTo(c.duration), c.to);
        EXPECT_EQ(TransportBarModel::scrubberValue(c.elapsed, c.duration), c.value);
        EXPECT_EQ(transportText::formatClock(c.duration), QString::fromLatin1(c.durationText));
    }
}

TEST(TransportBar, MuteRemembersTheVolumeItSilenced)
{
    using Mute = TransportBarModel::Mute;
    // The first number of the pair is the new volume, the second the volume to remember. Muting at
    // 0.5 replaces the remembered 0.78 by 0.5; unmuting leaves the remembered value alone.
    EXPECT_EQ(TransportBarModel::mute(0.5, 0.78), (Mute {0, 0.5}));
    EXPECT_EQ(TransportBarModel::mute(0, 0.5), (Mute {0.5, 0.5}));
    EXPECT_EQ(TransportBarModel::mute(0, 0.78), (Mute {0.78, 0.78})) << "a drag to 0 is undone to the remembered";
    EXPECT_EQ(TransportBarModel::muteSymbol(0.01), "speaker.wave.2.fill");
    EXPECT_EQ(TransportBarModel::muteSymbol(0), "speaker.slash.fill");
}

// The model over a store: what it publishes follows the store's changes, and the mute button sets its volume.
TEST(TransportBar, ModelFollowsTheStore)
{
    // Locals are destroyed in reverse order, so the model goes before the store it points to, and
    // the store before the world that supplied its environment.
    testsupport::TempXdg xdg;
    testsupport::PlaybackWorld world;
    RadioStore store(world.environment());
    TransportBarModel model;
    QSignalSpy changed(&model, &TransportBarModel::changed);
    QSignalSpy position(&model, &TransportBarModel::positionChanged);
    model.setStore(&store);

    RadioStoreTestAccess::onAir(store, station("Radio Kos"), QStringLiteral("A"), QStringLiteral("T"));
    RadioStoreTestAccess::setState(store, State::playing());
    EXPECT_EQ(model.playSymbol(), "pause.fill");
    EXPECT_TRUE(model.meterActive());
    EXPECT_TRUE(model.saveShown());
    EXPECT_FALSE(model.saveLit());
    EXPECT_EQ(model.saveSymbol(), "heart");
    EXPECT_EQ(model.saveHelp(), "Lagre låt i Oppdaget (Spotify / Apple Music / Tidal / YouTube)");
    store.toggleSaveCurrentSong();
    EXPECT_TRUE(model.saveLit());
    EXPECT_EQ(model.saveSymbol(), "heart.fill");
    EXPECT_EQ(model.saveHelp(), "Fjern fra Oppdaget");
    EXPECT_FALSE(model.scrubberShown());

    // Cleared so that the count below comes from the episode alone, not from the station changes
    // above.
    changed.clear();
    RadioStoreTestAccess::setEpisode(store, episode("Episode 12"), 125, inf);
    EXPECT_GE(changed.size(), 1);
    EXPECT_GE(position.size(), 1);
    EXPECT_TRUE(model.scrubberShown());
    EXPECT_FALSE(model.saveShown());
    EXPECT_EQ(model.backSymbol(), "gobackward.15");
    // With an endless length the slider runs 0…1 and stands at its end, yet the elapsed text is
    // made from the unclamped 125 seconds, 2 minutes and 5.
    EXPECT_EQ(model.scrubberTo(), 1.0);
    EXPECT_EQ(model.scrubberValue(), 1.0);
    EXPECT_EQ(model.elapsedText(), "2:05");
    EXPECT_EQ(model.durationText(), "0:00");
    RadioStoreTestAccess::setState(store, State::paused());
    EXPECT_FALSE(model.meterActive());
    EXPECT_EQ(model.playSymbolOffset(), 1);

    store.setVolume(0.5);
    // toggleMute returns the volume to remember, and the caller hands it back on the next press.
    // Here 0.5 is returned while the store goes to 0, and the second call restores it; passing
    // 0.78 again would bring back the wrong volume.
    double last = model.toggleMute(0.78);
    EXPECT_EQ(store.volume(), 0.0);
    EXPECT_EQ(model.muteSymbol(), "speaker.slash.fill");
    last = model.toggleMute(last);
    EXPECT_EQ(store.volume(), 0.5);
    EXPECT_EQ(last, 0.5);
    world.settle();
}

} // namespace
