/*
 * Puts one TunerView in a bare window for the drawn tests and gives them ways to judge what it
 * shows. The constructor builds a small QML scene from the options; a test then calls show(),
 * makes its changes, waits with settle() or redraw(), and grabs the window. Pictures painted
 * straight from a face, by paintedAtOnce() or paintFace(), can be compared with
 * largestDifference(), while devicePoint() ties design coordinates to pixels. The clock source,
 * the search roots and the loaded fonts are shared by the whole process, not held per harness.
 */
#include "TunerHarness.h"

#include "platform/ResourceBundle.h"
#include "shell/theme/BrassaFonts.h"
#include "support/Wait.h"
#include "tuner/TunerClock.h"
#include "tuner/TunerFace.h"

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

bool fontsLoaded()
{
    // Loads once per process, so the search roots must be set before the first call; later tests
    // reuse the result.
    static const bool loaded = BrassaFonts::load(resourceBundle::folder(QStringLiteral("fonts"))) > 0;
    return loaded;
}

} // namespace

void DrawnTest::SetUp()
{
    resourceBundle::setSearchRoots({QStringLiteral(QB_BINARY_DIR "/resources")});
    ASSERT_TRUE(fontsLoaded()) << "the bundle's fonts are missing";
}

PinnedClock::PinnedClock(double t)
    : m_t(std::make_shared<double>(t))
{
    // The source holds its own share of the value, so set() changes what the tuner reads next
    // without registering a new source.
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
    // The names go in before create(), because bindings are evaluated while the scene is built.
    // The context does not own the objects, so the caller keeps them alive.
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
    // A scene that fails to load marks the test as failed but does not end it, and m_tuner stays
    // null; the tuner must not be used after that.
    if (!m_root) {
        ADD_FAILURE() << component.errorString().toStdString();
        return;
    }
    m_window->setColor(options.background);
    m_window->resize(options.size);
    // This sets the visual parent only; m_root still owns the item.
    m_root->setParentItem(m_window->contentItem());
    m_root->setSize(options.size);
    m_tuner = m_root->findChild<TunerView *>(QStringLiteral("tuner"));
}

TunerHarness::~TunerHarness()
{
    // The items go before the window that shows them, and both before the engine, which is
    // destroyed with the members.
    m_root.reset();
    m_window.reset();
}

bool TunerHarness::show()
{
    // The spy exists before show(), so a frame swapped while waiting for the exposure is not
    // missed below.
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
    // Starting at -1 forces at least one quiet spell. If the count is 1 and three frames come
    // during the first spell, it is 4 and a second spell runs; if that adds none, the loop ends.
    // An animation that never stops is cut off by the limit.
    qsizetype seen = -1;
    while (seen != frames.size() && !limit.hasExpired()) {
        seen = frames.size();
        testsupport::spin(quietMs);
    }
}

void TunerHarness::redraw()
{
    QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
    // polish() has the tuner prepare itself again before the next frame, and update() asks for
    // that frame even if nothing in the scene has changed.
    m_tuner->polish();
    m_window->update();
    frames.wait(2000);
    testsupport::spin(20);
}

QImage TunerHarness::grab()
{
    return m_window->grabWindow();
}

QList<TunerLayerItem *> layersOf(const TunerView &tuner)
{
    QList<TunerLayerItem *> found;
    for (QQuickItem *child : tuner.childItems()) {
        if (auto *layer = qobject_cast<TunerLayerItem *>(child))
            found.append(layer);
    }
    return found;
}

QList<TunerMascotItem *> mascotsOf(const TunerView &tuner, const QString &name)
{
    QList<TunerMascotItem *> found;
    for (QQuickItem *child : tuner.childItems()) {
        auto *mascot = qobject_cast<TunerMascotItem *>(child);
        if (mascot && mascot->objectName() == name && mascot->isVisible())
            found.append(mascot);
    }
    return found;
}

QList<TunerLayerItem *> TunerHarness::layers() const
{
    return layersOf(*m_tuner);
}

QList<TunerMascotItem *> TunerHarness::mascots(const QString &name) const
{
    return mascotsOf(*m_tuner, name);
}

