/*
 * Holds the two pop-up looks and the arithmetic that moves them. A progress value, from the spring
 * on the way in or the ease-in fade on the way out, is mapped by PopupPose::at onto every scale,
 * angle and opacity. The functions keep no state, so the result depends only on the arguments.
 */
#include "tuner/PopupPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

double between(double start, double rest, double x)
{
    // Left unclamped so that an overshoot shows: at x = 1.08 an angle going from -22 to 6 reaches
    // 8.24.
    return start + x * (rest - start);
}

} // namespace

PopupLook PopupLook::oi()
{
    PopupLook look;
    look.sound = QStringLiteral("oi-shout");
    look.picture = QStringLiteral("punk-oi");
    look.burstInnerRatio = 0.62;
    // The last colour is fully transparent, so the burst fades out towards its tips instead of
    // ending in a hard edge.
    look.burstColors = {rgb(0.95, 0.16, 0.24, 0.95), rgb(0.1, 0.14, 0.32, 0.85), rgb(0, 0, 0, 0)};
    look.burstAngleStart = -22;
    look.burstAngleRest = 6;
    look.pictureAngleStart = -14;
    look.pictureAngleRest = -2.5;
    look.badgeFrame = {150, 112};
    look.badgeFill = rgb(0.24, 0.94, 0.36);
    look.badgeStroke = rgb(0, 0, 0);
    look.word = QStringLiteral("OI!");
    look.wordSize = 46;
    look.wordColor = rgb(0, 0, 0);
    look.wordShadow = true;
    look.badgeAngleStart = -15;
    look.badgeAngleRest = 9;
    look.springResponse = 0.28;
    look.springDamping = 0.62;
    look.dismissAfter = 1.55;
    return look;
}

PopupLook PopupLook::dub()
{
    PopupLook look;
    look.sound = QStringLiteral("dub-siren");
    look.picture = QStringLiteral("reggae-dub");
    look.burstInnerRatio = 0.64;
    // Four colours spread evenly from radius 20 to 240 fall at about 20, 93, 167 and 240.
    look.burstColors
        = {rgb(0.99, 0.78, 0.12, 0.95), rgb(0.12, 0.62, 0.28, 0.85), rgb(0.84, 0.14, 0.18, 0.65), rgb(0, 0, 0, 0)};
    look.burstAngleStart = -20;
    look.burstAngleRest = 8;
    look.pictureAngleStart = -12;
    look.pictureAngleRest = -1.5;
    look.badgeFrame = {154, 112};
    look.badgeFill = rgb(0.99, 0.78, 0.12);
    look.badgeStroke = rgb(0.1, 0.48, 0.22);
    look.word = QStringLiteral("DUB!");
    look.wordSize = 40;
    look.wordColor = rgb(0.09, 0.12, 0.06);
    look.wordShadow = false;
    look.badgeAngleStart = -15;
    look.badgeAngleRest = 8;
    look.springResponse = 0.30;
    look.springDamping = 0.64;
    look.dismissAfter = 1.65;
    return look;
}

PopupPose PopupPose::at(const PopupLook &look, double x)
{
    PopupPose pose;
    // The overshoot carries this a little past 0.68: a damping of 0.62 peaks near x = 1.08, which
    // gives about 0.74, still below full opacity.
    pose.backdropOpacity = 0.68 * x;
    pose.burstScale = between(0.25, 1, x);
    pose.burstAngle = between(look.burstAngleStart, look.burstAngleRest, x);
    pose.pictureScale = between(0.35, 1, x);
    pose.pictureAngle = between(look.pictureAngleStart, look.pictureAngleRest, x);
    pose.badgeScale = between(0.1, 1, x);
    pose.badgeAngle = between(look.badgeAngleStart, look.badgeAngleRest, x);
    return pose;
}

namespace popupMotion {

// The closed form needs a positive response and a damping fraction below 1, as omegaD is a
// divisor. PopupAnimator::step keeps to this because springSettleTime returns 0 for other values,
// which ends the entrance before the spring is evaluated.
double spring(double t, double response, double dampingFraction)
{
    if (t <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
}

double springSettleTime(double response, double dampingFraction)
{
    if (response <= 0 || dampingFraction <= 0 || dampingFraction >= 1)
        return 0;
    // |1 − x(t)| never exceeds e^(−ζωt) / √(1 − ζ²).
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    // Solves the bound above for the time at which it falls to 1/1000. A response of 0.28 with a
    // damping of 0.62 gives ω ≈ 22.4 and a settle time of about 0.51 s.
    return std::log(1000 / std::sqrt(1 - zeta * zeta)) / (zeta * omega);
}

double easeIn(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    // x(s) = 3(1 − s)²s·0.42 + 3(1 − s)s² + s³ rises monotonically: solve it for s by bisection, then y(s).
    const auto x = [](double s) { return 3 * (1 - s) * (1 - s) * s * 0.42 + 3 * (1 - s) * s * s + s * s * s; };
    double lo = 0, hi = 1;
    // Fifty halvings narrow s to about 1e-15, close to the precision of a double.
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2;
        (x(mid) < u ? lo : hi) = mid;
    }
    const double s = (lo + hi) / 2;
    // The control points have heights 0 and 1, so the first term of the cubic drops out and only
    // these two remain.
    return 3 * (1 - s) * s * s + s * s * s;
}

double fadeOut(double from, double t)
{
    // The curve starts slowly: half-way, at 0.09 s, easeIn gives about 0.32, so a fade from 1
    // still stands at about 0.68. Past the end easeIn clamps to 1 and the result is 0.
    return from * (1 - easeIn(t / fadeOutSeconds));
}

QTransform badgeTransform(const QRectF &frame, double scale, double angleDegrees)
{
    const QPointF c = frame.center();
    QTransform transform;
    // The last call acts first on a point, so the order matters: shift and recentre, scale, turn,
    // then move back. At scale 1 and angle 0 the centre (75, 56) of a 150 by 112 frame lands at
    // (117, 44).
    transform.translate(c.x(), c.y());
    transform.rotate(angleDegrees);
    transform.scale(scale, scale);
    transform.translate(badgeShift.x() - c.x(), badgeShift.y() - c.y());
    return transform;
}

} // namespace popupMotion
