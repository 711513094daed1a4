#include "TunerHarness.h"
#include "support/QtPrinters.h"
#include "tuner/FaceAnatomy.h"
#include "tuner/TunerClock.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace tunertest;
using faceAnatomy::rgb255;
using faceAnatomy::rgbF;

namespace {

// Times at which the lamps' pulse is at its top (1) and bottom (0.45).
const double pulseHigh = 2 * M_PI * 4e8 / 3.2 + M_PI / 6.4;
const double pulseLow = 2 * M_PI * 4e8 / 3.2;

const QColor inkBrown = rgb255(74, 51, 28);

struct Sized
{
    QSize window;
    const char *name;
};
// Exactly the design size; a fractional scale and origin; letterboxed 170 points on each side.
const QList<Sized> sizes = {{{660, 320}, "660x320"}, {{872, 423}, "872x423"}, {{1000, 320}, "1000x320"}};

// The pixel in a design rectangle that lies farthest from `background`.
QColor strongestInk(TunerHarness &harness, const QImage &image, const QRectF &design, const QColor &background)
{
    const QPoint from = harness.devicePoint(design.topLeft());
    const QPoint to = harness.devicePoint(design.bottomRight());
    QColor best = background;
    int bestDistance = -1;
    for (int y = from.y(); y <= to.y(); ++y) {
        for (int x = from.x(); x <= to.x(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const int distance = colourDistance(colour, background);
            if (distance > bestDistance) {
                bestDistance = distance;
                best = colour;
            }
        }
    }
    return best;
}

// The first (or last) device column in a design rectangle holding a pixel far from the colour just above it.
int inkColumn(TunerHarness &harness, const QImage &image, const QRectF &design, bool last)
{
    const QPoint from = harness.devicePoint(design.topLeft());
    const QPoint to = harness.devicePoint(design.bottomRight());
    int found = -1;
    for (int x = from.x(); x <= to.x(); ++x) {
        const QColor background = image.pixelColor(x, from.y() - 1);
        for (int y = from.y(); y <= to.y(); ++y) {
            if (colourDistance(image.pixelColor(x, y), background) > 60) {
                if (!last)
                    return x;
                found = x;
                break;
            }
        }
    }
    return found;
}

// The glare's white over the left of the glass: 0.22 at (44, 55), fading along the line to (220, 161).
QColor underGlare(const QColor &colour, QPointF at)
{
    return tunertest::underGlare(colour, at, {44, 55}, {220, 161}, 0.22);
}

bool isRed(const QColor &colour)
{
    return colour.red() - std::max(colour.green(), colour.blue()) > 100;
}

class WalnutFace : public DrawnTest
{
};

TEST_F(WalnutFace, LandmarksFollowThePlaybackState)
{
    struct State
    {
        const char *name;
        RadioPlaybackState state;
        double t;
        double pulse;
        double glass;
        QColor lamp;
        double lampOpacity;
        int bars;
        bool onAirWhite;
    };
    const QList<State> states = {
        {"idle", RadioPlaybackState::idle(), pulseHigh, 1, 0.62, rgb255(140, 120, 91), 0.35, 0, false},
        {"connecting at the top of the pulse", RadioPlaybackState::connecting(), pulseHigh, 1, 0.85,
            rgb255(184, 115, 36), 0.75, 4, true},
        {"reconnecting at the bottom of the pulse", RadioPlaybackState::reconnecting(2), pulseLow, 0.45, 0.85,
            rgb255(184, 115, 36), 0.3375, 2, true},
        {"playing", RadioPlaybackState::playing(), pulseHigh, 1, 1, rgb255(200, 50, 38), 0.95, 5, true},
        {"paused", RadioPlaybackState::paused(), pulseHigh, 1, 0.62, rgb255(140, 120, 91), 0.35, 0, false},
        {"failed", RadioPlaybackState::failed(QStringLiteral("Tidsavbrudd")), pulseHigh, 1, 0.62, rgb255(140, 120, 91),
            0.35, 0, false},
    };
    for (const Sized &size : sizes) {
        SCOPED_TRACE(size.name);
        PinnedClock clock(pulseHigh);
        TunerHarness harness(size.window);
        ASSERT_TRUE(harness.show());
        harness.tuner().setPlaybackState(RadioPlaybackState::playing());
        harness.settle();
        const QColor playingGlass = harness.pixel(harness.grab(), {400, 130});

        for (const State &row : states) {
            SCOPED_TRACE(row.name);
            clock.set(row.t);
            harness.tuner().setPlaybackState(row.state);
            harness.settle();
            ASSERT_NEAR(harness.tuner().frame().pulse, row.pulse, 1e-4);
            const QImage image = harness.grab();

            const QColor glass = harness.pixel(image, {400, 130});
            EXPECT_NEAR(glass.red(), playingGlass.red() * row.glass, 3);
            EXPECT_NEAR(glass.green(), playingGlass.green() * row.glass, 3);
            EXPECT_NEAR(glass.blue(), playingGlass.blue() * row.glass, 3);

            const QColor lampExpected = over(row.lamp, row.lampOpacity, harness.pixel(image, {468, 64}));
            EXPECT_LE(colourDistance(harness.pixel(image, {478, 64}), lampExpected), 4);

            const bool playing = row.state.kind == RadioPlaybackState::Kind::playing;
            EXPECT_LE(
                colourDistance(harness.pixel(image, {547, 69}), playing ? rgbF(0.26, 0.90, 0.48) : rgb255(74, 69, 63)),
                6);

            for (int j = 0; j < 5; ++j) {
                SCOPED_TRACE(::testing::Message() << "bar " << j);
                const double x = 107.75 + 11 * j;
                const QColor lit = j == 4 ? rgb255(43, 142, 68) : rgb255(184, 98, 30);
                // The bars lie under the glare; the glass above them is measured with it.
                const QColor expected = j < row.bars
                    ? underGlare(lit, {x, 146})
                    : over(underGlare(rgb255(138, 118, 86), {x, 146}), 0.45, harness.pixel(image, {x, 139}));
                EXPECT_LE(colourDistance(harness.pixel(image, {x, 146}), expected), 6)
                    << harness.pixel(image, {x, 146}).name().toStdString() << " for " << expected.name().toStdString();
            }

            const QColor onAir = strongestInk(harness, image, {488, 66, 28, 6}, harness.pixel(image, {478, 64}));
            if (row.onAirWhite) {
                EXPECT_GE(std::min({onAir.red(), onAir.green(), onAir.blue()}), 200) << onAir.name().toStdString();
            } else {
                EXPECT_LT(colourDistance(onAir, inkBrown), 40) << onAir.name().toStdString();
            }
        }
    }
}

TEST_F(WalnutFace, NeedleStandsAtTheDialFrequency)
{
    struct Row
    {
        const char *name;
        std::optional<QString> station;
        std::optional<double> frequency;
        double x;
    };
    const QList<Row> rows = {
        {"no station", {}, {}, 290.7},
        {"abc", QStringLiteral("abc"), {}, 222.58},
        // Signed bytes would put it at 75.9.
        {"Grünerløkka", QStringLiteral("Gr\u00FCnerl\u00F8kka"), {}, 337.86},
        {"below the scale", {}, 87.0, 68},
        {"above the scale", {}, 110.0, 592},
    };
    for (const Sized &size : sizes) {
        SCOPED_TRACE(size.name);
        TunerHarness harness(size.window);
        ASSERT_TRUE(harness.show());
        harness.tuner().setReduceMotion(true);
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            harness.tuner().setHasStation(row.station.has_value());
            if (row.station)
                harness.tuner().setStation(stationNamed(*row.station));
            if (row.frequency)
                harness.tuner().setAnimatedFrequency(*row.frequency);
            harness.settle();
            EXPECT_NEAR(harness.tuner().face()->needleX(harness.tuner().needleFrequency()), row.x, 0.01);
            const QImage image = harness.grab();
            const QPoint at = harness.devicePoint({row.x, 128});
            EXPECT_TRUE(isRed(image.pixelColor(at))) << image.pixelColor(at).name().toStdString();
            EXPECT_FALSE(isRed(image.pixelColor(at + QPoint(4, 0))));
            EXPECT_FALSE(isRed(image.pixelColor(at - QPoint(4, 0))));
        }
    }
}

TEST_F(WalnutFace, ReadoutEndsAtItsAnchorAndKnobTurnsWithTheFrequency)
{
    TunerHarness harness({872, 423});
    ASSERT_TRUE(harness.show());
    const double s = harness.tuner().canvasRect().width() / 660 * harness.devicePixelRatio();
    const QRectF readout(526, 139, 88, 14);

    harness.tuner().setAnimatedFrequency(96.5);
    harness.settle();
    QImage image = harness.grab();
    const int end = inkColumn(harness, image, readout, true);
    EXPECT_LE(end, harness.devicePoint({602, 146}).x());
    EXPECT_GE(end, harness.devicePoint({597, 146}).x());
    const int start965 = inkColumn(harness, image, readout, false);

    harness.tuner().setAnimatedFrequency(108);
    harness.settle();
    image = harness.grab();
    const int start108 = inkColumn(harness, image, readout, false);
    const faceAnatomy::TextStyle style {faceAnatomy::FaceFamily::mono, 10.2, QFont::DemiBold, 1.2};
    // The texts' origins lie one advance apart; their ink starts after each first glyph's own bearing.
    const QFontMetricsF metrics(faceAnatomy::faceFont(style));
    const double bearings = (metrics.leftBearing(QLatin1Char('9')) - metrics.leftBearing(QLatin1Char('1'))) / 16;
    const double advance = faceAnatomy::textAdvance(QStringLiteral("0"), style);
    EXPECT_NEAR(start965 - start108, (advance + bearings) * s, 1.5);

    const QColor notch = rgb255(38, 23, 10);
    const QList<std::pair<double, QPointF>> notches = {{88, {576, 212}}, {98, {588.9, 247.3}}, {108, {556.3, 228.5}}};
    for (const auto &[frequency, point] : notches) {
        SCOPED_TRACE(frequency);
        harness.tuner().setAnimatedFrequency(frequency);
        harness.settle();
        image = harness.grab();
        EXPECT_LE(colourDistance(harness.pixel(image, point), notch), 30)
            << harness.pixel(image, point).name().toStdString();
        // A quarter turn away the knob's brass shows.
        const QPointF aside = QPointF(576, 232) + QTransform().rotate(90).map(point - QPointF(576, 232));
        EXPECT_GT(colourDistance(harness.pixel(image, aside), notch), 60);
    }
}

TEST_F(WalnutFace, ConsoleLinesTakeTheirInks)
{
    const QColor stationName = rgb255(248, 240, 227);
    const QColor accent = rgb255(232, 194, 122);
    const QColor muted = rgb255(173, 157, 136);
    struct Row
    {
        const char *name;
        RadioPlaybackState state;
        std::optional<QString> liveTitle;
        QColor status;
        QColor detail;
    };
    const QList<Row> rows = {
        {"playing with a live title", RadioPlaybackState::playing(), QStringLiteral("Judy Is a Punk"), accent, accent},
        {"paused without a detail", RadioPlaybackState::paused(), {}, muted, muted},
    };
    for (const Sized &size : sizes) {
        SCOPED_TRACE(size.name);
        TunerHarness harness(size.window);
        ASSERT_TRUE(harness.show());
        harness.tuner().setHasStation(true);
        harness.tuner().setStation(stationNamed(QStringLiteral("Radio Oslo")));
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            harness.tuner().setPlaybackState(row.state);
            harness.tuner().setHasLiveSongTitle(row.liveTitle.has_value());
            harness.tuner().setLiveSongTitle(row.liveTitle.value_or(QString()));
            harness.settle();
            const QImage image = harness.grab();
            const QColor panel = harness.pixel(image, {510, 196});
            const auto expectInk = [&](const QRectF &band, const QColor &ink, const QColor &other) {
                const QColor found = strongestInk(harness, image, band, panel);
                EXPECT_LT(colourDistance(found, ink), colourDistance(found, other)) << found.name().toStdString();
                EXPECT_LT(colourDistance(found, ink), colourDistance(ink, panel) / 3) << found.name().toStdString();
            };
            const QColor otherOf = row.status == accent ? muted : accent;
            expectInk({54, 197, 200, 10}, row.status, otherOf);
            expectInk({54, 212, 440, 26}, stationName, accent);
            expectInk({54, 244, 440, 17}, row.detail, row.detail == accent ? muted : accent);
            expectInk({54, 269, 200, 9}, over(muted, 0.8, panel), accent);
        }
    }
}

TEST_F(WalnutFace, LongTitleIsCutAtItsClip)
{
    TunerHarness harness({872, 423});
    ASSERT_TRUE(harness.show());
    harness.tuner().setHasStation(true);
    harness.tuner().setStation(stationNamed(QString(60, QLatin1Char('W'))));
    harness.settle();
    const QImage image = harness.grab();
    const int last = inkColumn(harness, image, {400, 213, 115, 24}, true);
    EXPECT_GE(last, harness.devicePoint({495, 225}).x());
    EXPECT_LE(last, harness.devicePoint({502, 225}).x() + 1);
}

} // namespace
