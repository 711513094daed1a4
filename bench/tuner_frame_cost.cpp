// What the tuner costs per frame in the real main window, in process: xcb on the test display ($QB_TEST_DISPLAY),
// OpenGL, one device pixel per point. Four scenes in interleaved rounds (5 s each after 2 s of settling):
//   animating     walnut connecting with the roulette sweeping (the clock at its 30 frames a second)
//   empty+driver  the tuner hidden, a 1 x 1 item updated by the same 30 Hz timer (as many frames)
//   idle          walnut playing: no clock, nothing moves
//   empty         the tuner hidden, no driver
// CPU per thread from the kernel's per-thread clocks (the threads of /proc/self/task, named by their comm), summed
// as the GUI thread, Qt Quick's render thread, llvmpipe's rasteriser threads, the others (pools, D-Bus, sound) and
// in total; frames per second from the window. Targets: animating at most 2x empty+driver; idle at 0 frames/s
// and within 1 ms/s of empty. Also one repaint of the walnut body layer at one and two device pixels per point.

#include "WindowBench.h"

#include "platform/Preferences.h"
#include "shell/app/QuillbrassaApp.h"
#include "support/DBusMock.h"
#include "support/TempXdg.h"
#include "tuner/TunerFace.h"
#include "tuner/TunerMotion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

constexpr int rounds = 5;
constexpr int settleMs = 2000;
constexpr int roundMs = 5000;

enum Group { gui, render, llvmpipe, other, groups };
const char *const groupNames[groups] = {"GUI", "render", "llvmpipe", "other"};

