/*
 * Checks the small building blocks that the views share: reading a time of day, blurred shadows,
 * rounded pictures, the symbol font and the reduced-motion flag. Plain functions are called
 * directly and compared with tables or worked-out coverage. What is drawn goes another way: a
 * ViewWorld loads a QML snippet, items are found by their objectName, the window is grabbed and
 * single pixels are compared within a tolerance. The view has to be loaded before items are looked
 * up or pixels read, which is why a null view ends the test at once.
 */
#include "support/DBusMock.h"
#include "support/QtPrinters.h"
#include "support/StoreAccess.h"
#include "support/views/ViewWorld.h"

#include "shell/controls/SoftShadow.h"
#include "shell/controls/SymbolTable.h"
#include "shell/controls/TimeText.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <gio/gio.h>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

TEST(TimeText, AcceptsTheThreeFormsOfA24HourTimeAndNothingElse)
{
    struct Case
    {
        const char *text;
        // nullopt marks a text that parse has to refuse.
        std::optional<timeText::ClockTime> time;
    };
    // With a colon the hour may have one or two digits, but the minutes need two. Without a colon
    // exactly four digits count, so "645" is refused instead of being read as 6:45. Blanks around
    // the time are dropped, blanks inside it are not, and only ASCII digits pass.
    const QList<Case> cases = {
        {"6:45", timeText::ClockTime {6, 45}},
        {"06:45", timeText::ClockTime {6, 45}},
        {"0645", timeText::ClockTime {6, 45}},
        {" 23:59 ", timeText::ClockTime {23, 59}},
        {"00:00", timeText::ClockTime {0, 0}},
        {"0:00", timeText::ClockTime {0, 0}},
        {"24:00", std::nullopt},
        {"25:99", std::nullopt},
        {"12:60", std::nullopt},
        {"6:", std::nullopt},
        {"6:5", std::nullopt},
        {"645", std::nullopt},
        {"06455", std::nullopt},
        {"6.45", std::nullopt},
        {"", std::nullopt},
        {"٠٦:٤٥", std::nullopt},
        {"06 45", std::nullopt},
    };
    for (const Case &c : cases) {
        // The table holds Arabic-Indic digits as UTF-8, which a Latin-1 conversion would turn into
        // other characters.
        const std::optional<timeText::ClockTime> parsed = timeText::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.has_value(), c.time.has_value()) << c.text;
        // Both sides are checked before they are dereferenced, so a row that already failed above
        // doesn't read an empty optional.
        if (parsed && c.time) {
            EXPECT_EQ(*parsed, *c.time) << c.text;
        }
    }
    // Both parts are padded to two digits, unlike the input, where "6:45" is fine.
    EXPECT_EQ(timeText::format(7, 5), QStringLiteral("07:05"));
}

// Reads the byte straight from the scan line, so the image must hold one byte per pixel and x and
// y must lie inside it.
int coverageAt(const QImage &coverage, int x, int y)
{
    return coverage.constScanLine(y)[x];
}

