#include "TunerHarness.h"
#include "support/QtPrinters.h"
#include "tuner/FaceAnatomy.h"
#include "tuner/TunerFace.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tunertest;
using faceAnatomy::FaceFamily;
using faceAnatomy::rgb255;
using faceAnatomy::TextStyle;

namespace {

using Kind = RadioPlaybackState::Kind;

const QColor background {32, 40, 48};
const QColor dotOff = rgb255(74, 69, 63);

// A time near 7.9e8 s at which sin(5 t) = 0, so the reggae cones rest at scale 1, and the same time π/10 s later,
// when they are at their largest (1.08); the punk bars have moved 2 radians between the two.
const double restingCones = 2 * M_PI * std::floor(7.9e8 * 5 / (2 * M_PI)) / 5;
const double swollenCones = restingCones + M_PI / 10;

// One probe: the colour at a design point, composited over the pixel at `under` where it is translucent.
struct Landmark
{
    std::string what;
    QPointF at;
    QColor colour;
    double opacity = 1;
    QPointF under {};
};

// The face of a theme in one state at 98 MHz, playing with reduce motion off.
struct FaceRow
{
    const char *name;
    BrassaTheme theme;
    RadioPlaybackState state;
    double pulse;
    double now;
    std::vector<Landmark> landmarks;
};

// The face drawn in one pass at two device pixels per point, as the frame's face entry draws it.
QImage drawnFace(BrassaTheme theme, const TunerFrame &frame)
{
    QImage image(QSize(660, 320) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(background);
    QPainter painter(&image);
    makeTunerFace(theme)->paintAll(painter, frame);
    return image;
}

QColor designPixel(const QImage &image, QPointF at)
{
    return image.pixelColor(int(std::floor(at.x() * 2)), int(std::floor(at.y() * 2)));
}

// A meter's bars, their left edges `step` apart from `firstLeft`; the first `lit` take their lit colours.
std::vector<Landmark> meter(
    double firstLeft, double step, double centreY, const std::vector<QColor> &litColours, const QColor &unlit, int lit)
{
    std::vector<Landmark> bars;
    for (int j = 0; j < int(litColours.size()); ++j) {
        bars.push_back({"meter bar " + std::to_string(j), {firstLeft + step * j + 3.75, centreY},
            j < lit ? litColours[j] : unlit});
    }
    return bars;
}

// Nothing drawn at `at`: it shows what the pixel at `beside` shows.
Landmark bare(std::string what, QPointF at, QPointF beside)
{
    return {std::move(what), at, Qt::transparent, 0, beside};
}

std::vector<Landmark> joined(
    std::vector<Landmark> marks, const std::vector<Landmark> &more, std::initializer_list<Landmark> own = {})
{
    marks.insert(marks.end(), more.begin(), more.end());
    marks.insert(marks.end(), own);
    return marks;
}

const QColor punkRed = rgb255(232, 28, 46);
const QColor acidGreen = rgb255(61, 240, 92);
const QColor punkYellow = rgb255(255, 224, 51);

// Punk at 0 s: needle at x(98) = 304; the lamp's left end over the glass beside it; the small flag's navy below
// its diagonal and between its cross's arms; the bus's door. While playing, equaliser bar 0 stands 6 high and bar
// 2 about 23.8, each over the glass beside it; otherwise bar 2's place shows the glass.
FaceRow punk(const char *name, const RadioPlaybackState &state, double pulse, int lit, QColor lamp, double lampOpacity)
{
    const bool playing = state.kind == Kind::playing;
    const std::vector<Landmark> bars = playing
        ? std::vector<Landmark> {{"equaliser bar 0", {121, 160}, acidGreen, 0.24, {113, 160}},
            bare("above equaliser bar 0", {121, 156}, {113, 156}),
            {"equaliser bar 2", {154, 140}, punkRed, 0.24, {146, 140}}}
        : std::vector<Landmark> {bare("no equaliser bar 2", {154, 140}, {146, 140})};
    return {name, BrassaTheme::punk, state, pulse, 0,
        joined(meter(138, 11, 145.5, {acidGreen, acidGreen, acidGreen, punkYellow, punkYellow, punkRed},
                   rgb255(49, 40, 56), lit),
            bars,
            {
                {"needle", {304, 80}, acidGreen},
                {"hub", {304, 112}, punkRed},
                {"STEREO dot", {547, 62}, playing ? acidGreen : dotOff},
                {"lamp", {474, 58}, lamp, lampOpacity, {466, 58}},
                {"small flag navy", {47, 64.5}, rgb255(14, 27, 61)},
                {"bus door", {598, 143}, rgb255(24, 16, 24)},
            })};
}

const QColor reggaeRed = rgb255(217, 35, 46);
const QColor reggaeGold = rgb255(252, 200, 30);
const QColor reggaeGreen = rgb255(30, 155, 75);

// Reggae: needle at x(98) = 312; the flag's green above its saltire; 14 points right of the upper cone's centre
// lies its dark rim when the cones are swollen (radius 14.58), the cabinet's brown at rest (13.5).
FaceRow reggae(const char *name, const RadioPlaybackState &state, double pulse, double now, int lit, QColor lamp,
    double lampOpacity)
{
    const bool playing = state.kind == Kind::playing;
    const bool swollen = playing && now == M_PI / 10;
    return {name, BrassaTheme::reggae, state, pulse, now,
        joined(meter(138, 11, 145.5, {reggaeGreen, reggaeGreen, reggaeGold, reggaeGold, reggaeRed, reggaeRed},
                   rgb255(38, 50, 35), lit),
            {
                {"needle", {312, 80}, reggaeRed},
                {"hub", {312, 112}, reggaeGold},
                {"STEREO dot", {547, 62}, playing ? reggaeGold : dotOff},
                {"lamp", {474, 58}, lamp, lampOpacity, {466, 58}},
                {"flag green", {57, 57.5}, reggaeGreen},
                {swollen ? "cone rim" : "cabinet beside the cone", {81, 108},
                    swollen ? rgb255(17, 17, 17) : rgb255(42, 30, 20)},
            })};
}

class Faces : public DrawnTest
{
};

TEST_F(Faces, DrawTheirLandmarks)
{
    const QList<FaceRow> rows = {
        punk("punk idle", RadioPlaybackState::idle(), 1, 0, rgb255(54, 44, 59), 0.45),
        punk("punk connecting at pulse 0.45", RadioPlaybackState::connecting(), 0.45, 3, punkYellow, 0.36),
        punk("punk reconnecting at pulse 1", RadioPlaybackState::reconnecting(2), 1, 5, punkYellow, 0.8),
        punk("punk playing", RadioPlaybackState::playing(), 1, 6, acidGreen, 0.96),
        punk("punk failed", RadioPlaybackState::failed(QStringLiteral("Tidsavbrudd")), 1, 0, rgb255(54, 44, 59), 0.45),
        // Only playing swells the cones, and only with the clock: at π/10 s the others stay at scale 1.
        reggae("reggae idle", RadioPlaybackState::idle(), 1, M_PI / 10, 0, rgb255(40, 54, 37), 0.5),
        reggae(
            "reggae connecting at pulse 0.45", RadioPlaybackState::connecting(), 0.45, M_PI / 10, 3, reggaeGold, 0.36),
        reggae("reggae reconnecting at pulse 1", RadioPlaybackState::reconnecting(2), 1, M_PI / 10, 5, reggaeGold, 0.8),
        reggae("reggae playing at pi/10 s", RadioPlaybackState::playing(), 1, M_PI / 10, 6, reggaeGreen, 0.96),
        reggae("reggae playing at 0 s", RadioPlaybackState::playing(), 1, 0, 6, reggaeGreen, 0.96),
        reggae("reggae failed", RadioPlaybackState::failed(QStringLiteral("Tidsavbrudd")), 1, M_PI / 10, 0,
            rgb255(40, 54, 37), 0.5),
    };
    for (const FaceRow &row : rows) {
        SCOPED_TRACE(row.name);
        TunerFrame frame;
        frame.state = row.state;
        frame.pulse = row.pulse;
        frame.freq = 98;
        frame.moving = row.state.kind == Kind::playing;
        frame.now = row.now;
        frame.console = consoleContent({row.state, {}, {}, {}, {}});
        const QImage image = drawnFace(row.theme, frame);
        for (const Landmark &mark : row.landmarks) {
            SCOPED_TRACE(mark.what);
            const QColor expected
                = mark.opacity < 1 ? over(mark.colour, mark.opacity, designPixel(image, mark.under)) : mark.colour;
            const QColor found = designPixel(image, mark.at);
            EXPECT_LE(colourDistance(found, expected), 6)
                << found.name().toStdString() << " for " << expected.name().toStdString();
        }
    }
}

// Differences between two pictures of the same size: the rectangle around all of them, outside `ignored`.
QRect differences(const QImage &a, const QImage &b, const QRegion &ignored = {})
{
    QRect found;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && !ignored.contains(QPoint(x, y)))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

int worstDistance(const QImage &a, const QImage &b, const QRect &within)
{
    int worst = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x)
            worst = std::max(worst, colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)));
    }
    return worst;
}

