#include "audio/OiSoundPlayer.h"
#include "platform/ResourceBundle.h"
#include "shell/theme/BrassaFonts.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QTest>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Quillbrassa_TunerPlugin)

namespace {

// The pop-up's three drawn parts side by side, as the pop-up views declare them, over a black window.
constexpr const char *scene = R"(
import QtQuick
import Quillbrassa.Tuner

Item {
    width: 760; height: 560
    property var player: OiSoundPlayer
    PopupBurst {
        objectName: "burst"
        innerRatio: 0.62
        colors: [Qt.rgba(0.95, 0.16, 0.24, 0.95), Qt.rgba(0.1, 0.14, 0.32, 0.85), "transparent"]
    }
    PopupBadge {
        objectName: "badge"
        x: 470
        frameSize: Qt.size(150, 112)
        fill: Qt.rgba(0.24, 0.94, 0.36, 1)
        stroke: "black"
        word: "OI!"
        wordSize: 46
        wordColor: "black"
        wordShadow: true
    }
    PopupPicture {
        objectName: "picture"
        x: 470; y: 130
        name: "mascot"
        availableWidth: 200
    }
}
)";

// Members are destroyed from the bottom up: the items first, then the engine that made them, then
// the folder with the picture.
struct Scene
{
    QTemporaryDir dir;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> root;

    Scene()
    {
        // Loaded by full path, because the search roots set below lead only to the temporary
        // folder, which holds no fonts.
        BrassaFonts::load(QStringLiteral(QB_BINARY_DIR "/resources/fonts"));
        QDir(dir.path()).mkpath(QStringLiteral("pictures"));
        QImage picture(100, 200, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(30, 60, 220));
        picture.save(dir.filePath(QStringLiteral("pictures/mascot.png")));
        // Set before the component is created, so that the name \"mascot\" leads to the blue
        // picture just saved.
        resourceBundle::setSearchRoots({dir.path()});
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(scene, QUrl());
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root)
            ADD_FAILURE() << component.errorString().toStdString();
    }
    ~Scene() { resourceBundle::setSearchRoots({}); }
};

TEST(TunerModule, TheSoundPlayerSingletonIsTheSharedPlayer)
{
    Scene s;
    ASSERT_TRUE(s.root);
    // Compares addresses: the QML name must give the one shared object, not a second player made
    // by the engine.
    EXPECT_EQ(s.root->property("player").value<QObject *>(), &OiSoundPlayer::shared());
}

// The window's pixel, composited over its black.
::testing::AssertionResult shows(const QImage &grab, QPoint p, QColor want, int tolerance = 4)
{
    const QColor got = grab.pixelColor(p);
    // Over black, compositing is just a multiplication by alpha: a red of 0.95 at opacity 0.95
    // becomes 0.9025, or about 230 of 255.
    const double a = want.alphaF();
    const QColor over = QColor::fromRgbF(float(want.redF() * a), float(want.greenF() * a), float(want.blueF() * a));
    const int d = std::max(
        {std::abs(got.red() - over.red()), std::abs(got.green() - over.green()), std::abs(got.blue() - over.blue())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x() << ", " << p.y() << ") got " << got.name().toStdString()
                                         << ", want " << over.name().toStdString();
}

// Both renderers must show the same: the offscreen platform's software renderer, and OpenGL on the test display
// (the .opengl registration).
TEST(TunerModule, PopUpPartsShowInAWindowAsTheyArePainted)
{
    Scene s;
    ASSERT_TRUE(s.root);
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(760, 560);
    // The window shows the root without owning it. It is destroyed before the scene, which then
    // deletes the root itself.
    s.root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    const auto api = window.rendererInterface()->graphicsApi();
    if (qgetenv("QB_TEST_RENDERER") == "opengl")
        EXPECT_EQ(api, QSGRendererInterface::OpenGL);
    else
        EXPECT_EQ(api, QSGRendererInterface::Software);
    QImage grab = window.grabWindow();
    ASSERT_FALSE(grab.isNull());
    grab = grab.scaled(760, 560); // the grab is in device pixels
    grab = grab.convertToFormat(QImage::Format_RGB32);

    const QColor red = QColor::fromRgbF(0.95f, 0.16f, 0.24f, 0.95f);
    const QColor navy = QColor::fromRgbF(0.1f, 0.14f, 0.32f, 0.85f);
    EXPECT_TRUE(shows(grab, {230, 230}, red));
    // Part of the way out the burst has reached its second colour; the tolerance is wider because
    // the colour changes along the radius.
    EXPECT_TRUE(shows(grab, {230, 100}, navy, 6));
    EXPECT_TRUE(shows(grab, {400, 400}, Qt::black)); // between two tips
    // The badge's frame starts 8 inside its item, and half of 150 × 112 is 75 × 56, which puts the
    // centre at (553, 64). The probe 60 to the right is still inside the frame and expects the
    // plain fill.
    const QPointF badgeCentre(470 + 8 + 75, 8 + 56);
    EXPECT_TRUE(shows(grab, (badgeCentre + QPointF(60, 0)).toPoint(), QColor::fromRgbF(0.24f, 0.94f, 0.36f)));
    // The picture, 100 × 200 fitted to 180 × 360 at the item's margin of 44, and its shadow just below.
    EXPECT_TRUE(shows(grab, {470 + 44 + 90, 130 + 44 + 180}, QColor(30, 60, 220), 3));
    // The picture ends at 130 + 44 + 360 = 534, so this point lies 5 below it, where a black
    // shadow over a black window must stay black.
    EXPECT_TRUE(shows(grab, {470 + 44 + 90, 130 + 44 + 365}, Qt::black, 3));
    EXPECT_TRUE(shows(grab, {470 + 44 + 90, 130 + 44 + 440}, Qt::black, 1));
}

} // namespace