// The blurred shape: full under its middle, half on its edge, a Gaussian tail outside, nothing past the reach.
TEST(SoftShadow, CoverageIsAGaussianBlurOfTheShape)
{
    const QImage coverage = SoftShadow::coverage(QSizeF(200, 100), 10, false, 20, 1);
    // The image is larger than the shape by the reach on each side, so the shape's left edge lies
    // at column margin and its top at row margin.
    const int margin = int(SoftShadow::reach(20));
    ASSERT_EQ(coverage.size(), QSize(200 + 2 * margin, 100 + 2 * margin));
    // The row through the shape's middle, far enough from the top and bottom edges that only the
    // left and right ones matter.
    const int cy = margin + 50;
    EXPECT_EQ(coverageAt(coverage, margin + 100, cy), 255);
    EXPECT_NEAR(coverageAt(coverage, margin, cy), 128, 8);
    // σ = blur / 2 = 10: one σ outside the edge a Gaussian keeps 15.9 %.
    EXPECT_NEAR(coverageAt(coverage, margin - 10, cy), 40, 8);
    // A blurred straight edge is symmetric about its half value: what is missing one σ inside
    // equals what is left one σ outside, so 255 - 40 = 215.
    EXPECT_NEAR(coverageAt(coverage, margin + 10, cy), 255 - 40, 8);
    // Starts above the largest byte value so the first comparison holds; from the centre outwards
    // the coverage may stay level but not rise.
    int previous = 256;
    for (int x = margin + 100; x < coverage.width(); ++x) {
        EXPECT_LE(coverageAt(coverage, x, cy), previous) << x;
        previous = coverageAt(coverage, x, cy);
    }
    // The first and last rows must be empty, otherwise the shadow would end in a visible line
    // where the image stops.
    for (int x = 0; x < coverage.width(); ++x) {
        EXPECT_EQ(coverageAt(coverage, x, 0), 0);
        EXPECT_EQ(coverageAt(coverage, x, coverage.height() - 1), 0);
    }
    // Left and right match, top and bottom match.
    EXPECT_NEAR(coverageAt(coverage, margin + 5, cy), coverageAt(coverage, coverage.width() - 1 - margin - 5, cy), 1);
    EXPECT_NEAR(coverageAt(coverage, margin + 100, margin + 3),
        coverageAt(coverage, margin + 100, coverage.height() - 1 - margin - 3), 1);
    // The round corner stays lighter than the straight edges beside it.
    EXPECT_LT(coverageAt(coverage, margin + 1, margin + 1), coverageAt(coverage, margin + 1, cy));
    // A circle is round: the same coverage along the diagonal and the axis at the same distance.
    const QImage circle = SoftShadow::coverage(QSizeF(80, 80), 0, true, 10, 1);
    // The circle's radius is 40, so 45 from the centre is 5 outside it, one σ for a blur of 10.
    // There the slope is steep and a wrong shape shows.
    const int c = circle.width() / 2;
    // 45 / √2 is 31.8, rounded to 32, which puts the diagonal point 45.25 from the centre. The
    // wide tolerance below takes up that difference.
    const int d = int(std::lround(45 / std::sqrt(2.0)));
    EXPECT_NEAR(coverageAt(circle, c + 45, c), coverageAt(circle, c + d, c + d), 12);
}

TEST(SoftShadow, DrawsItsPeakUnderTheOffsetCentreAndRepaintsOnlyForItsLook)
{
    ViewWorld world;
    QQuickItem *view = world.loadView("import QtQuick\n"
                                      "import Quillbrassa.Controls\n"
                                      "Rectangle {\n"
                                      "    color: \"white\"\n"
                                      "    SoftShadow {\n"
                                      "        objectName: \"shadow\"\n"
                                      "        x: 100; y: 100; width: 200; height: 100\n"
                                      "        radius: 10; blur: 20; offsetY: 10; color: \"black\"\n"
                                      "    }\n"
                                      "}\n");
    ASSERT_NE(view, nullptr);
    auto *shadow = qobject_cast<SoftShadow *>(world.item(QStringLiteral("shadow")));
    ASSERT_NE(shadow, nullptr);
    QImage shot = grab(world.viewWindow());
    // The item spans y 100 to 200 and the offset moves its shadow to 110 to 210, so the darkest
    // point is at y 160, not 150.
    EXPECT_TRUE(near(pixelAt(shot, {200, 160}), Qt::black, 1)) << renderer().toStdString();
    // On the shadow's left edge half the black covers the white, which leaves about 127.
    EXPECT_TRUE(near(pixelAt(shot, {100, 160}), QColor(127, 127, 127), 10));
    EXPECT_TRUE(near(pixelAt(shot, {300 + shadow->reach() + 1, 160}), Qt::white, 0));
    // The shadow's top edge is at 100 + 10; one pixel beyond the reach above it the background
    // must be untouched, hence the tolerance of 0.
    EXPECT_TRUE(near(pixelAt(shot, {200, 100 + 10 - shadow->reach() - 1}), Qt::white, 0));
    // y 92 is 8 above the item and y 216 is 16 below it, yet the lower point is darker: it is 6
    // from the shifted shadow's edge, the upper one 18. Without the offset the order would turn
    // round.
    EXPECT_GT(pixelAt(shot, {200, 92}).red(), pixelAt(shot, {200, 216}).red());
    const int painted = shadow->paintCount();
    EXPECT_GE(painted, 1);

    // Each width is grabbed on its own, since several changes before one frame could be painted
    // together and the count of three would not hold.
    for (const int width : {220, 240, 260}) {
        shadow->setWidth(width);
        grab(world.viewWindow());
    }
    EXPECT_EQ(shadow->paintCount(), painted + 3);
    // Position and offset only move what is already painted, so the count has to stay where it
    // was.
    shadow->setX(120);
    shadow->setOffsetY(14);
    shadow->setOffsetX(-3);
    grab(world.viewWindow());
    EXPECT_EQ(shadow->paintCount(), painted + 3);
    // The colour is part of the painted look, so this change costs exactly one more paint.
    shadow->setColor(QColor(0, 0, 0, 128));
    grab(world.viewWindow());
    EXPECT_EQ(shadow->paintCount(), painted + 4);
    shot = grab(world.viewWindow());
    // The item is now 260 wide at x 120, so its shadow's centre is at 120 + 130 - 3 = 247 across
    // and 100 + 50 + 14 = 164 down. Black at alpha 128 over white leaves 127.
    EXPECT_TRUE(near(pixelAt(shot, {120 + 130 - 3, 164}), QColor(127, 127, 127), 3));
}

