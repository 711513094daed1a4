#pragma once

#include "shell/theme/BrassaTheme.h"
#include "support/views/ViewWorld.h"
#include "tuner/TunerFrame.h"
#include "tuner/TunerLayerItem.h"
#include "tuner/TunerMascotItem.h"
#include "tuner/TunerView.h"

#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tunertest {

// Drawn tests: each runs under the renderer its ctest registration chose (software offscreen, OpenGL on the test
// display, or offscreen at twice the pixels) with the bundled fonts loaded. The harness below is the tuner alone
// in a bare window; the tests of the tuner in the main window use the view-test world (support/views).
class DrawnTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

// The tuner's clock, pinned to a time the test sets.
class PinnedClock
{
public:
    explicit PinnedClock(double t);
    ~PinnedClock();
    void set(double t) { *m_t = t; }
    double now() const { return *m_t; }

private:
    std::shared_ptr<double> m_t;
};

struct HarnessOptions
{
    QSize size {660, 320};
    QColor background {32, 40, 48};
    // QML lines: further imports, and property bindings of the TunerView.
    QString imports;
    QString tunerProperties;
    // Objects the QML reads by name.
    QList<std::pair<QString, QObject *>> contextObjects;
};

// A window showing one TunerView that fills it, over a solid background.
class TunerHarness
{
public:
    explicit TunerHarness(QSize size = {660, 320}, QColor background = QColor(32, 40, 48));
    explicit TunerHarness(const HarnessOptions &options);
    ~TunerHarness();

    QQuickWindow &window() { return *m_window; }
    TunerView &tuner() { return *m_tuner; }
    QColor background() const { return m_background; }
    double devicePixelRatio() const { return m_window->effectiveDevicePixelRatio(); }

    // Shows the window and waits until it has drawn and nothing more is drawing.
    bool show();
    // Waits for the frame that shows the last change (up to a second), then until no frame has been drawn for
    // `quietMs`.
    void settle(int quietMs = 200);
    // Draws a frame now (the tuner reads the clock again) and waits for it.
    void redraw();
    QImage grab();
    // The face's layer items, back to front.
    QList<TunerLayerItem *> layers() const;
    // The mascot items of that name ("topMascot", "sideMascot") that are showing.
    QList<TunerMascotItem *> mascots(const QString &name) const;
    // The device pixels the showing mascots cover, shadows included: the face's drawing lies under them.
    QList<QRect> mascotPixels() const;

    // Device pixel of a point of the 660 x 320 design space, as the tuner fits it into the window.
    QPoint devicePoint(QPointF design) const;
    QColor pixel(const QImage &image, QPointF design) const;
    // The whole face drawn at once over the background, as the window shows it.
    QImage paintedAtOnce() const;

private:
    viewtest::QmlWarningGuard m_warnings;
    QColor m_background;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    TunerView *m_tuner = nullptr;
};

// A tuner's layer items, back to front, and its mascot items of that name that are showing.
QList<TunerLayerItem *> layersOf(const TunerView &tuner);
QList<TunerMascotItem *> mascotsOf(const TunerView &tuner, const QString &name);

// Counts the frames a window draws of its own accord while it lives. A frame that answers the window system (an
// expose or paint after another test's window on the shared display went away) does not count.
class OwnFrames : public QObject
{
public:
    explicit OwnFrames(QQuickWindow &window);
    ~OwnFrames() override;
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow &m_window;
    int m_count = 0;
    int m_answers = 0;
};

// How far apart two colours are (largest channel difference, 0 to 255).
int colourDistance(const QColor &a, const QColor &b);
// `over` at opacity `alpha` composited over `under`.
QColor over(const QColor &top, double alpha, const QColor &under);
// `colour` under a glare of white fading linearly from `opacity` at `from` to clear at `to`.
QColor underGlare(const QColor &colour, QPointF at, QPointF from, QPointF to, double opacity);

// A station of that name with an MP3 stream at 128 kbit/s.
RadioStation stationNamed(const QString &name);

// A tuner made with its theme (so its padding and mascots start settled), in a window of `size`.
HarnessOptions themedTuner(BrassaTheme theme, QSize size);

// One frame as the tuner hands it to a face: `freq` MHz, the console of a station called "Radio Oslo".
TunerFrame faceFrame(const RadioPlaybackState &state, double pulse, bool moving, double now, double freq = 98);
// The theme's face drawn in one pass at `ratio` device pixels per design point over the harness's background.
QImage paintFace(BrassaTheme theme, const TunerFrame &frame, double ratio = 2);

// The largest colour distance between two pictures of one size, outside the pixels of `skip`, and where it is.
struct Difference
{
    int distance = 0;
    QPoint where;
};
Difference largestDifference(const QImage &a, const QImage &b, const QList<QRect> &skip = {});

} // namespace tunertest
