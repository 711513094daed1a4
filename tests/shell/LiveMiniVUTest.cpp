#include "shell/transport/LiveMiniVULevels.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(LiveMiniVU, HeightsFollowTheClockOnlyWhileActive)
{
    const struct
    {
        double t;
        bool active;
        bool reduced;
        std::array<double, 5> heights;
    } cases[] = {
        {0, true, false, {5, 16.75, 19.61, 11.41, 11.64}},
        {1, true, false, {11.64, 14.47, 19.52, 7.61, 17.34}},
        {1, false, false, {4, 4, 4, 4, 4}},
        {1, false, true, {4, 4, 4, 4, 4}},
        {1, true, true, {10, 10, 10, 10, 10}},
    };
    for (const auto &c : cases) {
        const auto heights = LiveMiniVULevels::heights(c.t, c.active, c.reduced);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(heights[i], c.heights[i], 0.005) << "t " << c.t << " active " << c.active << " bar " << i;
    }
    EXPECT_DOUBLE_EQ(LiveMiniVULevels::clockSeconds(978307200000), 0.0);
    EXPECT_DOUBLE_EQ(LiveMiniVULevels::clockSeconds(978307201500), 1.5);
}

// Standing bars cost nothing: no timer runs and nothing changes while the meter is still.
TEST(LiveMiniVU, ATimerRunsOnlyWhileActiveWithMotion)
{
    LiveMiniVULevels levels;
    QSignalSpy heights(&levels, &LiveMiniVULevels::heightsChanged);
    EXPECT_FALSE(levels.running());
    EXPECT_EQ(levels.heights(), QList<qreal>(5, 4));
    testsupport::spin(200);
    EXPECT_EQ(heights.size(), 0);

    levels.setActive(true);
    EXPECT_TRUE(levels.running());
    heights.clear();
    ASSERT_TRUE(testsupport::waitFor([&] { return heights.size() >= 3; }, 2000));

    levels.setReduceMotion(true);
    EXPECT_FALSE(levels.running());
    EXPECT_EQ(levels.heights(), QList<qreal>(5, 10));
    heights.clear();
    testsupport::spin(200);
    EXPECT_EQ(heights.size(), 0);

    levels.setReduceMotion(false);
    levels.setActive(false);
    EXPECT_FALSE(levels.running());
    EXPECT_EQ(levels.heights(), QList<qreal>(5, 4));
}

} // namespace
