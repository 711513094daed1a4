// The main window resized in 60 rendered steps from 780 × 680 to 1600 × 1200, with its tuner shadow and glow
// shown, against the same run with both hidden: time per step (process CPU, so the render thread and llvmpipe's
// threads count too; and wall time), for the walnut and kawaii themes, under the software renderer (offscreen) and
// OpenGL (xcb on $QB_TEST_DISPLAY, llvmpipe). Each renderer runs in a child process; the rounds interleave shown
// and hidden. Also counts the shadow's repaints against the number of size changes it went through. The tuner
// draws its face in both runs.

#include "WindowBench.h"
#include "platform/Preferences.h"
#include "shell/app/QuillbrassaApp.h"
#include "shell/controls/SoftShadow.h"
#include "support/DBusMock.h"
#include "support/DirectoryFixture.h"
#include "support/FakeReduceMotion.h"
#include "support/TempXdg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int steps = 60;
constexpr int rounds = 5;
const QSize smallest(780, 680);
const QSize largest(1600, 1200);

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QQuickItem *find(QQuickWindow *window, const char *name)
{
    return window->findChild<QQuickItem *>(QString::fromLatin1(name));
}

struct Step
{
    double cpuMs;
    double wallMs;
};

class Resizer
{
public:
    explicit Resizer(QQuickWindow *window)
        : m_window(window)
    {
        // The window is the connection's context, so a signal raised on a render thread is queued
        // to the window's own thread. The lambda therefore runs inside the processEvents() calls
        // of resize(), and m_shownSize needs no lock.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { m_shownSize = m_window->size(); });
    }

    // One rendered resize: from the request until a frame of the new size has been shown.
    Step resize(QSize size)
    {
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // An invalid size never equals a requested one, so the size left by the step before cannot
        // end the wait at once.
        m_shownSize = {};
        m_window->resize(size);
        // Polls without sleeping, so the loop's own CPU time is in the shown and the hidden
        // figures alike. After 5 seconds it gives up, and the time so far is returned as the
        // step's figure.
        while (m_shownSize != size && wall.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return {(cpuSeconds() - cpu) * 1000, double(wall.nsecsElapsed()) / 1e6};
    }

private:
    QQuickWindow *m_window;
    QSize m_shownSize;
};

// Spreads the sizes evenly, both ends included: step 0 is 780 × 680 and step 59 is 1600 × 1200.
// For step 30, t is 30 / 59 ≈ 0.508, which gives 1197 × 944 after rounding.
QSize stepSize(int i)
{
    const double t = double(i) / (steps - 1);
    return QSize(int(std::lround(smallest.width() + t * (largest.width() - smallest.width()))),
        int(std::lround(smallest.height() + t * (largest.height() - smallest.height()))));
}

int runChild(int argc, char **argv, const QString &renderer)
{
    QApplication application(argc, argv);
    testsupport::TempXdg xdg;
    testsupport::PrivateBus bus;
    // The private bus has to be in the environment before the app is made, so that session-bus
    // connections go there and not to the desktop's own bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    for (const char *theme : {"walnut", "kawaii"}) {
        preferences::setValue(QStringLiteral("brassaTheme"), QString::fromLatin1(theme));
        // Each theme gets an app of its own, made after the preference is written and destroyed at
        // the end of the pass.
        const std::unique_ptr<QuillbrassaApp> started = benchwindow::offlineApp();
        QuillbrassaApp &app = *started;
        QQuickWindow *window = app.mainWindow();
        // An unexposed window renders nothing, so a resize before this point could wait for a
        // frame that does not come.
        while (!window->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        QQuickItem *tuner = find(window, "tunerRegion");
        if (!tuner)
            qFatal("no tuner region");
        auto *shadow = qobject_cast<SoftShadow *>(find(window, "tunerShadow"));
        QQuickItem *glow = find(window, "ambientGlow");

        Resizer resizer(window);
        std::vector<double> cpu[2];
        std::vector<double> wall[2];
        int repaints = 0;
        int sizeChanges = 0;
        for (int round = 0; round < rounds; ++round) {
            for (const int shown : {1, 0}) {
                tuner->setProperty("hasCase", bool(shown));
                glow->setVisible(bool(shown));
                // The jump back to the smallest size is neither timed nor counted: the repaint
                // counter and the last size are read after it.
                resizer.resize(smallest);
                const int paintsBefore = shadow->paintCount();
                QSizeF last = shadow->size();
                for (int i = 0; i < steps; ++i) {
                    const Step step = resizer.resize(stepSize(i));
                    cpu[shown].push_back(step.cpuMs);
                    wall[shown].push_back(step.wallMs);
                    // A step counts only if the shadow itself took a new size, since that is what
                    // its repaints are set against.
                    if (shown && shadow->size() != last) {
                        ++sizeChanges;
                        last = shadow->size();
                    }
                }
                if (shown)
                    repaints += shadow->paintCount() - paintsBefore;
            }
        }
        std::printf("%-8s %-7s  per step, shown %6.2f ms CPU %6.2f ms wall  hidden %6.2f ms CPU %6.2f ms wall  "
                    "ratio %.2f CPU %.2f wall  shadow repaints %d for %d size changes\n",
            qPrintable(renderer), theme, median(cpu[1]), median(wall[1]), median(cpu[0]), median(wall[0]),
            median(cpu[1]) / median(cpu[0]), median(wall[1]) / median(wall[0]), repaints, sizeChanges);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Tested before the parent's application object is made, because the child builds its own
    // QApplication and a process may hold one such object at a time.
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLatin1(argv[2]));

    QCoreApplication application(argc, argv);
    std::printf("main window resize: %d rendered steps from %dx%d to %dx%d, %d rounds; median time per step, "
                "shadow and glow shown against hidden (target: ratio at most 1.3)\n",
        steps, smallest.width(), smallest.height(), largest.width(), largest.height(), rounds);
    struct Run
    {
        const char *renderer;
        QByteArray platform;
    };
    const QByteArray display = qgetenv("QB_TEST_DISPLAY");
    for (const Run &run : {Run {"software", "offscreen"}, Run {"opengl", "xcb"}}) {
        if (run.platform == "xcb" && display.isEmpty()) {
            std::printf("opengl   skipped: no test display (scripts/services starts one)\n");
            continue;
        }
        // Qt picks its platform plugin and graphics backend from the environment as an application
        // starts up, so the choice has to be in place before the child runs. The variables go into
        // a copy, which leaves the parent and the next run unaffected.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(run.platform));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        if (run.platform == "xcb") {
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
            environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        // Errors pass straight through, while standard output is collected and printed once the
        // child has ended.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(run.renderer)});
        // A child that fails or runs over ten minutes ends the bench, and its collected lines are
        // not printed.
        if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
            std::printf("%s run failed\n", run.renderer);
            return 1;
        }
        std::printf("%s", child.readAllStandardOutput().constData());
    }
    return 0;
}