// Wide shapes stretch one worked-out tile; hollow shadows leave out what their opaque caster covers. Both look
// like the blur worked out for the whole shape wherever the shadow shows.
TEST(SoftShadow, DrawsStretchedAndHollowShadowsLikeTheWholeBlur)
{
    ViewWorld world;
    // The grey rectangle is declared after the hollow shadow at the same place, so it is drawn on
    // top and stands in for the opaque caster.
    QQuickItem *view
        = world.loadView("import QtQuick\n"
                         "import Quillbrassa.Controls\n"
                         "Rectangle {\n"
                         "    color: \"white\"\n"
                         "    SoftShadow { objectName: \"filled\"; x: 40; y: 40; width: 500; height: 160\n"
                         "                 radius: 18; blur: 22; offsetY: 10; color: \"black\" }\n"
                         "    SoftShadow { objectName: \"hollow\"; x: 40; y: 300; width: 500; height: 160\n"
                         "                 radius: 18; blur: 22; offsetY: 10; color: \"black\"; hollow: true }\n"
                         "    Rectangle { x: 40; y: 300; width: 500; height: 160; radius: 18; color: \"#808080\" }\n"
                         "}\n",
            QSize(600, 560));
    ASSERT_NE(view, nullptr);
    const QImage shot = grab(world.viewWindow());
    // Size, radius and blur must equal those in the QML above, since this unstretched blur is the
    // reference for both shadows.
    const QImage whole = SoftShadow::coverage(QSizeF(500, 160), 18, false, 22, 1);
    const int margin = int(SoftShadow::reach(22));
    int checked = 0;
    for (int y = -margin; y < 160 + margin; y += 3) {
        for (int x = -margin; x < 500 + margin; x += 7) {
            // x and y count from the item's corner, while the shadow sits 10 lower. At y = 10 the
            // image row is margin, the first row of the shape.
            const QPoint inImage(x + margin, y - 10 + margin);
            // The topmost samples fall above the shifted image: y = -margin gives row -10, which
            // has no pixel to compare.
            if (!whole.rect().contains(inImage))
                continue;
            // Black drawn over white with coverage a leaves 255 - a, so full coverage reads as 0
            // and none as 255.
            const int expected = 255 - whole.pixelColor(inImage).alpha();
            // The added half aims at the middle of a pixel rather than at the border between two.
            EXPECT_NEAR(pixelAt(shot, QPointF(40 + x + 0.5, 40 + y + 0.5)).red(), expected, 3) << x << "," << y;
            // Outside its caster the hollow shadow is the same.
            if (x < 0 || x >= 500 || y < 0 || y >= 160) {
                EXPECT_NEAR(pixelAt(shot, QPointF(40 + x + 0.5, 300 + y + 0.5)).red(), expected, 3) << x << "," << y;
            }
            ++checked;
        }
    }
    // Keeps the test from passing with hardly a pixel compared, should the skip above ever take
    // most of them.
    EXPECT_GT(checked, 3000);
}

