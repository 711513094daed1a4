#include "TunerHarness.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"
#include "tuner/FaceAnatomy.h"
#include "tuner/TunerFace.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace tunertest;
using faceAnatomy::FaceFamily;
using faceAnatomy::rgb255;
using faceAnatomy::rgbF;
using faceAnatomy::TextStyle;

namespace {

using Kind = RadioPlaybackState::Kind;

// A time at which the lamps' pulse is at its top (1).
const double pulseHigh = 2 * M_PI * 4e8 / 3.2 + M_PI / 6.4;

// --- Landmarks -------------------------------------------------------------------------------------------------

struct Ink
{
    QColor colour;
    double opacity = 1;
};

// A pixel's expected colour: its inks composited bottom to top over `base`, or over the pixel drawn at `under`.
struct Probe
{
    const char *what;
    QPointF at;
    QList<Ink> inks;
    std::optional<QPointF> under = {};
    QColor base = Qt::black;
};

// Where each face's shared landmarks lie and what they show.
struct FaceMarks
{
    QColor needle;
    QColor hub;
    double hubY;
    // The first bar's centre; bar j lies `barStep` x j to its right.
    QPointF firstBar;
    double barStep;
    QList<QColor> litBars;
    Ink unlit;
    // A translucent unlit bar is measured against the glass `unlitUnderY` above the bar.
    double unlitUnderY;
    // What an overlay (the glare) makes of a colour at a point.
    std::function<QColor(const QColor &, QPointF)> covered;
    QPointF stereoDot;
    QColor stereoLit;
    // The glow band behind the needle in the active states: its colour at the needle and its half width (0: none).
    Ink needleGlow = {};
    double glowHalfWidth = 0;
    // The needle at 98 MHz, probed at `needleY`; its hub lies on the same x.
    double needleX = 330;
    double needleY = 90;
};

// A design point's pixel in a picture drawn at its device pixel ratio.
QColor pictureAt(const QImage &image, QPointF at)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(int(std::floor(at.x() * ratio)), int(std::floor(at.y() * ratio)));
}

const QColor dotOff = rgb255(74, 69, 63);
const auto bare = [](const QColor &colour, QPointF) { return colour; };

const QColor walnutGreen = rgbF(0.26, 0.90, 0.48);
const QColor neonCyan = rgbF(0, 0.90, 1);
const QColor neonPink = rgbF(1, 0.23, 0.50);
const QColor candyPink = rgbF(1, 0.46, 0.70);
const QColor hotPink = rgbF(1, 0.24, 0.58);
const QColor mint = rgbF(0.36, 0.91, 0.78);
const QColor butterYellow = rgbF(1, 0.83, 0.42);
const QColor lavender = rgbF(0.78, 0.56, 1);
const QColor vinylOrange = rgbF(1, 0.58, 0.42);
const QColor lilac = rgbF(0.70, 0.54, 1);
const QColor candleYellow = rgbF(1, 0.84, 0.44);
const QColor punkRed = rgb255(232, 28, 46);
const QColor acidGreen = rgb255(61, 240, 92);
const QColor punkYellow = rgb255(255, 224, 51);
const QColor reggaeRed = rgb255(217, 35, 46);
const QColor reggaeGold = rgb255(252, 200, 30);
const QColor reggaeGreen = rgb255(30, 155, 75);

const FaceMarks &marks(BrassaTheme theme)
{
    static const QColor amber = rgb255(184, 98, 30);
    static const std::map<BrassaTheme, FaceMarks> faces = {
        {BrassaTheme::walnut,
            {rgb255(204, 40, 30), rgb255(43, 27, 14), 114, {107.75, 146}, 11,
                {amber, amber, amber, amber, rgb255(43, 142, 68)}, {rgb255(138, 118, 86), 0.45}, 139,
                [](const QColor &colour, QPointF at) {
                    return underGlare(colour, at, {44, 55}, {220, 161}, 0.22);
                },
                {547, 69}, walnutGreen}},
        {BrassaTheme::neon,
            {neonPink, Qt::white, 112, {103.25, 147.25}, 10,
                {neonCyan, neonCyan, neonCyan, neonCyan, neonCyan, neonCyan, neonPink, neonPink}, {rgb255(28, 37, 58)},
                0, bare, {546, 65.5}, neonCyan, {neonPink, 0.38}, 6}},
        {BrassaTheme::kawaii,
            {hotPink, Qt::white, 113, {105.75, 145.5}, 11, {hotPink, candyPink, lavender, butterYellow, mint, mint},
                {rgb255(142, 105, 153), 0.35}, 139,
                [](const QColor &colour, QPointF at) {
                    return underGlare(colour, at, {40, 52}, {215, 162}, 0.28);
                },
                {547, 67}, mint, {hotPink, 0.32}, 5}},
        {BrassaTheme::lofi,
            {vinylOrange, candleYellow, 112, {99.75, 145.5}, 11,
                {vinylOrange, vinylOrange, vinylOrange, candleYellow, candleYellow, lilac}, {rgb255(52, 45, 77)}, 0,
                bare, {547, 66}, candleYellow}},
        // Punk and reggae share the amplifier dial: x(98) is 304 on punk's and 312 on reggae's wider one.
        {BrassaTheme::punk,
            {.needle = acidGreen,
                .hub = punkRed,
                .hubY = 112,
                .firstBar = {141.75, 145.5},
                .barStep = 11,
                .litBars = {acidGreen, acidGreen, acidGreen, punkYellow, punkYellow, punkRed},
                .unlit = {rgb255(49, 40, 56)},
                .unlitUnderY = 0,
                .covered = bare,
                .stereoDot = {547, 62},
                .stereoLit = acidGreen,
                .needleX = 304,
                .needleY = 80}},
        {BrassaTheme::reggae,
            {.needle = reggaeRed,
                .hub = reggaeGold,
                .hubY = 112,
                .firstBar = {141.75, 145.5},
                .barStep = 11,
                .litBars = {reggaeGreen, reggaeGreen, reggaeGold, reggaeGold, reggaeRed, reggaeRed},
                .unlit = {rgb255(38, 50, 35)},
                .unlitUnderY = 0,
                .covered = bare,
                .stereoDot = {547, 62},
                .stereoLit = reggaeGold,
                .needleX = 312,
                .needleY = 80}},
    };
    return faces.at(theme);
}

