#include "TunerHarness.h"

#include "platform/ResourceBundle.h"
#include "shell/theme/BrassaFonts.h"
#include "support/Wait.h"
#include "tuner/TunerClock.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QTest>
#include <cmath>

Q_IMPORT_QML_PLUGIN(Quillbrassa_TunerPlugin)

namespace tunertest {

namespace {

// The OpenGL registration runs the tests as an xcb client of the test display; it is chosen before the test
// entry makes the application, which reads the platform.
const bool openGL = [] {
    if (qgetenv("QB_TEST_RENDERER") != "opengl")
        return false;
    const QByteArray display = qgetenv("QB_TEST_DISPLAY");
    if (display.isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", display);
    qputenv("QSG_RHI_BACKEND", "opengl");
    return true;
}();

bool fontsLoaded()
{
    static const bool loaded = BrassaFonts::load(resourceBundle::folder(QStringLiteral("fonts"))) > 0;
    return loaded;
}

} // namespace

void DrawnTest::SetUp()
{
    if (qgetenv("QB_TEST_RENDERER") == "opengl" && !openGL)
        GTEST_SKIP() << "QB_TEST_DISPLAY is not set (scripts/services start gives a test display)";
    resourceBundle::setSearchRoots({QStringLiteral(QB_BINARY_DIR "/resources")});
    ASSERT_TRUE(fontsLoaded()) << "the bundle's fonts are missing";
}

PinnedClock::PinnedClock(double t)
    : m_t(std::make_shared<double>(t))
{
    tunerClock::setSource([t = m_t] { return *t; });
}

PinnedClock::~PinnedClock()
{
    tunerClock::setSource({});
}

TunerHarness::TunerHarness(QSize size, QColor background)
    : TunerHarness(HarnessOptions {size, background, {}, {}, {}})
{
}

TunerHarness::TunerHarness(const HarnessOptions &options)
    : m_background(options.background)
    , m_window(std::make_unique<QQuickWindow>())
{
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    for (const auto &[name, object] : options.contextObjects)
        m_engine.rootContext()->setContextProperty(name, object);
    QQmlComponent component(&m_engine);
    component.setData(QStringLiteral("import QtQuick\nimport Quillbrassa.Tuner\n%1\n"
                                     "Rectangle { color: \"%2\"\n"
                                     "  TunerView { objectName: \"tuner\"; anchors.fill: parent\n%3\n  }\n}\n")
                          .arg(options.imports, options.background.name(), options.tunerProperties)
                          .toUtf8(),
        QUrl());
    m_root.reset(qobject_cast<QQuickItem *>(component.create()));
    if (!m_root) {
        ADD_FAILURE() << component.errorString().toStdString();
        return;
    }
    m_window->setColor(options.background);
    m_window->resize(options.size);
    m_root->setParentItem(m_window->contentItem());
    m_root->setSize(options.size);
    m_tuner = m_root->findChild<TunerView *>(QStringLiteral("tuner"));
}

TunerHarness::~TunerHarness()
{
    m_root.reset();
    m_window.reset();
}

bool TunerHarness::show()
{
    QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get(), 5000))
        return false;
    if (frames.isEmpty() && !frames.wait(5000))
        return false;
    settle();
    return true;
}

void TunerHarness::settle(int quietMs)
{
    QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
    // A change made just before comes to the screen in the next frame, which a loaded machine may draw late.
    frames.wait(1000);
    QDeadlineTimer limit(5000);
    qsizetype seen = -1;
    while (seen != frames.size() && !limit.hasExpired()) {
        seen = frames.size();
        testsupport::spin(quietMs);
    }
}

void TunerHarness::redraw()
{
    QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
    m_tuner->polish();
    m_window->update();
    frames.wait(2000);
    testsupport::spin(20);
}

QImage TunerHarness::grab()
{
    return m_window->grabWindow();
}

QList<TunerLayerItem *> TunerHarness::layers() const
{
    QList<TunerLayerItem *> found;
    for (QQuickItem *child : m_tuner->childItems()) {
        if (auto *layer = qobject_cast<TunerLayerItem *>(child))
            found.append(layer);
    }
    return found;
}

QList<TunerMascotItem *> TunerHarness::mascots(const QString &name) const
{
    QList<TunerMascotItem *> found;
    for (QQuickItem *child : m_tuner->childItems()) {
        auto *mascot = qobject_cast<TunerMascotItem *>(child);
        if (mascot && mascot->objectName() == name && mascot->isVisible())
            found.append(mascot);
    }
    return found;
}

QRegion TunerHarness::mascotPixels() const
{
    QRegion covered;
    const double ratio = m_window->effectiveDevicePixelRatio();
    for (QQuickItem *child : m_tuner->childItems()) {
        auto *mascot = qobject_cast<TunerMascotItem *>(child);
        if (!mascot || !mascot->isVisible())
            continue;
        const QRectF scene = mascot->mapRectToScene(mascot->boundingRect());
        covered += QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect();
    }
    return covered;
}

QPoint TunerHarness::devicePoint(QPointF design) const
{
    const QRectF canvas = m_tuner->canvasRect();
    const double s = canvas.width() / 660;
    const double ratio = m_window->effectiveDevicePixelRatio();
    return {
        int(std::floor((canvas.x() + design.x() * s) * ratio)), int(std::floor((canvas.y() + design.y() * s) * ratio))};
}

QColor TunerHarness::pixel(const QImage &image, QPointF design) const
{
    return image.pixelColor(devicePoint(design));
}

QImage TunerHarness::paintedAtOnce() const
{
    const double ratio = m_window->effectiveDevicePixelRatio();
    QImage image(m_window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(m_background);
    QPainter painter(&image);
    painter.scale(ratio, ratio);
    const QRectF canvas = m_tuner->canvasRect();
    painter.translate(canvas.topLeft());
    painter.scale(canvas.width() / 660, canvas.width() / 660);
    m_tuner->face()->paintAll(painter, m_tuner->frame());
    return image;
}

OwnFrames::OwnFrames(QQuickWindow &window)
    : m_window(window)
{
    m_window.installEventFilter(this);
    connect(&m_window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_answers > 0)
            --m_answers;
        else
            ++m_count;
    });
}

OwnFrames::~OwnFrames()
{
    m_window.removeEventFilter(this);
}

bool OwnFrames::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose || event->type() == QEvent::Paint)
        ++m_answers;
    return QObject::eventFilter(watched, event);
}

int colourDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor over(const QColor &top, double alpha, const QColor &under)
{
    const auto mix = [alpha](int t, int u) { return int(std::lround(t * alpha + u * (1 - alpha))); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

} // namespace tunertest