TEST(RoundedImage, DrawsThePictureCroppedOrFittedInsideRoundCorners)
{
    ViewWorld world;
    QQuickItem *view = world.loadView(
        "import QtQuick\n"
        "import Quillbrassa.Controls\n"
        "Rectangle {\n"
        "    color: \"#00ff00\"\n"
        "    RoundedImage { objectName: \"cropped\"; x: 10; y: 10; width: 100; height: 100; radius: 20 }\n"
        "    RoundedImage { objectName: \"fitted\"; x: 150; y: 10; width: 100; height: 100; radius: 8; crop: false }\n"
        "}\n");
    ASSERT_NE(view, nullptr);
    // Two colours side by side, 600 × 300.
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // RGB32 keeps one QRgb per pixel, so after the cast adding 300 skips the left half of the row
    // and the next 300 pixels turn blue.
    for (int y = 0; y < 300; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)) + 300, 300, qRgb(0, 0, 255));
    QQuickItem *cropped = world.item(QStringLiteral("cropped"));
    QQuickItem *fitted = world.item(QStringLiteral("fitted"));
    // The picture is handed over as an image instead of an address, so no provider takes part
    // here.
    cropped->setProperty("image", picture);
    fitted->setProperty("image", picture);
    EXPECT_TRUE(cropped->property("hasPicture").toBool());

    // Scaled to fill 100 × 100 the picture becomes 200 × 100 and loses 50 columns on each side.
    // The border between red and blue then lies at x 50, with 25 and 75 in the middle of each
    // colour.
    const QImage shot = grab(world.viewWindow());
    const QColor green(0, 255, 0);
    // Cropped to the middle: red left of the centre, blue right of it; the corners show what lies behind.
    EXPECT_TRUE(near(pixel(shot, cropped, {25, 50}), Qt::red, 2)) << renderer().toStdString();
    EXPECT_TRUE(near(pixel(shot, cropped, {75, 50}), Qt::blue, 2));
    // x 25 is past the corner's radius of 20, so the picture has to reach the straight top edge
    // here.
    EXPECT_TRUE(near(pixel(shot, cropped, {25, 2}), Qt::red, 2));
    // The corner's arc is centred 20 in from both sides; (1, 1) is about 26.9 from that centre and
    // so outside the radius.
    for (const QPointF corner : {QPointF(1, 1), QPointF(98.5, 1), QPointF(1, 98.5), QPointF(98.5, 98.5)})
        EXPECT_TRUE(near(pixel(shot, cropped, corner), green, 2)) << corner.x() << "," << corner.y();
    // Along the second row the corner's arc is blended, not stepped.
    bool blended = false;
    // At y 1.5 the arc crosses near x 12.4, so the pixel at 12.5 should mix the red picture with
    // the green behind it. A hard edge would give only pure colours.
    for (int x = 0; x < 20 && !blended; ++x) {
        const QColor edge = pixel(shot, cropped, {x + 0.5, 1.5});
        blended = edge.red() > 40 && edge.red() < 215 && edge.green() > 40 && edge.green() < 215;
    }
    EXPECT_TRUE(blended);
    // Fitted: the whole picture, 100 × 50, centred, with the background above and below it.
    EXPECT_TRUE(near(pixel(shot, fitted, {50, 10}), green, 2));
    // The fitted picture fills rows 25 to 75, so y 50 runs through its middle and y 10 above is
    // background.
    EXPECT_TRUE(near(pixel(shot, fitted, {25, 50}), Qt::red, 2));
    EXPECT_TRUE(near(pixel(shot, fitted, {75, 50}), Qt::blue, 2));
    // This is the fitted picture's own top left corner. Green here shows that the rounding follows
    // the picture and not the item's outline, which is straight at this height.
    EXPECT_TRUE(near(pixel(shot, fitted, {0.5, 25.5}), green, 2));
}

