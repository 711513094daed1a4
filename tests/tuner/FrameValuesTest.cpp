/*
 * Checks the functions that turn playback state, theme and time into the values a tuner frame is
 * drawn from: when the clock runs, the pulse, the sweep, mascot poses, lit meter bars, dial texts
 * and positions, and easing curves. No view is made; the tests pass arguments and compare results,
 * mostly from tables of rows. Time is a plain argument, so the helper below picks moments where a
 * sine sits at a peak, a trough or zero and the expected value is a fixed number.
 */
#include "support/QtPrinters.h"
#include "tuner/FaceAnatomy.h"
#include "tuner/TunerMotion.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace tunerMotion;
using Kind = RadioPlaybackState::Kind;

// A time at which sin(rate × t) is `sine` (±1 or 0), near the size of real times (about 8 × 10⁸ s).
double timeWhereSine(double rate, double sine)
{
    // A whole number of periods, so the sine is 0 here. A double near 7.9e8 resolves only about
    // 1e-7 s, which is why results that depend on such a time are compared with a tolerance of
    // 1e-4.
    const double base = 2 * M_PI * std::floor(7.9e8 * rate / (2 * M_PI)) / rate;
    if (sine == 0)
        return base;
    // A quarter period further on the sine is 1, three quarters further it is −1; dividing by the
    // rate turns the phase into seconds.
    return base + (sine > 0 ? M_PI / 2 : 3 * M_PI / 2) / rate;
}

TEST(FrameValues, ClockRunsOnlyWhileSomethingMoves)
{
    struct Row
    {
        bool reduceMotion;
        RadioPlaybackState state;
        bool roulette;
        BrassaTheme theme;
        bool expected;
    };
    // Connecting, reconnecting and roulette need the clock in the themes tried. Playing needs it
    // only for lofi, punk and reggae, whose mascots move; kawaii has mascots that stand still.
    // Reduced motion overrides all of these, as the last three rows show.
    const QList<Row> rows = {
        {false, RadioPlaybackState::connecting(), false, BrassaTheme::walnut, true},
        {false, RadioPlaybackState::reconnecting(4), false, BrassaTheme::neon, true},
        {false, RadioPlaybackState::idle(), true, BrassaTheme::walnut, true},
        {false, RadioPlaybackState::paused(), true, BrassaTheme::kawaii, true},
        {false, RadioPlaybackState::playing(), false, BrassaTheme::walnut, false},
        {false, RadioPlaybackState::playing(), false, BrassaTheme::neon, false},
        {false, RadioPlaybackState::playing(), false, BrassaTheme::kawaii, false},
        {false, RadioPlaybackState::playing(), false, BrassaTheme::lofi, true},
        {false, RadioPlaybackState::playing(), false, BrassaTheme::punk, true},
        {false, RadioPlaybackState::playing(), false, BrassaTheme::reggae, true},
        {false, RadioPlaybackState::paused(), false, BrassaTheme::punk, false},
        {false, RadioPlaybackState::failed(QStringLiteral("x")), false, BrassaTheme::lofi, false},
        {false, RadioPlaybackState::idle(), false, BrassaTheme::reggae, false},
        {true, RadioPlaybackState::connecting(), true, BrassaTheme::punk, false},
        {true, RadioPlaybackState::playing(), false, BrassaTheme::lofi, false},
        {true, RadioPlaybackState::idle(), true, BrassaTheme::walnut, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "reduce " << row.reduceMotion << ", state " << int(row.state.kind)
                                          << ", roulette " << row.roulette << ", theme " << int(row.theme));
        EXPECT_EQ(needsAnimation(row.reduceMotion, row.state, row.roulette, row.theme), row.expected);
    }
}

TEST(FrameValues, PulseThrobsOnlyWhileConnecting)
{
    // The pulse is at its lowest, 0.45, where the sine is 0, and at full strength where it is 1.
    const double low = timeWhereSine(3.2, 0);
    const double high = timeWhereSine(3.2, 1);
    for (const RadioPlaybackState &state : {RadioPlaybackState::connecting(), RadioPlaybackState::reconnecting(1)}) {
        EXPECT_NEAR(pulse(state, low), 0.45, 1e-4);
        EXPECT_NEAR(pulse(state, high), 1.0, 1e-4);
    }
    for (const RadioPlaybackState &state : {RadioPlaybackState::idle(), RadioPlaybackState::playing(),
             RadioPlaybackState::paused(), RadioPlaybackState::failed(QStringLiteral("x"))}) {
        // The steady states must give exactly 1, so there is no tolerance. The second time lies
        // 0.1 s past the peak, where a throb would already have dropped below 1.
        EXPECT_EQ(pulse(state, low), 1.0);
        EXPECT_EQ(pulse(state, high + 0.1), 1.0);
    }
}

TEST(FrameValues, SweepSwingsBetweenItsEnds)
{
    // The sweep swings 9.5 either side of 98, so it turns half a megahertz inside the scale's ends
    // at 88 and 108.
    EXPECT_NEAR(sweepFrequency(timeWhereSine(7.5, 1)), 107.5, 1e-4);
    EXPECT_NEAR(sweepFrequency(timeWhereSine(7.5, -1)), 88.5, 1e-4);
    EXPECT_NEAR(sweepFrequency(timeWhereSine(7.5, 0)), 98.0, 1e-4);
}

