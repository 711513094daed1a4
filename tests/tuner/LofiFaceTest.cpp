#include "TunerHarness.h"
#include "support/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tunertest;

namespace {

class LofiFace : public DrawnTest
{
};

// Rain, notes and record stop with the playing or with motion, in the frame that shows the change, and start again
// as soon as motion is allowed.
TEST_F(LofiFace, MotionFollowsAChangeAtOnce)
{
    struct Row
    {
        const char *name;
        std::function<void(TunerHarness &)> change;
        bool moving;
    };
    const QList<Row> rows = {
        {"reduce motion on", [](TunerHarness &harness) { harness.tuner().setReduceMotion(true); }, false},
        {"paused", [](TunerHarness &harness) { harness.tuner().setPlaybackState(RadioPlaybackState::paused()); },
            false},
        {"reconnecting",
            [](TunerHarness &harness) { harness.tuner().setPlaybackState(RadioPlaybackState::reconnecting(1)); },
            false},
        {"reduce motion off again",
            [](TunerHarness &harness) {
                harness.tuner().setReduceMotion(true);
                harness.settle();
                harness.tuner().setReduceMotion(false);
            },
            true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rain has fallen, the record has turned and two notes show.
        PinnedClock clock(7.9e8 + 0.37);
        TunerHarness harness(themedTuner(BrassaTheme::lofi, {660, 376}));
        harness.tuner().setHasStation(true);
        harness.tuner().setStation(stationNamed(QStringLiteral("Radio Oslo")));
        harness.tuner().setAnimatedFrequency(harness.tuner().dialFrequency());
        harness.tuner().setPlaybackState(RadioPlaybackState::playing());
        ASSERT_TRUE(harness.show());
        ASSERT_TRUE(harness.tuner().frame().moving);
        const QImage moving = harness.grab();

        row.change(harness);
        harness.settle();
        EXPECT_EQ(harness.tuner().frame().moving, row.moving);
        const QImage shown = harness.grab();
        const QList<QRect> mascots = harness.mascotPixels();
        const Difference fromOnePass = largestDifference(
            shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), harness.paintedAtOnce(), mascots);
        EXPECT_LE(fromOnePass.distance, 3) << "at " << fromOnePass.where.x() << ", " << fromOnePass.where.y();
        // The record's place shows the knob (or the record again).
        const QRect record(harness.devicePoint({539, 195}), harness.devicePoint({613, 269}));
        const Difference knob = largestDifference(moving.copy(record), shown.copy(record));
        if (row.moving) {
            EXPECT_EQ(knob.distance, 0);
        } else {
            EXPECT_GT(knob.distance, 60);
        }
    }
}

} // namespace
