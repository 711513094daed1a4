/*
 * Runs the app's window and operates the studio buttons and their popovers with simulated clicks,
 * drags and keys. StudioWorld ties the window to fake playback and to a loopback server whose
 * stations can be recorded. Most tests act on an item found by its name and then compare what the
 * view shows with the state of the recorder, the EQ controller or the mixer, in both directions.
 * Colours are checked in two ways: as pixels of a grabbed window, with a small tolerance, or as
 * item properties. What depends on the network, a timer or a transition is awaited.
 */
#include "RecordingStreams.h"
#include "support/FakeWorkspace.h"
#include "support/PlaybackWorld.h"
#include "support/QtPrinters.h"
#include "support/StateFiles.h"
#include "support/StoreAccess.h"
#include "support/TestHttpServer.h"
#include "support/views/ViewWorld.h"

#include "platform/Preferences.h"
#include "shell/theme/BrassaTheme.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace viewtest;

namespace {

using testsupport::TestHttpServer;

// The source of the expected theme colours. The tests here leave the theme alone, so they rely on
// walnut being the one the app starts with.
const BrassaPalette &walnut()
{
    return brassaTheme::palette(BrassaTheme::walnut);
}

// The colour is taken by value, so the shared palette keeps its own alpha.
QColor withAlpha(QColor colour, float alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// A missing item gives an invalid colour instead of a crash, so the test can go on and report the
// mismatch.
QColor colourOf(QQuickItem *item, const char *property = "color")
{
    return item ? item->property(property).value<QColor>() : QColor();
}

// A missing item gives a null string, which compares equal to "". A check for an empty text
// therefore does not prove that the item exists.
QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// The app in a window over fake system players and a capturing decoder output, with a loopback server for the
// streams it records.
struct StudioWorld
{
    explicit StudioWorld(WorldOptions options = {})
        : world(playback.environment(), std::move(options))
    {
        shelltest::routeRecordingStreams(server);
    }

    ~StudioWorld() { world.store().recorder()->stop(); }

    QQuickItem *item(const char *name) { return world.item(QString::fromLatin1(name)); }
    QObject *object(const char *name) { return world.object(QString::fromLatin1(name)); }
    RadioStore &store() { return world.store(); }

    // Makes a loopback station current without playing it.
    void onAir(const char *path)
    {
        RadioStoreTestAccess::onAir(store(),
            statefiles::station(QStringLiteral("Kanal"), server.url(QString::fromLatin1(path)).toString()),
            std::nullopt, std::nullopt);
    }

    // Opens a popover with its button and waits until it is open.
    bool open(const char *button, const char *popover)
    {
        // The button toggles, so the popover must be closed when this is called. The popover is
        // looked up again on each poll and may be null at first. Its opened property turns true
        // only after the opening transition, so positions and pixels can be relied on once this
        // returns true.
        click(item(button));
        return waitFor([&] { return object(popover) && object(popover)->property("opened").toBool(); });
    }

    // The window's world takes its environment from playback, so playback must be declared first.
    // The server is built last and destroyed first; that is why the routes are added in the
    // constructor's body, and why the destructor stops the recorder before any member goes away.
    testsupport::PlaybackWorld playback;
    ViewWorld world;
    TestHttpServer server;
};

// The language is in the preferences before the app starts, so even its first texts are English.
// Other tests switch it at run time with setLanguageRaw.
WorldOptions english()
{
    WorldOptions options;
    options.preferences = {{QStringLiteral("appLanguage"), QStringLiteral("en")}};
    return options;
}

const QString recordFolder = QStringLiteral("~/Music/Quillbrassa Recordings");

// The record button works only for a station: not with none, nor while an episode plays, not even to stop.
TEST(StudioClusterWindow, TheRecordButtonIsEnabledOnlyForAStation)
{
    WorldOptions options;
    // An explicit empty list, so that no station is current when the window opens.
    options.stations = QList<RadioStation>();
    StudioWorld s(options);
    QQuickItem *record = s.item("recordButton");
    PodcastEpisode episode;
    episode.title = QStringLiteral("Episode");
    episode.audioURL = QStringLiteral("http://127.0.0.1:9/ep.mp3");

    EXPECT_FALSE(s.store().current().has_value()) << "an empty library";
    EXPECT_FALSE(record->isEnabled());
    EXPECT_EQ(textOf(record), "REC");
    s.onAir("/live.mp3");
    EXPECT_TRUE(record->isEnabled());
    RadioStoreTestAccess::setEpisode(s.store(), episode);
    EXPECT_FALSE(record->isEnabled());

    // The episode has to go first: while one is current the button is disabled and the click below
    // would start nothing.
    RadioStoreTestAccess::setEpisode(s.store(), std::nullopt);
    s.onAir("/live.mp3");
    click(record);
    ASSERT_TRUE(s.store().recorder()->isRecording());
    RadioStoreTestAccess::setEpisode(s.store(), episode);
    EXPECT_FALSE(record->isEnabled()) << "recording, with an episode";
    EXPECT_EQ(textOf(record), "00:00");
    // The click goes to the disabled button on purpose. It must have no effect, and the clock must
    // still reach 00:01 afterwards.
    click(record);
    EXPECT_TRUE(s.store().recorder()->isRecording()) << "a disabled button does not stop it";
    EXPECT_TRUE(waitFor([&] { return textOf(record) == "00:01"; }, 3000));
}

// A recording of a loopback stream: the button turns red and shows the clock, its help the size so far; a stop
// keeps the file and shows the reveal button, which shows the file in the file manager.
TEST(StudioClusterWindow, ALoopbackRecordingShowsItsClockAndSizeAndTheStopRevealsIt)
{
    // Declared before the world, so that it is in place when the app starts and is still there
    // when the app has gone.
    testsupport::FakeWorkspace workspace;
    StudioWorld s;
    QQuickItem *record = s.item("recordButton");
    QQuickItem *reveal = s.item("revealButton");
    s.onAir("/live.mp3");
    EXPECT_FALSE(isShown(reveal));
    click(record);
    ASSERT_TRUE(s.store().recorder()->isRecording());
    EXPECT_EQ(textOf(record), "00:00");
    EXPECT_EQ(record->property("helpText").toString(), "Stopp opptak (0 KB)");
    ASSERT_TRUE(waitFor([&] { return s.store().recorder()->bytesRecorded() >= 4096; }));
    // The size keeps growing with the stream, so the expected text is made from the recorder's own
    // figure at this moment.
    EXPECT_EQ(record->property("helpText").toString(), "Stopp opptak (" + s.store().recorder()->formattedSize() + ")");
    EXPECT_TRUE(record->property("helpText").toString().endsWith(" KB)"));
    EXPECT_TRUE(waitFor([&] { return textOf(record) == "00:01"; }, 3000));
    EXPECT_FALSE(isShown(reveal)) << "hidden while recording";

    click(record);
    EXPECT_FALSE(s.store().recorder()->isRecording());
    EXPECT_EQ(textOf(record), "REC");
    EXPECT_EQ(record->property("helpText").toString(), "Ta opp radiostrøm til " + recordFolder);
    ASSERT_TRUE(waitFor([&] { return isShown(reveal); }));
    const QString saved = s.store().recorder()->lastSavedURL().toLocalFile();
    EXPECT_TRUE(saved.startsWith(s.world.xdg().musicDir() + QStringLiteral("/Quillbrassa Recordings/")));
    // At least 4096 bytes had been counted before the stop, so a smaller file would mean that
    // received data did not reach the disk.
    EXPECT_GE(QFileInfo(saved).size(), 4096);
    click(reveal);
    EXPECT_EQ(workspace.revealed, QStringList {saved});
}

// While a playlist is looked up the recording already runs with nothing written; a press stops it and keeps
// nothing.
TEST(StudioClusterWindow, ASlowPlaylistRecordsFromThePressAndAStopKeepsNothing)
{
    StudioWorld s;
    QQuickItem *record = s.item("recordButton");
    s.onAir("/slow.pls");
    click(record);
    EXPECT_TRUE(s.store().recorder()->isRecording());
    EXPECT_EQ(textOf(record), "00:00");
    EXPECT_EQ(record->property("helpText").toString(), "Stopp opptak (0 KB)");
    click(record);
    EXPECT_FALSE(s.store().recorder()->isRecording());
    EXPECT_EQ(textOf(record), "REC");
    EXPECT_TRUE(s.server.waitForNoConnections());
    // Leaves 50 ms for a late answer to the lookup to take effect before the checks that there is
    // no reveal button and no file.
    spin(50);
    EXPECT_FALSE(isShown(s.item("revealButton")));
    EXPECT_TRUE(QDir(s.world.xdg().musicDir() + "/Quillbrassa Recordings").entryList(QDir::Files).isEmpty());
}

// A recording that cannot start (the folder cannot be made) or that the server refuses says so in the record
// button's help, above the usual text, until the next start.
TEST(StudioClusterWindow, RecordingErrorsShowInTheHelpAboveTheUsualText)
{
    // Each language gets a world of its own, with fresh folders and no error left from the pass
    // before.
    for (const bool inEnglish : {false, true}) {
        SCOPED_TRACE(inEnglish ? "en" : "no");
        StudioWorld s(inEnglish ? english() : WorldOptions {});
        const QString usual
            = QString(inEnglish ? "Record live radio stream to " : "Ta opp radiostrøm til ") + recordFolder;
        QQuickItem *record = s.item("recordButton");
        EXPECT_EQ(record->property("helpText").toString(), usual);

        // A plain file at this path makes it impossible to create the recordings folder below it.
        // That folder is needed only when a recording starts, so the blocker can be put there
        // after the window has opened.
        QFile blocker(s.world.xdg().musicDir());
        ASSERT_TRUE(QDir().mkpath(s.world.xdg().home()));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the Music folder would be";
        blocker.close();
        s.onAir("/live.mp3");
        click(record);
        EXPECT_FALSE(s.store().recorder()->isRecording());
        // This first line is Norwegian in both passes; only the usual text after the line break
        // changes with the language.
        EXPECT_EQ(record->property("helpText").toString(), "Kunne ikke opprette opptaksmappen.\n" + usual);

        ASSERT_TRUE(blocker.remove());
        s.onAir("/gone.mp3");
        click(record);
        // Unlike the folder error, which shows directly after the click, the refusal has to come
        // back from the server first.
        ASSERT_TRUE(waitFor([&] { return !s.store().recorder()->isRecording(); }));
        EXPECT_EQ(record->property("helpText").toString(), "Kunne ikke ta opp radiostrømmen.\n" + usual);
        EXPECT_EQ(textOf(record), "REC");
        EXPECT_FALSE(isShown(s.item("revealButton")));

        s.onAir("/live.mp3");
        click(record);
        // Only the beginning is compared, as bytes may already have arrived and changed the size
        // in the brackets.
        EXPECT_TRUE(
            record->property("helpText").toString().startsWith(inEnglish ? "Stop recording (" : "Stopp opptak ("))
            << "the next start clears the error";
        click(record);
    }
}

TEST(StudioClusterWindow, HelpTextsInBothLanguages)
{
    StudioWorld s;
    // The reveal button appears only after a recording with content has been kept, so one is made
    // before its help text is read.
    s.onAir("/live.mp3");
    click(s.item("recordButton"));
    ASSERT_TRUE(waitFor([&] { return s.store().recorder()->bytesRecorded() > 0; }));
    click(s.item("recordButton"));
    ASSERT_TRUE(waitFor([&] { return isShown(s.item("revealButton")); }));
    const struct
    {
        const char *button;
        const char *norwegian;
        const char *english;
    } cases[] = {
        {"recordButton", "Ta opp radiostrøm til ~/Music/Quillbrassa Recordings",
            "Record live radio stream to ~/Music/Quillbrassa Recordings"},
        {"revealButton", "Vis siste opptak i filbehandleren", "Reveal last recording in the file manager"},
        {"eqButton", "7-bånds EQ & vintage-filter", "7-Band EQ & vintage filter"},
        {"ambienceButton", "Ambience-mikser (regn, vinyl, peis, kafé, pub)",
            "Ambience Mixer (rain, vinyl, fireplace, café, pub)"},
        {"visualizerButton", "Vis/skjul sanntids visualizer (Spektrum / VU / Oscilloskop)",
            "Toggle live visualizer (Spectrum / VU / Oscilloscope)"},
    };
    // The third pass goes back to Norwegian, which shows that the texts follow the language both
    // ways and are not just set once.
    for (const bool inEnglish : {false, true, false}) {
        s.world.app().preferences().setLanguageRaw(inEnglish ? QStringLiteral("en") : QStringLiteral("no"));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.button);
            // The expected texts hold letters such as ø and é, so they are decoded as UTF-8.
            EXPECT_EQ(s.item(c.button)->property("helpText").toString(),
                QString::fromUtf8(inEnglish ? c.english : c.norwegian));
        }
        EXPECT_EQ(textOf(s.item("recordButton")), "REC");
        EXPECT_EQ(textOf(s.item("eqButton")), "EQ");
    }
    // The tool-tip shows the help text under the pointer.
    hover(s.item("eqButton"));
    // The tip is looked up on each poll, as there may be none until the pointer has rested on the
    // button.
    ASSERT_TRUE(waitFor([&] {
        QObject *tip = s.object("helpTip");
        return tip && tip->property("opened").toBool();
    }));
}

