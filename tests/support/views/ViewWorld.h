#pragma once

// The view tests' world: the real application (store, window, QML engine) on temporary XDG folders and a
// private session bus, a store built from the test's Environment with a fake clock and a fake power assertion,
// loopback-only services, and probes that find, click and read what is on screen. Any QML warning fails the test.
//
//     viewtest::ViewWorld world;                                  // the main window, 920 × 820, Norwegian
//     world.resize({780, 680});
//     QQuickItem *sleep = world.item("sleepButton");
//     viewtest::click(sleep);
//     EXPECT_TRUE(waitFor([&] { return viewtest::isShown(world.item("sleepChoice_30")); }));
//     const QImage shot = viewtest::grab(world.window());
//     EXPECT_TRUE(viewtest::near(viewtest::pixel(shot, sleep, {2, 2}), expected));
//
// Each test runs as its own process under ctest, as the world needs: the process keeps its first session-bus
// connection, so a second world in one process would not see its own bus.
//
// `loadView(qml)` puts one view from a QML snippet in a window of its own (the engine, store and singletons are
// the app's). A suite using this links quillbrassa_view_test_support and is a WIDGETS suite (the app's tray).
// Registered with OPENGL in tests/CMakeLists.txt, a suite's drawing tests also run under OpenGL on the test display.

#include "shell/app/QuillbrassaApp.h"
#include "support/DBusMock.h"
#include "support/FakePowerAssertion.h"
#include "support/FakeReduceMotion.h"
#include "support/TempXdg.h"
#include "support/Wait.h"

#include <QAccessible>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <memory>
#include <optional>

namespace viewtest {

using testsupport::spin;
using testsupport::waitFor;

struct WorldOptions
{
    QString lang = QStringLiteral("nb_NO.UTF-8"); // LANG; the other language variables are unset
    QList<std::pair<QString, QVariant>> preferences; // written before the app starts
    // The library written to Stations.json; none: two loopback stations that lead nowhere.
    std::optional<QList<RadioStation>> stations;
    bool reducedMotion = false; // the fake's start value
    bool desktopReduceMotion = false; // the real portal and GSettings piece instead of the fake
    QDateTime clockStart = QDateTime(QDate(2024, 5, 6), QTime(12, 0));
    // Runs once the world's bus and folders exist, before the app starts (to start peers on the bus).
    std::function<void(const QString &busAddress)> beforeStart;
};

// Fails the running test on every QML warning (binding errors, type errors, console.warn), while it lives.
class QmlWarningGuard
{
public:
    QmlWarningGuard();
    ~QmlWarningGuard();
    QmlWarningGuard(const QmlWarningGuard &) = delete;
    QmlWarningGuard &operator=(const QmlWarningGuard &) = delete;

    static QStringList seen();
};

class ViewWorld
{
public:
    // An empty entry of the environment stays on this machine: the directory, catalogue and link services refuse
    // connections, the clock is the world's own (no timer runs) and the power assertion is a fake.
    explicit ViewWorld(RadioStore::Environment environment = {}, WorldOptions options = {});
    ~ViewWorld();
    ViewWorld(const ViewWorld &) = delete;
    ViewWorld &operator=(const ViewWorld &) = delete;

    QuillbrassaApp &app() { return *m_app; }
    RadioStore &store() { return m_app->store(); }
    const testsupport::TempXdg &xdg() const { return m_xdg; }
    QString busAddress() const { return m_bus.address(); }

    // The main window, exposed, and its content (`MainView`).
    QQuickWindow *window() { return m_app->mainWindow(); }
    QQuickItem *mainView();
    // Resizes the main window and waits until its content has the new size.
    void resize(QSize size);
    // An object of the main window (or of the view window after loadView) by objectName, popups included.
    QQuickItem *item(const QString &objectName);
    QObject *object(const QString &objectName);

