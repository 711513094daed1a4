/*
 * Maps the time, the playback state and the theme to the values one frame of the tuner needs.
 * Nothing is remembered between calls, so a caller that uses a single t for a whole frame gets
 * lamps, needle and mascots that agree. needsAnimation() has to cover the cases in which the other
 * functions vary with t, or they freeze while the clock stands still.
 */
#include "tuner/TunerMotion.h"

#include "tuner/PopupPose.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

namespace tunerMotion {

namespace {

using Kind = RadioPlaybackState::Kind;

constexpr double springResponse = 0.35;
constexpr double springDamping = 0.78;

} // namespace

int tickMilliseconds(int n)
{
    // Rounds the running totals, not the steps: ticks 1, 2 and 3 fall at 33, 67 and 100 ms, so the
    // waits are 33, 34 and 33 and no rounding error builds up.
    const auto at = [](int tick) { return int(std::lround(tick * 1000.0 / 30)); };
    return at(n % 3 + 1) - at(n % 3);
}

bool needsAnimation(bool reduceMotion, const RadioPlaybackState &state, bool rouletteScanning, BrassaTheme theme)
{
    if (reduceMotion)
        return false;
    if (state.isConnecting() || rouletteScanning)
        return true;
    // These are the themes whose poses in mascots() use wave(); kawaii's are constant and need no
    // ticks.
    return state.kind == Kind::playing
        && (theme == BrassaTheme::lofi || theme == BrassaTheme::punk || theme == BrassaTheme::reggae);
}

double pulse(const RadioPlaybackState &state, double t)
{
    return state.isConnecting() ? std::abs(std::sin(3.2 * t)) * 0.55 + 0.45 : 1.0;
}

double sweepFrequency(double t)
{
    return std::sin(7.5 * t) * 9.5 + 98;
}

double glideEasing(double progress)
{
    static const QEasingCurve curve = [] {
        QEasingCurve easing(QEasingCurve::BezierSpline);
        easing.addCubicBezierSegment({0.42, 0}, {0.58, 1}, {1, 1});
        return easing;
    }();
    return curve.valueForProgress(progress);
}

double themeSpring(double progress)
{
    // The pop-ups' spring, over the theme's 0.5 s. It has all but settled by then; its last step lands exactly.
    if (progress >= 1)
        return 1.0;
    return popupMotion::spring(std::max(0.0, progress) * springSeconds, springResponse, springDamping);
}

double topPadding(BrassaTheme theme)
{
    return theme == BrassaTheme::walnut || theme == BrassaTheme::neon ? 0 : 56;
}

std::optional<ThemeMascots> mascots(BrassaTheme theme, bool moving, double t)
{
    const auto wave = [&](double rate) { return moving ? std::sin(rate * t) : 0.0; };
    switch (theme) {
    case BrassaTheme::walnut:
    case BrassaTheme::neon:
        break;
    case BrassaTheme::kawaii:
        return ThemeMascots {
            {QStringLiteral("kawaii-top"), 82, {54, -71}, 0}, {QStringLiteral("kawaii-side"), 96, {12, -18}, 0}, 0.45};
    case BrassaTheme::lofi: {
        // At wave 1, b is 2.5: the top moves from -72 to -69.5 and the side from -18 to -19.75, so
        // they bob in opposite directions.
        const double b = wave(3.4) * 2.5;
        return ThemeMascots {{QStringLiteral("lofi-top"), 84, {54, b - 72}, 0},
            {QStringLiteral("lofi-side"), 92, {16, -0.7 * b - 18}, 0}, 0.45};
    }
    case BrassaTheme::punk: {
        const double s = wave(5.2) * 2.4;
        // The absolute value turns the sway into hops: j is -4.8 at both extremes, so the mascots
        // jump twice per full sway and j never lowers them.
        const double j = -std::abs(wave(5.2)) * 4.8;
        return ThemeMascots {{QStringLiteral("punk-top"), 88, {48, j - 74}, s},
            {QStringLiteral("punk-side"), 102, {18, 0.7 * j - 14}, -0.8 * s}, 0.55};
    }
    case BrassaTheme::reggae: {
        const double r = wave(2.6) * 1.8;
        const double v = wave(2.6) * 3.2;
        return ThemeMascots {{QStringLiteral("reggae-top"), 82, {46, v - 68}, r},
            {QStringLiteral("reggae-side"), 104, {18, -0.7 * v - 14}, -0.7 * r}, 0.55};
    }
    }
    return std::nullopt;
}

} // namespace tunerMotion
