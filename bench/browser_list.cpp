// The station browser over the 10,000-station library, at 920 × 820 under the test display (OpenGL, llvmpipe),
// against a plain ListView of 10,000 one-line Text rows parsed from the same Stations.json with QJsonDocument:
//  1. first frame: from starting the child process to the first frame that shows rows;
//  2. scrolling top to bottom, half a viewport per rendered frame: GUI-thread CPU per frame (median and p95),
//     without logos and with a distinct loopback logo per row;
//  3. resident memory after the first 500 rows went by with their 256 × 256 logos loaded, against no logos, and
//     what the next 500 rows add.
// Every case runs in child processes of its own; the rounds interleave the cases.

#include "WindowBench.h"
#include "StationLibraryFixture.h"
#include "shell/app/QuillbrassaApp.h"
#include "support/DBusMock.h"
#include "support/DirectoryFixture.h"
#include "support/FakeReduceMotion.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringListModel>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace benchchild;

constexpr int stationCount = 10'000;
const QSize windowSize(920, 820);

// The library as a child writes it: the fixture with every favicon a distinct address on the logo host, or none.
void writeLibrary(const QString &folder, const testsupport::TestHttpServer *logos)
{
    QList<RadioStation> stations = benchfixture::stationLibrary(stationCount);
    for (int i = 0; i < stations.size(); ++i)
        stations[i].faviconURL = logos ? logos->url(QStringLiteral("/logo/%1.png").arg(i)).toString() : QString();
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/Stations.json"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the library");
    file.write(QJsonDocument(benchfixture::toJson(stations)).toJson(QJsonDocument::Compact));
}

// The app or the plain list in one window, ready to measure.
class Subject
{
public:
    Subject(const QString &kind, const testsupport::TestHttpServer *logos)
        : m_kind(kind)
    {
        writeLibrary(m_xdg.appDataDir(), logos);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        if (kind == u"plain")
            startPlain();
        else
            startApp();
        QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [this] { ++m_frames; });
    }

    ~Subject()
    {
        m_app.reset();
        m_engine.reset();
    }

    QQuickWindow *window() const { return m_window; }
    QQuickItem *list() const { return m_list; }

    // Waits until the list is built and a frame showing its rows went to the screen.
    void waitForRows()
    {
        spinUntil([&] {
            if (!m_list)
                m_list = findList();
            return m_list && m_list->property("count").toInt() == stationCount && rowsBuilt() && m_frames > 0;
        });
        const int seen = m_frames;
        spinUntil([&] { return m_frames > seen; });
    }

    // Moves the list to `y` and waits for the frame that shows it; the GUI thread's CPU time it took.
    double scrollTo(qreal y) { return benchwindow::scrollTo(m_window, m_list, m_frames, y).cpuMs; }

    qreal endY() const { return benchwindow::endY(m_list); }
    qreal startY() const { return benchwindow::startY(m_list); }

    // Whether every thumbnail in sight shows its picture.
    bool logosShown() const { return benchwindow::thumbnailsSettled(m_list, QStringLiteral("rowThumbnail")); }

private:
    void startApp()
    {
        m_app = benchwindow::offlineApp();
        m_window = m_app->mainWindow();
        m_window->resize(windowSize);
    }

    void startPlain()
    {
        QFile file(m_xdg.appDataDir() + QStringLiteral("/Stations.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the library");
        QStringList names;
        for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array())
            names.append(value.toObject().value(QStringLiteral("name")).toString());
        m_names.setStringList(names);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->rootContext()->setContextProperty(QStringLiteral("stationNames"), &m_names);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\n"
                          "import QtQuick.Window\n"
                          "Window {\n"
                          "    width: 920; height: 820; visible: true; color: '#17120f'\n"
                          "    ListView {\n"
                          "        objectName: 'plainList'\n"
                          "        anchors.fill: parent\n"
                          "        model: stationNames\n"
                          "        delegate: Text { required property string display; text: display;"
                          " color: 'white'; font.pixelSize: 14; height: 24 }\n"
                          "    }\n"
                          "}\n",
            QUrl(QStringLiteral("qrc:/bench/Plain.qml")));
        m_window = qobject_cast<QQuickWindow *>(component.create());
        if (!m_window)
            qFatal("plain list: %s", qPrintable(component.errorString()));
    }

    QQuickItem *findList() const
    {
        return m_window->findChild<QQuickItem *>(
            m_kind == u"plain" ? QStringLiteral("plainList") : QStringLiteral("savedList"));
    }

    bool rowsBuilt() const { return benchwindow::rowsBuilt(m_list); }

    QString m_kind;
    testsupport::TempXdg m_xdg;
    testsupport::PrivateBus m_bus;
    std::unique_ptr<QuillbrassaApp> m_app;
    std::unique_ptr<QQmlEngine> m_engine;
    QStringListModel m_names;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_list = nullptr;
    int m_frames = 0;
};

std::unique_ptr<testsupport::TestHttpServer> logoHost(bool wanted)
{
    if (!wanted)
        return nullptr;
    auto host = std::make_unique<testsupport::TestHttpServer>();
    const QByteArray png = logoPng();
    host->setHandler([png](const testsupport::TestHttpServer::Request &) {
        return testsupport::TestHttpServer::Response::ok(png, "image/png");
    });
    return host;
}

