/*
 * Runs the whole application inside a test process on a private bus with its own station file, and
 * gives view tests the means to drive and probe its windows. The ViewWorld constructor prepares
 * the environment, preferences and stations before it creates the app; loadView later moves the
 * lookups by name to a window of its own. Those lookups walk the object, item and popup trees,
 * input helpers turn item coordinates into scene points for QTest, and further helpers read pixels
 * and accessibility nodes. While a QmlWarningGuard lives, QML warnings fail the running test
 * through a process-wide message handler.
 */
#include "support/views/ViewWorld.h"

#include "platform/Preferences.h"
#include "support/DirectoryFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace viewtest {

namespace {

// Qt calls the message handler on whichever thread logs, so the list is used only under this lock.
// The handler pointer and the guard count have no lock, so guards must be created and destroyed on
// one thread.
QMutex warningLock;
QStringList warningsSeen;
QtMessageHandler previousHandler = nullptr;
int guards = 0;

bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    // The category may be null. The ".qml:" text also catches warnings of other categories that
    // name a place in a QML file.
    const QByteArray category(context.category ? context.category : "");
    return category == "qml" || category == "js" || category.startsWith("qt.qml")
        || message.contains(QLatin1String(".qml:"));
}

void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isQmlWarning(type, context, message)) {
        {
            const QMutexLocker locker(&warningLock);
            warningsSeen.append(message);
        }
        // The lock is already released here: a message logged while the failure is reported would
        // otherwise block on the same mutex.
        ADD_FAILURE() << "QML warning: " << message.toStdString();
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Depth-first walk over both QObject children and visual children. An item is often reachable both
// ways, so `seen` keeps it to one visit. A false from `visit` skips only the branch below that
// object; its siblings are still visited.
void collect(QObject *object, QSet<QObject *> &seen, const std::function<bool(QObject *)> &visit)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (!visit(object))
        return;
    for (QObject *child : object->children())
        collect(child, seen, visit);
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems())
            collect(child, seen, visit);
    }
    // A popup's items live in the window's overlay, not below the popup.
    if (object->inherits("QQuickPopup")) {
        // A property that is missing or unset converts to a null item, which collect ignores.
        for (const char *property : {"contentItem", "background"})
            collect(object->property(property).value<QQuickItem *>(), seen, visit);
    }
}

// Visits every object below the window until `visit` says stop (returns false for a branch to skip it).
void walk(QQuickWindow *window, const std::function<bool(QObject *)> &visit)
{
    if (!window)
        return;
    // One set serves the content item and the window's children, so nothing found below the first
    // is visited again through the second.
    QSet<QObject *> seen;
    collect(window->contentItem(), seen, visit);
    for (QObject *child : window->children())
        collect(child, seen, visit);
}

QUrl refusingLoopback()
{
    return testsupport::refusingBase();
}

} // namespace

QmlWarningGuard::QmlWarningGuard()
{
    // Only the outermost guard installs the handler. A second installation would store
    // recordWarning as its own previous handler, and it would then call itself without end.
    if (guards++ == 0)
        previousHandler = qInstallMessageHandler(recordWarning);
}

QmlWarningGuard::~QmlWarningGuard()
{
    if (--guards == 0)
        qInstallMessageHandler(previousHandler);
}

// Returns a copy. The list is not emptied between guards, so it also holds warnings recorded under
// earlier ones.
QStringList QmlWarningGuard::seen()
{
    const QMutexLocker locker(&warningLock);
    return warningsSeen;
}