    // One view from a QML snippet (its imports included), filling a window of its own of `size`, shown and
    // exposed; the main window is hidden meanwhile. Fails the test and gives nullptr when it does not build.
    QQuickItem *loadView(const QByteArray &qml, QSize size = QSize(780, 680));
    QQuickWindow *viewWindow() { return m_viewWindow.get(); }

    // The store's clock: the time it reads, and one tick after moving it on.
    QDateTime now;
    void tick(qint64 seconds = 1);

    const testsupport::FakePowerAssertion::Record &power() const { return *m_power; }
    testsupport::FakeReduceMotion *reduceMotion() { return m_reduceMotion; }

private:
    QQuickWindow *probedWindow();

    testsupport::PrivateBus m_bus;
    testsupport::TempXdg m_xdg;
    QmlWarningGuard m_warnings;
    std::shared_ptr<testsupport::FakePowerAssertion::Record> m_power
        = std::make_shared<testsupport::FakePowerAssertion::Record>();
    QPointer<testsupport::FakeReduceMotion> m_reduceMotion;
    std::unique_ptr<QuillbrassaApp> m_app;
    std::unique_ptr<QQuickWindow> m_viewWindow;
    std::unique_ptr<QQuickItem> m_view;
};

// Finding things. Popups are searched through their content and background.
QObject *findObject(QQuickWindow *window, const QString &objectName);
QQuickItem *findItem(QQuickWindow *window, const QString &objectName);
QList<QQuickItem *> findItems(QQuickWindow *window, const std::function<bool(QQuickItem *)> &match);

// Where an item is, in window (scene) coordinates.
QRectF sceneRect(const QQuickItem *item);
// A popup's rectangle (its background's), in window coordinates.
QRectF popupRect(const QObject *popup);
QPointF scenePoint(const QQuickItem *item, std::optional<QPointF> at = std::nullopt); // default: the centre
// Visible all the way up, not fully transparent, in a window and not empty.
bool isShown(const QQuickItem *item);

// Makes the window the active one (shortcuts act only there) and waits for it.
bool activate(QQuickWindow *window);

// Input through QTest at an item's point (its centre unless `at` is given, in item coordinates).
void click(QQuickItem *item, std::optional<QPointF> at = std::nullopt, Qt::KeyboardModifiers modifiers = {});
void clickAt(QQuickWindow *window, QPointF scenePoint, Qt::KeyboardModifiers modifiers = {});
void hover(QQuickItem *item, std::optional<QPointF> at = std::nullopt);
// A held pointer (a drag): pressed on an item's point, moved and released in window coordinates.
void press(QQuickItem *item, std::optional<QPointF> at = std::nullopt);
void moveTo(QQuickWindow *window, QPointF scenePoint);
void release(QQuickWindow *window, QPointF scenePoint);
void keyClick(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void typeText(QQuickWindow *window, const QString &text);

// Pixels of the rendered window, in device pixels with their ratio set; `pixel` reads the grab at an item-relative
// point.
QImage grab(QQuickWindow *window);
QColor pixel(const QImage &grab, const QQuickItem *item, QPointF at);
QColor pixelAt(const QImage &grab, QPointF scenePoint);
// `top` composited over an opaque `bottom`; colour equality within `tolerance` per channel.
QColor over(const QColor &top, const QColor &bottom);
bool near(const QColor &a, const QColor &b, int tolerance = 2);
// "opengl" under the OpenGL registration, else "software".
QString renderer();

// The accessibility tree below a window, as a screen reader on the AT-SPI bus walks it.
struct AccessibleNode
{
    QAccessibleInterface *interface = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QStringList actions;
    QRect rect;
};
QList<AccessibleNode> accessibleNodes(QQuickWindow *window);
// The node whose name is `name` and whose rectangle lies inside the item's scene rectangle, if any.
std::optional<AccessibleNode> accessibleNodeFor(QQuickWindow *window, const QQuickItem *item);

} // namespace viewtest
