// What the live visualizer costs: the app's main window on the test display (OpenGL, llvmpipe) plays a live
// 128 kbit/s MP3 Icecast mount through the decoder into a PulseAudio null sink, in phases of `seconds` (10)
// interleaved over three rounds: the visualizer hidden (with the walnut face, which stands still, and with the
// punk face, whose equaliser moves while a station plays), shown in each of its three modes, and paused with the
// bar shown and hidden. Per phase: CPU seconds per second of the GUI thread, the render thread, llvmpipe's threads and
// the whole process, and frames and analysis results per second. Each mode is set against the hidden phase of
// its round (shown minus hidden), paused shown against paused hidden.
//
// Hidden, the bar holds no analysis demand, so the decoder does no analysis and no results arrive.
//
// Second figure, same run: GUI-thread time per pointer move while dragging an EQ band and the drive (each move
// saves the EQ record) against the ambience master slider (no saving), each move until its frame is shown.
//
//   visualizer_cpu [seconds]      needs scripts/services (a sound server and QB_TEST_DISPLAY)

#include "platform/Preferences.h"
#include "shell/app/QuillbrassaApp.h"
#include "support/DBusMock.h"
#include "support/DirectoryFixture.h"
#include "support/FakeReduceMotion.h"
#include "support/IcecastFixture.h"
#include "support/NullSink.h"
#include "support/TempXdg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

constexpr int rounds = 3;

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// CPU seconds so far of the process's threads, by kind: "gui", "render" (Qt's scene-graph thread), "llvmpipe".
std::map<std::string, double> threadGroups()
{
    std::map<std::string, double> groups {{"gui", 0}, {"render", 0}, {"llvmpipe", 0}};
    const QString self = QString::number(getpid());
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        QFile schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        const double seconds = schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
        if (tid == self)
            groups["gui"] += seconds;
        else if (name.startsWith("QSGRenderThread"))
            groups["render"] += seconds;
        else if (name.startsWith("llvmpipe"))
            groups["llvmpipe"] += seconds;
    }
    return groups;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop for `ms`, asleep between events, so the waiting itself costs the GUI thread nothing.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        wait(1);
    return done();
}

struct Phase
{
    double gui = 0; // CPU s/s
    double render = 0;
    double llvmpipe = 0;
    double process = 0;
    double frames = 0; // per second
    double results = 0;
};

struct Counters
{
    std::atomic<int> frames {0};
    int results = 0;
};

Phase measure(Counters &counters, int seconds)
{
    const std::map<std::string, double> before = threadGroups();
    const double gui = threadSeconds();
    const double process = processSeconds();
    const int frames = counters.frames;
    const int results = counters.results;
    QElapsedTimer wall;
    wall.start();
    wait(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const std::map<std::string, double> after = threadGroups();
    Phase p;
    p.gui = (threadSeconds() - gui) / elapsed;
    p.render = (after.at("render") - before.at("render")) / elapsed;
    p.llvmpipe = (after.at("llvmpipe") - before.at("llvmpipe")) / elapsed;
    p.process = (processSeconds() - process) / elapsed;
    p.frames = (counters.frames - frames) / elapsed;
    p.results = (counters.results - results) / elapsed;
    return p;
}

QQuickItem *find(QQuickWindow *window, const char *name)
{
    std::function<QQuickItem *(QQuickItem *)> search = [&](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == QLatin1String(name))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = search(child))
                return found;
        }
        return nullptr;
    };
    return search(window->contentItem());
}

