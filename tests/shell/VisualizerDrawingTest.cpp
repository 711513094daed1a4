/*
 * Checks the visualizer's geometry and painting without a window. The geometry functions are
 * compared with worked numbers, mostly for a 400 by 62 area, and the same shapes are then painted
 * into a transparent image whose pixels are probed for colour and opacity. Small helpers build the
 * input picture, paint it and compare a pixel. The last test goes through the canvas item instead,
 * and so covers the path from the controller's values and the playing flag to the picture.
 */
#include "shell/studio/VisualizerDrawing.h"
#include "shell/studio/VisualizerCanvas.h"
#include "shell/theme/BrassaTheme.h"
#include "support/TempXdg.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace visualizerDrawing;

Colors colorsOf(BrassaTheme theme)
{
    const BrassaPalette &p = brassaTheme::palette(theme);
    // The values are matched by position, so this order must follow the one Colors expects:
    // normal, hot, then the two inks.
    return {p.accent, p.secondaryAccent, p.primaryInk, p.subduedInk};
}

// The image starts fully transparent, so a pixel's alpha is exactly what paint() laid there and 0
// means nothing was drawn. Filling it with a background would break every opacity check below.
QImage render(QSizeF size, const Picture &picture, const Colors &colors = colorsOf(BrassaTheme::walnut))
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, size, picture, colors);
    return image;
}

// The pixel that holds the point.
QColor pixelAt(const QImage &image, QPointF at)
{
    return image.pixelColor(int(std::floor(at.x())), int(std::floor(at.y())));
}

