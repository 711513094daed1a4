/*
 * Drives the desktop shell through ShellWorld and checks its main window from outside: menus,
 * shortcuts, theme canvas, hiding, quitting and the pixels of one themed card. A test builds its
 * own world, some with a language and stored preferences in place, then acts through menu items,
 * keys or actions and reads back QML properties, preferences or grabbed pixels. The helpers at the
 * top find actions, focus a text field and sample the canvas. Keys need an active window and grabs
 * an exposed one, so those waits come before the first input or pixel.
 */
#include "ShellWorld.h"

#include "browsers/StationLogoCache.h"
#include "shell/app/MenuBarPlayer.h"
#include "shell/app/ShellPreferences.h"
#include "shell/theme/BrassaTheme.h"
#include "support/MediaFiles.h"
#include "support/NullSink.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"
#include "support/views/ViewWorld.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace shelltest;
using testsupport::waitFor;

namespace {

// The window system grants activation asynchronously, so the request is followed by a wait of up
// to five seconds. False means the window never became active, and keys sent after that could miss
// their focus item.
bool waitForActive(QQuickWindow *window)
{
    window->requestActivate();
    return QTest::qWaitForWindowActive(window, 5000);
}

// Looks the action up by objectName below the menu bar, so it works in whichever language the
// menus show. The result is null when no child has that name, and the tree keeps ownership.
QObject *actionNamed(QQuickWindow *window, const char *name)
{
    return menuBar(window)->findChild<QObject *>(QString::fromLatin1(name));
}

// A text field placed in the window, holding the keyboard focus.
std::unique_ptr<QQuickItem> focusedTextField(QQuickWindow *window)
{
    // The engine behind the window's own content is used, so the new item lives in the same QML
    // engine as the scene it joins.
    QQmlComponent component(qmlEngine(window->contentItem()));
    component.setData("import QtQuick.Controls.Basic\nTextField { width: 200 }", QUrl());
    std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem *>(component.create()));
    // A failed compile, or a root that is not a visual item, leaves a null pointer here. It is
    // handed on for the caller to assert.
    if (!field)
        return field;
    // The parent item puts the field into the scene but does not own it: the unique_ptr does, so
    // resetting that pointer takes the field and its focus away.
    field->setParentItem(window->contentItem());
    field->forceActiveFocus();
    // The result of the wait is dropped and the field is returned either way, which is why callers
    // test hasActiveFocus() as well as the pointer.
    waitFor([&] { return field->hasActiveFocus(); });
    return field;
}

// Samples one pixel, 12 from the left and three quarters down: an image 820 pixels high gives 820
// * 3 / 4 = row 615. A failed grab yields an invalid colour instead of a read from an empty image.
QColor backgroundPixel(QQuickWindow *window)
{
    const QImage image = window->grabWindow();
    // In the side padding below the glow, beside the browser.
    return image.isNull() ? QColor() : image.pixelColor(12, image.height() * 3 / 4);
}