TEST_F(Faces, MoveOnlyWhereTheirClockDrives)
{
    // What the face's clock moves lies inside `region`; rows that do not move draw the same at both times.
    struct Row
    {
        const char *name;
        QString theme;
        RadioPlaybackState state;
        bool reduceMotion;
        QRectF region;
        bool moves;
    };
    const QRectF punkBars(QPointF(116, 139), QPointF(506, 163));
    const QRectF reggaeCones(QPointF(52, 93), QPointF(82, 153));
    const QString punk = QStringLiteral("punk");
    const QString reggae = QStringLiteral("reggae");
    const RadioPlaybackState failed = RadioPlaybackState::failed(QStringLiteral("Tidsavbrudd"));
    const QList<Row> rows = {
        {"punk playing", punk, RadioPlaybackState::playing(), false, punkBars, true},
        {"punk playing with reduce motion", punk, RadioPlaybackState::playing(), true, punkBars, false},
        {"punk paused", punk, RadioPlaybackState::paused(), false, punkBars, false},
        {"punk failed", punk, failed, false, punkBars, false},
        {"punk idle", punk, RadioPlaybackState::idle(), false, punkBars, false},
        {"reggae playing", reggae, RadioPlaybackState::playing(), false, reggaeCones, true},
        {"reggae playing with reduce motion", reggae, RadioPlaybackState::playing(), true, reggaeCones, false},
        {"reggae paused", reggae, RadioPlaybackState::paused(), false, reggaeCones, false},
        {"reggae failed", reggae, failed, false, reggaeCones, false},
        {"reggae idle", reggae, RadioPlaybackState::idle(), false, reggaeCones, false},
    };
    const auto text = [](const QRect &rect) {
        return ::testing::Message() << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height();
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PinnedClock clock(swollenCones);
        HarnessOptions options;
        options.size = {990, 536};
        options.tunerProperties = QStringLiteral("theme: \"%1\"").arg(row.theme);
        TunerHarness harness(options);
        // Every row starts from music playing with its motion drawn: the row's state must show at once.
        harness.tuner().setPlaybackState(RadioPlaybackState::playing());
        ASSERT_TRUE(harness.show());
        harness.tuner().setPlaybackState(row.state);
        harness.tuner().setReduceMotion(row.reduceMotion);
        const auto drawAt = [&](double t) {
            clock.set(t);
            harness.redraw();
            harness.settle();
            return std::make_tuple(harness.grab().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                harness.paintedAtOnce(), harness.mascotPixels());
        };
        const auto [shownFirst, paintedFirst, mascotsFirst] = drawAt(restingCones);
        const auto [shownSecond, paintedSecond, mascotsSecond] = drawAt(swollenCones);

        const QRect region(harness.devicePoint(row.region.topLeft()), harness.devicePoint(row.region.bottomRight()));
        const QRect drawn = differences(paintedFirst, paintedSecond);
        const QRect shown = differences(shownFirst, shownSecond, mascotsFirst + mascotsSecond);
        // The layers show what the face paints now, the row's state and not the motion before it.
        EXPECT_LE(worstDistance(shownFirst, paintedFirst, region), 3);
        EXPECT_LE(worstDistance(shownSecond, paintedSecond, region), 3);
        if (!row.moves) {
            EXPECT_TRUE(drawn.isEmpty()) << text(drawn);
            EXPECT_TRUE(shown.isEmpty()) << text(shown);
            continue;
        }
        EXPECT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(region.contains(drawn)) << text(drawn);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(region.contains(shown)) << text(shown);
    }
}