// GUI-thread time of one pointer move each, until the frame that shows it, alternating between two points.
std::vector<double> dragCosts(QQuickWindow *window, QPointF from, QPointF to, int moves)
{
    std::vector<double> costs;
    QTest::mouseMove(window, from.toPoint());
    QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
    wait(100);
    for (int i = 0; i < moves; ++i) {
        const QPointF point = i % 2 ? from : to;
        QEventLoop shown;
        QObject::connect(window, &QQuickWindow::frameSwapped, &shown, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(500, &shown, &QEventLoop::quit);
        const double start = threadSeconds();
        QTest::mouseMove(window, point.toPoint());
        shown.exec();
        costs.push_back((threadSeconds() - start) * 1000);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, from.toPoint());
    wait(100);
    return costs;
}

void printPhase(const char *name, const Phase &p)
{
    std::printf("  %-22s GUI %6.2f %%  render %6.2f %%  llvmpipe %6.2f %%  process %6.2f %%  frames %5.1f/s  "
                "results %5.1f/s\n",
        name, p.gui * 100, p.render * 100, p.llvmpipe * 100, p.process * 100, p.frames, p.results);
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QByteArray display = qgetenv("QB_TEST_DISPLAY");
    if (display.isEmpty()) {
        std::fprintf(stderr, "no test display: start scripts/services first\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", display);
    QApplication application(argc, argv);
    if (!testsupport::NullSink::serverAvailable()) {
        std::fprintf(stderr, "no sound server: start scripts/services first\n");
        return 1;
    }
    testsupport::TempXdg xdg;
    testsupport::PrivateBus bus;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    testsupport::NullSink sink(QStringLiteral("qb_visualizer_cpu"));
    testsupport::IcecastServer icecast;
    if (!icecast.start()
        || !icecast.startSource({QStringLiteral("/live.mp3"), testsupport::IcecastServer::Codec::Mp3, "Song 0"})) {
        std::fprintf(stderr, "icecast: %s\n", icecast.errorString().toUtf8().constData());
        return 1;
    }

    RadioStore::Environment environment;
    const QUrl nowhere = testsupport::refusingBase();
    environment.directoryURLs = {nowhere};
    environment.catalogueURL = nowhere;
    environment.linksURL = nowhere;
    ShellOptions options;
    options.reduceMotion = testsupport::FakeReduceMotion::factory(nullptr);
    QuillbrassaApp app(environment, options);
    QQuickWindow *window = app.mainWindow();
    if (!waitFor([&] { return window->isExposed(); }, 10000)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    QQuickItem *view = find(window, "mainView");
    RadioStore &store = app.store();
    AudioStudioController &studio = *store.studio();
    Counters counters;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&] { ++counters.frames; }, Qt::DirectConnection);
    QObject::connect(&studio, &AudioStudioController::spectrumChanged, &studio, [&] { ++counters.results; });

    RadioStation station;
    station.name = QStringLiteral("Icecast");
    station.streamURL = icecast.url(QStringLiteral("/live.mp3")).toString();
    store.play(station);
    if (!waitFor([&] { return studio.isRealFFTActive(); }, 20000)) {
        std::fprintf(stderr, "no live analysis from the decoder\n");
        return 1;
    }

    std::printf("visualizer CPU: a live 128 kbit/s MP3 on the decoder into a null sink, OpenGL at %dx%d, %d s "
                "phases, %d rounds; CPU in %% of one core\n",
        window->width(), window->height(), seconds, rounds);
    const char *modes[] = {"spectrum", "VU meters", "oscilloscope"};
    std::vector<Phase> hidden, punk, shown[3], pausedShown, pausedHidden;
    const auto show = [&](bool visible) {
        view->setProperty("showVisualizer", visible);
        wait(1000);
    };
    for (int round = 0; round < rounds; ++round) {
        show(false);
        hidden.push_back(measure(counters, seconds));
        app.preferences().setThemeRaw(QStringLiteral("punk"));
        wait(1500);
        punk.push_back(measure(counters, seconds));
        app.preferences().setThemeRaw(QStringLiteral("walnut"));
        wait(1500);
        for (int mode = 0; mode < 3; ++mode) {
            studio.setVisualizerMode(allCases<VisualizerMode>().at(mode));
            show(true);
            shown[mode].push_back(measure(counters, seconds));
        }
        store.togglePlay();
        show(true);
        pausedShown.push_back(measure(counters, seconds));
        show(false);
        pausedHidden.push_back(measure(counters, seconds));
        // The bar is hidden now, so the decoder plays on without analysis.
        store.togglePlay();
        if (!waitFor([&] { return store.state().kind == RadioPlaybackState::Kind::playing; }, 20000)) {
            std::fprintf(stderr, "no playback after the pause\n");
            return 1;
        }
        std::printf("round %d\n", round + 1);
        printPhase("hidden", hidden.back());
        printPhase("hidden, punk face", punk.back());
        for (int mode = 0; mode < 3; ++mode)
            printPhase(modes[mode], shown[mode].back());
        printPhase("paused, shown", pausedShown.back());
        printPhase("paused, hidden", pausedHidden.back());
        std::fflush(stdout);
    }

    std::printf("medians over the rounds, shown minus hidden (targets: GUI <= 1 %%, GUI + render <= 5 %%)\n");
    for (int mode = 0; mode < 3; ++mode) {
        std::vector<double> gui, both, ratio;
        for (int round = 0; round < rounds; ++round) {
            const Phase &s = shown[mode][round];
            const Phase &h = hidden[round];
            gui.push_back(s.gui - h.gui);
            both.push_back(s.gui + s.render - h.gui - h.render);
            ratio.push_back(s.process / h.process);
        }
        std::printf("  %-12s GUI %+6.2f %%  GUI + render %+6.2f %%  process shown/hidden %.2f\n", modes[mode],
            median(gui) * 100, median(both) * 100, median(ratio));
    }
    std::vector<double> punkFrames, punkBoth;
    for (int round = 0; round < rounds; ++round) {
        punkFrames.push_back(punk[round].frames);
        punkBoth.push_back(punk[round].gui + punk[round].render - hidden[round].gui - hidden[round].render);
    }
    std::printf(
        "  punk face    frames %.1f/s (its clock ticks 30 times a second)  GUI + render %+6.2f %% over walnut\n",
        median(punkFrames), median(punkBoth) * 100);
    std::vector<double> pausedRatio, pausedFrames;
    for (int round = 0; round < rounds; ++round) {
        pausedRatio.push_back(pausedShown[round].gui / pausedHidden[round].gui);
        pausedFrames.push_back(pausedShown[round].frames);
    }
    std::printf("  paused       frames %.2f/s shown (target 0)  GUI shown/hidden %.2f (target <= 1.1)\n",
        median(pausedFrames), median(pausedRatio));

    // The drags, at the window's default size with the popovers open.
    const auto centreOf = [&](QQuickItem *item, QPointF offset = {}) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2) + offset);
    };
    view->setProperty("showingEQPopover", true);
    wait(500);
    QQuickItem *band = find(window, "eqBand_0");
    QQuickItem *drive = find(window, "driveSlider");
    std::vector<double> bandCosts, driveCosts, masterCosts;
    if (band && drive) {
        bandCosts = dragCosts(window, band->mapToScene(QPointF(14, 20)), band->mapToScene(QPointF(14, 90)), 200);
        auto *handle = drive->property("handle").value<QQuickItem *>();
        driveCosts = dragCosts(window, centreOf(handle), centreOf(handle, {60, 0}), 200);
    }
    view->setProperty("showingEQPopover", false);
    view->setProperty("showingAmbiencePopover", true);
    wait(500);
    if (QQuickItem *master = find(window, "ambienceMaster")) {
        auto *handle = master->property("handle").value<QQuickItem *>();
        masterCosts = dragCosts(window, centreOf(handle), centreOf(handle, {-60, 0}), 200);
    }
    view->setProperty("showingAmbiencePopover", false);
    if (bandCosts.empty() || masterCosts.empty()) {
        std::fprintf(stderr, "the popovers' sliders were not found\n");
        return 1;
    }
    std::printf("GUI-thread time per pointer move, median of 200 (target: at most 2x the master slider)\n");
    std::printf("  EQ band %.3f ms  drive %.3f ms  ambience master %.3f ms  ratios %.2f and %.2f\n", median(bandCosts),
        median(driveCosts), median(masterCosts), median(bandCosts) / median(masterCosts),
        median(driveCosts) / median(masterCosts));
    store.togglePlay();
    wait(200);
    return 0;
}