TEST(FrameValues, MascotsMoveByThemeOnlyWhileMoving)
{
    // Expected poses for one theme at time t; rotations are positive or negative about an upright
    // 0, and heights and shadow do not depend on moving.
    struct Row
    {
        BrassaTheme theme;
        bool moving;
        double t;
        QPointF top;
        double topRotation;
        QPointF side;
        double sideRotation;
        double topHeight;
        double sideHeight;
        double shadow;
    };
    const double punkPeak = timeWhereSine(5.2, 1);
    // Each moving row sits at an extreme of its theme's sine, and its still twin gives the resting
    // pose. Punk appears at both +1 and −1: the top lifts 4.8 both times (−74 to −78.8) while the
    // tilt changes sign, so the lift ignores the sine's sign and the tilt follows it. In all three
    // moving themes the side mascot travels 0.7 times as far as the top one, for example 3.36 for
    // punk.
    const QList<Row> rows = {
        {BrassaTheme::kawaii, true, 1234.5, {54, -71}, 0, {12, -18}, 0, 82, 96, 0.45},
        {BrassaTheme::kawaii, false, 1234.5, {54, -71}, 0, {12, -18}, 0, 82, 96, 0.45},
        {BrassaTheme::lofi, true, timeWhereSine(3.4, 1), {54, -69.5}, 0, {16, -19.75}, 0, 84, 92, 0.45},
        {BrassaTheme::lofi, false, timeWhereSine(3.4, 1), {54, -72}, 0, {16, -18}, 0, 84, 92, 0.45},
        {BrassaTheme::punk, true, punkPeak, {48, -78.8}, 2.4, {18, -17.36}, -1.92, 88, 102, 0.55},
        {BrassaTheme::punk, true, timeWhereSine(5.2, -1), {48, -78.8}, -2.4, {18, -17.36}, 1.92, 88, 102, 0.55},
        {BrassaTheme::punk, false, punkPeak, {48, -74}, 0, {18, -14}, 0, 88, 102, 0.55},
        {BrassaTheme::reggae, true, timeWhereSine(2.6, 1), {46, -64.8}, 1.8, {18, -16.24}, -1.26, 82, 104, 0.55},
        {BrassaTheme::reggae, false, timeWhereSine(2.6, 1), {46, -68}, 0, {18, -14}, 0, 82, 104, 0.55},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "theme " << int(row.theme) << ", moving " << row.moving);
        const std::optional<ThemeMascots> poses = mascots(row.theme, row.moving, row.t);
        // Leaves the test when there are no poses, since the lines below dereference the optional.
        ASSERT_TRUE(poses);
        EXPECT_NEAR(poses->top.offset.x(), row.top.x(), 1e-4);
        EXPECT_NEAR(poses->top.offset.y(), row.top.y(), 1e-4);
        EXPECT_NEAR(poses->top.rotation, row.topRotation, 1e-4);
        EXPECT_NEAR(poses->side.offset.x(), row.side.x(), 1e-4);
        EXPECT_NEAR(poses->side.offset.y(), row.side.y(), 1e-4);
        EXPECT_NEAR(poses->side.rotation, row.sideRotation, 1e-4);
        EXPECT_EQ(poses->top.height, row.topHeight);
        EXPECT_EQ(poses->side.height, row.sideHeight);
        EXPECT_EQ(poses->shadowOpacity, row.shadow);
        // The padding depends on the theme alone, so it is 56 in the still rows too and the face
        // does not shift when playback pauses.
        EXPECT_EQ(topPadding(row.theme), 56);
    }
    // Themes without mascots give an empty optional even while moving, and reserve no band above
    // the face.
    for (const BrassaTheme theme : {BrassaTheme::walnut, BrassaTheme::neon}) {
        EXPECT_FALSE(mascots(theme, true, punkPeak));
        EXPECT_EQ(topPadding(theme), 0);
    }
    EXPECT_EQ(mascots(BrassaTheme::punk, true, punkPeak)->top.picture, QStringLiteral("punk-top"));
    EXPECT_EQ(mascots(BrassaTheme::reggae, true, punkPeak)->side.picture, QStringLiteral("reggae-side"));
}

