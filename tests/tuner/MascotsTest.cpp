/*
 * Checks the mascot items of a shown tuner view: where they stand and how they turn in each theme,
 * that they hold still when they should, how they come and go when the theme changes, and that
 * views share decoded pictures. Time comes from a pinned clock that moves only when a test sets
 * it, so a test can stop at a chosen moment of a sway or a transition. After moving the clock a
 * test redraws, or waits for the view's own ticks, before it reads the items.
 */
#include "TunerHarness.h"
#include "platform/ResourceBundle.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace tunertest;

namespace {

// A time at which sin(rate × t) is 1.
double peakOf(double rate)
{
    // Whole periods up to about 7.9e8 s, where the sine is 0, and then a quarter period to its
    // peak.
    return 2 * M_PI * std::floor(7.9e8 * rate / (2 * M_PI)) / rate + M_PI / 2 / rate;
}

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// A tuner made with the theme, so its mascots start settled; by default the face fills the width exactly below
// the band (990 / 2.0625 = 480).
HarnessOptions themed(const QString &theme, QSize size = {990, 536})
{
    HarnessOptions options;
    options.size = size;
    // The theme is set in the QML that creates the view, not changed afterwards, so no transition
    // runs.
    options.tunerProperties = QStringLiteral("theme: \"%1\"").arg(theme);
    return options;
}

class Mascots : public DrawnTest
{
};

TEST_F(Mascots, StandAndMoveAsTheirThemeSays)
{
    // One view to show and the pose expected of it. The top offset runs from the canvas's top left
    // corner to the picture's; the side offset runs from the canvas's right edge and its vertical
    // centre.
    struct Row
    {
        const char *theme;
        RadioPlaybackState state;
        bool reduceMotion;
        double t;
        double topHeight;
        QPointF top;
        double topRotation;
        double sideHeight;
        QPointF side;
        double sideRotation;
    };
    // Moving rows are taken at the peak of their theme's sine. The paused and the reduced-motion
    // punk rows use the same peak time but expect the resting pose, so a sway that carried on
    // would show as a lift of 4.8. Kawaii does not sway, so any time will do.
    const QList<Row> rows = {
        {"kawaii", RadioPlaybackState::playing(), false, 1000, 82, {54, -71}, 0, 96, {12, -18}, 0},
        {"lofi", RadioPlaybackState::playing(), false, peakOf(3.4), 84, {54, -69.5}, 0, 92, {16, -19.75}, 0},
        {"punk", RadioPlaybackState::playing(), false, peakOf(5.2), 88, {48, -78.8}, 2.4, 102, {18, -17.36}, -1.92},
        {"punk", RadioPlaybackState::paused(), false, peakOf(5.2), 88, {48, -74}, 0, 102, {18, -14}, 0},
        {"punk", RadioPlaybackState::playing(), true, peakOf(5.2), 88, {48, -74}, 0, 102, {18, -14}, 0},
        {"reggae", RadioPlaybackState::playing(), false, peakOf(2.6), 82, {46, -64.8}, 1.8, 104, {18, -16.24}, -1.26},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.theme << " " << int(row.state.kind) << " reduce " << row.reduceMotion);
        // Pinned before the harness is made, so the view has the row's time from its first frame.
        PinnedClock clock(row.t);
        TunerHarness harness(themed(QString::fromLatin1(row.theme)));
        harness.tuner().setPlaybackState(row.state);
        harness.tuner().setReduceMotion(row.reduceMotion);
        ASSERT_TRUE(harness.show());
        EXPECT_EQ(harness.tuner().topPadding(), 56);
        const QRectF canvas = harness.tuner().canvasRect();
        EXPECT_NEAR(canvas.top(), 56, 1e-9);

        const QList<TunerMascotItem *> tops = harness.mascots(QStringLiteral("topMascot"));
        const QList<TunerMascotItem *> sides = harness.mascots(QStringLiteral("sideMascot"));
        // Exactly one item of each kind, which also makes the calls to first() below valid.
        ASSERT_EQ(tops.size(), 1);
        ASSERT_EQ(sides.size(), 1);
        const TunerMascotItem &top = *tops.first();
        const TunerMascotItem &side = *sides.first();
        EXPECT_EQ(top.pictureHeight(), row.topHeight);
        EXPECT_EQ(top.pictureRect().height(), row.topHeight);
        expectNear(top.offset(), row.top);
        // For punk at rest the picture's top is at 56 − 74 = −18, above the view's own top edge,
        // and its height of 88 brings it down to 70, over the face.
        expectNear(top.pictureRect().topLeft(), canvas.topLeft() + row.top);
        EXPECT_NEAR(top.rotation(), row.topRotation, 1e-3);
        EXPECT_EQ(top.opacity(), 1);
        // Turned about the picture's centre.
        expectNear(top.mapToItem(&harness.tuner(), QPointF(top.width(), top.height()) / 2), top.pictureRect().center());

        EXPECT_EQ(side.pictureHeight(), row.sideHeight);
        expectNear(side.offset(), row.side);
        // With the 990 × 536 window, punk's side picture ends at 990 + 18 = 1008, past the view's
        // right edge. At rest its centre is at 56 + 240 − 14 = 282.
        EXPECT_NEAR(side.pictureRect().right(), canvas.right() + row.side.x(), 1e-3);
        EXPECT_NEAR(side.pictureRect().center().y(), canvas.center().y() + row.side.y(), 1e-3);
        EXPECT_NEAR(side.rotation(), row.sideRotation, 1e-3);
    }
}