// What lights each button: the EQ while it changes the sound, the ambience while a channel sounds (with their
// count), the visualizer while it is shown.
TEST(StudioClusterLooks, ButtonsLightWithWhatTheyControl)
{
    StudioWorld s;
    AudioStudioController &studio = *s.store().studio();
    AmbienceMixer &ambience = *s.store().ambience();
    QQuickItem *eq = s.item("eqButton");
    QQuickItem *amb = s.item("ambienceButton");
    QQuickItem *vis = s.item("visualizerButton");
    const QColor panel = walnut().panel;
    // An unlit button is filled with a translucent colour. What reaches the screen is 60 % of the
    // canvas background over the panel, so the same blend is worked out here for the comparison.
    const QColor unlit = over(withAlpha(walnut().canvasBackground, 0.6f), panel);
    // Grabs the window anew on each call, so the pixel shows the state after the latest change.
    // The point lies near the button's upper left corner, clear of its label.
    const auto fillOf = [&](QQuickItem *button) { return pixel(grab(s.world.window()), button, {6, 3}); };

    EXPECT_TRUE(near(fillOf(eq), unlit, 3)) << "flat, no drive: " << renderer().toStdString();
    studio.setDriveMix(0.5f);
    EXPECT_TRUE(near(fillOf(eq), walnut().accent, 3)) << "some drive";
    // The drive goes back to zero first, so that the preset alone has to light the button.
    studio.setDriveMix(0);
    studio.applyPreset(EQPreset::lateNight);
    EXPECT_TRUE(near(fillOf(eq), walnut().accent, 3)) << "a preset";
    studio.setEqEnabled(false);
    EXPECT_TRUE(near(fillOf(eq), unlit, 3)) << "switched off";

    ambience.setMasterVolume(0);
    // Muting must put out the light and the count although two channels are well above the
    // threshold. The master volume of zero only keeps the test silent and has no part in either.
    ambience.setIsMuted(true);
    ambience.setRain(0.4);
    ambience.setCafe(0.3);
    EXPECT_TRUE(near(fillOf(amb), unlit, 3)) << "muted";
    EXPECT_EQ(textOf(amb), "");
    ambience.setIsMuted(false);
    EXPECT_TRUE(near(fillOf(amb), walnut().secondaryAccent, 3));
    EXPECT_EQ(textOf(amb), "2");
    ambience.setRain(0);
    ambience.setCafe(0.01);
    EXPECT_TRUE(near(fillOf(amb), unlit, 3)) << "0.01 does not count";
    EXPECT_EQ(textOf(amb), "");

    // The visualizer is shown from the start. Its lit look is a 14 % tint of the accent over the
    // panel, not the solid fill of the other two buttons.
    EXPECT_TRUE(near(fillOf(vis), over(withAlpha(walnut().accent, 0.14f), panel), 3));
    click(vis);
    EXPECT_FALSE(s.world.mainView()->property("showVisualizer").toBool());
    EXPECT_TRUE(near(fillOf(vis), unlit, 3));
    click(vis);
    EXPECT_TRUE(s.world.mainView()->property("showVisualizer").toBool());

    // Recording: white on red inside the standard red border.
    s.onAir("/live.mp3");
    click(s.item("recordButton"));
    // Both pixels are read from this one picture, so the fill and the border belong to the same
    // frame. At x = 0.5 the point is on the border, at x = 4 it is past it.
    const QImage shot = grab(s.world.window());
    QQuickItem *record = s.item("recordButton");
    EXPECT_TRUE(near(pixel(shot, record, {4, 13}), QColor::fromRgbF(0.86f, 0.14f, 0.2f), 3));
    EXPECT_TRUE(near(pixel(shot, record, {0.5, 13}), QColor(0xF4, 0x43, 0x36), 6))
        << pixel(shot, record, {0.5, 13}).name().toStdString();
}

