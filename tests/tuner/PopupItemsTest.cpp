#include "platform/ResourceBundle.h"
#include "shell/theme/BrassaFonts.h"
#include "tuner/PopupBadge.h"
#include "tuner/PopupBurst.h"
#include "tuner/PopupPicture.h"
#include "tuner/PopupPose.h"
#include "tuner/PunkBurstShape.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

void loadFonts()
{
    static const int loaded = BrassaFonts::load(QStringLiteral(QB_BINARY_DIR "/resources/fonts"));
    ASSERT_GT(loaded, 0);
}

// The item painted as the scene graph paints it, into a picture `dpr` device pixels to the point.
QImage render(QQuickPaintedItem &item, double dpr)
{
    item.setSize(QSizeF(item.implicitWidth(), item.implicitHeight()));
    QImage image((item.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

// The colour at a point given in the item's points.
QColor at(const QImage &image, QPointF point)
{
    const double dpr = image.devicePixelRatio();
    return image.pixelColor(int(std::floor(point.x() * dpr)), int(std::floor(point.y() * dpr)));
}

::testing::AssertionResult near(const QColor &got, const QColor &want, int tolerance = 4)
{
    const int d = std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
        std::abs(got.blue() - want.blue()), std::abs(got.alpha() - want.alpha())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.name(QColor::HexArgb).toStdString() << ", want "
                                         << want.name(QColor::HexArgb).toStdString();
}

QPointF polar(QPointF centre, double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

TEST(PopupBurst, GradientStopsSitBetweenItsStartAndEndRadiusAndOnlyTheStarIsFilled)
{
    for (const PopupLook &look : {PopupLook::oi(), PopupLook::dub()}) {
        for (double dpr : {1.0, 2.0}) {
            PopupBurst burst;
            burst.setInnerRatio(look.burstInnerRatio);
            burst.setColors(look.burstColors);
            const QImage image = render(burst, dpr);
            ASSERT_EQ(image.size(), QSize(460, 460) * dpr);
            const QPointF c(230, 230);
            const QString what = look.word + QStringLiteral(" at ") + QString::number(dpr);
            // Inside the start radius the first colour; then each stop at its share of 20 … 240, up the top tip.
            EXPECT_TRUE(near(at(image, c), look.burstColors[0])) << what.toStdString();
            EXPECT_TRUE(near(at(image, c + QPointF(0, -10)), look.burstColors[0])) << what.toStdString();
            const qsizetype last = look.burstColors.size() - 1;
            for (qsizetype i = 0; i < last; ++i) {
                const double r = 20 + 220.0 * double(i) / double(last);
                EXPECT_TRUE(near(at(image, c + QPointF(0, -r)), look.burstColors[i], 5)) << what.toStdString() << i;
            }
            // 200 points out: filled towards every tip, clear towards every inner corner.
            for (int k = 0; k < 36; ++k) {
                const QColor pixel = at(image, polar(c, 200, -90 + 10.0 * k));
                if (k % 2 == 0)
                    EXPECT_GT(pixel.alpha(), 0) << what.toStdString() << " tip " << k;
                else
                    EXPECT_EQ(pixel.alpha(), 0) << what.toStdString() << " corner " << k;
            }
            EXPECT_EQ(at(image, QPointF(5, 5)).alpha(), 0);
        }
    }
}

// The word's and its shadow's pixels on a badge; where the stroke has the word's colour, only those well inside
// the star (the Oi! word fits there, the wider Dub! word reaches over its green stroke).
struct WordPixels
{
    int dark = 0, light = 0;
    QPointF darkCentre, lightCentre;
    // Moments of the word's mass, each pixel weighted by how dark it is: Σw, Σwx, Σwy, Σwxy, Σwyy.
    double m = 0, mx = 0, my = 0, mxy = 0, myy = 0;
    double covariance() const { return mxy / m - (mx / m) * (my / m); }
    double varianceY() const { return myy / m - (my / m) * (my / m); }
};

// Where a pixel lies between the fill (0) and the word's colour (1), or 0 when it is off that line (the stroke).
double towards(const QColor &p, const QColor &fill, const QColor &word)
{
    const double d[3]
        = {double(word.red() - fill.red()), double(word.green() - fill.green()), double(word.blue() - fill.blue())};
    const double q[3]
        = {double(p.red() - fill.red()), double(p.green() - fill.green()), double(p.blue() - fill.blue())};
    const double t = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double off = std::hypot(q[0] - t * d[0], q[1] - t * d[1], q[2] - t * d[2]);
    return off < 30 ? std::clamp(t, 0.0, 1.0) : 0.0;
}

WordPixels wordPixels(
    const QImage &image, const QRectF &frame, const QColor &fill, const QColor &word, bool clearOfStroke)
{
    WordPixels w;
    const double dpr = image.devicePixelRatio();
    const QPointF c = frame.center();
    const QPainterPath inside = QTransform::fromTranslate(c.x(), c.y())
                                    .scale(0.85, 0.85)
                                    .translate(-c.x(), -c.y())
                                    .map(PunkBurstShape::path(frame, PopupBadge::points, PopupBadge::innerRatio));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPointF point((x + 0.5) / dpr, (y + 0.5) / dpr);
            if (clearOfStroke && !inside.contains(point))
                continue;
            const QColor p = image.pixelColor(x, y);
            // Partly covered edge pixels count by how far they are from the fill towards the word's colour.
            const double weight = towards(p, fill, word) * p.alphaF();
            w.m += weight;
            w.mx += weight * point.x();
            w.my += weight * point.y();
            w.mxy += weight * point.x() * point.y();
            w.myy += weight * point.y() * point.y();
            if (p.red() < 60 && p.green() < 60 && p.blue() < 60 && p.alpha() > 250) {
                ++w.dark;
                w.darkCentre += point;
            } else if (p.red() > 150 && p.blue() > 150 && !near(p, fill, 40)) {
                ++w.light;
                w.lightCentre += point;
            }
        }
    }
    if (w.dark)
        w.darkCentre /= w.dark;
    if (w.light)
        w.lightCentre /= w.light;
    return w;
}

// How far the badge's word leans right per point upwards: slanting x by −k·y lowers the covariance of x and y
// by k times the variance of y, against the same word drawn upright.
double lean(const WordPixels &slanted, const WordPixels &upright)
{
    return (upright.covariance() - slanted.covariance()) / slanted.varianceY();
}

QImage uprightWord(const PopupLook &look, const QRectF &frame, QSize size, double dpr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font(BrassaFonts::rounded());
    font.setPixelSize(int(look.wordSize));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(frame, Qt::AlignCenter, look.word);
    return image;
}

TEST(PopupBadge, FillStrokeAndASlantedWord)
{
    loadFonts();
    for (const PopupLook &look : {PopupLook::oi(), PopupLook::dub()}) {
        for (double dpr : {1.0, 2.0}) {
            PopupBadge badge;
            badge.setFrameSize(look.badgeFrame);
            badge.setFill(look.badgeFill);
            badge.setStroke(look.badgeStroke);
            badge.setWord(look.word);
            badge.setWordSize(look.wordSize);
            badge.setWordColor(look.wordColor);
            badge.setWordShadow(look.wordShadow);
            const QImage image = render(badge, dpr);
            const QString what = look.word + QStringLiteral(" at ") + QString::number(dpr);
            const QRectF frame = badge.frame();
            ASSERT_EQ(badge.implicitWidth(), look.badgeFrame.width() + 16);
            ASSERT_EQ(frame.topLeft(), QPointF(8, 8));
            const QPointF c = frame.center();
            const double a = frame.width() / 2, b = frame.height() / 2;

            // Fill inside the side tips, beyond the word.
            EXPECT_TRUE(near(at(image, c + QPointF(0.8 * a, 0)), look.badgeFill)) << what.toStdString();
            EXPECT_TRUE(near(at(image, c - QPointF(0.8 * a, 0)), look.badgeFill)) << what.toStdString();
            // The stroke is centred on the outline: it covers the tips' vertices and the middle of an edge, and
            // its mitred right tip reaches past the frame.
            EXPECT_TRUE(near(at(image, c + QPointF(a - 0.6, -0.5)), look.badgeStroke, 30)) << what.toStdString();
            EXPECT_TRUE(near(at(image, c + QPointF(a + 1.2, -0.5)), look.badgeStroke, 60)) << what.toStdString();
            const QPointF tip(c.x(), c.y() - b);
            const QPointF corner(c.x() + 0.72 * a * std::sin(15 * std::numbers::pi / 180),
                c.y() - 0.72 * b * std::cos(15 * std::numbers::pi / 180));
            EXPECT_TRUE(near(at(image, (tip + corner) / 2), look.badgeStroke, 40)) << what.toStdString();
            // Clear between the tips in the frame's corner.
            EXPECT_EQ(at(image, frame.topLeft() + QPointF(3, 3)).alpha(), 0) << what.toStdString();

            // The word: solid in its colour around the centre, with the white shadow below and right of it on Oi!
            // only, and leaning right by tan 12° of the height.
            const bool darkStroke = look.badgeStroke.lightness() < 60;
            const WordPixels w = wordPixels(image, frame, look.badgeFill, look.wordColor, darkStroke);
            EXPECT_GT(w.dark, 150 * dpr * dpr) << what.toStdString();
            EXPECT_NEAR(w.darkCentre.x(), c.x(), 6) << what.toStdString();
            EXPECT_NEAR(w.darkCentre.y(), c.y(), 8) << what.toStdString();
            // The slant is measured on the word alone: the same badge stroked in its fill and without a shadow.
            badge.setStroke(look.badgeFill);
            badge.setWordShadow(false);
            const WordPixels alone = wordPixels(render(badge, dpr), frame, look.badgeFill, look.wordColor, false);
            const WordPixels upright
                = wordPixels(uprightWord(look, frame, image.size(), dpr), frame, Qt::white, Qt::black, false);
            EXPECT_NEAR(lean(alone, upright), std::tan(12 * std::numbers::pi / 180), 0.03) << what.toStdString();
            if (look.wordShadow) {
                EXPECT_GT(w.light, 40 * dpr * dpr) << what.toStdString();
                EXPECT_GT(w.lightCentre.x(), w.darkCentre.x() + 0.5) << what.toStdString();
                EXPECT_GT(w.lightCentre.y(), w.darkCentre.y() + 0.5) << what.toStdString();
            } else {
                EXPECT_EQ(w.light, 0) << what.toStdString();
            }
        }
    }
}

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(PopupPicture, FitsToTheHeightWithinTheWidthAndIsEmptyWithoutAPicture)
{
    const struct
    {
        QSize picture;
        double availableWidth;
        QSizeF laidOut;
    } cases[] = {
        {{100, 200}, 1000, {180, 360}},
        {{100, 200}, 120, {120, 240}},
        {{400, 200}, 500, {500, 250}},
        {{400, 200}, 2000, {720, 360}},
        {{560, 720}, 920, {280, 360}},
    };
    for (const auto &c : cases) {
        PopupPicture picture;
        picture.setAvailableWidth(c.availableWidth);
        picture.setImage(solid(c.picture, Qt::red));
        EXPECT_EQ(picture.pictureSize(), c.laidOut) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(picture.implicitWidth(), c.laidOut.width() + 88);
        EXPECT_EQ(picture.implicitHeight(), c.laidOut.height() + 88);
    }

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("pictures"));
    ASSERT_TRUE(solid({50, 90}, Qt::blue).save(dir.filePath(QStringLiteral("pictures/mascot.png"))));
    resourceBundle::setSearchRoots({dir.path()});
    PopupPicture found, missing;
    found.setName(QStringLiteral("mascot"));
    missing.setName(QStringLiteral("absent"));
    resourceBundle::setSearchRoots({});
    EXPECT_EQ(found.pictureSize(), QSizeF(200, 360));
    EXPECT_TRUE(missing.pictureSize().isEmpty());
    EXPECT_EQ(missing.implicitWidth(), 0);
    EXPECT_EQ(missing.implicitHeight(), 0);
    EXPECT_TRUE(render(missing, 1).isNull() || render(missing, 1).size().isEmpty());
}

TEST(PopupPicture, CastsItsShadowTenPointsDown)
{
    for (double dpr : {1.0, 2.0}) {
        PopupPicture picture;
        picture.setAvailableWidth(1000);
        picture.setImage(solid({100, 200}, QColor(200, 30, 40)));
        const QImage image = render(picture, dpr);
        const QRectF laid(44, 44, 180, 360);
        EXPECT_TRUE(near(at(image, laid.center()), QColor(200, 30, 40), 2)) << dpr;
        EXPECT_TRUE(near(at(image, laid.topLeft() + QPointF(2, 2)), QColor(200, 30, 40), 2)) << dpr;
        // Black at 0.75 blurred with a deviation of 11 points and moved down by 10: just below the picture well
        // inside it, just above it barely reached, to the sides half way.
        const auto shade = [&](QPointF p) {
            const QColor pixel = at(image, p);
            EXPECT_LT(std::max({pixel.red(), pixel.green(), pixel.blue()}), 8) << dpr;
            return pixel.alphaF();
        };
        const double below = shade(QPointF(laid.center().x(), laid.bottom() + 5));
        const double above = shade(QPointF(laid.center().x(), laid.top() - 5));
        // 4.75 points out on both sides lands on pixel centres as far from either edge at both pixel ratios.
        const double left = shade(QPointF(laid.left() - 4.75, laid.center().y()));
        const double right = shade(QPointF(laid.right() + 4.75, laid.center().y()));
        EXPECT_NEAR(below, 0.75 * 0.675, 0.06) << dpr;
        EXPECT_NEAR(above, 0.75 * 0.087, 0.03) << dpr;
        EXPECT_NEAR(left, 0.75 * 0.335, 0.05) << dpr;
        EXPECT_NEAR(left, right, 0.02) << dpr;
        EXPECT_EQ(at(image, QPointF(0.5, 0.5)).alpha(), 0) << dpr;
        EXPECT_EQ(at(image, QPointF(laid.center().x(), 0.5)).alpha(), 0) << dpr;
    }
}

} // namespace
