/*
 * Checks PunkBurstShape::path as plain geometry, without a window. Each test builds a path from a
 * rectangle, a number of tips and an inner ratio. The first two reduce it to its corners, where
 * even indexes are tips on the outer ellipse and odd ones lie on the inner ellipse, and hold them
 * against worked positions and a rule for every corner. The last covers counts of zero and below.
 */
#include "tuner/PunkBurstShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The path's corners in order, without the closing line back to the first.
QList<QPointF> vertices(const QPainterPath &path)
{
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out << QPointF(path.elementAt(i));
    // A closed path ends on its first point again; left in, it would make 37 corners out of 36.
    if (out.size() > 1 && out.first() == out.last())
        out.removeLast();
    return out;
}

TEST(PunkBurstShape, EighteenTipsInTheBurstSquare)
{
    const QPainterPath path = PunkBurstShape::path(QRectF(0, 0, 460, 460), 18, 0.62);
    const QList<QPointF> v = vertices(path);
    ASSERT_EQ(v.size(), 36);
    EXPECT_NEAR(v[0].x(), 230, 1e-9);
    EXPECT_NEAR(v[0].y(), 0, 1e-9);
    // −80°: on the inner circle of radius 230 × 0.62, a tenth of a turn's half after the top tip.
    EXPECT_NEAR(v[1].x(), 254.7622301, 1e-6);
    EXPECT_NEAR(v[1].y(), 89.5664144, 1e-6);
    const QPointF c(230, 230);
    for (int k = 0; k < 36; ++k) {
        const QPointF d = v[k] - c;
        EXPECT_NEAR(std::hypot(d.x(), d.y()), k % 2 == 0 ? 230 : 230 * 0.62, 1e-9) << k;
        // Clockwise on the screen, 10° a step from the top.
        double angle = std::atan2(d.y(), d.x()) * 180 / std::numbers::pi;
        const double expected = std::remainder(-90 + 10.0 * k, 360);
        // The second remainder joins the ends of the angle range: at k = 27 atan2 may give −180
        // where 180 is expected, and the difference of −360 comes to 0.
        EXPECT_NEAR(std::remainder(angle - expected, 360), 0, 1e-9) << k;
    }
    EXPECT_TRUE(path.contains(QPointF(230, 5)));
    EXPECT_FALSE(path.contains(
        c + QPointF(200 * std::cos(-80 * std::numbers::pi / 180), 200 * std::sin(-80 * std::numbers::pi / 180))));
}

TEST(PunkBurstShape, TipsAndCornersLieOnTheRectanglesEllipses)
{
    const QRectF rect(10, 20, 300, 100);
    const QList<QPointF> v = vertices(PunkBurstShape::path(rect, 5, 0.5));
    ASSERT_EQ(v.size(), 10);
    EXPECT_NEAR(v[0].x(), 160, 1e-9);
    EXPECT_NEAR(v[0].y(), 20, 1e-9);
    EXPECT_NEAR(v[2].x(), 302.6584774, 1e-6);
    EXPECT_NEAR(v[2].y(), 54.5491503, 1e-6);
    EXPECT_NEAR(v[5].x(), 160, 1e-9);
    EXPECT_NEAR(v[5].y(), 95, 1e-9);
    for (int k = 0; k < 10; ++k) {
        // Dividing by the half axes, 150 and 50, turns the two ellipses into circles of radius 1
        // and 0.5.
        const double u = (v[k].x() - 160) / 150, w = (v[k].y() - 70) / 50;
        EXPECT_NEAR(std::sqrt(u * u + w * w), k % 2 == 0 ? 1.0 : 0.5, 1e-9) << k;
    }
}

TEST(PunkBurstShape, NoPointsIsAnEmptyPath)
{
    for (int points : {0, -3}) {
        const QPainterPath path = PunkBurstShape::path(QRectF(0, 0, 460, 460), points, 0.62);
        EXPECT_TRUE(path.isEmpty()) << points;
        EXPECT_EQ(path.elementCount(), 0) << points;
    }
}

} // namespace