// The EQ and ambience popovers hang from their buttons and close on a click outside, on Escape and on their
// button; opening one closes the other.
TEST(StudioPopovers, EachClosesThreeWays)
{
    StudioWorld s;
    QQuickItem *browser = s.item("browserRegion");
    for (const auto &[button, popover, flag] : {std::tuple {"eqButton", "eqPopover", "showingEQPopover"},
             std::tuple {"ambienceButton", "ambiencePopover", "showingAmbiencePopover"}}) {
        SCOPED_TRACE(popover);
        const auto isOpen = [&] { return s.object(popover)->property("opened").toBool(); };
        // Closed means two things here: the popover is no longer visible, which comes after its
        // closing transition, and the main view's flag is false. Checking both catches a flag that
        // stays behind when the popover closes by itself.
        const auto closed = [&] {
            return waitFor([&] { return !s.object(popover)->property("visible").toBool(); })
                && !s.world.mainView()->property(flag).toBool();
        };
        ASSERT_TRUE(s.open(button, popover));
        EXPECT_TRUE(s.world.mainView()->property(flag).toBool());
        click(browser, QPointF(browser->width() / 2, browser->height() / 2));
        EXPECT_TRUE(closed()) << "a click outside";

        ASSERT_TRUE(s.open(button, popover));
        // Key events need an active window, or Escape would not reach the popover.
        activate(s.world.window());
        keyClick(s.world.window(), Qt::Key_Escape);
        EXPECT_TRUE(closed()) << "Escape";

        ASSERT_TRUE(s.open(button, popover));
        click(s.item(button));
        EXPECT_TRUE(closed()) << "its button";
        // The press on the button also counts as a press outside the popover. If that closed the
        // popover and the click then toggled it, it would open again a moment later, so the check
        // waits 100 ms.
        spin(100);
        EXPECT_FALSE(isOpen()) << "and it stays closed";
    }
}

