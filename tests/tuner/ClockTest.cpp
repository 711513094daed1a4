/*
 * Checks when the tuner's clock runs, how many frames are drawn and which layers repaint. The
 * helpers set a station, count frames and wait for the needle; the tests then change inputs and
 * compare clockRunning(), paint counts or the needle's place. Tests of exact motion pin the clock
 * to a chosen time and step it by hand, while the frame-rate and colour blend tests run in real
 * time.
 */
#include "TunerHarness.h"
#include "shell/theme/ThemeState.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"
#include "tuner/TunerMotion.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <gtest/gtest.h>

// Links in the static QML plugin behind `import Quillbrassa.Theme`, which the colour blend test's
// QML needs.
Q_IMPORT_QML_PLUGIN(Quillbrassa_ThemePlugin)

using namespace tunertest;
using testsupport::spin;
using testsupport::waitFor;

namespace {

constexpr double t0 = 7.9e8;

// Name and address both come from `name`, so a second call gives an equal station, and its
// dialFrequency() serves as the expected needle place.
RadioStation stationNamed(const QString &name)
{
    RadioStation station;
    station.name = name;
    station.streamURL = QStringLiteral("http://127.0.0.1:9/") + name;
    return station;
}

void play(TunerView &tuner, const QString &name)
{
    tuner.setHasStation(true);
    tuner.setStation(stationNamed(name));
}

// A station the needle already rests on.
void tunedTo(TunerView &tuner, const QString &name)
{
    play(tuner, name);
    // Puts the frequency at the station's place at once, so that no glide is under way when the
    // window is shown.
    tuner.setAnimatedFrequency(tuner.dialFrequency());
}

int framesWithin(QQuickWindow &window, int ms)
{
    OwnFrames frames(window);
    spin(ms);
    return frames.count();
}

// Waits up to two seconds, as the needle may need a frame to catch up with a newly set clock;
// gives false if it stays 0.005 or further away.
bool needleNear(TunerView &tuner, double frequency)
{
    return waitFor([&] { return std::abs(tuner.needleFrequency() - frequency) < 0.005; }, 2000);
}

class TunerClock : public DrawnTest
{
};

TEST_F(TunerClock, PlayingWalnutDrawsOnlyWhenAnInputChanges)
{
    TunerHarness harness;
    tunedTo(harness.tuner(), QStringLiteral("Radio Oslo"));
    harness.tuner().setPlaybackState(RadioPlaybackState::playing());
    ASSERT_TRUE(harness.show());
    EXPECT_FALSE(harness.tuner().clockRunning());
    EXPECT_EQ(framesWithin(harness.window(), 600), 0);

    QSignalSpy frames(&harness.window(), &QQuickWindow::frameSwapped);
    TunerLayerItem *body = harness.layers().value(0);
    ASSERT_TRUE(body && body->slot() == TunerLayer::body);
    const int paints = body->paintCount();
    harness.tuner().setHasLiveSongTitle(true);
    harness.tuner().setLiveSongTitle(QStringLiteral("Judy Is a Punk"));
    EXPECT_TRUE(frames.wait(2000));
    harness.settle();
    // Two properties changed, yet the body paints once: the changes are gathered into one repaint.
    EXPECT_EQ(body->paintCount(), paints + 1);
    EXPECT_FALSE(harness.tuner().clockRunning());
    EXPECT_EQ(framesWithin(harness.window(), 400), 0);
}

TEST_F(TunerClock, ConnectingRunsTheClockAndPlayingStopsIt)
{
    TunerHarness harness;
    ASSERT_TRUE(harness.show());
    QSignalSpy running(&harness.tuner(), &TunerView::clockRunningChanged);
    harness.tuner().setPlaybackState(RadioPlaybackState::connecting());
    EXPECT_TRUE(harness.tuner().clockRunning());
    // The lamps throb: about 30 frames a second, never more.
    QElapsedTimer elapsed;
    elapsed.start();
    const int frames = framesWithin(harness.window(), 1000);
    EXPECT_GE(frames, 10);
    // Bounded by the measured time, as a busy machine can stretch the wait: 1050 ms allows 1050 *
    // 30 / 1000 = 31 frames, plus 2 to spare.
    EXPECT_LE(frames, elapsed.elapsed() * 30 / 1000 + 2);
    harness.tuner().setPlaybackState(RadioPlaybackState::playing());
    EXPECT_FALSE(harness.tuner().clockRunning());
    harness.settle();
    EXPECT_EQ(framesWithin(harness.window(), 400), 0);
    EXPECT_EQ(running.size(), 2);
}

TEST_F(TunerClock, LayersRepaintOnlyWithTheirInputs)
{
    PinnedClock clock(t0);
    TunerHarness harness;
    tunedTo(harness.tuner(), QStringLiteral("Radio Oslo"));
    harness.tuner().setPlaybackState(RadioPlaybackState::playing());
    ASSERT_TRUE(harness.show());
    const auto counts = [&] {
        QMap<TunerLayer, int> paints;
        for (TunerLayerItem *layer : harness.layers())
            paints[layer->slot()] += layer->paintCount();
        return paints;
    };
    // Lists the slots whose count changed since `before`. QMap iterates in key order, so the
    // expected lists below must follow the order of the TunerLayer values.
    const auto painted = [&](const QMap<TunerLayer, int> &before) {
        QList<TunerLayer> slots;
        const QMap<TunerLayer, int> after = counts();
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (it.value() != before.value(it.key()))
                slots.append(it.key());
        }
        return slots;
    };
    const QMap<TunerLayer, int> first = counts();
    for (auto it = first.begin(); it != first.end(); ++it)
        EXPECT_GE(it.value(), 1) << int(it.key());

