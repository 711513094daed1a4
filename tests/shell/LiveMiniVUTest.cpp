#include "shell/transport/LiveMiniVULevels.h"
#include "support/TempXdg.h"
#include "support/Wait.h"

#include <QElapsedTimer>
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

// While analysis results come (about every 32 ms), the bars move on them, never closer than `stepMs` apart, and
// not on their own timer; when the results stop, the timer moves them again.
TEST(LiveMiniVU, AnalysisResultsPaceTheBars)
{
    testsupport::TempXdg xdg;
    AudioStudioController studio;
    LiveMiniVULevels levels;
    levels.setStudio(&studio);
    levels.setActive(true);
    bool inResult = false;
    int moves = 0;
    QList<qint64> resultMoves;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&levels, &LiveMiniVULevels::heightsChanged, [&] {
        ++moves;
        if (inResult)
            resultMoves.append(clock.elapsed());
    });
    const QList<float> bands(24, 0.5f);
    const QList<float> wave(64, 0.0f);
    for (int i = 0; i < 30; ++i) {
        inResult = true;
        studio.updateVisualizer(bands, 0.5f, 0.5f, wave);
        inResult = false;
        testsupport::spin(32);
    }
    EXPECT_GE(resultMoves.size(), 8);
    // A stall of the loaded machine past the timer's interval may let it tick once or twice.
    EXPECT_GE(resultMoves.size() * 5, moves * 4) << moves << " moves, " << resultMoves.size() << " on results";
    for (qsizetype i = 1; i < resultMoves.size(); ++i)
        EXPECT_GE(resultMoves[i] - resultMoves[i - 1], LiveMiniVULevels::stepMs - 2) << i;

    moves = 0;
    EXPECT_TRUE(testsupport::waitFor([&] { return moves >= 3; }, 2000));
    EXPECT_TRUE(levels.running());
}

} // namespace
