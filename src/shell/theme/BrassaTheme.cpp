/*
 * Turns a theme into its display name and its palette of colours, and preference text into a
 * theme. Palettes are built together on the first request and kept in a table indexed by the
 * theme's numeric value, so later calls only look one up.
 */
#include "shell/theme/BrassaTheme.h"

namespace brassaTheme {

namespace {

// Channels and opacity run from 0 to 1: an opacity of 0.11 lets 11 % of the colour through.
QColor rgb(double r, double g, double b, double opacity = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// The colours are matched to the palette's fields by position alone, so swapping two still
// compiles but recolours the views. In each theme the last two are translucent and the other nine
// opaque.
BrassaPalette makePalette(BrassaTheme theme)
{
    switch (theme) {
    case BrassaTheme::walnut:
        return {rgb(0.87, 0.67, 0.36), rgb(0.80, 0.24, 0.18), rgb(0.97, 0.94, 0.88), rgb(0.74, 0.67, 0.59),
            rgb(0.54, 0.47, 0.40), rgb(0.14, 0.08, 0.03), rgb(0.135, 0.106, 0.084), rgb(0.180, 0.141, 0.112),
            rgb(0.092, 0.072, 0.058), rgb(1, 0.92, 0.80, 0.11), rgb(0.36, 0.21, 0.10, 0.45)};
    case BrassaTheme::neon:
        return {rgb(0, 0.90, 1), rgb(1, 0.23, 0.50), rgb(0.93, 0.96, 1), rgb(0.62, 0.69, 0.82), rgb(0.43, 0.50, 0.64),
            rgb(0.03, 0.07, 0.12), rgb(0.075, 0.088, 0.145), rgb(0.105, 0.125, 0.205), rgb(0.043, 0.051, 0.086),
            rgb(0.40, 0.85, 1, 0.14), rgb(0.05, 0.28, 0.42, 0.42)};
    case BrassaTheme::kawaii:
        return {rgb(1, 0.46, 0.70), rgb(0.36, 0.91, 0.78), rgb(1, 0.95, 0.98), rgb(0.84, 0.72, 0.86),
            rgb(0.62, 0.51, 0.68), rgb(0.16, 0.05, 0.12), rgb(0.138, 0.090, 0.175), rgb(0.188, 0.122, 0.238),
            rgb(0.090, 0.055, 0.115), rgb(1, 0.65, 0.84, 0.18), rgb(0.96, 0.35, 0.65, 0.32)};
    case BrassaTheme::lofi:
        return {rgb(1, 0.58, 0.42), rgb(0.70, 0.54, 1), rgb(0.98, 0.94, 0.91), rgb(0.77, 0.73, 0.86),
            rgb(0.55, 0.52, 0.67), rgb(0.13, 0.08, 0.16), rgb(0.114, 0.106, 0.176), rgb(0.155, 0.145, 0.235),
            rgb(0.071, 0.067, 0.114), rgb(0.80, 0.68, 1, 0.16), rgb(1, 0.54, 0.40, 0.30)};
    case BrassaTheme::punk:
        return {rgb(0.95, 0.16, 0.24), rgb(0.24, 0.94, 0.36), rgb(0.98, 0.96, 0.94), rgb(0.78, 0.74, 0.76),
            rgb(0.54, 0.50, 0.54), rgb(1, 1, 1), rgb(0.105, 0.095, 0.112), rgb(0.155, 0.128, 0.148),
            rgb(0.058, 0.052, 0.062), rgb(0.96, 0.22, 0.30, 0.24), rgb(0.92, 0.12, 0.22, 0.36)};
    case BrassaTheme::reggae:
        return {rgb(0.99, 0.78, 0.12), rgb(0.16, 0.78, 0.36), rgb(0.98, 0.96, 0.90), rgb(0.78, 0.80, 0.72),
            rgb(0.54, 0.58, 0.49), rgb(0.10, 0.12, 0.06), rgb(0.095, 0.122, 0.090), rgb(0.132, 0.168, 0.120),
            rgb(0.055, 0.075, 0.052), rgb(0.99, 0.78, 0.12, 0.22), rgb(0.95, 0.72, 0.10, 0.32)};
    }
    // Reached only by a value outside the listed cases.
    return {};
}

} // namespace

BrassaTheme fromPreference(const QString &raw)
{
    // Text that matches no theme gives walnut, so callers always get a usable value.
    return fromRawValue<BrassaTheme>(raw).value_or(BrassaTheme::walnut);
}

QString displayName(BrassaTheme theme)
{
    static constexpr std::array<RawValueRow<BrassaTheme>, 6> names {{
        {BrassaTheme::walnut, "Valnøtt"},
        {BrassaTheme::neon, "Neon"},
        {BrassaTheme::kawaii, "Tokyo Pop"},
        {BrassaTheme::lofi, "Lo-Fi Vinyl"},
        {BrassaTheme::punk, "Punk '77"},
        {BrassaTheme::reggae, "Kingston Dub"},
    }};
    return textOf(names, theme);
}

const BrassaPalette &palette(BrassaTheme theme)
{
    // Initialised once, even if several threads call first together, and alive until the program
    // ends, so callers may keep the returned reference.
    static const std::array<BrassaPalette, 6> palettes = [] {
        std::array<BrassaPalette, 6> all;
        // Each palette is stored at its theme's numeric value, which must therefore lie from 0 to
        // 5. A seventh theme needs larger arrays here, a case in makePalette and a row in the
        // names.
        for (BrassaTheme t : allCases<BrassaTheme>())
            all[size_t(t)] = makePalette(t);
        return all;
    }();
    return palettes[size_t(theme)];
}

} // namespace brassaTheme