// The pixel has the colour (un-premultiplied) within a few steps, at about the opacity given.
::testing::AssertionResult shows(const QImage &image, QPointF at, QColor color, double opacity, int tolerance = 3)
{
    const QColor seen = pixelAt(image, at);
    // Opacity is compared in 0 to 255 steps: 0.92 becomes 235, and the default tolerance of 3
    // accepts 232 to 238. The same tolerance covers the colour channels.
    const int da = std::abs(seen.alpha() - int(std::lround(opacity * 255)));
    if (std::abs(seen.red() - color.red()) <= tolerance && std::abs(seen.green() - color.green()) <= tolerance
        && std::abs(seen.blue() - color.blue()) <= tolerance && da <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << at.x() << "," << at.y() << " rgba " << seen.red() << " "
                                         << seen.green() << " " << seen.blue() << " " << seen.alpha() << ", wanted "
                                         << color.red() << " " << color.green() << " " << color.blue() << " "
                                         << int(std::lround(opacity * 255));
}

int alphaAt(const QImage &image, QPointF at)
{
    return pixelAt(image, at).alpha();
}

QColor srgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// Leaves the mode at its default, which draws the spectrum. The live flag must be set, or the
// levels would be ignored and idle bars drawn.
Picture liveSpectrum(const std::vector<float> &levels)
{
    Picture picture;
    picture.live = true;
    picture.spectrum = levels;
    return picture;
}

TEST(VisualizerDrawing, SpectrumBarsFillTheMarginsOrKeepTheirMinimumWidth)
{
    // Two 8-pixel margins and 23 gaps of 3 take 85 pixels, and 24 bars share the rest: (400 - 85)
    // / 24 = 13.125. At 157 the share is exactly the minimum of 3; at 80 it would be negative, so
    // the minimum holds.
    EXPECT_DOUBLE_EQ(barWidth(400), 13.125);
    EXPECT_DOUBLE_EQ(barWidth(80), 3.0);
    EXPECT_DOUBLE_EQ(barWidth(157), 3.0);

    const std::vector<float> half(24, 0.5f);
    const auto wide = spectrumBars({400, 62}, half, true);
    EXPECT_EQ(wide[0].rect, QRectF(8, 31, 13.125, 25)) << "50 usable pixels above a baseline at 56";
    EXPECT_DOUBLE_EQ(wide[23].rect.x(), 8 + 23 * 16.125);
    EXPECT_DOUBLE_EQ(wide[23].rect.right(), 392.0) << "8 pixels from the right edge";
    // At the minimum width the bars keep their pitch of 3 + 3 pixels, so the second starts at 8 +
    // 6 = 14. All 24 need 157 pixels, so here the later ones lie past the right edge instead of
    // shrinking.
    const auto narrow = spectrumBars({80, 62}, half, true);
    EXPECT_EQ(narrow[1].rect, QRectF(14, 31, 3, 25));

    const QImage image = render({400, 62}, liveSpectrum(half));
    const QColor accent = brassaTheme::palette(BrassaTheme::walnut).accent;
    EXPECT_TRUE(shows(image, {14, 40}, accent, 0.92));
    EXPECT_TRUE(shows(image, {385, 40}, accent, 0.92));
    EXPECT_EQ(alphaAt(image, {22, 40}), 0) << "the 3-pixel gap after the first bar";
    EXPECT_EQ(alphaAt(image, {14, 28}), 0) << "above the bar";
    EXPECT_EQ(alphaAt(image, {14, 58}), 0) << "below the baseline";
}

TEST(VisualizerDrawing, IdleAndShortListsDrawLowBars)
{
    const std::vector<float> loud(24, 0.9f);
    // Loud levels show that idle bars ignore the list: 0.9 would give a bar 45 high and hot.
    Picture idle = liveSpectrum(loud);
    idle.live = false;
    for (const Bar &bar : spectrumBars({400, 62}, loud, false)) {
        EXPECT_EQ(bar.rect.height(), 2.0) << "2 % of 50 is below the least height";
        EXPECT_FALSE(bar.hot);
    }
    // In a tall area the 2 % rule wins over the least height: 400 - 12 leaves 388 usable pixels,
    // and 2 % of that is 7.76.
    EXPECT_DOUBLE_EQ(spectrumBars({400, 400}, loud, false)[5].rect.height(), 0.02 * 388);

    const QImage image = render({400, 62}, idle);
    const QColor accent = brassaTheme::palette(BrassaTheme::walnut).accent;
    EXPECT_TRUE(shows(image, {14, 55}, accent, 0.92));
    EXPECT_EQ(alphaAt(image, {14, 52}), 0);

    // Ten bands: the other fourteen read 0 and stand at the least height.
    const std::vector<float> ten(10, 1.0f);
    const auto bars = spectrumBars({400, 62}, ten, true);
    EXPECT_EQ(bars[9].rect.height(), 50.0);
    EXPECT_EQ(bars[10].rect.height(), 2.0);
    EXPECT_EQ(bars[23].rect.height(), 2.0);
}

TEST(VisualizerDrawing, ABandAboveTheHotLevelTakesTheHotColour)
{
    // The hot level is exclusive: 0.78 itself stays normal and 0.781 turns hot. The third level
    // gives 1.4 * 50 = 70 pixels, so its top is at -14, above the area; the float 1.4 is not
    // exact, hence the small tolerance in that check.
    const std::vector<float> levels {0.78f, 0.781f, 1.4f};
    const auto bars = spectrumBars({400, 62}, levels, true);
    EXPECT_FALSE(bars[0].hot);
    EXPECT_TRUE(bars[1].hot);
    EXPECT_NEAR(bars[2].rect.top(), 56 - 70.0, 1e-4) << "not clamped: a level above 1 runs past the top";

    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    const QImage image = render({400, 62}, liveSpectrum(levels));
    EXPECT_TRUE(shows(image, {bars[0].rect.center().x(), 50}, walnut.accent, 0.92));
    EXPECT_TRUE(shows(image, {bars[1].rect.center().x(), 50}, walnut.secondaryAccent, 0.92));
}

TEST(VisualizerDrawing, BarAndTraceColoursPerTheme)
{
    const struct
    {
        BrassaTheme theme;
        QColor normal;
        QColor hot;
    } cases[] = {
        {BrassaTheme::walnut, srgb(0.87, 0.67, 0.36), srgb(0.80, 0.24, 0.18)},
        {BrassaTheme::neon, srgb(0, 0.90, 1), srgb(1, 0.23, 0.50)},
        {BrassaTheme::kawaii, srgb(1, 0.46, 0.70), srgb(0.36, 0.91, 0.78)},
        {BrassaTheme::lofi, srgb(1, 0.58, 0.42), srgb(0.70, 0.54, 1)},
        {BrassaTheme::punk, srgb(0.95, 0.16, 0.24), srgb(0.24, 0.94, 0.36)},
        {BrassaTheme::reggae, srgb(0.99, 0.78, 0.12), srgb(0.16, 0.78, 0.36)},
    };
    const std::vector<float> levels {0.5f, 0.9f};
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.theme).toStdString());
        const QImage bars = render({400, 62}, liveSpectrum(levels), colorsOf(c.theme));
        // With a pitch of 16.125, x 14 lies in the first bar (8 to 21.125) and x 30 in the second
        // (24.125 to 37.25), whose 0.9 is above the hot level.
        EXPECT_TRUE(shows(bars, {14, 50}, c.normal, 0.92));
        EXPECT_TRUE(shows(bars, {30, 50}, c.hot, 0.92));

        // Not live, so the trace lies flat on the middle row at 62 / 2 = 31 and can be probed at a
        // fixed place.
        Picture scope;
        scope.mode = VisualizerMode::oscilloscope;
        const QImage trace = render({400, 62}, scope, colorsOf(c.theme));
        EXPECT_TRUE(shows(trace, {200, 31}, c.normal, 1.0, 6)) << "the trace over its glow";
        EXPECT_TRUE(shows(trace, {200, 32}, c.hot, 0.35, 6)) << "the glow beside the trace";
    }
}