// The EQ popover opens above its button where the room below is short, inside the window.
TEST(StudioPopovers, PixelsShowTheEQPopoverAboveItsButtonAt780By680)
{
    StudioWorld s;
    s.world.resize({780, 680});
    ASSERT_TRUE(s.open("eqButton", "eqPopover"));
    QObject *popover = s.object("eqPopover");
    EXPECT_TRUE(popover->property("opensUpward").toBool());
    const QRectF body = popupRect(popover);
    const QRectF button = sceneRect(s.item("eqButton"));
    // The width is exact, while the height is only held between 280 and 360.
    EXPECT_EQ(body.width(), 340);
    EXPECT_GT(body.height(), 280);
    EXPECT_LT(body.height(), 360);
    EXPECT_LT(body.bottom(), button.top());
    // The popover keeps a margin of 8 pixels to the window's edges, so its right side may reach
    // 772 at most.
    EXPECT_GE(body.top(), 8);
    EXPECT_LE(body.right(), 780 - 8);
    const QImage shot = grab(s.world.window());
    // The band block's dark panel under the first band's track.
    QQuickItem *band = s.item("eqBand_0");
    // An alpha of 51 out of 255 is 20 % black, laid over the panel.
    EXPECT_TRUE(near(pixel(shot, band, {2, 20}), over(QColor(0, 0, 0, 51), walnut().panel), 3))
        << renderer().toStdString();
    // The middle of a 112-pixel slider is at y = 56, which stands for 0 dB in a range from +12 to
    // -12.
    EXPECT_TRUE(near(pixel(shot, band, {14, 56}), Qt::white, 8)) << "the thumb at 0 dB";
}