// A lamp at `at`, with a halo or glow around it (absent when its opacity is 0), over the window at `under`.
QList<Probe> lamp(QPointF at, QPointF under, Ink fill, std::optional<std::pair<QPointF, Ink>> halo = {})
{
    if (!halo)
        return {{"lamp", at, {fill}, under}};
    return {{"lamp halo", halo->first, {halo->second}, under}, {"lamp", at, {halo->second, fill}, under}};
}

QList<Probe> walnutLamp(Ink fill)
{
    return lamp({478, 64}, {468, 64}, fill);
}

QList<Probe> neonLamp(bool active, double pulse)
{
    if (!active)
        return lamp({476, 60.5}, {466, 60}, {rgb255(34, 41, 61)}, {{{470.5, 66}, {neonPink, 0}}});
    return lamp({476, 60.5}, {466, 60}, {neonPink, 0.92 * pulse}, {{{470.5, 66}, {neonPink, 0.3 * pulse}}});
}

// The display glow at (200, 130): cyan, fading from the centre, over the window's gradient there.
Probe neonGlow(double opacity)
{
    const double fade = 1 - (std::hypot(130, 23) - 10) / 300;
    return {"display glow", {200, 130}, {{neonCyan, opacity * fade}}, {},
        QColor::fromRgbF(7.49 / 255, 13.61 / 255, 27.59 / 255)};
}

QList<Probe> kawaiiLamp(const QColor &colour, double opacity, double glow)
{
    return lamp({480, 61}, {462, 61}, {colour, opacity}, {{{465.5, 67}, {colour, glow}}});
}

// The glass at (400, 130) is the radial gradient there, scaled by the brightness.
Probe kawaiiGlass(double b)
{
    return {"glass", {400, 130}, {{rgbF(0.992 * b, 0.892 * b, 0.956 * b)}}};
}

QList<Probe> lofiLamp(Ink fill)
{
    return lamp({476, 61}, {466, 61}, fill);
}

// The glass's orange glow at (200, 140) over its violet gradient there.
Probe lofiGlow(double opacity)
{
    const double fade = 1 - (std::hypot(130, 20) - 10) / 300;
    return {"glass glow", {200, 140}, {{vinylOrange, opacity * fade}}, {},
        QColor::fromRgbF(34.25 / 255, 27.83 / 255, 59.65 / 255)};
}

// Rain streak 1 at its still place, from (140, 81) to (135, 92); while moving at `now` = 1000 it has fallen away.
Probe lofiRain(bool still)
{
    return {"rain streak", {137, 86.5}, still ? QList<Ink> {{lilac, 0.22}} : QList<Ink> {}, QPointF(145, 86.5)};
}

// The console at `now` = 1000 with the record turned by 200°: its marker, the label beside the spindle, and the
// disc where the knob's notch would be at 98 MHz. Without it, the knob: the notch turned by 140° and the dark body.
const QPointF recordMarker(576 + 9 * std::sin(200 * M_PI / 180), 232 - 9 * std::cos(200 * M_PI / 180));
const QPointF knobNotch(576 + 20 * std::sin(140 * M_PI / 180), 232 - 20 * std::cos(140 * M_PI / 180));
const QList<Probe> lofiRecord = {
    {"record marker", recordMarker, {{vinylOrange}, {rgb255(255, 243, 236), 0.9}}},
    {"record label", {584, 232}, {{vinylOrange}}},
    {"record disc", knobNotch, {{QColor::fromRgbF(20.7 / 255, 19.3 / 255, 26.9 / 255)}}},
};
const QList<Probe> lofiKnob = {
    {"knob notch", knobNotch, {{vinylOrange}}},
    {"knob body", {584, 232}, {{QColor::fromRgbF(21.0 / 255, 19.0 / 255, 27.7 / 255)}}},
};