TEST(VisualizerDrawing, NeedlesRunFromTheFaceBottomAlongTheScale)
{
    const auto faces = vuFaces({400, 62});
    EXPECT_EQ(faces[0], QRectF(8, 4, 186, 54));
    EXPECT_EQ(faces[1], QRectF(206, 4, 186, 54));
    // The pivot is centred 10 pixels below the face, whose lower edge is at 58. The two radii fit
    // the lesser of 0.92 of the height and 0.44 of the width: height limits the wide face, width
    // the square one.
    const QPointF pivot = vuPivot(faces[0]);
    EXPECT_EQ(pivot, QPointF(101, 68));
    EXPECT_DOUBLE_EQ(vuRadius(faces[0]), 0.92 * 54);
    EXPECT_DOUBLE_EQ(vuRadius(QRectF(0, 0, 100, 100)), 44.0);

    const struct
    {
        float level;
        // The y axis points down, so negative angles point up. The angle is -135 + 90 * level with
        // the level held to 0 to 1, so 1.7 ends at -45, while -0.2 and NaN rest at -135.
        double degrees;
    } cases[] = {{0, -135}, {0.5f, -90}, {1, -45}, {1.7f, -45}, {-0.2f, -135}, {NAN, -135}};
    const QColor accent = brassaTheme::palette(BrassaTheme::walnut).accent;
    // The tip stops 2 pixels short of the radius, at 47.68 from the pivot; at level 0.5 that is
    // the point (101, 20.32).
    const double reach = 0.92 * 54 - 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        const QLineF needle = vuNeedle(faces[0], c.level);
        EXPECT_EQ(needle.p1(), QPointF(101, 56)) << "2 above the face's lower edge, not at the pivot";
        const double a = c.degrees * std::numbers::pi / 180;
        EXPECT_NEAR(needle.p2().x(), 101 + reach * std::cos(a), 1e-9);
        EXPECT_NEAR(needle.p2().y(), 68 + reach * std::sin(a), 1e-9);

        Picture picture;
        picture.mode = VisualizerMode::vuMeters;
        picture.live = true;
        picture.vuLeft = c.level;
        const QImage image = render({400, 62}, picture);
        EXPECT_TRUE(shows(image, needle.pointAt(0.8), accent, 1.0, 8));
        // Where the needle of the scale's other end would lie there is only the face.
        const double other = (c.degrees < -90 ? -45 : -135) * std::numbers::pi / 180;
        const QLineF away(needle.p1(), pivot + reach * QPointF(std::cos(other), std::sin(other)));
        // The limit is not 0 because the face itself is faintly painted; a needle would be near
        // 255.
        EXPECT_LT(alphaAt(image, away.pointAt(0.8)), 40);
    }
}

TEST(VisualizerDrawing, NotLiveTheNeedlesRestAtTheStart)
{
    // The live flag stays at its default of false, so both levels set here must have no effect on
    // the needles.
    Picture picture;
    picture.mode = VisualizerMode::vuMeters;
    picture.vuLeft = 0.5f;
    picture.vuRight = 1.0f;
    const QImage image = render({400, 62}, picture);
    const QColor accent = brassaTheme::palette(BrassaTheme::walnut).accent;
    for (const QRectF &face : vuFaces({400, 62})) {
        EXPECT_TRUE(shows(image, vuNeedle(face, 0).pointAt(0.8), accent, 1.0, 8));
        EXPECT_LT(alphaAt(image, vuNeedle(face, 0.5f).pointAt(0.8)), 40);
    }
}