ViewWorld::ViewWorld(RadioStore::Environment environment, WorldOptions options)
    : now(options.clockStart)
{
    // The app's session bus is the test's own; set before anything in the process first connects.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    // These variables take precedence over LANG, so a value inherited from the host would override
    // the language the test asks for.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        qunsetenv(name);
    qputenv("LANG", options.lang.toUtf8());
    for (const auto &[key, value] : options.preferences)
        preferences::setValue(key, value);

    QList<RadioStation> library;
    if (options.stations) {
        // A given but empty list is written as an empty library; only an absent one gets the two
        // default stations.
        library = *options.stations;
    } else {
        for (const char *name : {"Loopback A", "Loopback B"}) {
            RadioStation station;
            station.name = QString::fromLatin1(name);
            // The size is read before the append, so the paths are /0.mp3 and /1.mp3.
            station.streamURL = QStringLiteral("http://127.0.0.1:9/%1.mp3").arg(library.size());
            library.append(station);
        }
    }
    QJsonArray json;
    for (const RadioStation &station : library)
        json.append(station.toJson());
    QDir().mkpath(m_xdg.appDataDir());
    QFile file(m_xdg.appDataDir() + QStringLiteral("/Stations.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(json).toJson());
    file.close();

    // Only addresses the test left empty are replaced; those it set are kept.
    if (environment.directoryURLs.isEmpty())
        environment.directoryURLs = {refusingLoopback()};
    if (environment.catalogueURL.isEmpty())
        environment.catalogueURL = refusingLoopback();
    if (environment.linksURL.isEmpty())
        environment.linksURL = refusingLoopback();
    if (!environment.clock.now) {
        // The lambda reads the member at each call, so a change made by tick is seen at once. It
        // holds `this`, so the app must not outlive this object. A clock supplied by the test is
        // left alone and does not follow `now`.
        environment.clock.now = [this] { return now; };
        environment.clock.tickInterval = std::chrono::milliseconds(0);
    }
    if (!environment.clock.powerAssertion)
        environment.clock.powerAssertion = testsupport::FakePowerAssertion::factory(m_power);

    // Runs when the bus and files are ready but the app does not exist yet, the last chance to put
    // something on the bus before it starts.
    if (options.beforeStart)
        options.beforeStart(m_bus.address());
    ShellOptions shell;
    // With desktopReduceMotion set, no fake is installed and options.reducedMotion has no effect.
    if (!options.desktopReduceMotion)
        shell.reduceMotion = testsupport::FakeReduceMotion::factory(&m_reduceMotion, options.reducedMotion);
    m_app = std::make_unique<QuillbrassaApp>(std::move(environment), std::move(shell));
    if (QQuickWindow *main = window()) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main, 10000));
    }
}

ViewWorld::~ViewWorld()
{
    // The view was created by the app's engine and sits in the view window, so it goes first, then
    // its window, and the app last.
    m_view.reset();
    m_viewWindow.reset();
    m_app.reset();
}

QQuickItem *ViewWorld::mainView()
{
    return findItem(window(), QStringLiteral("mainView"));
}

void ViewWorld::resize(QSize size)
{
    QQuickWindow *main = window();
    main->resize(size);
    // The window takes its new size before the QML content follows, so both are awaited. The grab
    // then renders a frame at that size; its image is not needed.
    waitFor([&] {
        QQuickItem *content = mainView();
        return main->size() == size && content && qRound(content->width()) == size.width();
    });
    grab(main);
}

// After loadView, item and object search the loaded view's window, while mainView and resize stay
// with the main one.
QQuickWindow *ViewWorld::probedWindow()
{
    return m_viewWindow ? m_viewWindow.get() : window();
}

QQuickItem *ViewWorld::item(const QString &objectName)
{
    return findItem(probedWindow(), objectName);
}

QObject *ViewWorld::object(const QString &objectName)
{
    return findObject(probedWindow(), objectName);
}