TEST(MainWindow, OpensOnceWithTitleAndSize)
{
    ShellWorld world;
    QQuickWindow *window = world.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    EXPECT_EQ(window->title(), QStringLiteral("Quillbrassa"));
    EXPECT_EQ(window->size(), QSize(920, 820));
    EXPECT_EQ(window->minimumSize(), QSize(780, 680));
    // Closing the window merely hides it, as a later test shows. With this setting on, that close
    // could end the application.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

// The instance pointer follows the life of the app: null before, set while it runs and after a
// restart, null again once the inner scope has destroyed the world. Without that scope the last
// check would run while the app still lives.
TEST(MainWindow, TheAppKeepsTheThumbnailCacheForTheWholeRun)
{
    EXPECT_EQ(StationLogoCache::instance(), nullptr);
    {
        ShellWorld world;
        EXPECT_NE(StationLogoCache::instance(), nullptr);
        world.restart();
        EXPECT_NE(StationLogoCache::instance(), nullptr);
    }
    EXPECT_EQ(StationLogoCache::instance(), nullptr);
}

TEST(MainWindow, MenuTextsFollowTheEnvironmentLanguage)
{
    struct Case
    {
        const char *lang;
        QStringList preferenceLabels;
        // Compared with languageRaw(), which answers with this default even though the key is
        // absent from the stored preferences.
        const char *storedDefault;
    };
    // The C locale names no language and gets Norwegian like nb_NO; of these three, the English
    // locale alone gives English.
    const QList<Case> cases = {
        {"nb_NO.UTF-8", {"Tema", "Språk", "Spiller i menylinjen"}, "no"},
        {"en_GB.UTF-8", {"Theme", "Language", "Menu bar player"}, "en"},
        {"C", {"Tema", "Språk", "Spiller i menylinjen"}, "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        ShellWorld world(QString::fromLatin1(c.lang));
        QObject *radio = menu(world.window(), QStringLiteral("Radio"));
        ASSERT_NE(radio, nullptr);
        // The first four entries stay Norwegian in the English case too: en_GB expects those four,
        // then Theme, Language and Menu bar player.
        EXPECT_EQ(
            itemTexts(radio), (QStringList {"Spill av", "Forrige kanal", "Neste kanal", "-"} + c.preferenceLabels));
        // The submenu is found through its translated label, while the theme names inside it are
        // the same in both languages.
        EXPECT_EQ(itemTexts(subMenu(radio, c.preferenceLabels[0])),
            (QStringList {"Valnøtt", "Neon", "Tokyo Pop", "Lo-Fi Vinyl", "Punk '77", "Kingston Dub"}));
        EXPECT_EQ(itemTexts(subMenu(radio, c.preferenceLabels[1])), (QStringList {"Norsk", "English"}));
        // The default language is used, never written.
        EXPECT_EQ(world.app().preferences().languageRaw(), QString::fromLatin1(c.storedDefault));
        EXPECT_FALSE(world.storedPreference(ShellPreferences::languageKey).isValid());
        EXPECT_FALSE(world.storedPreference(ShellPreferences::themeKey).isValid());
        EXPECT_FALSE(world.storedPreference(ShellPreferences::menuBarPlayerKey).isValid());
    }
}

// The language submenu is fetched once under its Norwegian title and used again after the switch.
// The menus therefore have to be retranslated in place; rebuilding them would leave this pointer
// stale.
TEST(MainWindow, ChoosingALanguageSwitchesTheOpenMenusAndIsStored)
{
    ShellWorld world(QStringLiteral("nb_NO.UTF-8"));
    QObject *radio = menu(world.window(), QStringLiteral("Radio"));
    QObject *languages = subMenu(radio, QStringLiteral("Språk"));
    ASSERT_NE(languages, nullptr);
    EXPECT_TRUE(item(languages, QStringLiteral("Norsk"))->property("marked").toBool());

    trigger(item(languages, QStringLiteral("English")));
    // mid(4) skips the four entries that do not change with the language and leaves the three
    // translated ones.
    EXPECT_EQ(itemTexts(radio).mid(4), (QStringList {"Theme", "Language", "Menu bar player"}));
    EXPECT_EQ(world.storedPreference(ShellPreferences::languageKey).toString(), QStringLiteral("en"));
    EXPECT_TRUE(item(languages, QStringLiteral("English"))->property("marked").toBool());
    EXPECT_FALSE(item(languages, QStringLiteral("Norsk"))->property("marked").toBool());
    // The application menu has to follow as well, although the choice was made in the Radio menu.
    EXPECT_NE(item(menu(world.window(), QStringLiteral("Quillbrassa")), QStringLiteral("Quit Quillbrassa")), nullptr);
}

TEST(MainWindow, AStoredLanguageOtherThanNoOrEnReadsNorwegianAndMarksNoChoice)
{
    // Stored codes are matched with their case: EN is not en, so neither choice is marked. A
    // stored value also outranks the environment, so en_GB does not bring English back; finding
    // the submenu under Språk is the check for that.
    ShellWorld world(QStringLiteral("en_GB.UTF-8"), {{ShellPreferences::languageKey, QStringLiteral("EN")}});
    QObject *radio = menu(world.window(), QStringLiteral("Radio"));
    QObject *languages = subMenu(radio, QStringLiteral("Språk"));
    ASSERT_NE(languages, nullptr);
    EXPECT_FALSE(item(languages, QStringLiteral("Norsk"))->property("marked").toBool());
    EXPECT_FALSE(item(languages, QStringLiteral("English"))->property("marked").toBool());
}

TEST(MainWindow, ShortcutsFireTheirCommandsButSpaceNotWhileTyping)
{
    ShellWorld world;
    QQuickWindow *window = world.window();
    ASSERT_TRUE(waitForActive(window));
    // The spies listen on the actions themselves, so they count shortcuts that reached their
    // action, whether or not playback follows.
    QSignalSpy playPause(actionNamed(window, "playPauseAction"), SIGNAL(triggered(QObject *)));
    QSignalSpy next(actionNamed(window, "nextStationAction"), SIGNAL(triggered(QObject *)));
    QSignalSpy previous(actionNamed(window, "previousStationAction"), SIGNAL(triggered(QObject *)));

    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(playPause.count(), 1);
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(previous.count(), 1);

    // A text field takes the space as text; the shortcut stays quiet.
    std::unique_ptr<QQuickItem> field = focusedTextField(window);
    ASSERT_TRUE(field && field->hasActiveFocus());
    // The letter proves that keys reach the field. The text "a " then shows that the space was
    // inserted, and the count staying at 1 shows that it did not fire the shortcut as well.
    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("a "));
    EXPECT_EQ(playPause.count(), 1);

    // Destroying the field gives up its focus, so the next space belongs to the shortcut again and
    // the count goes from 1 to 2.
    field.reset();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(playPause.count(), 2);
}

TEST(MainWindow, SpaceTogglesPlaybackOfALoopbackStationButNotWhileTyping)
{
    // The checks below need playback that really starts, so a machine without a sound server skips
    // the test instead of failing it.
    if (!testsupport::NullSink::serverAvailable())
        GTEST_SKIP() << "no sound server (scripts/services starts one)";
    // Declared before the world and so destroyed after it: the stream's source outlives the player
    // that reads it. Serving the tone from this process keeps the test off outside networks.
    testsupport::TestHttpServer server;
    server.route(QStringLiteral("/live"),
        testsupport::TestHttpServer::Response::icyStream(testsupport::mp3Tone(4.0), 16000, nullptr));
    ShellWorld world;
    RadioStore &store = world.app().store();
    RadioStation station;
    station.name = QStringLiteral("Loopback FM");
    station.streamURL = server.url(QStringLiteral("/live")).toString();
    store.play(station);
    // Connecting runs asynchronously and gets up to 20 seconds. A space sent before this point
    // would meet a stream that is not yet playing, and the pause check would mean nothing.
    ASSERT_TRUE(waitFor([&] { return store.state().kind == RadioPlaybackState::Kind::playing; }, 20000));

    QQuickWindow *window = world.window();
    ASSERT_TRUE(waitForActive(window));
    QTest::keyClick(window, Qt::Key_Space);
    // Read without a wait, so the pause has to take effect within the key event itself.
    EXPECT_EQ(store.state().kind, RadioPlaybackState::Kind::paused);

    std::unique_ptr<QQuickItem> field = focusedTextField(window);
    ASSERT_TRUE(field && field->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Space);
    // That nothing happens cannot be waited for, so events run for 200 ms to give a wrongly fired
    // shortcut time to show.
    testsupport::spin(200);
    EXPECT_EQ(store.state().kind, RadioPlaybackState::Kind::paused);

    field.reset();
    QTest::keyClick(window, Qt::Key_Space);
    // Right after the key the stream may still be on its way back, so at first only an active
    // state is required; playing itself is awaited below.
    EXPECT_TRUE(store.state().isActive());
    EXPECT_EQ(store.current()->name, QStringLiteral("Loopback FM"));
    ASSERT_TRUE(waitFor([&] { return store.state().kind == RadioPlaybackState::Kind::playing; }, 20000));
}

TEST(MainWindow, WindowBackgroundIsTheThemesCanvas)
{
    // Walnut with a capital and the unknown vaporwave both end as walnut: a stored key that names
    // no theme falls back to it instead of failing.
    const QList<std::pair<QString, BrassaTheme>> cases = {
        {"walnut", BrassaTheme::walnut},
        {"neon", BrassaTheme::neon},
        {"kawaii", BrassaTheme::kawaii},
        {"lofi", BrassaTheme::lofi},
        {"punk", BrassaTheme::punk},
        {"reggae", BrassaTheme::reggae},
        {"Walnut", BrassaTheme::walnut},
        {"vaporwave", BrassaTheme::walnut},
        {"", BrassaTheme::walnut},
    };
    for (const auto &[raw, theme] : cases) {
        SCOPED_TRACE(raw.toStdString());
        // The key is stored before the app starts and each case gets a new world, so the theme is
        // resolved at start-up and not by a switch from the previous case.
        ShellWorld world(QStringLiteral("nb_NO.UTF-8"), {{ShellPreferences::themeKey, raw}});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window(), 5000));
        // rgb() leaves the alpha out and the comparison is exact, so the sampled spot must show
        // the canvas with nothing blended over it.
        EXPECT_EQ(backgroundPixel(world.window()).rgb(), brassaTheme::palette(theme).canvasBackground.rgb());
    }
}