// Kawaii's sparkle reaches out of the hub on both sides along the baseline.
const QList<Probe> kawaiiSparkle = {
    {"sparkle left of the hub", {327, 113}, {{butterYellow}}},
    {"sparkle right of the hub", {332.5, 113}, {{butterYellow}}},
};

// Nothing drawn at `at`: it shows what the pixel at `beside` shows.
Probe bareAt(const char *what, QPointF at, QPointF beside)
{
    return {what, at, {}, beside};
}

// Punk at 0 s: the lamp's left end over the glass beside it; the small flag's navy below its diagonal and between
// its cross's arms; the bus's door. While playing, equaliser bar 0 stands 6 high and bar 2 about 23.8, each over
// the glass beside it; otherwise bar 2's place shows the glass.
QList<Probe> punkMarks(bool playing, Ink lampFill)
{
    QList<Probe> probes = lamp({474, 58}, {466, 58}, lampFill);
    if (playing) {
        probes += {{"equaliser bar 0", {121, 160}, {{acidGreen, 0.24}}, QPointF(113, 160)},
            bareAt("above equaliser bar 0", {121, 156}, {113, 156}),
            {"equaliser bar 2", {154, 140}, {{punkRed, 0.24}}, QPointF(146, 140)}};
    } else {
        probes += bareAt("no equaliser bar 2", {154, 140}, {146, 140});
    }
    probes += {{"small flag navy", {47, 64.5}, {{rgb255(14, 27, 61)}}}, {"bus door", {598, 143}, {{rgb255(24, 16, 24)}}}};
    return probes;
}

// Reggae: the flag's green above its saltire; 14 points right of the upper cone's centre lies its dark rim when the
// cones are swollen (radius 14.58), the cabinet's brown at rest (13.5).
QList<Probe> reggaeMarks(bool swollen, Ink lampFill)
{
    return lamp({474, 58}, {466, 58}, lampFill)
        + QList<Probe> {{"flag green", {57, 57.5}, {{reggaeGreen}}},
            swollen ? Probe {"cone rim", {81, 108}, {{rgb255(17, 17, 17)}}}
                    : Probe {"cabinet beside the cone", {81, 108}, {{rgb255(42, 30, 20)}}}};
}

struct LandmarkRow
{
    BrassaTheme theme;
    const char *name;
    RadioPlaybackState state;
    double pulse;
    bool moving;
    int litBars;
    QList<Probe> probes;
    double now = 1000;
};

// Faces drawn into pictures: no window and no renderer take part.
class FacePictures : public DrawnTest
{
};

