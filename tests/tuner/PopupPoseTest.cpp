/*
 * Checks the pop-ups' arithmetic as plain numbers, with no window and no waiting. The spring turns
 * elapsed seconds into a progress, PopupPose::at turns a look and a progress into opacity, scales
 * and angles, the fade-out brings a progress back down to 0, and badgeTransform places the badge
 * from a scale and an angle. The expected values are written out as constants instead of being
 * derived from the looks, so changing a look's numbers means changing them here too.
 */
#include "tuner/PopupPose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Each value runs in a straight line, start + (rest − start)·x, and x is not clamped. Dub's badge
// scale is 0.1 + 0.9·0.5 = 0.55 half way and 1.09 at x = 1.1, which is how the spring's overshoot
// reaches the screen. Even the backdrop passes its rest there: 0.68·1.1 = 0.748.
TEST(PopupPose, EveryValueRunsFromItsStartToItsRest)
{
    const struct
    {
        const char *what;
        PopupLook look;
        double x;
        PopupPose pose;
    } cases[] = {
        {"Oi! start", PopupLook::oi(), 0, {0, 0.25, -22, 0.35, -14, 0.1, -15}},
        {"Oi! rest", PopupLook::oi(), 1, {0.68, 1, 6, 1, -2.5, 1, 9}},
        {"Dub! half way", PopupLook::dub(), 0.5, {0.34, 0.625, -6, 0.675, -6.75, 0.55, -3.5}},
        {"Dub! overshoot", PopupLook::dub(), 1.1, {0.748, 1.075, 10.8, 1.065, -0.45, 1.09, 10.3}},
    };
    for (const auto &c : cases) {
        const PopupPose p = PopupPose::at(c.look, c.x);
        EXPECT_NEAR(p.backdropOpacity, c.pose.backdropOpacity, 1e-12) << c.what;
        EXPECT_NEAR(p.burstScale, c.pose.burstScale, 1e-12) << c.what;
        EXPECT_NEAR(p.burstAngle, c.pose.burstAngle, 1e-12) << c.what;
        EXPECT_NEAR(p.pictureScale, c.pose.pictureScale, 1e-12) << c.what;
        EXPECT_NEAR(p.pictureAngle, c.pose.pictureAngle, 1e-12) << c.what;
        EXPECT_NEAR(p.badgeScale, c.pose.badgeScale, 1e-12) << c.what;
        EXPECT_NEAR(p.badgeAngle, c.pose.badgeAngle, 1e-12) << c.what;
    }
}

TEST(PopupPose, TheTwoLooks)
{
    const PopupLook oi = PopupLook::oi(), dub = PopupLook::dub();
    EXPECT_EQ(oi.sound, QStringLiteral("oi-shout"));
    EXPECT_EQ(dub.sound, QStringLiteral("dub-siren"));
    EXPECT_EQ(oi.picture, QStringLiteral("punk-oi"));
    EXPECT_EQ(dub.picture, QStringLiteral("reggae-dub"));
    EXPECT_EQ(oi.burstColors.size(), 3);
    EXPECT_EQ(dub.burstColors.size(), 4);
    EXPECT_EQ(oi.burstColors.last().alpha(), 0);
    EXPECT_EQ(dub.burstColors.last().alpha(), 0);
    EXPECT_EQ(oi.badgeFrame, QSizeF(150, 112));
    EXPECT_EQ(dub.badgeFrame, QSizeF(154, 112));
    EXPECT_EQ(oi.word, QStringLiteral("OI!"));
    EXPECT_EQ(dub.word, QStringLiteral("DUB!"));
    EXPECT_TRUE(oi.wordShadow);
    EXPECT_FALSE(dub.wordShadow);
    // Seconds until the pop-up starts to go by itself. The view tests depend on both values
    // staying above 1.5, since they expect an untouched pop-up 1500 ms after it was asked for.
    EXPECT_DOUBLE_EQ(oi.dismissAfter, 1.55);
    EXPECT_DOUBLE_EQ(dub.dismissAfter, 1.65);
}