TEST(MainWindow, ChoosingAThemeBlendsToItsCanvasAndIsStored)
{
    ShellWorld world;
    QQuickWindow *window = world.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    QObject *themes = subMenu(menu(window, QStringLiteral("Radio")), QStringLiteral("Tema"));
    ASSERT_NE(themes, nullptr);
    EXPECT_TRUE(item(themes, QStringLiteral("Valnøtt"))->property("marked").toBool());

    trigger(item(themes, QStringLiteral("Punk '77")));
    EXPECT_EQ(world.storedPreference(ShellPreferences::themeKey).toString(), QStringLiteral("punk"));
    EXPECT_TRUE(item(themes, QStringLiteral("Punk '77"))->property("marked").toBool());
    EXPECT_FALSE(item(themes, QStringLiteral("Valnøtt"))->property("marked").toBool());
    const QRgb punk = brassaTheme::palette(BrassaTheme::punk).canvasBackground.rgb();
    // The stored key and the marks change at once, but the canvas fades to its new colour. The
    // pixel alone therefore gets a wait, of up to three seconds, for the exact final value.
    EXPECT_TRUE(waitFor([&] { return backgroundPixel(window).rgb() == punk; }, 3000));
}

TEST(MainWindow, ClosingHidesAndShowBringsTheSameWindowBack)
{
    ShellWorld world;
    QQuickWindow *window = world.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    // QPointer turns null when the window is destroyed, which tells a hidden window from a deleted
    // one; the raw pointer would look the same in both cases.
    QPointer<QQuickWindow> same(window);

    window->close();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    // A deferred deletion would run from the event loop, so events are processed for a while
    // before the pointer is checked.
    QTest::qWait(100);
    ASSERT_FALSE(same.isNull());

    world.app().showMainWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    EXPECT_EQ(world.window(), same.data());
}

