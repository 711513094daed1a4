// The Discovered tab over 10,000 saved songs with a distinct loopback picture each, at 920 × 820 under the test
// display (OpenGL, llvmpipe), in one run against peers measured alongside:
//  1. tab chip to first frame: from switching to the tab to the first frame that shows rows, against 10 songs;
//  2. scrolling top to bottom, half a viewport per rendered frame: mean wall time per frame, against the saved
//     stations tab over 10,000 stations with a loopback logo each;
//  3. resident memory after every row went by a screenful at a time, each waiting for its pictures, against after
//     the first screenful.
// Every case runs in child processes of its own; the rounds interleave the cases.

#include "WindowBench.h"
#include "StationLibraryFixture.h"
#include "browsers/BrowserTab.h"
#include "services/DiscoveredTrack.h"
#include "shell/app/QuillbrassaApp.h"
#include "support/DBusMock.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>
#include <memory>

namespace {

using namespace benchchild;

constexpr int manySongs = 10'000;
const QSize windowSize(920, 820);

void writeFile(const QString &folder, const QString &name, const QJsonArray &entries)
{
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

// The saved songs (or, for the stations peer, the library) as a child writes them, each with its own picture.
void writeState(const QString &folder, const QString &kind, const testsupport::TestHttpServer &pictures)
{
    if (kind == u"stations") {
        QList<RadioStation> stations = benchfixture::stationLibrary(manySongs);
        for (int i = 0; i < stations.size(); ++i)
            stations[i].faviconURL = pictures.url(QStringLiteral("/logo/%1.png").arg(i)).toString();
        writeFile(folder, QStringLiteral("Stations.json"), benchfixture::toJson(stations));
        return;
    }
    const int count = kind == u"few" ? 10 : manySongs;
    QJsonArray songs;
    for (int i = 0; i < count; ++i) {
        DiscoveredTrack track;
        track.title = QStringLiteral("Song %1").arg(i);
        track.artist = QStringLiteral("Artist %1").arg(i % 97);
        track.stationName = QStringLiteral("Station %1").arg(i % 31);
        track.artworkURL = pictures.url(QStringLiteral("/art/%1.png").arg(i)).toString();
        songs.append(track.toJson());
    }
    writeFile(folder, QStringLiteral("DiscoveredTracks.json"), songs);
}

// The app with its window shown on the saved stations, ready to switch tabs and measure.
class Subject
{
public:
    explicit Subject(const QString &kind)
        : m_kind(kind)
    {
        const QByteArray png = logoPng();
        m_pictures.setHandler([png](const testsupport::TestHttpServer::Request &) {
            return testsupport::TestHttpServer::Response::ok(png, "image/png");
        });
        writeState(m_xdg.appDataDir(), kind, m_pictures);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        m_app = benchwindow::offlineApp();
        m_window = m_app->mainWindow();
        m_window->resize(windowSize);
        QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [this] { ++m_frames; });
        spinUntil([&] { return m_frames > 0; });
    }

    ~Subject() { m_app.reset(); }

    QQuickWindow *window() const { return m_window; }
    QQuickItem *list() const { return m_list; }

    // Shows the list of the subject (the Discovered tab for songs) and waits for a frame with its rows; the
    // milliseconds from the switch to that frame.
    double showList()
    {
        QElapsedTimer timer;
        timer.start();
        const bool songs = m_kind != u"stations";
        if (songs)
            m_window->findChild<QQuickItem *>(QStringLiteral("mainView"))->setProperty("activeTab", int(BrowserTab::Discovery));
        const QString name = songs ? QStringLiteral("discoveryList") : QStringLiteral("savedList");
        spinUntil([&] {
            m_list = m_window->findChild<QQuickItem *>(name);
            return m_list && m_list->property("count").toInt() > 0 && rowsBuilt();
        });
        const int seen = m_frames;
        spinUntil([&] { return m_frames > seen; });
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // Moves the list to `y` and waits for the frame that shows it; the milliseconds it took.
    double scrollTo(qreal y) { return benchwindow::scrollTo(m_window, m_list, m_frames, y).wallMs; }

    qreal startY() const { return benchwindow::startY(m_list); }
    qreal endY() const { return benchwindow::endY(m_list); }

    // Whether every thumbnail in sight has its picture or gave up on it.
    bool picturesShown() const { return benchwindow::thumbnailsSettled(m_list, QStringLiteral("songThumbnail")); }

private:
    bool rowsBuilt() const { return benchwindow::rowsBuilt(m_list); }

    QString m_kind;
    testsupport::TestHttpServer m_pictures;
    testsupport::TempXdg m_xdg;
    testsupport::PrivateBus m_bus;
    std::unique_ptr<QuillbrassaApp> m_app;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_list = nullptr;
    int m_frames = 0;
};

// Child: the milliseconds from the tab switch to its first frame with rows.
int firstFrame(const QString &kind)
{
    Subject subject(kind);
    std::printf("%.3f\n", subject.showList());
    return 0;
}

// Child: scrolls from top to bottom half a viewport per frame; prints the mean milliseconds per frame and the
// number of frames.
int scroll(const QString &kind)
{
    Subject subject(kind);
    subject.showList();
    std::vector<double> frames;
    const qreal step = subject.list()->height() / 2;
    for (qreal y = subject.startY() + step; y < subject.endY() + step; y += step)
        frames.push_back(subject.scrollTo(std::min(y, subject.endY())));
    double sum = 0;
    for (const double frame : frames)
        sum += frame;
    std::printf("%.4f %zu\n", sum / double(frames.size()), frames.size());
    return 0;
}

// Child: the resident memory (KiB) once the first screenful shows its pictures, then after every row went by a
// screenful at a time, each waiting for its pictures.
int memory()
{
    Subject subject(QStringLiteral("many"));
    subject.showList();
    QQuickItem *list = subject.list();
    spinUntil([&] { return subject.picturesShown(); });
    QCoreApplication::processEvents();
    const qint64 first = residentKiB();
    const qreal step = list->height();
    for (qreal y = subject.startY() + step; y < subject.endY() + step; y += step) {
        subject.scrollTo(std::min(y, subject.endY()));
        spinUntil([&] { return subject.picturesShown(); });
    }
    QCoreApplication::processEvents();
    std::printf("%lld %lld\n", first, residentKiB());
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
        return scroll(kind);
    if (mode == "memory")
        return memory();
    return 2;
}

QList<QByteArray> figures(const QStringList &arguments)
{
    return runOne(arguments).output.trimmed().split(' ');
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);

    QCoreApplication application(argc, argv);
    const int rounds = roundsOnTestDisplay("saved_songs_list", 3);
    if (rounds == 0)
        return 0;
    std::printf("saved_songs_list: %d saved songs at %dx%d on the test display (OpenGL), %d interleaved rounds, "
                "medians\n",
        manySongs, windowSize.width(), windowSize.height(), rounds);

    std::vector<double> firstMany, firstFew, scrollSongs, scrollStations, memoryFirst, memoryAll;
    size_t songFrames = 0, stationFrames = 0;
    for (int round = 0; round < rounds; ++round) {
        firstFew.push_back(figures({QStringLiteral("first-frame"), QStringLiteral("few")}).value(0).toDouble());
        firstMany.push_back(figures({QStringLiteral("first-frame"), QStringLiteral("many")}).value(0).toDouble());
        const QList<QByteArray> songs = figures({QStringLiteral("scroll"), QStringLiteral("many")});
        scrollSongs.push_back(songs.value(0).toDouble());
        songFrames = size_t(songs.value(1).toLongLong());
        const QList<QByteArray> stations = figures({QStringLiteral("scroll"), QStringLiteral("stations")});
        scrollStations.push_back(stations.value(0).toDouble());
        stationFrames = size_t(stations.value(1).toLongLong());
        const QList<QByteArray> rss = figures({QStringLiteral("memory"), QStringLiteral("many")});
        memoryFirst.push_back(rss.value(0).toDouble());
        memoryAll.push_back(rss.value(1).toDouble());
    }

    std::printf("  tab to first frame  %d songs %8.1f ms   10 songs %8.1f ms   ratio %5.2f (target: at most 2)\n",
        manySongs, median(firstMany), median(firstFew), median(firstMany) / median(firstFew));
    std::printf("  scroll, mean frame  songs %6.3f ms (%zu frames)   saved stations %6.3f ms (%zu frames)   ratio %5.2f "
                "(target: at most 1.5)\n",
        median(scrollSongs), songFrames, median(scrollStations), stationFrames,
        median(scrollSongs) / median(scrollStations));
    std::printf("  memory              after every row %7.1f MiB   after the first screen %7.1f MiB   ratio %5.3f "
                "(target: at most 1.2)\n",
        median(memoryAll) / 1024, median(memoryFirst) / 1024, median(memoryAll) / median(memoryFirst));
    return 0;
}