    auto before = counts();
    harness.tuner().setHasLiveSongTitle(true);
    harness.tuner().setLiveSongTitle(QStringLiteral("Judy Is a Punk"));
    harness.settle();
    EXPECT_EQ(painted(before), QList<TunerLayer>({TunerLayer::body}));

    // While connecting only the lamps follow the pulse.
    before = counts();
    harness.tuner().setPlaybackState(RadioPlaybackState::connecting());
    harness.settle();
    // Counted anew, so the repaints from the change of state are left out and only the clock's
    // step is measured.
    before = counts();
    clock.set(t0 + 0.2);
    harness.settle();
    EXPECT_EQ(painted(before), QList<TunerLayer>({TunerLayer::lamps}));

    // A glide turns the knob and changes the readout; the needle only moves.
    harness.tuner().setPlaybackState(RadioPlaybackState::paused());
    harness.settle();
    before = counts();
    play(harness.tuner(), QStringLiteral("abc"));
    // The glide began at t0 + 0.2 and takes 0.45, so this frame falls inside it, 0.3 in, and the
    // next, 1.3 in, is well past its end.
    clock.set(t0 + 0.5);
    harness.settle();
    clock.set(t0 + 1.5);
    harness.settle();
    // The needle repaints only for its place within a device pixel.
    EXPECT_EQ(painted(before),
        QList<TunerLayer>({TunerLayer::body, TunerLayer::readout, TunerLayer::needle, TunerLayer::knob}));
}

TEST_F(TunerClock, ReduceMotionStopsTheClockAndTheNeedleJumps)
{
    TunerHarness harness;
    ASSERT_TRUE(harness.show());
    harness.tuner().setReduceMotion(true);
    harness.tuner().setPlaybackState(RadioPlaybackState::connecting());
    harness.tuner().setRouletteScanning(true);
    EXPECT_FALSE(harness.tuner().clockRunning());
    harness.tuner().setRouletteScanning(false);
    play(harness.tuner(), QStringLiteral("abc"));
    EXPECT_FALSE(harness.tuner().clockRunning());
    harness.settle();
    EXPECT_DOUBLE_EQ(harness.tuner().needleFrequency(), stationNamed(QStringLiteral("abc")).dialFrequency());
    EXPECT_EQ(framesWithin(harness.window(), 300), 0);
}

TEST_F(TunerClock, GlideIsHalfwayAtItsMiddleAndRestartsFromTheNeedle)
{
    PinnedClock clock(t0);
    TunerHarness harness;
    ASSERT_TRUE(harness.show());
    const double a = RadioStation::noStationFrequency;
    const double b = stationNamed(QStringLiteral("abc")).dialFrequency();
    const double c = stationNamed(QStringLiteral("Gr\u00FCnerl\u00F8kka")).dialFrequency();
    EXPECT_EQ(harness.tuner().needleFrequency(), a);

    play(harness.tuner(), QStringLiteral("abc"));
    EXPECT_TRUE(harness.tuner().clockRunning());
    EXPECT_EQ(harness.tuner().animatedFrequency(), b);
    // Half of a 0.45 glide, where the needle is expected to have gone half the way.
    clock.set(t0 + 0.225);
    EXPECT_TRUE(needleNear(harness.tuner(), (a + b) / 2));

    // Interrupted halfway: the next glide starts where the needle is.
    const double middle = (a + b) / 2;
    play(harness.tuner(), QStringLiteral("Gr\u00FCnerl\u00F8kka"));
    // Draws with the clock unmoved, so the new glide stands at its very start: a needle that
    // jumped to either station would show here.
    harness.redraw();
    EXPECT_NEAR(harness.tuner().needleFrequency(), middle, 0.005);
    clock.set(t0 + 0.45);
    EXPECT_TRUE(needleNear(harness.tuner(), (middle + c) / 2));
    // The second glide began at 0.225, was halfway at 0.45 and ends at 0.675, so 0.7 is past its
    // end.
    clock.set(t0 + 0.7);
    EXPECT_TRUE(needleNear(harness.tuner(), c));
    EXPECT_TRUE(waitFor([&] { return !harness.tuner().clockRunning(); }, 2000));
}