TEST(MainWindow, QuitEndsTheEventLoopThoughTheWindowRefusesToClose)
{
    ShellWorld world;
    QQuickWindow *window = world.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    QObject *quit = actionNamed(window, "quitAction");
    ASSERT_NE(quit, nullptr);
    // The zero timer delays the trigger until exec() is running; a quit requested before the loop
    // starts would not end it.
    QTimer::singleShot(0, quit, [quit] { QMetaObject::invokeMethod(quit, "trigger"); });
    // If the window's refusal blocked the quit, exec() would not return. The watchdog then ends
    // the loop with code 1 after five seconds, so the test fails instead of hanging; a normal quit
    // returns 0.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

TEST(MainWindow, TheMenuBarPlayerItemTogglesThePlayerAndTheChoiceLasts)
{
    ShellWorld world;
    EXPECT_TRUE(world.app().menuBarPlayer().isShown());
    // The item is looked up again on each call, because a pointer kept from before restart() might
    // not belong to the current window.
    const auto toggle = [&] { return item(menu(world.window(), QStringLiteral("Radio")), "Spiller i menylinjen"); };
    ASSERT_NE(toggle(), nullptr);
    EXPECT_TRUE(toggle()->property("marked").toBool());
    trigger(toggle());
    EXPECT_FALSE(world.app().menuBarPlayer().isShown());
    EXPECT_FALSE(toggle()->property("marked").toBool());
    EXPECT_EQ(world.storedPreference(ShellPreferences::menuBarPlayerKey).toBool(), false);

    // Shown is the default, as the first check confirms, so a player that is hidden after the
    // restart must have taken that from the stored preference.
    world.restart();
    EXPECT_FALSE(world.app().menuBarPlayer().isShown());
    EXPECT_FALSE(toggle()->property("marked").toBool());
}

} // namespace