// Presses on a 112-pixel band slider set whole decibels, halves away from zero and never −0; a drag past the top
// keeps +12.
TEST(EQPopoverWindow, PressesOnABandSetTheGainOfTheirHeight)
{
    StudioWorld s;
    ASSERT_TRUE(s.open("eqButton", "eqPopover"));
    QQuickItem *band = s.item("eqBand_0");
    QQuickItem *value = s.item("eqBandValue_0");
    ASSERT_EQ(band->height(), 112);
    // The layout must be finished before positions are mapped to the scene, or the presses could
    // land on other rows.
    QQuickTest::qWaitForPolish(s.world.window());
    const QPointF origin = band->mapToScene(QPointF(0, 0));
    ASSERT_EQ(origin.y(), std::round(origin.y())) << "whole pixels, so a press lands on the row it names";
    const AudioStudioController &studio = *s.store().studio();
    // The gain is 12 - 24 * y / 112, rounded. At y = 49 it is exactly 1.5 and becomes 2, at y = 63
    // it is -1.5 and becomes -2. At y = 53 it is 0.64 and gives 1, at y = 54 it is 0.43 and gives
    // 0. At y = 111 it is -11.79 and gives -12.
    const struct
    {
        int y;
        float gain;
        const char *text;
    } presses[] = {{0, 12, "+12"}, {49, 2, "+2"}, {53, 1, "+1"}, {54, 0, "+0"}, {56, 0, "+0"}, {57, 0, "+0"},
        {63, -2, "-2"}, {111, -12, "-12"}};
    for (const auto &p : presses) {
        SCOPED_TRACE(p.y);
        click(band, QPointF(14, p.y));
        const float gain = studio.bandGains().value(0);
        EXPECT_EQ(gain, p.gain);
        // A negative zero equals 0 in a comparison, so its sign needs a check of its own. The
        // press at y = 57 gives about -0.21, which plain rounding turns into a negative zero.
        EXPECT_FALSE(gain == 0 && std::signbit(gain)) << "never −0";
        EXPECT_EQ(textOf(value), QString::fromLatin1(p.text));
        // These colours come from a property and not from the screen, so no tolerance is needed.
        EXPECT_TRUE(near(colourOf(value), p.gain != 0 ? walnut().accent : walnut().subduedInk, 0));
    }
    EXPECT_EQ(studio.activePreset(), EQPreset::custom);

    // Held and dragged above the slider's top, and below its bottom.
    press(band, QPointF(14, 60));
    // At y = 20 the formula gives 7.71, so 8. The next two positions lie outside the slider and
    // would give values beyond the range, so they are held at +12 and -12.
    moveTo(s.world.window(), band->mapToScene(QPointF(14, 20)));
    EXPECT_EQ(studio.bandGains().value(0), 8) << "a move while pressed counts";
    moveTo(s.world.window(), band->mapToScene(QPointF(14, -40)));
    EXPECT_EQ(studio.bandGains().value(0), 12);
    moveTo(s.world.window(), band->mapToScene(QPointF(30, 300)));
    EXPECT_EQ(studio.bandGains().value(0), -12);
    release(s.world.window(), band->mapToScene(QPointF(30, 300)));
}