TEST_F(FacePictures, FacesDrawTheirLandmarks)
{
    const auto idle = RadioPlaybackState::idle();
    const auto connecting = RadioPlaybackState::connecting();
    const auto reconnecting = RadioPlaybackState::reconnecting(2);
    const auto playing = RadioPlaybackState::playing();
    const auto failed = RadioPlaybackState::failed(QStringLiteral("Tidsavbrudd"));
    const QColor walnutDim = rgb255(140, 120, 91);
    const QColor walnutAmber = rgb255(184, 115, 36);
    const QColor kawaiiDim = rgb255(154, 120, 168);
    const QColor lofiDim = rgb255(59, 52, 84);
    const QList<LandmarkRow> rows = {
        {BrassaTheme::walnut, "idle", idle, 1, false, 0, walnutLamp({walnutDim, 0.35})},
        {BrassaTheme::walnut, "connecting at 0.45", connecting, 0.45, false, 2, walnutLamp({walnutAmber, 0.3375})},
        {BrassaTheme::walnut, "connecting at 1", connecting, 1, false, 4, walnutLamp({walnutAmber, 0.75})},
        {BrassaTheme::walnut, "playing", playing, 1, false, 5, walnutLamp({rgb255(200, 50, 38), 0.95})},
        {BrassaTheme::walnut, "failed", failed, 1, false, 0, walnutLamp({walnutDim, 0.35})},

        {BrassaTheme::neon, "idle", idle, 1, false, 0, neonLamp(false, 1) + QList {neonGlow(0)}},
        {BrassaTheme::neon, "connecting at 0.45", connecting, 0.45, false, 3,
            neonLamp(true, 0.45) + QList {neonGlow(0.036)}},
        {BrassaTheme::neon, "connecting at 1", connecting, 1, false, 6, neonLamp(true, 1) + QList {neonGlow(0.08)}},
        {BrassaTheme::neon, "playing", playing, 1, false, 8, neonLamp(true, 1) + QList {neonGlow(0.14)}},
        {BrassaTheme::neon, "failed", failed, 1, false, 0, neonLamp(false, 1) + QList {neonGlow(0)}},

        {BrassaTheme::kawaii, "idle", idle, 1, false, 0,
            kawaiiLamp(kawaiiDim, 0.45, 0) + kawaiiSparkle + QList {kawaiiGlass(0.68)}},
        {BrassaTheme::kawaii, "connecting at 0.45", connecting, 0.45, false, 3,
            kawaiiLamp(lavender, 0.351, 0.144) + kawaiiSparkle + QList {kawaiiGlass(0.86)}},
        {BrassaTheme::kawaii, "connecting at 1", connecting, 1, false, 5,
            kawaiiLamp(lavender, 0.78, 0.32) + kawaiiSparkle + QList {kawaiiGlass(0.86)}},
        {BrassaTheme::kawaii, "playing", playing, 1, false, 6,
            kawaiiLamp(hotPink, 0.96, 0.32) + kawaiiSparkle + QList {kawaiiGlass(1)}},
        {BrassaTheme::kawaii, "failed", failed, 1, false, 0,
            kawaiiLamp(kawaiiDim, 0.45, 0) + kawaiiSparkle + QList {kawaiiGlass(0.68)}},

        {BrassaTheme::lofi, "idle", idle, 1, false, 0,
            lofiLamp({lofiDim, 0.45}) + lofiKnob + QList {lofiGlow(0.14), lofiRain(true)}},
        {BrassaTheme::lofi, "connecting at 0.45", connecting, 0.45, false, 3,
            lofiLamp({lilac, 0.3375}) + lofiKnob + QList {lofiGlow(0.14), lofiRain(true)}},
        {BrassaTheme::lofi, "connecting at 1", connecting, 1, false, 5,
            lofiLamp({lilac, 0.75}) + lofiKnob + QList {lofiGlow(0.14), lofiRain(true)}},
        {BrassaTheme::lofi, "playing", playing, 1, true, 6,
            lofiLamp({vinylOrange, 0.95}) + lofiRecord + QList {lofiGlow(0.28), lofiRain(false)}},
        {BrassaTheme::lofi, "playing under reduce motion", playing, 1, false, 6,
            lofiLamp({vinylOrange, 0.95}) + lofiKnob + QList {lofiGlow(0.28), lofiRain(true)}},
        {BrassaTheme::lofi, "failed", failed, 1, false, 0,
            lofiLamp({lofiDim, 0.45}) + lofiKnob + QList {lofiGlow(0.14), lofiRain(true)}},

        {BrassaTheme::punk, "idle", idle, 1, false, 0, punkMarks(false, {rgb255(54, 44, 59), 0.45}), 0},
        {BrassaTheme::punk, "connecting at 0.45", connecting, 0.45, false, 3, punkMarks(false, {punkYellow, 0.36}),
            0},
        {BrassaTheme::punk, "reconnecting at 1", reconnecting, 1, false, 5, punkMarks(false, {punkYellow, 0.8}), 0},
        {BrassaTheme::punk, "playing", playing, 1, true, 6, punkMarks(true, {acidGreen, 0.96}), 0},
        {BrassaTheme::punk, "failed", failed, 1, false, 0, punkMarks(false, {rgb255(54, 44, 59), 0.45}), 0},

        // Only playing swells the cones, and only with the clock: at pi/10 s the others stay at scale 1.
        {BrassaTheme::reggae, "idle", idle, 1, false, 0, reggaeMarks(false, {rgb255(40, 54, 37), 0.5}), M_PI / 10},
        {BrassaTheme::reggae, "connecting at 0.45", connecting, 0.45, false, 3, reggaeMarks(false, {reggaeGold, 0.36}),
            M_PI / 10},
        {BrassaTheme::reggae, "reconnecting at 1", reconnecting, 1, false, 5, reggaeMarks(false, {reggaeGold, 0.8}),
            M_PI / 10},
        {BrassaTheme::reggae, "playing at pi/10 s", playing, 1, true, 6, reggaeMarks(true, {reggaeGreen, 0.96}),
            M_PI / 10},
        {BrassaTheme::reggae, "playing at 0 s", playing, 1, true, 6, reggaeMarks(false, {reggaeGreen, 0.96}), 0},
        {BrassaTheme::reggae, "failed", failed, 1, false, 0, reggaeMarks(false, {rgb255(40, 54, 37), 0.5}),
            M_PI / 10},
    };
    for (const LandmarkRow &row : rows) {
        SCOPED_TRACE(::testing::Message() << rawValue(row.theme).toStdString() << ", " << row.name);
        const QImage image = paintFace(row.theme, faceFrame(row.state, row.pulse, row.moving, row.now));
        const auto pixel = [&image](QPointF at) { return pictureAt(image, at); };
        const FaceMarks &face = marks(row.theme);

        QList<Probe> probes = row.probes;
        probes.append({"needle", {face.needleX, face.needleY}, {{face.needle}}});
        probes.append({"hub", {face.needleX, face.hubY}, {{face.hub}}});
        const bool lit = row.state.kind == Kind::playing;
        probes.append({"STEREO dot", face.stereoDot, {{lit ? face.stereoLit : dotOff}}});
        if (face.glowHalfWidth > 0) {
            // A pixel 3.75 to 4.25 points right of the needle, below the scale, against the glass beyond the band.
            const double offset = face.glowHalfWidth - 1.5;
            const double fade = 1 - (offset + 0.25) / face.glowHalfWidth;
            const QList<Ink> glow = row.state.isActive()
                ? QList<Ink> {{face.needleGlow.colour, face.needleGlow.opacity * fade}}
                : QList<Ink> {};
            probes.append({"needle glow", {face.needleX + offset, 125}, glow,
                QPointF(face.needleX + face.glowHalfWidth + 2, 125)});
        }
        for (qsizetype j = 0; j < face.litBars.size(); ++j) {
            const QPointF at = face.firstBar + QPointF(face.barStep * double(j), 0);
            const QColor colour = face.covered(j < row.litBars ? face.litBars.at(j) : face.unlit.colour, at);
            const bool translucent = j >= row.litBars && face.unlit.opacity < 1;
            probes.append({"meter bar", at, {{colour, translucent ? face.unlit.opacity : 1}},
                translucent ? std::optional(QPointF(at.x(), face.unlitUnderY)) : std::nullopt});
        }

        for (const Probe &probe : probes) {
            QColor expected = probe.under ? pixel(*probe.under) : probe.base;
            for (const Ink &ink : probe.inks)
                expected = over(ink.colour, ink.opacity, expected);
            const QColor found = pixel(probe.at);
            EXPECT_LE(colourDistance(found, expected), 4)
                << probe.what << " at " << probe.at.x() << ", " << probe.at.y() << ": " << found.name().toStdString()
                << " for " << expected.name().toStdString();
        }
    }
}