TEST_F(Faces, TextsHaveEveryGlyph)
{
    struct Row
    {
        const char *face;
        QString text;
        TextStyle style;
    };
    const TextStyle header {FaceFamily::mono, 9.6, QFont::DemiBold, 2};
    const TextStyle caption {FaceFamily::mono, 8, QFont::DemiBold, 1.4};
    const TextStyle lamp {FaceFamily::mono, 7.2, QFont::DemiBold, 1};
    const TextStyle meterCaption {FaceFamily::mono, 7.2, QFont::DemiBold, 1.4};
    const QList<Row> rows = {
        // The dial punk and reggae share.
        {"amp dial", QStringLiteral("STANDBY"), lamp},
        {"amp dial", QStringLiteral("STEREO"), {FaceFamily::mono, 7.5, QFont::DemiBold, 1.1}},
        {"amp dial", QStringLiteral("0123456789"), {FaceFamily::mono, 9, QFont::DemiBold, 0.4}},
        {"amp dial", QStringLiteral("0123456789.0 MHz"), {FaceFamily::mono, 10.6, QFont::DemiBold, 1.2}},
        {"punk", QStringLiteral("QUILLBRASSA // LONDON '77"), header},
        {"punk", QStringLiteral("OI! FM  88\u2013108 MHz"), caption},
        {"punk", QStringLiteral("OI! LIVE"), lamp},
        {"punk", QStringLiteral("AMP"), meterCaption},
        {"punk phone box", QStringLiteral("OI!"), {FaceFamily::rounded, 11, QFont::Black, 0}},
        {"punk phone box", QStringLiteral("77"), {FaceFamily::mono, 8.5, QFont::Black, 0}},
        {"punk bus", QStringLiteral("77"), {FaceFamily::mono, 6.5, QFont::Black, 0}},
        {"punk bus", QStringLiteral("SOHO"), {FaceFamily::mono, 5.5, QFont::Bold, 0}},
        {"reggae", QStringLiteral("QUILLBRASSA // KINGSTON DUB"), {FaceFamily::mono, 9.2, QFont::DemiBold, 1.8}},
        {"reggae", QStringLiteral("DUB FM  88\u2013108 MHz"), caption},
        {"reggae", QStringLiteral("IRIE LIVE"), lamp},
        {"reggae", QStringLiteral("DUB"), meterCaption},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.face << ": " << row.text.toStdString());
        QTextLayout layout(row.text, faceAnatomy::faceFont(row.style));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun &run : runs) {
            const QString family = run.rawFont().familyName();
            EXPECT_NE(family, QStringLiteral("Noto Color Emoji"));
            for (const quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << family.toStdString();
        }
    }
}

} // namespace