// Presets light their button (custom none), the switch turns the bands and the drive off and a preset turns them
// on again; the value texts read as the C library writes them.
TEST(EQPopoverWindow, PresetsTheSwitchAndTheValueTexts)
{
    StudioWorld s;
    ASSERT_TRUE(s.open("eqButton", "eqPopover"));
    AudioStudioController &studio = *s.store().studio();
    // Reads the selection from the buttons' fill, not from the controller. The temporary name
    // lives until the call ends, which is enough because item() copies it into a QString.
    const auto selected = [&] {
        QList<bool> list;
        for (int i = 0; i < 6; ++i)
            list.append(colourOf(s.item(("eqPreset_" + std::to_string(i)).c_str()), "fill") == walnut().accent);
        return list;
    };
    const auto values = [&] {
        QStringList list;
        for (int i = 0; i < 7; ++i)
            list.append(textOf(s.item(("eqBandValue_" + std::to_string(i)).c_str())));
        return list;
    };
    EXPECT_EQ(selected(), QList<bool>({true, false, false, false, false, false}));
    click(s.item("eqPreset_1"));
    EXPECT_EQ(studio.activePreset(), EQPreset::bassBoost);
    EXPECT_EQ(selected(), QList<bool>({false, true, false, false, false, false}));
    EXPECT_EQ(values(), QStringList({"+6", "+4", "+2", "+0", "+0", "+1", "+2"}));

    click(s.item("eqPreset_4"));
    // The value is rounded to whole decibels in the C library's way, where a half goes to the even
    // neighbour: -0.5 becomes zero but keeps its minus sign. The gain is not zero, so the text has
    // the accent colour.
    EXPECT_EQ(textOf(s.item("eqBandValue_4")), "-0") << "−0.5 dB";
    EXPECT_TRUE(near(colourOf(s.item("eqBandValue_4")), walnut().accent, 0));

    // Moving a single band leaves the chosen preset. Custom has no button of its own, so all six
    // are unlit afterwards.
    click(s.item("eqBand_2"), QPointF(14, 30));
    EXPECT_EQ(studio.activePreset(), EQPreset::custom);
    EXPECT_EQ(selected(), QList<bool>(6, false));

    click(s.item("eqSwitch"));
    EXPECT_FALSE(studio.eqEnabled());
    // Kept for comparison. The press below at y = 100 would set about -9 if the band still
    // reacted, far from the +6 that the press at y = 30 gave.
    const QList<float> gains = studio.bandGains();
    click(s.item("eqBand_2"), QPointF(14, 100));
    EXPECT_EQ(studio.bandGains(), gains) << "a switched-off band does not react";
    // Only the slider is dimmed; the number beside it stays fully visible.
    EXPECT_DOUBLE_EQ(s.item("eqBand_2")->opacity(), 0.45);
    EXPECT_DOUBLE_EQ(s.item("eqBandValue_2")->opacity(), 1);
    EXPECT_FALSE(s.item("driveSlider")->isEnabled());

    click(s.item("eqPreset_0"));
    EXPECT_TRUE(studio.eqEnabled()) << "a preset turns the switch on";
    EXPECT_TRUE(s.item("eqSwitch")->property("checked").toBool());
    EXPECT_DOUBLE_EQ(s.item("eqBand_2")->opacity(), 1);
    EXPECT_TRUE(s.item("driveSlider")->isEnabled());

    s.world.app().preferences().setLanguageRaw(QStringLiteral("en"));
    EXPECT_EQ(textOf(s.item("eqTitle")), "7-Band EQ & Filter");
    EXPECT_EQ(textOf(s.item("eqPreset_2")), "Late Night");
}