TEST(VisualizerDrawing, TraceFollowsTheWaveformAndLiesFlatWhenIdle)
{
    std::vector<float> wave(64);
    for (int k = 0; k < 64; ++k)
        wave[k] = k < 32 ? 0.5f : -0.5f;
    const QPolygonF live = trace({400, 62}, wave, true);
    ASSERT_EQ(live.size(), 64);
    // A level of 1 swings 0.42 of the height, 26.04 pixels, from the middle at 31. Here 0.5 gives
    // 13.02, so the trace runs from 17.98 at the left margin to 44.02 at the right.
    EXPECT_EQ(live.first(), QPointF(8, 31 - 0.42 * 62 * 0.5));
    EXPECT_EQ(live.last(), QPointF(392, 31 + 0.42 * 62 * 0.5));
    EXPECT_DOUBLE_EQ(live[21].x(), 8 + 384.0 * 21 / 63);

    const std::vector<float> five(5, 1.0f);
    const QPolygonF shortList = trace({400, 62}, five, true);
    EXPECT_EQ(shortList[4].y(), 31 - 0.42 * 62);
    EXPECT_EQ(shortList[5].y(), 31.0) << "points past the list read 0";
    for (const QPointF &point : trace({400, 62}, wave, false))
        EXPECT_EQ(point.y(), 31.0);

    Picture picture;
    picture.mode = VisualizerMode::oscilloscope;
    picture.live = true;
    picture.waveform = wave;
    const QImage image = render({400, 62}, picture);
    const QColor accent = brassaTheme::palette(BrassaTheme::walnut).accent;
    // The wave flips between points 31 and 32, near the middle of the width, so x 100 is in the
    // raised half and x 300 in the lowered one.
    EXPECT_TRUE(shows(image, {100, 18}, accent, 1.0, 6));
    EXPECT_TRUE(shows(image, {300, 44}, accent, 1.0, 6));
    EXPECT_LT(alphaAt(image, {100, 31}), 30) << "only the faint centre line is left in the middle";
    EXPECT_EQ(alphaAt(image, {3, 31}), 0) << "the centre line keeps 6 pixels from the edge";
}

// The item draws what the controller holds, live only while playing, and the idle picture without a controller.
TEST(VisualizerCanvas, PaintsTheControllersValuesOnlyWhilePlaying)
{
    testsupport::TempXdg xdg;
    AudioStudioController studio;
    // A single update on purpose matters to the numbers below: the controller eases the bands, so
    // one step towards 1.0 leaves them at 0.72.
    studio.updateVisualizer(QList<float>(24, 1.0f), 1.0f, 1.0f, QList<float>(64, 0.5f));
    VisualizerCanvas canvas;
    canvas.setSize({400, 62});
    const BrassaPalette &walnut = brassaTheme::palette(BrassaTheme::walnut);
    canvas.setAccent(walnut.accent);
    canvas.setSecondaryAccent(walnut.secondaryAccent);
    canvas.setPrimaryInk(walnut.primaryInk);
    canvas.setSubduedInk(walnut.subduedInk);
    // Calls paint() directly on a fresh image, so each call shows the item's current state without
    // a scene or a scheduled repaint.
    const auto painted = [&] {
        QImage image(400, 62, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        canvas.paint(&painter);
        return image;
    };

    EXPECT_TRUE(shows(painted(), {14, 55}, walnut.accent, 0.92)) << "no controller: idle bars";
    EXPECT_EQ(alphaAt(painted(), {14, 40}), 0);
    canvas.setStudio(&studio);
    EXPECT_EQ(alphaAt(painted(), {14, 40}), 0) << "not playing: idle bars";
    canvas.setIsPlaying(true);
    // The bar is 36 pixels high with its top at 56 - 36 = 20, between the probes at 40 and 18. As
    // 0.72 is below the hot level, the normal accent is expected.
    EXPECT_TRUE(shows(painted(), {14, 40}, walnut.accent, 0.92)) << "0.72 of 50 pixels";
    EXPECT_EQ(alphaAt(painted(), {14, 18}), 0);

    studio.setVisualizerMode(VisualizerMode::oscilloscope);
    EXPECT_TRUE(shows(painted(), {200, 18}, walnut.accent, 1.0, 6));
    // The canvas is still set to playing, so the flat trace comes from the controller's reset
    // alone.
    studio.resetVisualizer();
    EXPECT_TRUE(shows(painted(), {200, 31}, walnut.accent, 1.0, 6)) << "after a reset the trace is flat";
}

} // namespace