TEST_F(FacePictures, CasesAreTheFacesRoundedRectangles)
{
    struct Row
    {
        BrassaTheme theme;
        QRectF rect;
        double radius;
    };
    const QList<Row> rows = {
        {BrassaTheme::walnut, {1, 1, 658, 318}, 18},
        {BrassaTheme::neon, {1, 1, 658, 318}, 16},
        {BrassaTheme::kawaii, {2, 2, 656, 316}, 20},
        {BrassaTheme::lofi, {2, 2, 656, 316}, 18},
        {BrassaTheme::punk, {1, 1, 658, 318}, 14},
        {BrassaTheme::reggae, {1, 1, 658, 318}, 16},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(rawValue(row.theme).toStdString());
        const TunerFace::Shape shape = makeTunerFace(row.theme)->caseShape();
        EXPECT_EQ(shape.rect, row.rect);
        EXPECT_EQ(shape.radius, row.radius);
        // The drawn case follows its shape: about its top-left corner's arc, 2 points in and 2 points out.
        const QImage image = paintFace(row.theme, faceFrame(RadioPlaybackState::idle(), 1, false, 1000));
        const QPointF arc = row.rect.topLeft() + QPointF(row.radius, row.radius) * (1 - M_SQRT1_2);
        EXPECT_GT(colourDistance(pictureAt(image, arc + QPointF(2, 2)), QColor(32, 40, 48)), 6);
        EXPECT_EQ(pictureAt(image, arc - QPointF(2, 2)), QColor(32, 40, 48));
    }
}

// --- Texts -----------------------------------------------------------------------------------------------------

// A paint device that draws nothing and keeps every piece of text painted on it, with its font.
class TextRecorder : public QPaintDevice
{
public:
    struct Piece
    {
        QString text;
        QFont font;
    };

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Piece> &pieces() const { return m_engine.pieces; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 660;
        case PdmHeight:
            return 320;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        default:
            return 1000;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }
        void drawPath(const QPainterPath &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            pieces.append({item.text(), item.font()});
        }
        Type type() const override { return User; }

        QList<Piece> pieces;
    };
    mutable Engine m_engine;
};