TEST_F(Mascots, KawaiiStandsStillWithoutAClock)
{
    PinnedClock clock(1000);
    TunerHarness harness(themed(QStringLiteral("kawaii")));
    harness.tuner().setPlaybackState(RadioPlaybackState::playing());
    ASSERT_TRUE(harness.show());
    // Playing alone does not start the clock in this theme, as nothing in it moves.
    EXPECT_FALSE(harness.tuner().clockRunning());
    const QRectF before = harness.mascots(QStringLiteral("topMascot")).value(0)->pictureRect();
    clock.set(1001.3);
    // Since the view does not tick, the redraw is asked for; the rectangle must then be identical
    // although 1.3 s have passed.
    harness.redraw();
    EXPECT_EQ(harness.mascots(QStringLiteral("topMascot")).value(0)->pictureRect(), before);
}

TEST_F(Mascots, MissingPicturesLeaveThePadding)
{
    QTemporaryDir empty;
    // The only search root is an empty directory, set before the view looks for its pictures, so
    // none is found.
    resourceBundle::setSearchRoots({empty.path()});
    TunerHarness harness(themed(QStringLiteral("punk")));
    harness.tuner().setPlaybackState(RadioPlaybackState::playing());
    ASSERT_TRUE(harness.show());
    EXPECT_TRUE(harness.mascots(QStringLiteral("topMascot")).isEmpty());
    EXPECT_TRUE(harness.mascots(QStringLiteral("sideMascot")).isEmpty());
    // The band comes from the theme and not from the pictures, so the face stays where it would be
    // with mascots.
    EXPECT_EQ(harness.tuner().topPadding(), 56);
    EXPECT_NEAR(harness.tuner().canvasRect().top(), 56, 1e-9);
}