// Opening the popover writes nothing: a restored drive above the slider's 35 stays 50 until the listener moves
// the slider, whose right end is exactly 35.
TEST(EQPopoverWindow, ARestoredDriveOf50StaysWhenThePopoverOpens)
{
    WorldOptions options;
    const QByteArray record = R"({"enabled":true,"preset":"custom","gains":[0,0,0,0,0,0,0],"driveMix":50})";
    options.preferences = {{AudioStudioController::eqKey, record}};
    StudioWorld s(options);
    // The bytes are read back after the start instead of comparing with the record above, so the
    // check below covers just what opening the popover does.
    const QByteArray restored = preferences::value(AudioStudioController::eqKey).toByteArray();
    ASSERT_EQ(s.store().studio()->driveMix(), 50.0f);
    ASSERT_TRUE(s.open("eqButton", "eqPopover"));
    // Leaves time for a write that comes a little after the opening.
    spin(100);
    EXPECT_EQ(s.store().studio()->driveMix(), 50.0f);
    EXPECT_EQ(textOf(s.item("driveText")), "50%");
    EXPECT_EQ(preferences::value(AudioStudioController::eqKey).toByteArray(), restored);

    QQuickItem *drive = s.item("driveSlider");
    auto *handle = drive->property("handle").value<QQuickItem *>();
    // The slider cannot show 50, so its handle rests at the right end. The drag therefore starts
    // to the left, to bring the drive below 35, and then goes 60 pixels past the starting point,
    // where the end of the slider holds it at exactly 35.
    press(handle);
    const QPointF start = scenePoint(handle);
    moveTo(s.world.window(), start - QPointF(80, 0));
    moveTo(s.world.window(), start - QPointF(120, 0));
    EXPECT_LT(s.store().studio()->driveMix(), 35.0f);
    moveTo(s.world.window(), start + QPointF(60, 0));
    release(s.world.window(), start + QPointF(60, 0));
    EXPECT_EQ(s.store().studio()->driveMix(), 35.0f);
    EXPECT_EQ(textOf(s.item("driveText")), "35%");
}