TEST(FrameValues, MeterCountsRoundHalvesAwayFromZero)
{
    using faceAnatomy::litBars;
    const RadioPlaybackState connecting = RadioPlaybackState::connecting();
    // The counts fit one bar plus the rounded product of the third argument and the pulse: 3 ×
    // 0.45 = 1.35 gives 1 + 1 = 2, and 3 × 1.0 gives 1 + 3 = 4.
    EXPECT_EQ(litBars(connecting, 5, 3, 0.45), 2);
    EXPECT_EQ(litBars(connecting, 5, 3, 1.0), 4);
    EXPECT_EQ(litBars(RadioPlaybackState::reconnecting(2), 5, 3, 0.7), 3);
    // Playing lights the full number of bars, the second argument, and the loop below expects none
    // in the idle, paused and failed states.
    EXPECT_EQ(litBars(RadioPlaybackState::playing(), 5, 3, 1.0), 5);
    for (const RadioPlaybackState &state :
        {RadioPlaybackState::idle(), RadioPlaybackState::paused(), RadioPlaybackState::failed(QStringLiteral("x"))})
        EXPECT_EQ(litBars(state, 5, 3, 1.0), 0);
    // 2.5 rounds up to 3 on both.
    EXPECT_EQ(litBars(connecting, 6, 4, 0.625), 4);
    // Rounding halves to even would turn 2.5 into 2 and give 3 bars here instead of 4.
    EXPECT_EQ(litBars(connecting, 8, 5, 0.5), 4);
}

TEST(FrameValues, ReadoutAndKnobHoldTheScale)
{
    // Norwegian writes a decimal comma, so a readout that followed the C locale or Qt's default
    // locale would show 96,5. Both settings are process-wide and outlast this test.
    std::setlocale(LC_ALL, "nb_NO.UTF-8");
    QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    using faceAnatomy::knobAngle;
    using faceAnatomy::readoutText;
    // Frequencies outside 88 to 108 are held at the nearer end before they are formatted, and the
    // text keeps one decimal, so 101.06 becomes 101.1.
    EXPECT_EQ(readoutText(87), QStringLiteral("88.0 MHz"));
    EXPECT_EQ(readoutText(110), QStringLiteral("108.0 MHz"));
    EXPECT_EQ(readoutText(96.5), QStringLiteral("96.5 MHz"));
    EXPECT_EQ(readoutText(101.06), QStringLiteral("101.1 MHz"));
    EXPECT_EQ(knobAngle(88), 0);
    // The knob turns 280 degrees over 20 MHz, 14 degrees for each, so 98 lies at 10 × 14 = 140.
    EXPECT_EQ(knobAngle(98), 140);
    EXPECT_EQ(knobAngle(108), 280);
    EXPECT_EQ(knobAngle(87), 0);
    EXPECT_EQ(knobAngle(110), 280);
}

TEST(FrameValues, DialTicksAndLabels)
{
    using namespace faceAnatomy;
    // The first two arguments are the scale's left edge and width: 68 + 524 × (96.5 − 88) / 20 =
    // 290.7. Frequencies off the scale stop at 68 or at 68 + 524 = 592.
    EXPECT_NEAR(dialX(68, 524, 96.5), 290.7, 1e-9);
    EXPECT_EQ(dialX(68, 524, 80), 68);
    EXPECT_EQ(dialX(68, 524, 120), 592);
    // The three kinds add up to 41 ticks, half a megahertz apart from 88 to 108. The counts fit a
    // major tick at every fourth index, a mid tick halfway between two majors, and minor ticks at
    // the odd indexes.
    int majors = 0, mids = 0, minors = 0;
    for (int i = 0; i < tickCount; ++i) {
        const TickKind kind = tickKind(i);
        majors += kind == TickKind::major;
        mids += kind == TickKind::mid;
        minors += kind == TickKind::minor;
    }
    EXPECT_EQ(majors, 11);
    EXPECT_EQ(mids, 10);
    EXPECT_EQ(minors, 20);
    EXPECT_EQ(tickKind(2), TickKind::mid);
    EXPECT_EQ(tickLabel(0), QStringLiteral("88"));
    EXPECT_EQ(tickLabel(40), QStringLiteral("108"));
}

TEST(FrameValues, ClockTicksThirtyTimesASecond)
{
    // A thirtieth of a second is 33.33 ms, which whole milliseconds cannot hold. The intervals
    // must therefore differ so that thirty of them make exactly one second, for example twenty of
    // 33 and ten of 34; a constant 33 would give 990 and run fast.
    int total = 0;
    for (int n = 0; n < 30; ++n) {
        EXPECT_GE(tickMilliseconds(n), 33);
        total += tickMilliseconds(n);
    }
    EXPECT_EQ(total, 1000);
}

TEST(FrameValues, GlideAndSpringCurves)
{
    // The glide passes its midpoint at half time and starts slowly, below the straight line at
    // 0.1.
    EXPECT_NEAR(glideEasing(0.5), 0.5, 1e-4);
    EXPECT_EQ(glideEasing(0), 0);
    EXPECT_NEAR(glideEasing(1), 1, 1e-9);
    EXPECT_LT(glideEasing(0.1), 0.1);
    // The ends are exact, so a theme change starts and finishes on its true values without a jump.
    EXPECT_EQ(themeSpring(0), 0);
    EXPECT_EQ(themeSpring(1), 1);
    // The spring overshoots its target by about 2 percent before settling; sampling 1001 points
    // finds the peak without knowing when it comes.
    double peak = 0;
    for (int i = 0; i <= 1000; ++i)
        peak = std::max(peak, themeSpring(i / 1000.0));
    EXPECT_NEAR(peak, 1.02, 0.003);
}

} // namespace