QList<QRect> TunerHarness::mascotPixels() const
{
    QList<QRect> covered;
    const double ratio = m_window->effectiveDevicePixelRatio();
    for (QQuickItem *child : m_tuner->childItems()) {
        auto *mascot = qobject_cast<TunerMascotItem *>(child);
        if (!mascot || !mascot->isVisible())
            continue;
        const QRectF scene = mascot->mapRectToScene(mascot->boundingRect());
        // Rounds outwards, so a pixel the mascot covers only in part counts as covered.
        covered.append(QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect());
    }
    return covered;
}

QPoint TunerHarness::devicePoint(QPointF design) const
{
    const QRectF canvas = m_tuner->canvasRect();
    // One scale serves both axes, taken from the width. With a canvas 330 wide at the origin and a
    // ratio of 2, s is 0.5 and design point (100, 50) falls on device pixel (100, 50).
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
    // The image keeps a pixel ratio of 1, so the painter is scaled by hand: first to window units,
    // then to the canvas corner, then to design units.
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
    // Each expose or paint event makes one later frame an answer. After one expose and two frames,
    // the first uses up the answer and the second is counted. With `this` as context, the swaps
    // are counted on the same thread as the events.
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
    // Alpha plays no part, so colours that differ only in opacity are at distance 0.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor over(const QColor &top, double alpha, const QColor &under)
{
    // White at 0.25 over a channel of 55 gives 255 × 0.25 + 55 × 0.75 = 105.
    const auto mix = [alpha](int t, int u) { return int(std::lround(t * alpha + u * (1 - alpha))); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

QColor underGlare(const QColor &colour, QPointF at, QPointF from, QPointF to, double opacity)
{
    const QPointF along = to - from;
    // Projects the point on the line from `from` to `to`, which must differ. For a line from (0,
    // 0) to (0, 100), the point (30, 25) gives t = 0.25, so an opacity of 0.4 leaves 0.3 of white.
    // Points beyond the ends take the value of the nearer end.
    const double t = std::clamp(QPointF::dotProduct(at - from, along) / QPointF::dotProduct(along, along), 0.0, 1.0);
    return over(Qt::white, opacity * (1 - t), colour);
}

RadioStation stationNamed(const QString &name)
{
    RadioStation station;
    station.name = name;
    station.streamURL = QStringLiteral("http://127.0.0.1:9/live.mp3");
    station.codec = QStringLiteral("MP3");
    station.bitrate = 128;
    return station;
}

HarnessOptions themedTuner(BrassaTheme theme, QSize size)
{
    HarnessOptions options;
    options.size = size;
    options.tunerProperties = QStringLiteral("theme: \"%1\"").arg(rawValue(theme));
    return options;
}

TunerFrame faceFrame(const RadioPlaybackState &state, double pulse, bool moving, double now, double freq)
{
    TunerFrame frame;
    frame.state = state;
    frame.pulse = pulse;
    frame.freq = freq;
    frame.moving = moving;
    frame.now = now;
    frame.console = consoleContent({state, stationNamed(QStringLiteral("Radio Oslo")), {}, {}, {}});
    return frame;
}

QImage paintFace(BrassaTheme theme, const TunerFrame &frame, double ratio)
{
    QImage image(QSize(660, 320) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so the face paints in design points while the image has
    // `ratio` times as many pixels each way.
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(32, 40, 48));
    QPainter painter(&image);
    makeTunerFace(theme)->paintAll(painter, frame);
    return image;
}

Difference largestDifference(const QImage &a, const QImage &b, const QList<QRect> &skip)
{
    Difference largest;
    // Both become plain 32-bit pixels, so a scan line can be read as QRgb. The loops run over the
    // size of `a`, so `b` must have the same size.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < first.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            if (left[x] == right[x])
                continue;
            const int distance = colourDistance(QColor(left[x]), QColor(right[x]));
            // Only a larger distance replaces the last find, so of equal ones the topmost, then
            // leftmost, is kept. The skip list is searched only for pixels that would win.
            if (distance <= largest.distance
                || std::any_of(skip.begin(), skip.end(), [x, y](const QRect &r) { return r.contains(x, y); }))
                continue;
            largest = {distance, {x, y}};
        }
    }
    return largest;
}

} // namespace tunertest