// Child: shows the window and says so at its first frame with rows.
int firstFrame(const QString &kind)
{
    Subject subject(kind, nullptr);
    subject.waitForRows();
    std::printf("ready\n");
    std::fflush(stdout);
    return 0;
}

// Child: scrolls from top to bottom half a viewport per frame; prints the median and p95 of the GUI thread's CPU
// time per frame and the number of frames.
int scroll(const QString &kind, bool logos)
{
    const std::unique_ptr<testsupport::TestHttpServer> host = logoHost(logos);
    Subject subject(kind, host.get());
    subject.waitForRows();
    std::vector<double> frames;
    const qreal step = subject.list()->height() / 2;
    for (qreal y = subject.startY() + step; y < subject.endY() + step; y += step)
        frames.push_back(subject.scrollTo(std::min(y, subject.endY())));
    std::printf("%.4f %.4f %zu\n", median(frames), percentile(frames, 0.95), frames.size());
    return 0;
}

// Child: lets the first 500 rows go by a row at a time, each screenful waiting for its logos, then the next 500;
// prints the resident memory after each (KiB).
int memory(bool logos)
{
    const std::unique_ptr<testsupport::TestHttpServer> host = logoHost(logos);
    Subject subject(QStringLiteral("app"), host.get());
    subject.waitForRows();
    QQuickItem *list = subject.list();
    const auto passRows = [&](int from, int to) {
        for (int row = from; row < to; row += 3) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0 /* Beginning */));
            subject.window()->update();
            spinUntil([&] { return subject.logosShown(); });
        }
        QCoreApplication::processEvents();
    };
    passRows(0, 500);
    const qint64 first = residentKiB();
    passRows(500, 1000);
    const qint64 second = residentKiB();
    std::printf("%lld %lld\n", first, second);
    return 0;
}

int runChild(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QByteArray mode = argv[2];
    const QString kind = QString::fromLatin1(argv[3]);
    if (mode == "first-frame")
        return firstFrame(kind);
    if (mode == "scroll")
        return scroll(kind, argc > 4 && QByteArray(argv[4]) == "logos");
    if (mode == "memory")
        return memory(kind == u"logos");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);

    QCoreApplication application(argc, argv);
    const int rounds = roundsOnTestDisplay("browser_list", 5);
    if (rounds == 0)
        return 0;
    std::printf("browser_list: %d stations at %dx%d on the test display (OpenGL), %d interleaved rounds, medians\n",
        stationCount, windowSize.width(), windowSize.height(), rounds);

    std::vector<double> firstApp, firstPlain;
    std::vector<double> scrollMedian[3], scrollP95[3];
    std::vector<double> memoryNone, memoryLogos, memoryNext;
    size_t scrollFrames[3] = {};
    const QStringList scrolls[3] = {{"scroll", "plain"}, {"scroll", "app"}, {"scroll", "app", "logos"}};
    for (int round = 0; round < rounds; ++round) {
        firstPlain.push_back(runOne({QStringLiteral("first-frame"), QStringLiteral("plain")}).msToFirstLine);
        firstApp.push_back(runOne({QStringLiteral("first-frame"), QStringLiteral("app")}).msToFirstLine);
        for (int i = 0; i < 3; ++i) {
            const QList<QByteArray> figures = runOne(scrolls[i]).output.trimmed().split(' ');
            scrollMedian[i].push_back(figures.value(0).toDouble());
            scrollP95[i].push_back(figures.value(1).toDouble());
            scrollFrames[i] = size_t(figures.value(2).toLongLong());
        }
        const QList<QByteArray> none
            = runOne({QStringLiteral("memory"), QStringLiteral("none")}).output.trimmed().split(' ');
        const QList<QByteArray> logos
            = runOne({QStringLiteral("memory"), QStringLiteral("logos")}).output.trimmed().split(' ');
        memoryNone.push_back(none.value(0).toDouble());
        memoryLogos.push_back(logos.value(0).toDouble());
        memoryNext.push_back(logos.value(1).toDouble() - logos.value(0).toDouble());
    }

    const double first = median(firstApp) / median(firstPlain);
    std::printf("  first frame      browser %8.1f ms   plain ListView %8.1f ms   ratio %5.2f (target: at most 3)\n",
        median(firstApp), median(firstPlain), first);
    const char *names[3] = {"plain ListView", "browser", "browser, logos"};
    for (int i = 0; i < 3; ++i) {
        std::printf("  scroll %-15s GUI thread per frame: median %6.3f ms  p95 %6.3f ms  (%zu frames)\n", names[i],
            median(scrollMedian[i]), median(scrollP95[i]), scrollFrames[i]);
    }
    std::printf("  scroll ratios    browser/plain median %5.2f  p95 %5.2f (target: at most 3); "
                "logos/no logos median %5.2f  p95 %5.2f (target: at most 1.5)\n",
        median(scrollMedian[1]) / median(scrollMedian[0]), median(scrollP95[1]) / median(scrollP95[0]),
        median(scrollMedian[2]) / median(scrollMedian[1]), median(scrollP95[2]) / median(scrollP95[1]));
    std::printf("  memory           500 rows with logos %7.1f MiB  without %7.1f MiB  ratio %5.3f (target: at most "
                "1.25); the next 500 rows add %5.2f MiB (cache bound 8 MiB)\n",
        median(memoryLogos) / 1024, median(memoryNone) / 1024, median(memoryLogos) / median(memoryNone),
        median(memoryNext) / 1024);
    return 0;
}