// The ambience popover's rows: percentages truncate, only levels above 0.01 light their symbol; the presets and
// the mute button; the texts follow the language.
TEST(AmbiencePopoverWindow, LevelsPresetsMuteAndLanguage)
{
    StudioWorld s;
    AmbienceMixer &mixer = *s.store().ambience();
    ASSERT_TRUE(s.open("ambienceButton", "ambiencePopover"));
    const auto percent = [&](int row) { return textOf(s.item(("ambiencePercent_" + std::to_string(row)).c_str())); };
    const auto lit = [&](int row) {
        return near(colourOf(s.item(("ambienceSymbol_" + std::to_string(row)).c_str())), walnut().accent, 0);
    };
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(percent(row), "0%");
        EXPECT_FALSE(lit(row));
        EXPECT_TRUE(near(colourOf(s.item(("ambienceSymbol_" + std::to_string(row)).c_str())), walnut().subduedInk, 0));
    }
    // The percentage drops its decimals: 0.29 * 100 is 28.999... in floating point and reads 28%.
    // The symbol compares the level itself, so 0.01 and 0.011 both read 1% but only the second
    // lights.
    const struct
    {
        double level;
        const char *text;
        bool lit;
    } levels[]
        = {{0.01, "1%", false}, {0.011, "1%", true}, {0.29, "28%", true}, {0.55, "55%", true}, {1, "100%", true}};
    for (const auto &l : levels) {
        SCOPED_TRACE(l.level);
        mixer.setVinyl(l.level);
        EXPECT_EQ(percent(1), QString::fromLatin1(l.text));
        EXPECT_EQ(lit(1), l.lit);
        EXPECT_NEAR(s.item("ambienceLevel_1")->property("value").toDouble(), l.level, 1e-9);
    }

    QQuickItem *mute = s.item("ambienceMuteButton");
    mixer.setMasterVolume(0.4);
    EXPECT_EQ(textOf(mute), "Demp");
    click(mute);
    EXPECT_TRUE(mixer.isMuted());
    EXPECT_EQ(textOf(mute), "På");
    EXPECT_TRUE(near(colourOf(mute, "ink"), walnut().accent, 0));
    // The vinyl level is still 1 from the last row of the table.
    EXPECT_EQ(percent(1), "100%") << "a muted mixer shows its levels";
    click(s.item("ambiencePreset_rain_vinyl"));
    EXPECT_FALSE(mixer.isMuted()) << "a preset unmutes";
    EXPECT_EQ(textOf(mute), "Demp");
    EXPECT_TRUE(near(colourOf(mute, "ink"), walnut().secondaryInk, 0));
    // Muted once more, so that the "off" preset also has to prove that it unmutes.
    click(mute);
    click(s.item("ambiencePreset_off"));
    EXPECT_FALSE(mixer.isMuted());
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(percent(row), "0%");
        EXPECT_EQ(s.item(("ambienceLevel_" + std::to_string(row)).c_str())->property("value").toDouble(), 0);
    }
    // The presets set the channels and leave the master volume at the 0.4 given above.
    EXPECT_EQ(mixer.masterVolume(), 0.4);
    EXPECT_NEAR(s.item("ambienceMaster")->property("value").toDouble(), 0.4, 1e-9);

    // Keeps the pointer from before the language change. If the row were built again, the lookup
    // would find another item.
    QQuickItem *offButton = s.item("ambiencePreset_off");
    s.world.app().preferences().setLanguageRaw(QStringLiteral("en"));
    EXPECT_EQ(s.item("ambiencePreset_off"), offButton) << "renamed, not made anew";
    EXPECT_EQ(textOf(s.item("ambienceTitle")), "Ambience Mixer");
    EXPECT_EQ(textOf(mute), "Mute");
    EXPECT_EQ(textOf(s.item("ambiencePreset_rain_vinyl")), "Rain & Vinyl");
    EXPECT_EQ(textOf(s.item("ambiencePreset_cozy_fire")), "Cozy Fire");
    EXPECT_EQ(textOf(s.item("ambiencePreset_london_pub")), "London Pub");
    EXPECT_EQ(textOf(s.item("ambiencePreset_off")), "Off");
}

// A channel's slider and the master slider set the mixer while they are dragged, before the release.
TEST(AmbiencePopoverWindow, TheMixerFollowsADragBeforeTheRelease)
{
    StudioWorld s;
    AmbienceMixer &mixer = *s.store().ambience();
    ASSERT_TRUE(s.open("ambienceButton", "ambiencePopover"));
    // The two readers are different lambda types, so both are wrapped in std::function to fit in
    // one list.
    for (const auto &[name, read] :
        {std::pair<const char *, std::function<double()>> {"ambienceLevel_0", [&] { return mixer.rain(); }},
            std::pair<const char *, std::function<double()>> {
                "ambienceMaster", [&] { return mixer.masterVolume(); }}}) {
        SCOPED_TRACE(name);
        QQuickItem *slider = s.item(name);
        auto *handle = slider->property("handle").value<QQuickItem *>();
        const double before = read();
        press(handle);
        const QPointF start = scenePoint(handle);
        moveTo(s.world.window(), start + QPointF(20, 0));
        moveTo(s.world.window(), start + QPointF(40, 0));
        // The 40-pixel drag must already have raised the level by more than 0.05 here. A slider
        // that passes on its value only at the release would still read the old one.
        EXPECT_GT(read(), before + 0.05) << "still held";
        EXPECT_TRUE(slider->property("pressed").toBool());
        // Read before the release, so that a jump caused by letting go would show as a difference.
        const double held = read();
        release(s.world.window(), start + QPointF(40, 0));
        EXPECT_EQ(read(), held) << "the release changes nothing";
    }
}

} // namespace