double threadSeconds(pid_t tid)
{
    // The kernel's CPU clock of one thread of this process (ns, where /proc's stat counts 10 ms ticks).
    const clockid_t clock = (~clockid_t(tid) << 3) | 6;
    timespec now {};
    if (clock_gettime(clock, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct ThreadTimes
{
    QMap<pid_t, std::pair<Group, double>> byThread;
};

ThreadTimes sampleThreads()
{
    ThreadTimes times;
    const pid_t self = getpid();
    for (const QString &entry : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t tid = pid_t(entry.toInt());
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(entry));
        const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
        Group group = other;
        if (tid == self)
            group = gui;
        else if (name.startsWith("QSGRenderThread"))
            group = render;
        else if (name.startsWith("llvmpipe"))
            group = llvmpipe;
        times.byThread.insert(tid, {group, threadSeconds(tid)});
    }
    return times;
}

// CPU seconds per group between two samples (threads that started in between count from zero).
std::array<double, groups + 1> spent(const ThreadTimes &before, const ThreadTimes &after)
{
    std::array<double, groups + 1> total {};
    for (auto it = after.byThread.begin(); it != after.byThread.end(); ++it) {
        const double start = before.byThread.contains(it.key()) ? before.byThread.value(it.key()).second : 0;
        const double used = std::max(0.0, it.value().second - start);
        total[size_t(it.value().first)] += used;
        total[groups] += used;
    }
    return total;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop, sleeping while there is nothing to do, so the GUI thread's time is only what it does.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The empty window's stand-in for the tuner's clock: one pixel repainted on the same ticks.
class Driver : public QQuickPaintedItem
{
public:
    explicit Driver(QQuickItem *parent)
        : QQuickPaintedItem(parent)
    {
        setSize({1, 1});
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_timer.setInterval(tunerMotion::tickMilliseconds(++m_ticks));
            ++m_shade;
            update();
        });
    }
    void run(bool on)
    {
        setVisible(on);
        if (on) {
            m_ticks = 0;
            m_timer.start(tunerMotion::tickMilliseconds(0));
        } else {
            m_timer.stop();
        }
    }
    void paint(QPainter *painter) override { painter->fillRect(QRectF(0, 0, 1, 1), QColor(m_shade % 256, 0, 0)); }

private:
    QTimer m_timer;
    int m_ticks = 0;
    int m_shade = 0;
};

struct Scene
{
    const char *name;
    bool tuner;
    bool driver;
    RadioPlaybackState state;
    bool roulette;
};

struct Figures
{
    std::vector<double> framesPerSecond;
    std::vector<std::array<double, groups + 1>> msPerSecond;
};

QQuickItem *find(QQuickWindow *window, const char *name)
{
    return window->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// One repaint of the walnut body for a changed console, its still steps from the cache, at `dpr`.
void benchBodyRepaint(QSizeF canvas, double dpr)
{
    const std::shared_ptr<const TunerFace> face = makeTunerFace(BrassaTheme::walnut);
    const double s = canvas.width() / 660;
    QImage image((canvas * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    StillCache cache;
    TunerFrame frame;
    frame.state = RadioPlaybackState::playing();
    std::vector<double> warm;
    double first = 0;
    for (int i = 0; i <= 30; ++i) {
        frame.console.title = QStringLiteral("Station %1").arg(i);
        QElapsedTimer clock;
        clock.start();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(dpr * s, dpr * s);
        face->paintLayer(TunerLayer::body, painter, frame, &cache);
        painter.end();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (i == 0)
            first = ms;
        else
            warm.push_back(ms);
    }
    std::printf("body repaint (walnut, %.0f x %.0f points) at dpr %.0f: %.2f ms (the first, filling the still cache, "
                "%.2f ms)\n",
        canvas.width(), canvas.height(), dpr, median(warm), first);
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray display = qgetenv("QB_TEST_DISPLAY");
    if (display.isEmpty()) {
        std::printf("tuner frame cost: skipped, no test display (scripts/services starts one)\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", display);
    qputenv("QSG_RHI_BACKEND", "opengl");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("GSETTINGS_BACKEND", "memory");
    QApplication application(argc, argv);
    testsupport::TempXdg xdg;
    testsupport::PrivateBus bus;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    preferences::setValue(QStringLiteral("brassaTheme"), QStringLiteral("walnut"));
    const std::unique_ptr<QuillbrassaApp> app = benchwindow::offlineApp();
    QQuickWindow *window = app->mainWindow();
    while (!window->isExposed())
        runFor(10);
    QQuickItem *region = find(window, "tunerRegion");
    QQuickItem *tuner = find(window, "tunerView");
    if (!region || !tuner)
        qFatal("no tuner in the main window");

    QByteArray glRenderer;
    QObject::connect(
        window, &QQuickWindow::beforeRendering, window,
        [&] {
            if (glRenderer.isEmpty() && QOpenGLContext::currentContext())
                glRenderer = reinterpret_cast<const char *>(
                    QOpenGLContext::currentContext()->functions()->glGetString(GL_RENDERER));
        },
        Qt::DirectConnection);
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    auto *driver = new Driver(window->contentItem());
    driver->run(false);
    runFor(settleMs);

    const bool threaded = [] {
        for (const auto &[group, seconds] : sampleThreads().byThread) {
            if (group == render)
                return true;
        }
        return false;
    }();
    const QSizeF canvas = tuner->property("canvasRect").toRectF().size();
    std::printf("tuner frame cost: main window %dx%d at dpr %.0f, tuner %.0f x %.0f, xcb, %s (%s), render loop %s; "
                "%d rounds of %d s after %d s, interleaved\n",
        window->width(), window->height(), window->effectiveDevicePixelRatio(), canvas.width(), canvas.height(),
        window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL ? "OpenGL" : "not OpenGL",
        glRenderer.constData(), threaded ? "threaded" : "basic", rounds, roundMs / 1000, settleMs / 1000);
    std::fflush(stdout);

    const QList<Scene> scenes = {
        {"animating", true, false, RadioPlaybackState::connecting(), true},
        {"empty+driver", false, true, RadioPlaybackState::idle(), false},
        {"idle", true, false, RadioPlaybackState::playing(), false},
        {"empty", false, false, RadioPlaybackState::idle(), false},
    };
    std::vector<Figures> figures(size_t(scenes.size()));
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype i = 0; i < scenes.size(); ++i) {
            const Scene &scene = scenes[i];
            tuner->setProperty("theme", QStringLiteral("walnut"));
            tuner->setProperty("state", QVariant::fromValue(scene.state));
            tuner->setProperty("rouletteScanning", scene.roulette);
            region->setVisible(scene.tuner);
            driver->run(scene.driver);
            runFor(settleMs);
            const ThreadTimes before = sampleThreads();
            const int framesBefore = frames;
            QElapsedTimer clock;
            clock.start();
            runFor(roundMs);
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            const auto used = spent(before, sampleThreads());
            figures[size_t(i)].framesPerSecond.push_back((frames - framesBefore) / seconds);
            std::array<double, groups + 1> perSecond {};
            for (size_t g = 0; g <= groups; ++g)
                perSecond[g] = used[g] * 1000 / seconds;
            figures[size_t(i)].msPerSecond.push_back(perSecond);
        }
    }
    driver->run(false);

    std::printf("%-13s %9s", "scene", "frames/s");
    for (const char *name : groupNames)
        std::printf(" %10s", (QByteArray(name) + " ms/s").constData());
    std::printf(" %10s\n", "total ms/s");
    const auto groupMedian = [&](size_t scene, size_t group) {
        std::vector<double> values;
        for (const auto &round : figures[scene].msPerSecond)
            values.push_back(round[group]);
        return median(values);
    };
    for (qsizetype i = 0; i < scenes.size(); ++i) {
        std::printf("%-13s %9.1f", scenes[i].name, median(figures[size_t(i)].framesPerSecond));
        for (size_t g = 0; g <= groups; ++g)
            std::printf(" %10.1f", groupMedian(size_t(i), g));
        std::printf("\n");
    }
    // The ratio and the difference of each round, then their medians: the rounds interleave, so a neighbour's
    // build slowing one round slows its peer too.
    std::vector<double> ratios, renderRatios, differences;
    for (int round = 0; round < rounds; ++round) {
        const auto &animating = figures[0].msPerSecond[size_t(round)];
        const auto &driven = figures[1].msPerSecond[size_t(round)];
        ratios.push_back(animating[groups] / driven[groups]);
        renderRatios.push_back((animating[gui] + animating[render] + animating[llvmpipe])
            / (driven[gui] + driven[render] + driven[llvmpipe]));
        differences.push_back(
            figures[2].msPerSecond[size_t(round)][groups] - figures[3].msPerSecond[size_t(round)][groups]);
    }
    std::printf("animating / empty+driver: total %.2fx, GUI + render + llvmpipe %.2fx (target: at most 2x)\n",
        median(ratios), median(renderRatios));
    std::printf("idle: %.1f frames/s (target 0), %+.2f ms/s against empty (target: within 1 ms/s)\n",
        median(figures[2].framesPerSecond), median(differences));
    // At the window's tuner, and at the full width of the default window's column.
    for (const QSizeF size : {canvas, QSizeF(872, 423)}) {
        benchBodyRepaint(size, 1);
        benchBodyRepaint(size, 2);
    }
    return 0;
}
