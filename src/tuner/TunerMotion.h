#pragma once

#include "engine/RadioPlaybackState.h"
#include "shell/theme/BrassaTheme.h"

#include <QPointF>
#include <QString>
#include <optional>

// The tuner's values for one instant t (seconds since 2001-01-01 UTC): when the clock must run, the lamps' pulse,
// the roulette sweep, the mascots' motion and the two eased animations.
namespace tunerMotion {

inline constexpr double glideSeconds = 0.45;
inline constexpr double springSeconds = 0.5;
// The clock's tick `n` waits this many milliseconds: 33, 34, 33, ..., so it ticks 30 times a second, never more.
int tickMilliseconds(int n);

// Whether the clock must run for the face and mascots (glides and the theme spring come on top).
bool needsAnimation(bool reduceMotion, const RadioPlaybackState &state, bool rouletteScanning, BrassaTheme theme);

double pulse(const RadioPlaybackState &state, double t);
// Between 88.5 and 107.5 MHz.
double sweepFrequency(double t);

// The frequency glide's ease-in-out (0.42, 0, 0.58, 1), for progress 0 to 1.
double glideEasing(double progress);
// The theme spring (response 0.35 s, damping 0.78) over its 0.5 s, for progress 0 to 1; it overshoots by 2 %.
double themeSpring(double progress);

// Points of band above the face in which the top mascot stands: 56 on the four themes with mascots.
double topPadding(BrassaTheme theme);

struct MascotPose
{
    QString picture;
    // The picture's height in view points; its width follows from its aspect.
    double height = 0;
    // From the canvas's top-left corner (top mascot) or right edge at mid-height (side mascot).
    QPointF offset;
    // Degrees, clockwise, about the picture's centre.
    double rotation = 0;

    bool operator==(const MascotPose &) const = default;
};

struct ThemeMascots
{
    MascotPose top;
    MascotPose side;
    double shadowOpacity = 0;

    bool operator==(const ThemeMascots &) const = default;
};

// The theme's two mascots at t; they move only while `moving` (playing with reduce motion off). None on walnut
// and neon.
std::optional<ThemeMascots> mascots(BrassaTheme theme, bool moving, double t);

} // namespace tunerMotion