QQuickItem *ViewWorld::loadView(const QByteArray &qml, QSize size)
{
    m_view.reset();
    m_viewWindow.reset();
    QQmlComponent component(&m_app->engine());
    // The URL gives the inline QML a base for relative names and a .qml file name in its warnings.
    component.setData(qml, QUrl(QStringLiteral("qrc:/viewtest/View.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto *view = qobject_cast<QQuickItem *>(object.get());
    if (!view) {
        ADD_FAILURE() << "the view does not build: " << component.errorString().toStdString();
        return nullptr;
    }
    // The cast has succeeded, so ownership passes from the local pointer to m_view below. Until
    // here an early return destroys whatever was created.
    object.release();
    if (QQuickWindow *main = window()) {
        main->hide();
    }
    m_viewWindow = std::make_unique<QQuickWindow>();
    m_viewWindow->resize(size);
    m_view.reset(view);
    // This sets only the visual parent; m_view still owns the item.
    view->setParentItem(m_viewWindow->contentItem());
    view->setSize(QSizeF(size));
    // A plain item does not follow its window's size, so it is bound by hand. With the view as
    // context, the connections end when it is destroyed.
    QObject::connect(m_viewWindow.get(), &QWindow::widthChanged, view, [view](int w) { view->setWidth(w); });
    QObject::connect(m_viewWindow.get(), &QWindow::heightChanged, view, [view](int h) { view->setHeight(h); });
    m_viewWindow->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_viewWindow.get(), 10000));
    return view;
}

// Moves the clock in one jump and delivers one tick: tick(60) is a single call a minute later, not
// sixty. The member changes first, so code that asks the clock during the tick gets the same time.
void ViewWorld::tick(qint64 seconds)
{
    now = now.addSecs(seconds);
    store().handleClockTick(now);
}

// Returning false does not end the walk, as sibling branches are still visited. The test of
// `found` is what keeps the first match.
QObject *findObject(QQuickWindow *window, const QString &objectName)
{
    QObject *found = nullptr;
    walk(window, [&](QObject *object) {
        if (!found && object->objectName() == objectName)
            found = object;
        return !found;
    });
    return found;
}

QQuickItem *findItem(QQuickWindow *window, const QString &objectName)
{
    QQuickItem *found = nullptr;
    walk(window, [&](QObject *object) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!found && item && object->objectName() == objectName)
            found = item;
        return !found;
    });
    return found;
}

QList<QQuickItem *> findItems(QQuickWindow *window, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> items;
    walk(window, [&](QObject *object) {
        if (auto *item = qobject_cast<QQuickItem *>(object); item && match(item))
            items.append(item);
        return true;
    });
    return items;
}

// For a rotated or scaled item this is the bounding rectangle in the scene.
QRectF sceneRect(const QQuickItem *item)
{
    return item ? item->mapRectToScene(QRectF(QPointF(0, 0), item->size())) : QRectF();
}

// A popup is not an item and has no scene position of its own, so its background stands in for it.
QRectF popupRect(const QObject *popup)
{
    return popup ? sceneRect(popup->property("background").value<QQuickItem *>()) : QRectF();
}

// `at` is in the item's own coordinates; without it the centre is used.
QPointF scenePoint(const QQuickItem *item, std::optional<QPointF> at)
{
    if (!item)
        return {};
    return item->mapToScene(at.value_or(QPointF(item->width() / 2, item->height() / 2)));
}

// Visibility and opacity are checked up the whole parent chain, since an opaque item inside a
// parent of opacity 0 is not painted. Clipping and covering by other items are not considered.
bool isShown(const QQuickItem *item)
{
    if (!item || !item->window() || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->isVisible() || up->opacity() <= 0)
            return false;
    }
    return true;
}

bool activate(QQuickWindow *window)
{
    if (!window)
        return false;
    window->requestActivate();
    return QTest::qWaitForWindowActive(window, 5000);
}

void click(QQuickItem *item, std::optional<QPointF> at, Qt::KeyboardModifiers modifiers)
{
    // The assertion leaves only this helper; the calling test records the failure and continues.
    ASSERT_NE(item, nullptr);
    // Layouts place their items when polished: read the point only once they have.
    QQuickTest::qWaitForPolish(item->window());
    clickAt(item->window(), scenePoint(item, at), modifiers);
}

void clickAt(QQuickWindow *window, QPointF point, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(window, nullptr);
    const QPoint p = point.toPoint();
    // The pointer moves there first, so hover handling has run before the button goes down.
    QTest::mouseMove(window, p);
    QTest::mouseClick(window, Qt::LeftButton, modifiers, p);
}

void hover(QQuickItem *item, std::optional<QPointF> at)
{
    ASSERT_NE(item, nullptr);
    QQuickTest::qWaitForPolish(item->window());
    QTest::mouseMove(item->window(), scenePoint(item, at).toPoint());
}

// Leaves the button down; a drag continues with moveTo and must end with release.
void press(QQuickItem *item, std::optional<QPointF> at)
{
    ASSERT_NE(item, nullptr);
    QQuickTest::qWaitForPolish(item->window());
    const QPoint p = scenePoint(item, at).toPoint();
    QTest::mouseMove(item->window(), p);
    QTest::mousePress(item->window(), Qt::LeftButton, {}, p);
}