TEST_F(FacePictures, FaceTextsHaveEveryGlyph)
{
    struct Row
    {
        BrassaTheme theme;
        // Texts that must stand on the face as they are, each drawn in one call (so in one run of pieces).
        QStringList texts;
        // Texts in one of the face's styles beyond what these frames draw: every digit its dial can show.
        QList<std::pair<QString, TextStyle>> styled = {};
    };
    const QList<std::pair<QString, TextStyle>> ampDialDigits = {
        {QStringLiteral("0123456789"), {FaceFamily::mono, 9, QFont::DemiBold, 0.4}},
        {QStringLiteral("0123456789.0 MHz"), {FaceFamily::mono, 10.6, QFont::DemiBold, 1.2}},
    };
    const QList<Row> rows = {
        {BrassaTheme::walnut, {QStringLiteral("FM  88 \u2013 108 MHz"), QStringLiteral("ON AIR")}},
        {BrassaTheme::neon, {QStringLiteral("QUILLBRASSA  //  VFD-84"), QStringLiteral("FM STEREO  88\u2013108 MHz")}},
        {BrassaTheme::kawaii,
            {QStringLiteral("QUILLBRASSA  \u2605  \u6771\u4EAC FM"), QStringLiteral("TOKYO POP  88\u2013108 MHz"),
                QStringLiteral("ON AIR \u2605")}},
        {BrassaTheme::lofi,
            {QStringLiteral("QUILLBRASSA  \u00B7  LO-FI VINYL CAF\u00C9"), QStringLiteral("VINYL FM  88\u2013108 MHz"),
                QStringLiteral("LO-FI"), QStringLiteral("\u266A"), QStringLiteral("\u266B")}},
        {BrassaTheme::punk,
            {QStringLiteral("QUILLBRASSA // LONDON '77"), QStringLiteral("OI! FM  88\u2013108 MHz"),
                QStringLiteral("OI! LIVE"), QStringLiteral("STANDBY"), QStringLiteral("STEREO"), QStringLiteral("AMP"),
                // The telephone box's and the bus's.
                QStringLiteral("OI!"), QStringLiteral("77"), QStringLiteral("SOHO")},
            ampDialDigits},
        {BrassaTheme::reggae,
            {QStringLiteral("QUILLBRASSA // KINGSTON DUB"), QStringLiteral("DUB FM  88\u2013108 MHz"),
                QStringLiteral("IRIE LIVE"), QStringLiteral("STANDBY"), QStringLiteral("STEREO"), QStringLiteral("DUB")},
            ampDialDigits},
    };
    // Every state's texts, the notes among them (none is at its invisible start at `now` = 1000.5).
    const QList<TunerFrame> frames = {
        faceFrame(RadioPlaybackState::idle(), 1, false, 1000.5),
        faceFrame(RadioPlaybackState::reconnecting(3), 0.7, false, 1000.5),
        faceFrame(RadioPlaybackState::playing(), 1, true, 1000.5),
        faceFrame(RadioPlaybackState::paused(), 1, false, 1000.5),
        faceFrame(RadioPlaybackState::failed(QStringLiteral("Tidsavbrudd")), 1, false, 1000.5),
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(rawValue(row.theme).toStdString());
        TextRecorder recorder;
        for (const TunerFrame &frame : frames) {
            QPainter painter(&recorder);
            makeTunerFace(row.theme)->paintAll(painter, frame);
        }
        QString all;
        for (const TextRecorder::Piece &piece : recorder.pieces())
            all += piece.text;
        for (const QString &text : row.texts)
            EXPECT_TRUE(all.contains(text)) << text.toStdString();

        QList<TextRecorder::Piece> pieces = recorder.pieces();
        for (const auto &[text, style] : row.styled)
            pieces.append({text, faceAnatomy::faceFont(style)});
        for (const TextRecorder::Piece &piece : pieces) {
            SCOPED_TRACE(piece.text.toStdString());
            QTextLayout layout(piece.text, piece.font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const bool notes = piece.text.contains(QChar(0x266A)) || piece.text.contains(QChar(0x266B));
            const QString asked = piece.font.family();
            EXPECT_EQ(asked == QStringLiteral("DejaVu Sans"), notes) << asked.toStdString();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            EXPECT_FALSE(runs.isEmpty());
            for (const QGlyphRun &run : runs) {
                // The face's own font, or the bundled fallback for ★ and 東京; never a font of the machine's.
                const QString family = run.rawFont().familyName();
                EXPECT_TRUE(family == asked || family == QStringLiteral("WenQuanYi Micro Hei")) << family.toStdString();
                EXPECT_NE(family, QStringLiteral("Noto Color Emoji"));
                for (const quint32 glyph : run.glyphIndexes())
                    EXPECT_NE(glyph, 0u) << family.toStdString();
            }
        }
    }
}

// --- Motion ----------------------------------------------------------------------------------------------------

class TunerFaces : public DrawnTest
{
};

// Two times near 7.9e8 s, pi/10 s apart. sin(5 t) = 0 at the first, so the reggae cones rest at scale 1 there and
// are at their largest (1.08) at the second; the punk bars move 2 radians between them; and neither is a whole
// period of the rain (140 / 85 s), the notes (1 / 0.45 s) or the record (360 / 110 s) from the other.
const double restingCones = 2 * M_PI * std::floor(7.9e8 * 5 / (2 * M_PI)) / 5;
const double swollenCones = restingCones + M_PI / 10;

// Where a face's own clock draws: lo-fi's glass and record, punk's equaliser bars, reggae's cones at their largest.
QList<QRectF> clockDriven(BrassaTheme theme)
{
    switch (theme) {
    case BrassaTheme::lofi:
        return {{38, 49, 584, 114}, {539, 195, 74, 74}};
    case BrassaTheme::punk:
        return {QRectF(QPointF(116, 139), QPointF(506, 163))};
    case BrassaTheme::reggae:
        return {QRectF(QPointF(52, 93), QPointF(82, 153))};
    case BrassaTheme::walnut:
    case BrassaTheme::neon:
    case BrassaTheme::kawaii:
        break;
    }
    return {};
}

TEST_F(TunerFaces, FacesMoveOnlyWhereTheirClockDrives)
{
    struct Row
    {
        BrassaTheme theme;
        const char *name;
        RadioPlaybackState state;
        bool reduceMotion;
    };
    const auto idle = RadioPlaybackState::idle();
    const auto paused = RadioPlaybackState::paused();
    const auto failed = RadioPlaybackState::failed(QStringLiteral("Tidsavbrudd"));
    const auto playing = RadioPlaybackState::playing();
    QList<Row> rows;
    for (const BrassaTheme theme : {BrassaTheme::walnut, BrassaTheme::neon, BrassaTheme::kawaii, BrassaTheme::lofi,
             BrassaTheme::punk, BrassaTheme::reggae}) {
        rows.append({theme, "idle", idle, false});
        rows.append({theme, "paused", paused, false});
        rows.append({theme, "failed", failed, false});
        rows.append({theme, "playing", playing, false});
        rows.append({theme, "playing under reduce motion", playing, true});
    }
    // The design width under the mascots' band, and one and a half times that.
    const QList<QSize> windows = {{660, 376}, {990, 536}};
    struct Drawn
    {
        QImage shown;
        QImage painted;
    };
    for (const QSize &window : windows) {
        for (const Row &row : rows) {
            SCOPED_TRACE(::testing::Message() << window.width() << "x" << window.height() << ", "
                                              << rawValue(row.theme).toStdString() << ", " << row.name);
            const QList<QRectF> driven = clockDriven(row.theme);
            const bool moves = row.state.kind == Kind::playing && !row.reduceMotion && !driven.isEmpty();
            PinnedClock clock(restingCones);
            TunerHarness harness(themedTuner(row.theme, window));
            harness.tuner().setHasStation(true);
            harness.tuner().setStation(stationNamed(QStringLiteral("Radio Oslo")));
            harness.tuner().setAnimatedFrequency(harness.tuner().dialFrequency());
            // Every row starts from music playing with its motion drawn: the row's state must show at once.
            harness.tuner().setPlaybackState(playing);
            ASSERT_TRUE(harness.show());
            harness.tuner().setPlaybackState(row.state);
            harness.tuner().setReduceMotion(row.reduceMotion);
            // The mascots bob on their own; they are not the face.
            QList<QRect> mascots;
            const auto drawAt = [&](double t) {
                clock.set(t);
                harness.redraw();
                mascots += harness.mascotPixels();
                return Drawn {harness.grab().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                    harness.paintedAtOnce()};
            };
            const Drawn first = drawAt(restingCones);
            const Drawn second = drawAt(swollenCones);

            QList<QRect> regions;
            for (const QRectF &region : driven) {
                const QRect device(harness.devicePoint(region.topLeft()), harness.devicePoint(region.bottomRight()));
                regions.append(device);
                // The layers show what the face paints now: the row's state, not the motion before it. The side
                // mascot may stand over the region's edge.
                QList<QRect> mascotsInside;
                for (const QRect &mascot : mascots)
                    mascotsInside.append(mascot.translated(-device.topLeft()));
                for (const Drawn *drawn : {&first, &second}) {
                    const Difference layered
                        = largestDifference(drawn->shown.copy(device), drawn->painted.copy(device), mascotsInside);
                    EXPECT_LE(layered.distance, 3) << "at " << layered.where.x() << ", " << layered.where.y();
                }
                if (moves) {
                    EXPECT_GT(largestDifference(first.shown.copy(device), second.shown.copy(device)).distance, 20)
                        << "nothing moved in " << region.x() << ", " << region.y();
                    EXPECT_GT(largestDifference(first.painted.copy(device), second.painted.copy(device)).distance, 20)
                        << "nothing painted moved in " << region.x() << ", " << region.y();
                }
            }
            // Between the two times nothing else changes, neither in the window nor in one pass.
            const QList<QRect> moving = moves ? regions : QList<QRect>();
            const Difference shown = largestDifference(first.shown, second.shown, mascots + moving);
            EXPECT_EQ(shown.distance, 0) << "at " << shown.where.x() << ", " << shown.where.y();
            const Difference painted = largestDifference(first.painted, second.painted, moving);
            EXPECT_EQ(painted.distance, 0) << "painted at " << painted.where.x() << ", " << painted.where.y();
        }
    }
}

// Playing, only the faces with motion of their own draw frames; with nothing moving the tuner draws none.
TEST_F(TunerFaces, FacesDrawFramesOnlyWhileTheirOwnMotionRuns)
{
    struct Row
    {
        BrassaTheme theme;
        bool drawing;
    };
    const QList<Row> rows = {
        {BrassaTheme::walnut, false},
        {BrassaTheme::neon, false},
        {BrassaTheme::kawaii, false},
        {BrassaTheme::lofi, true},
        {BrassaTheme::punk, true},
        {BrassaTheme::reggae, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(rawValue(row.theme).toStdString());
        TunerHarness harness(themedTuner(row.theme, {660, 376}));
        harness.tuner().setHasStation(true);
        harness.tuner().setStation(stationNamed(QStringLiteral("Radio Oslo")));
        harness.tuner().setAnimatedFrequency(harness.tuner().dialFrequency());
        ASSERT_TRUE(harness.show());
        harness.tuner().setPlaybackState(RadioPlaybackState::playing());
        // A still face draws the change, then nothing.
        if (!row.drawing)
            harness.settle();
        OwnFrames frames(harness.window());
        testsupport::spin(600);
        if (row.drawing) {
            EXPECT_GE(frames.count(), 6);
        } else {
            EXPECT_EQ(frames.count(), 0);
        }
    }
}

// --- Layers ----------------------------------------------------------------------------------------------------

struct Sized
{
    QSize window;
    const char *name;
};
// Exactly the design size; a fractional scale and origin; letterboxed 170 points on each side.
const QList<Sized> sizes = {{{660, 320}, "660x320"}, {{872, 423}, "872x423"}, {{1000, 320}, "1000x320"}};

TEST_F(TunerFaces, LayersShowWhatOnePassPaints)
{
    struct Row
    {
        BrassaTheme theme;
        const char *name;
        std::function<void(TunerView &)> set;
    };
    const auto idleWithoutStation = [](TunerView &) {};
    const auto connecting = [](TunerView &tuner) {
        tuner.setHasStation(true);
        tuner.setStation(stationNamed(QStringLiteral("abc")));
        tuner.setPlaybackState(RadioPlaybackState::connecting());
    };
    const auto playingLongTitle = [](TunerView &tuner) {
        tuner.setHasStation(true);
        tuner.setStation(stationNamed(QString(50, QLatin1Char('M'))));
        tuner.setHasLiveArtist(true);
        tuner.setLiveArtist(QStringLiteral("Ramones"));
        tuner.setHasLiveSongTitle(true);
        tuner.setLiveSongTitle(QStringLiteral("Blitzkrieg Bop"));
        tuner.setPlaybackState(RadioPlaybackState::playing());
    };
    const auto failedLongMessage
        = [](TunerView &tuner) { tuner.setPlaybackState(RadioPlaybackState::failed(QString(120, QLatin1Char('x')))); };
    const auto pausedLowOnTheDial = [](TunerView &tuner) {
        tuner.setAnimatedFrequency(89.3);
        tuner.setPlaybackState(RadioPlaybackState::paused());
    };
    const auto playingInMotion = [](TunerView &tuner) {
        tuner.setReduceMotion(false);
        tuner.setHasStation(true);
        tuner.setStation(stationNamed(QStringLiteral("abc")));
        tuner.setPlaybackState(RadioPlaybackState::playing());
    };
    const auto connectingWithoutStation
        = [](TunerView &tuner) { tuner.setPlaybackState(RadioPlaybackState::connecting()); };
    QList<Row> rows;
    for (const BrassaTheme theme : {BrassaTheme::walnut, BrassaTheme::neon, BrassaTheme::kawaii, BrassaTheme::lofi,
             BrassaTheme::punk, BrassaTheme::reggae}) {
        rows.append({theme, "idle without a station", idleWithoutStation});
        rows.append({theme, "connecting", connecting});
        rows.append({theme, "connecting without a station", connectingWithoutStation});
        rows.append({theme, "playing a long title", playingLongTitle});
        rows.append({theme, "playing in motion", playingInMotion});
        rows.append({theme, "failed with a long message", failedLongMessage});
    }
    // The faces with a glare over the needle.
    rows.append({BrassaTheme::walnut, "needle under the glare", pausedLowOnTheDial});
    rows.append({BrassaTheme::kawaii, "needle under the glare", pausedLowOnTheDial});
    for (const Sized &size : sizes) {
        for (const Row &row : rows) {
            SCOPED_TRACE(
                ::testing::Message() << size.name << ", " << rawValue(row.theme).toStdString() << ", " << row.name);
            PinnedClock clock(pulseHigh - 0.05);
            TunerHarness harness(themedTuner(row.theme, size.window));
            harness.tuner().setReduceMotion(true);
            row.set(harness.tuner());
            ASSERT_TRUE(harness.show());
            const QImage shown = harness.grab().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage once = harness.paintedAtOnce();
            ASSERT_EQ(shown.size(), once.size());
            // The whole face is drawn at once without the mascots that stand over it.
            const Difference worst = largestDifference(shown, once, harness.mascotPixels());
            EXPECT_LE(worst.distance, 3) << "at " << worst.where.x() << ", " << worst.where.y();
        }
    }
}

} // namespace