TEST_F(Mascots, ArriveAndLeaveWithTheThemeSpring)
{
    PinnedClock clock(5000);
    // Starts without a theme set, and so without a band, to give the spring something to grow
    // from.
    TunerHarness harness({872, 480});
    ASSERT_TRUE(harness.show());
    EXPECT_EQ(harness.tuner().topPadding(), 0);

    harness.tuner().setTheme(QStringLiteral("punk"));
    harness.redraw();
    // No time has passed since the change, so the band is not yet fully open. Nothing is playing;
    // it is the transition that needs the clock.
    EXPECT_LT(harness.tuner().topPadding(), 56);
    EXPECT_TRUE(harness.tuner().clockRunning());
    // The face switched at once.
    EXPECT_NE(harness.tuner().face(), nullptr);

    // On its way: the top mascot rises from below its place, the side one slides in from the right.
    clock.set(5000.1);
    harness.redraw();
    const double padding = harness.tuner().topPadding();
    EXPECT_GT(padding, 0);
    EXPECT_LT(padding, 56);
    const QRectF canvas = harness.tuner().canvasRect();
    TunerMascotItem *top = harness.mascots(QStringLiteral("topMascot")).value(0);
    TunerMascotItem *side = harness.mascots(QStringLiteral("sideMascot")).value(0);
    // Both must exist before they are dereferenced. The same two items are expected to live
    // through the whole transition, as top is read again once it has settled.
    ASSERT_TRUE(top && side);
    // At rest the picture's top is 74 above the canvas and the side picture's right edge 18 beyond
    // it. A tenth of a second in, both are still short of those places and the top one is half
    // transparent.
    EXPECT_GT(top->pictureRect().top(), canvas.top() - 74);
    EXPECT_GT(side->pictureRect().right(), canvas.right() + 18);
    EXPECT_GT(top->opacity(), 0);
    EXPECT_LT(top->opacity(), 1);

    clock.set(5000.6);
    // The clock is now 0.6 s past the change, beyond the spring's end. No redraw is asked for: the
    // view must notice this on its own tick and then stop its clock.
    EXPECT_TRUE(testsupport::waitFor([&] { return !harness.tuner().clockRunning(); }, 2000));
    EXPECT_EQ(harness.tuner().topPadding(), 56);
    EXPECT_NEAR(top->pictureRect().top(), harness.tuner().canvasRect().top() - 74, 1e-6);
    EXPECT_EQ(top->opacity(), 1);

    // Punk to reggae: the old pair leaves while the new one arrives; once settled only the new one is left.
    harness.tuner().setTheme(QStringLiteral("reggae"));
    clock.set(5000.7);
    // A tenth of a second into the change both themes' top mascots exist at once. The band stays
    // at 56 throughout because the two themes want the same height.
    harness.redraw();
    EXPECT_EQ(harness.mascots(QStringLiteral("topMascot")).size(), 2);
    EXPECT_EQ(harness.tuner().topPadding(), 56);
    clock.set(5001.2);
    harness.redraw();
    ASSERT_EQ(harness.mascots(QStringLiteral("topMascot")).size(), 1);
    // The item is looked up afresh, since the earlier pointer belonged to the punk pair that has
    // now left.
    EXPECT_EQ(harness.mascots(QStringLiteral("topMascot")).value(0)->picture(), QStringLiteral("reggae-top"));

    harness.tuner().setTheme(QStringLiteral("walnut"));
    // 0.8 s after the change, so a single redraw takes the transition to its end: no mascots, and
    // the band closed.
    clock.set(5002);
    harness.redraw();
    EXPECT_TRUE(harness.mascots(QStringLiteral("topMascot")).isEmpty());
    EXPECT_EQ(harness.tuner().topPadding(), 0);
}

TEST_F(Mascots, TwoViewsShareOneDecodedPicture)
{
    // Both views are alive together and differ in size, so the shared picture cannot depend on how
    // large the face is drawn.
    TunerHarness first(themed(QStringLiteral("punk")));
    TunerHarness second(themed(QStringLiteral("punk"), {660, 400}));
    for (TunerHarness *harness : {&first, &second})
        ASSERT_TRUE(harness->show());
    const TunerMascotItem *a = first.mascots(QStringLiteral("topMascot")).value(0);
    const TunerMascotItem *b = second.mascots(QStringLiteral("topMascot")).value(0);
    ASSERT_TRUE(a && b);
    // Checked first because two items without a picture could both report 0 and pass the
    // comparison below.
    EXPECT_NE(a->pictureKey(), 0);
    EXPECT_EQ(a->pictureKey(), b->pictureKey());
}

} // namespace