namespace {

using viewtest::near;
using viewtest::over;

// Colours are composed in paint order because the fill is half transparent: red at 0.5 over the
// canvas first, then the palette's edge over that result.
TEST(BrassaCard, DrawsItsFillAndAOnePixelEdgeInsideOnTop)
{
    ShellWorld world(QStringLiteral("nb_NO.UTF-8"), {{ShellPreferences::themeKey, QStringLiteral("punk")}});
    QQuickWindow *window = world.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    QQmlComponent component(qmlEngine(window->contentItem()));
    component.setData("import Quillbrassa.Theme\n"
                      "BrassaCard { x: 100; y: 600; width: 200; height: 100; radius: 12; fill: Qt.rgba(1, 0, 0, 0.5) }",
        QUrl());
    std::unique_ptr<QQuickItem> card(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_NE(card, nullptr) << component.errorString().toStdString();
    card->setParentItem(window->contentItem());
    // Over the plain canvas: the browser's rows would lie behind it.
    if (auto *browser = window->findChild<QQuickItem *>(QStringLiteral("browserRegion")))
        browser->setVisible(false);
    // The position is mapped after the card has joined the window's content, so the origin is in
    // the coordinates of the grabbed image.
    const QPoint origin = card->mapToScene(QPointF(0, 0)).toPoint();

    const BrassaPalette &punk = brassaTheme::palette(BrassaTheme::punk);
    const QColor filled = over(QColor::fromRgbF(1, 0, 0, 0.5), punk.canvasBackground);
    // Kept outside the lambda so that the checks below read the very frame that met the condition,
    // not a later one.
    QImage image;
    ASSERT_TRUE(waitFor([&] {
        image = window->grabWindow();
        return near(image.pixelColor(origin + QPoint(100, 50)), filled);
    }));
    // In a card of 200 by 100, row 0 and column 199 are the outermost pixels inside its bounds and
    // carry the edge. Row 1 is plain fill and row -1 plain canvas, so the edge is one pixel wide
    // and does not enlarge the card.
    EXPECT_TRUE(near(image.pixelColor(origin + QPoint(100, 0)), over(punk.edge, filled)));
    EXPECT_TRUE(near(image.pixelColor(origin + QPoint(199, 50)), over(punk.edge, filled)));
    EXPECT_TRUE(near(image.pixelColor(origin + QPoint(100, 1)), filled));
    EXPECT_TRUE(near(image.pixelColor(origin + QPoint(100, -1)), punk.canvasBackground));
    // The rounded corner leaves the canvas showing.
    EXPECT_TRUE(near(image.pixelColor(origin + QPoint(1, 1)), punk.canvasBackground));
}

} // namespace