TEST(PopupMotion, TheEntranceSpringOvershootsOnceAndSettles)
{
    // Peak at t = π/ω_d of 1 + e^(−ζπ/√(1−ζ²)).
    const struct
    {
        // With ω = 2π/response and ω_d = ω·√(1−ζ²), a response of 0.28 and damping of 0.62 give ω
        // ≈ 22.44 and ω_d ≈ 17.61, so the peak comes at π/17.61 ≈ 0.178 s.
        double response, damping, early, peakTime, peak;
    } cases[] = {
        {0.28, 0.62, 0.3784949, 0.1784345, 1.0835327},
        {0.30, 0.64, 0.3382099, 0.1952172, 1.0730423},
    };
    for (const auto &c : cases) {
        // Exactly 0 at and before the start, so a clock reading slightly early cannot give a
        // negative progress.
        EXPECT_EQ(popupMotion::spring(0, c.response, c.damping), 0);
        EXPECT_EQ(popupMotion::spring(-1, c.response, c.damping), 0);
        EXPECT_NEAR(popupMotion::spring(0.05, c.response, c.damping), c.early, 1e-6);
        EXPECT_NEAR(popupMotion::spring(c.peakTime, c.response, c.damping), c.peak, 1e-6);
        EXPECT_LT(popupMotion::spring(c.peakTime - 0.01, c.response, c.damping), c.peak);
        EXPECT_LT(popupMotion::spring(c.peakTime + 0.01, c.response, c.damping), c.peak);
        EXPECT_NEAR(popupMotion::spring(1.0, c.response, c.damping), 1, 1e-5);
        double previous = 0;
        // Sampled every 10 ms, the rise must be strict up to the peak; a wobble on the way up
        // would fail here although the single points above still matched.
        for (double t = 0.01; t < c.peakTime; t += 0.01) {
            const double x = popupMotion::spring(t, c.response, c.damping);
            EXPECT_GT(x, previous) << t;
            previous = x;
        }
    }
}

TEST(PopupMotion, TheSpringStaysWithinAThousandthOfRestFromItsSettleTime)
{
    for (const PopupLook &look : {PopupLook::oi(), PopupLook::dub()}) {
        const double settle = popupMotion::springSettleTime(look.springResponse, look.springDamping);
        EXPECT_GT(settle, 0.4) << look.word.toStdString();
        EXPECT_LT(settle, 0.6) << look.word.toStdString();
        double worstAfter = 0, worstBefore = 0;
        // The spring crosses 1 while it still swings, so one sample near rest proves nothing. The
        // scan takes the largest distance over 3 s in half-millisecond steps, and a sample exactly
        // at the settle time counts as after it.
        for (double t = 0; t < 3; t += 0.0005) {
            const double off = std::abs(1 - popupMotion::spring(t, look.springResponse, look.springDamping));
            double &worst = t >= settle ? worstAfter : worstBefore;
            worst = std::max(worst, off);
        }
        EXPECT_LT(worstAfter, 1e-3) << look.word.toStdString();
        EXPECT_GT(worstBefore, 1e-3) << look.word.toStdString();
    }
    // Not an under-damped spring: at rest at once.
    EXPECT_EQ(popupMotion::springSettleTime(0, 0.6), 0);
    EXPECT_EQ(popupMotion::springSettleTime(0.3, 1), 0);
}

TEST(PopupMotion, TheFadeOutEasesInFromWhereverItStarts)
{
    const struct
    {
        // Input outside 0 to 1 is held at the ends: 1.5 gives 1 and −1 gives 0.
        double u, eased;
    } curve[] = {{0, 0}, {0.25, 0.0934647}, {0.5, 0.3153568}, {0.75, 0.6218619}, {1, 1}, {1.5, 1}, {-1, 0}};
    for (const auto &c : curve)
        EXPECT_NEAR(popupMotion::easeIn(c.u), c.eased, 1e-6) << c.u;

    EXPECT_NEAR(popupMotion::fadeOut(1, 0), 1, 1e-12);
    // The fade lasts 0.18 s, so 0.09 s is u = 0.5 and leaves 0.8·(1 − 0.3153568) ≈ 0.5477. The
    // fade scales the progress it starts from, so there is no jump when it begins during the
    // entrance.
    EXPECT_NEAR(popupMotion::fadeOut(0.8, 0.09), 0.8 * (1 - 0.3153568), 1e-6);
    EXPECT_NEAR(popupMotion::fadeOut(1.07, 0.18), 0, 1e-12);
    // Past its end the fade stays at 0.
    EXPECT_NEAR(popupMotion::fadeOut(0.5, 0.5), 0, 1e-12);
}

// The shift of (42, −12) is applied first, then scaled and turned with the badge about the frame's
// original centre. At scale 0.5 and 90° it turns into (12, 42) and halves to (6, 21), so the
// centre (175, 106) lands on (181, 127). Swapping the order would leave the shift at full length
// while the badge is small.
TEST(PopupMotion, TheBadgeMovesThenShrinksAndTurnsAboutItsUnmovedCentre)
{
    const QRectF frame(100, 50, 150, 112); // centre (175, 106)
    const struct
    {
        double scale, angle;
        QPointF point, drawn;
    } cases[] = {
        {1, 0, {100, 50}, {142, 38}},
        {1, 0, {175, 106}, {217, 94}},
        {0.1, 0, {175, 106}, {179.2, 104.8}},
        {0.5, 90, {175, 106}, {181, 127}},
        {1, 9, {175, 106}, {175 + 43.3601239, 106 - 5.2820126}},
    };
    for (const auto &c : cases) {
        const QPointF p = popupMotion::badgeTransform(frame, c.scale, c.angle).map(c.point);
        EXPECT_NEAR(p.x(), c.drawn.x(), 1e-6) << c.scale << " " << c.angle;
        EXPECT_NEAR(p.y(), c.drawn.y(), 1e-6) << c.scale << " " << c.angle;
    }
}

} // namespace
