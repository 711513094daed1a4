// The drawn tuner at the window's tuner size (780 x 680: a 732-point column) on the test display under OpenGL
// (llvmpipe with LP_NUM_THREADS=0, so rasterising stays on the render thread), on the real clock at its frame cap.
// A: connecting with the roulette sweep, every face; B: playing, the faces with motion of their own (lo-fi, punk,
// reggae). Rounds interleave walnut and the face; each run warms up, then counts frames drawn and the GUI and
// render threads' CPU (/proc/self/task/<tid>/stat), with the process CPU as a check. Printed: the median over the
// rounds of each face's CPU per frame against walnut's connecting run beside it, at one and two device pixels per
// point (target: at most 1.5), and the frames each face draws paused (target: none).
//
//   tuner_faces [--seconds S] [--warmup S] [--rounds N]   (defaults 10, 2 and 3)

#include "platform/ResourceBundle.h"
#include "shell/theme/BrassaFonts.h"
#include "tuner/TunerView.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(Quillbrassa_TunerPlugin)

namespace {

// The tuner's place in a 780 x 680 window: the column less the margins, at its aspect plus the mascots' band.
const QSize tunerSize(732, 411);
const QStringList faces = {QStringLiteral("neon"), QStringLiteral("kawaii"), QStringLiteral("lofi"),
    QStringLiteral("punk"), QStringLiteral("reggae")};
const QStringList movingFaces = {QStringLiteral("lofi"), QStringLiteral("punk"), QStringLiteral("reggae")};

struct Options
{
    double seconds = 10;
    double warmup = 2;
    int rounds = 3;
};

Options options(const QStringList &arguments)
{
    Options parsed;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--seconds"))
            parsed.seconds = arguments[i + 1].toDouble();
        else if (arguments[i] == QLatin1String("--warmup"))
            parsed.warmup = arguments[i + 1].toDouble();
        else if (arguments[i] == QLatin1String("--rounds"))
            parsed.rounds = arguments[i + 1].toInt();
    }
    return parsed;
}

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A thread's user and system time in seconds, from its stat line (fields 14 and 15, after the name's parenthesis).
double threadSeconds(qint64 tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The scene graph's render thread, or none when the window renders on the GUI thread.
qint64 renderThread()
{
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "QSGRenderThread")
            return task.toLongLong();
    }
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop for a while without spinning it: its own wake-ups would count as the tuner's.
void spin(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

struct Run
{
    int frames = 0;
    double threadsCpu = 0;
    double processCpu = 0;

    double perFrame() const { return frames > 0 ? threadsCpu / frames : 0; }
};

class Bench
{
public:
    Bench()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData("import Quillbrassa.Tuner\nTunerView {}\n", QUrl());
        m_tuner.reset(qobject_cast<TunerView *>(component.create()));
        if (!m_tuner) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return;
        }
        m_window.setColor(Qt::black);
        m_window.resize(tunerSize);
        m_tuner->setParentItem(m_window.contentItem());
        m_tuner->setSize(tunerSize);
        QObject::connect(&m_window, &QQuickWindow::frameSwapped, &m_window, [this] { ++m_frames; });
        m_window.show();
        spin(1);
    }

    bool ready() const { return bool(m_tuner); }

    void connectingWithSweep(const QString &theme)
    {
        m_tuner->setTheme(theme);
        m_tuner->setReduceMotion(false);
        m_tuner->setHasStation(false);
        m_tuner->setPlaybackState(RadioPlaybackState::connecting());
        m_tuner->setRouletteScanning(true);
    }

    void playing(const QString &theme)
    {
        m_tuner->setTheme(theme);
        m_tuner->setReduceMotion(false);
        m_tuner->setRouletteScanning(false);
        m_tuner->setPlaybackState(RadioPlaybackState::playing());
    }

    void paused(const QString &theme)
    {
        m_tuner->setTheme(theme);
        m_tuner->setRouletteScanning(false);
        m_tuner->setPlaybackState(RadioPlaybackState::paused());
    }

    Run measure(const Options &options)
    {
        spin(options.warmup);
        const qint64 gui = getpid();
        const qint64 render = renderThread();
        const auto threads = [&] { return threadSeconds(gui) + (render ? threadSeconds(render) : 0); };
        const double threadsBefore = threads();
        const double processBefore = processSeconds();
        m_frames = 0;
        spin(options.seconds);
        return {m_frames, threads() - threadsBefore, processSeconds() - processBefore};
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<TunerView> m_tuner;
    int m_frames = 0;
};

void print(const char *scenario, const QString &face, const std::vector<double> &ratios, const Run &last)
{
    std::printf("  %-28s %-7s %5.2fx walnut per frame   (last round: %d frames, %.1f ms/frame threads, "
                "%.2f s process)\n",
        scenario, qPrintable(face), median(ratios), last.frames, last.perFrame() * 1000, last.processCpu);
}

int runChild(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const Options opts = options(application.arguments());
    resourceBundle::setSearchRoots({QCoreApplication::applicationDirPath() + QStringLiteral("/../resources")});
    if (BrassaFonts::load(resourceBundle::folder(QStringLiteral("fonts"))) == 0)
        std::fprintf(stderr, "the bundle's fonts are missing: faces draw in the machine's fonts\n");
    Bench bench;
    if (!bench.ready())
        return 1;
    std::printf("DPR %s (render thread: %s)\n", qgetenv("QT_SCALE_FACTOR").constData(),
        renderThread() ? "yes" : "none, GUI thread renders");

    for (const QString &face : faces) {
        std::vector<double> sweep;
        std::vector<double> moving;
        Run lastSweep;
        Run lastMoving;
        for (int round = 0; round < opts.rounds; ++round) {
            bench.connectingWithSweep(QStringLiteral("walnut"));
            const Run walnut = bench.measure(opts);
            bench.connectingWithSweep(face);
            lastSweep = bench.measure(opts);
            if (walnut.perFrame() > 0)
                sweep.push_back(lastSweep.perFrame() / walnut.perFrame());
            if (movingFaces.contains(face)) {
                bench.playing(face);
                lastMoving = bench.measure(opts);
                if (walnut.perFrame() > 0)
                    moving.push_back(lastMoving.perFrame() / walnut.perFrame());
            }
        }
        print("A connecting, roulette sweep", face, sweep, lastSweep);
        if (movingFaces.contains(face))
            print("B playing", face, moving, lastMoving);
    }
    std::printf("  paused, frames in %.0f s:", opts.seconds);
    for (const QString &face : QStringList {QStringLiteral("walnut")} + faces) {
        bench.paused(face);
        std::printf(" %s %d", qPrintable(face), bench.measure(opts).frames);
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);

    QCoreApplication application(argc, argv);
    const QByteArray display = qgetenv("QB_TEST_DISPLAY");
    if (display.isEmpty()) {
        std::printf("tuner faces: no test display (scripts/services starts one)\n");
        return 1;
    }
    const Options opts = options(application.arguments());
    std::printf("tuner faces at %dx%d, OpenGL on llvmpipe, %d rounds of %.0f s after %.0f s warm-up (target: at "
                "most 1.5x walnut per frame; paused, no frames)\n",
        tunerSize.width(), tunerSize.height(), opts.rounds, opts.seconds, opts.warmup);
    std::fflush(stdout);
    for (const char *ratio : {"1", "2"}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        environment.insert(QStringLiteral("LP_NUM_THREADS"), QStringLiteral("0"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(ratio));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            QStringList {QStringLiteral("--child")} + application.arguments().mid(1));
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("DPR %s run failed\n", ratio);
            return 1;
        }
    }
    return 0;
}