void moveTo(QQuickWindow *window, QPointF scenePoint)
{
    ASSERT_NE(window, nullptr);
    QTest::mouseMove(window, scenePoint.toPoint());
}

void release(QQuickWindow *window, QPointF scenePoint)
{
    ASSERT_NE(window, nullptr);
    QTest::mouseRelease(window, Qt::LeftButton, {}, scenePoint.toPoint());
}

void keyClick(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window, key, modifiers);
}

void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text) {
        // Characters outside ASCII have no key code here, so they go as an unknown key that
        // carries only its text: text fields receive them, key shortcuts do not.
        if (c.unicode() < 0x80)
            QTest::keyClick(window, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QImage grab(QQuickWindow *window)
{
    if (!window)
        return {};
    QImage image = window->grabWindow();
    // The software renderer's grab is in device pixels but says 1: the probes read points through the ratio.
    const qreal ratio = window->effectiveDevicePixelRatio();
    // With ratio 2 and a window 400 wide, an image 800 wide marked as 1 is corrected to 2; one
    // that is only 400 wide keeps its mark.
    if (image.devicePixelRatio() != ratio && image.width() == qRound(window->width() * ratio))
        image.setDevicePixelRatio(ratio);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QColor pixelAt(const QImage &grab, QPointF point)
{
    const qreal scale = grab.devicePixelRatio();
    // At scale 2, x = 10.4 becomes 20.8 and then column 20. Flooring sends -0.5 to -1, outside the
    // image, where a plain cast would give column 0.
    const QPoint p(int(std::floor(point.x() * scale)), int(std::floor(point.y() * scale)));
    if (!grab.rect().contains(p))
        return {};
    return grab.pixelColor(p);
}

QColor pixel(const QImage &grab, const QQuickItem *item, QPointF at)
{
    return item ? pixelAt(grab, item->mapToScene(at)) : QColor();
}

// Blends `top` over a `bottom` taken as opaque: white at alpha 0.5 over black gives mid grey. The
// alpha of `bottom` is ignored and the result is opaque.
QColor over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
        float(top.greenF() * a + bottom.greenF() * (1 - a)), float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// An invalid colour, such as pixelAt gives outside the image, matches nothing, not even another
// invalid one. Alpha is not compared.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance
        && std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString renderer()
{
    return qEnvironmentVariable("QB_TEST_RENDERER") == QLatin1String("opengl") ? QStringLiteral("opengl")
                                                                               : QStringLiteral("software");
}

namespace {

// Lists a parent before its children. Each entry keeps a plain pointer to its interface, so it may
// be used only while the object behind it lives.
void collectAccessible(QAccessibleInterface *node, QList<AccessibleNode> &nodes, QSet<QAccessibleInterface *> &seen)
{
    if (!node || !node->isValid() || seen.contains(node))
        return;
    seen.insert(node);
    AccessibleNode entry;
    entry.interface = node;
    entry.role = node->role();
    entry.name = node->text(QAccessible::Name);
    entry.description = node->text(QAccessible::Description);
    entry.rect = node->rect();
    if (QAccessibleActionInterface *actions = node->actionInterface())
        entry.actions = actions->actionNames();
    nodes.append(entry);
    for (int i = 0; i < node->childCount(); ++i)
        collectAccessible(node->child(i), nodes, seen);
}

} // namespace

QList<AccessibleNode> accessibleNodes(QQuickWindow *window)
{
    // Accessibility is normally switched on by an assistive client; a test has none, so it is
    // activated before the tree is queried.
    QAccessible::setActive(true);
    QList<AccessibleNode> nodes;
    QSet<QAccessibleInterface *> seen;
    collectAccessible(QAccessible::queryAccessibleInterface(window), nodes, seen);
    return nodes;
}

// Each call walks the whole tree afresh, so the node shows the present state.
std::optional<AccessibleNode> accessibleNodeFor(QQuickWindow *window, const QQuickItem *item)
{
    for (const AccessibleNode &node : accessibleNodes(window)) {
        if (node.interface->object() == item)
            return node;
    }
    return std::nullopt;
}

} // namespace viewtest