// The store's artwork through its image provider: a new picture shows at once under its new address.
TEST(RoundedImage, DrawsTheStoresArtworkFromItsProvider)
{
    ViewWorld world;
    QQuickItem *view = world.loadView("import QtQuick\n"
                                      "import Quillbrassa.Controls\n"
                                      "import Quillbrassa.Store\n"
                                      "Rectangle {\n"
                                      "    color: \"white\"\n"
                                      "    RoundedImage { objectName: \"art\"; width: 42; height: 42; radius: 8;\n"
                                      "                   source: StoreCompanion.artworkSource }\n"
                                      "}\n");
    ASSERT_NE(view, nullptr);
    QQuickItem *art = world.item(QStringLiteral("art"));
    EXPECT_FALSE(art->property("hasPicture").toBool());
    // Both pictures have the same size and differ only in colour, so blue in the second round
    // proves that the first one was not kept.
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage picture(60, 60, QImage::Format_RGB32);
        picture.fill(colour);
        RadioStoreTestAccess::setArtwork(world.store(), picture);
        // Read without running the event loop in between: the new picture has to be there as soon
        // as the store has it.
        EXPECT_TRUE(art->property("hasPicture").toBool());
        EXPECT_TRUE(near(pixel(grab(world.viewWindow()), art, {21, 21}), colour, 2)) << colour.name().toStdString();
    }
    // A null image takes the artwork away; the item must then draw nothing at all, so the white
    // must be exact.
    RadioStoreTestAccess::setArtwork(world.store(), QImage());
    EXPECT_FALSE(art->property("hasPicture").toBool());
    EXPECT_TRUE(near(pixel(grab(world.viewWindow()), art, {21, 21}), Qt::white, 0));
}

TEST(Symbols, EverySymbolOfTheTableDrawsInk)
{
    ViewWorld world;
    QQuickItem *view = world.loadView(
        "import QtQuick\n"
        "import Quillbrassa.Controls\n"
        "Rectangle {\n"
        "    color: \"white\"\n"
        "    Flow {\n"
        "        width: 640\n"
        "        Repeater {\n"
        "            model: Symbols.names()\n"
        "            Item {\n"
        "                required property string modelData\n"
        "                width: 32; height: 32\n"
        "                Symbol { anchors.centerIn: parent; name: parent.modelData; size: 24; color: \"black\" }\n"
        "            }\n"
        "        }\n"
        "    }\n"
        "}\n");
    ASSERT_NE(view, nullptr);
    const QStringList names = symbolTable::names();
    EXPECT_GE(names.size(), 13);
    // A set drops repeated names, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    for (const char *name : {"radio", "dice.fill", "hifispeaker.fill", "moon.zzz.fill", "alarm.fill", "sun.haze.fill",
             "sparkles", "heart.fill", "record.circle.fill", "bolt.fill", "music.note.house.fill", "info.circle",
             "xmark.circle.fill"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    // A known name gives its code point, an unknown one gives no code point and an empty glyph
    // text.
    EXPECT_EQ(symbolTable::codepoint(QStringLiteral("dice.fill")), U'\ueb40');
    EXPECT_FALSE(symbolTable::codepoint(QStringLiteral("no.such.symbol")));
    EXPECT_EQ(Symbols::glyph(QStringLiteral("no.such.symbol")), QString());

    const QImage shot = grab(world.viewWindow());
    for (int i = 0; i < names.size(); ++i) {
        // The flow is 640 wide and a cell 32, which makes 20 cells in a row: symbol 23 is at (96,
        // 32). The cells follow Symbols.names(), so names must have the same order for the message
        // to fit.
        const QPoint cell((i % 20) * 32, (i / 20) * 32);
        // Counts the dark pixels of the cell; a symbol that draws nothing leaves it white and
        // stays at 0.
        int ink = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                ink += pixelAt(shot, cell + QPointF(x, y)).lightness() < 128;
        }
        EXPECT_GT(ink, 12) << names[i].toStdString() << " on " << renderer().toStdString();
    }
}