TEST_F(TunerClock, PausedSweepRunsTheClockAndTheNeedleReturnsAfterIt)
{
    // sin(7.5 t) = 1: the sweep stands at its top.
    const double top = 2 * M_PI * std::floor(t0 * 7.5 / (2 * M_PI)) / 7.5 + M_PI / 15;
    // 7.5 * top is a whole number of turns plus 7.5 * pi / 15 = pi / 2, where the sine is 1.
    // Pinned there, the needle can be checked against the sweep's upper end, 107.5.
    PinnedClock clock(top);
    TunerHarness harness;
    tunedTo(harness.tuner(), QStringLiteral("Radio Oslo"));
    harness.tuner().setPlaybackState(RadioPlaybackState::paused());
    ASSERT_TRUE(harness.show());
    harness.tuner().setRouletteScanning(true);
    EXPECT_TRUE(harness.tuner().clockRunning());
    EXPECT_TRUE(needleNear(harness.tuner(), 107.5));

    // A station found mid-sweep glides out of sight and shows once the sweep ends.
    play(harness.tuner(), QStringLiteral("abc"));
    // One second outlasts the 0.45 glide, so the needle can stand at the new station as soon as
    // the sweep ends.
    clock.set(top + 1);
    harness.redraw();
    EXPECT_NEAR(harness.tuner().needleFrequency(), tunerMotion::sweepFrequency(top + 1), 1e-6);
    harness.tuner().setRouletteScanning(false);
    harness.redraw();
    EXPECT_DOUBLE_EQ(harness.tuner().needleFrequency(), stationNamed(QStringLiteral("abc")).dialFrequency());
    EXPECT_FALSE(harness.tuner().clockRunning());
}

TEST_F(TunerClock, HiddenWindowHasNoClock)
{
    TunerHarness harness;
    ASSERT_TRUE(harness.show());
    harness.tuner().setPlaybackState(RadioPlaybackState::reconnecting(1));
    EXPECT_TRUE(harness.tuner().clockRunning());
    harness.window().hide();
    EXPECT_TRUE(waitFor([&] { return !harness.tuner().clockRunning(); }, 2000));
    // Waits on after the stop to catch a clock that a late event starts again, since the
    // reconnecting state still asks for one.
    spin(200);
    EXPECT_FALSE(harness.tuner().clockRunning());
    harness.window().show();
    EXPECT_TRUE(waitFor([&] { return harness.tuner().clockRunning(); }, 2000));
    harness.tuner().setVisible(false);
    EXPECT_FALSE(harness.tuner().clockRunning());
}

TEST_F(TunerClock, ColourBlendRepaintsNoLayer)
{
    ThemeState theme(QStringLiteral("walnut"));
    // Exposed before the harness loads its QML, so that `Theme` there resolves to this object,
    // which is declared first and outlives the harness.
    ExistingSingleton<ThemeState>::expose(&theme);
    HarnessOptions options;
    options.imports = QStringLiteral("import Quillbrassa.Theme");
    options.tunerProperties = QStringLiteral("theme: Theme.name");
    TunerHarness harness(options);
    ASSERT_TRUE(harness.show());
    QSignalSpy blend(&theme, &ThemeState::colorsChanged);
    theme.setPreference(QStringLiteral("neon"));
    EXPECT_EQ(harness.tuner().theme(), QStringLiteral("neon"));
    spin(ThemeState::transitionMs + 200);
    harness.settle();
    // At least three colour changes show a gradual blend; with a single jump the paint counts
    // below would prove little.
    EXPECT_GE(blend.size(), 3);
    // The face changed once; the blend's frames left the layers alone.
    const QList<TunerLayerItem *> layers = harness.layers();
    ASSERT_FALSE(layers.isEmpty());
    for (TunerLayerItem *layer : layers)
        EXPECT_EQ(layer->paintCount(), 1) << int(layer->slot());
}

} // namespace