// Reads Motion.reduced through a binding, so a change without a change signal would leave the old
// value standing. The result is null when the snippet doesn't load.
QObject *motionProbe(ViewWorld &world)
{
    return world.loadView("import QtQuick\n"
                          "import Quillbrassa.Theme\n"
                          "Item { property bool reduced: Motion.reduced }\n");
}

TEST(Motion, ReducedFollowsTheDesktopPiece)
{
    WorldOptions options;
    options.reducedMotion = true;
    ViewWorld world({}, options);
    QObject *probe = motionProbe(world);
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->property("reduced").toBool());
    // The probe is read right after the change, so the new value must arrive without waiting for
    // events.
    world.reduceMotion()->set(false);
    EXPECT_FALSE(probe->property("reduced").toBool());
}

TEST(Motion, ReducedFollowsThePortalLiveAndGSettingsWithoutIt)
{
    for (const bool withPortal : {true, false}) {
        SCOPED_TRACE(withPortal ? "portal" : "no portal");
        // Declared before the world and outside the callback, so the mock service outlives both
        // the callback that starts it and the world that talks to it.
        std::unique_ptr<testsupport::DBusMockTemplate> portal;
        GSettings *settings = g_settings_new("org.gnome.desktop.interface");
        // GSettings says animations are on while the mock portal says they are off. Reduced motion
        // can then only come from the portal in the first round. Setting it in each round also
        // undoes what an earlier round or test left.
        g_settings_set_boolean(settings, "enable-animations", TRUE);
        WorldOptions options;
        options.desktopReduceMotion = true;
        // The bus is known only once the world has set it up, so the mock is started from this
        // callback.
        options.beforeStart = [&](const QString &bus) {
            if (withPortal)
                portal = std::make_unique<testsupport::DBusMockTemplate>(
                    QStringLiteral(QB_SOURCE_DIR "/tests/support/dbusmock/portal_settings.py"),
                    QStringLiteral("org.freedesktop.portal.Desktop"), bus, false,
                    R"({"settings": [["org.gnome.desktop.interface", "enable-animations", false]]})");
        };
        ViewWorld world({}, options);
        QObject *probe = motionProbe(world);
        ASSERT_NE(probe, nullptr);
        if (withPortal) {
            ASSERT_TRUE(portal->isRunning());
            // The setting comes over D-Bus, so the value may arrive some time after the view is
            // loaded.
            EXPECT_TRUE(waitFor([&] { return probe->property("reduced").toBool(); }));
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.DBus.Mock"),
                QStringLiteral("SetSetting"));
            // Wrapped in QDBusVariant so that the value travels as a D-Bus variant and not as a
            // bare boolean.
            call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
                 << QVariant::fromValue(QDBusVariant(true));
            EXPECT_EQ(QDBusConnection::sessionBus().call(call).type(), QDBusMessage::ReplyMessage);
            EXPECT_TRUE(waitFor([&] { return !probe->property("reduced").toBool(); }));
        } else {
            // That nothing changes can't be waited for, so events run for a while before the value
            // is read.
            spin(300);
            EXPECT_FALSE(probe->property("reduced").toBool());
            g_settings_set_boolean(settings, "enable-animations", FALSE);
            EXPECT_TRUE(waitFor([&] { return probe->property("reduced").toBool(); }));
        }
        // g_settings_new hands over a reference that the caller has to give back.
        g_object_unref(settings);
    }
}

} // namespace
