// Ten minutes of a live station whose title changes every 2 s, each new song with a new 600 by 600 cover: resident
// memory of a process running the whole store (decoder into a null sink, titles, album art, history, MPRIS on a
// private bus) after the first minute and at the end, against a process running the bare decoder on the same
// stream at the same time. The target is a growth of at most 5 MB over the nine minutes after the first.
//
//   soak [minutes]                          the benchmark (needs a sound server: scripts/services)
//   soak --store STREAM CATALOGUE BUS SECONDS   the store side, run by the benchmark
//   soak --peer STREAM SECONDS                  the bare decoder, run by the benchmark

#include "audio/StreamAudioEngine.h"
#include "store/RadioStore.h"
#include "platform/MprisService.h"
#include "support/DBusMock.h"
#include "support/MediaFiles.h"
#include "support/NullSink.h"
#include "support/ScriptedCatalogue.h"
#include "support/TempXdg.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <malloc.h>
#include <optional>

namespace {

using testsupport::TestHttpServer;

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Bytes handed out by malloc and not freed: what the process really holds, apart from what the allocator keeps.
double heapInUseMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Prints "first <MiB>" after the first minute (half the run when shorter) and "end <MiB> <counts>" at the end.
void measure(QGuiApplication &app, int seconds, const std::function<QString()> &counts)
{
    const int firstMs = std::min(60, seconds / 2) * 1000;
    QTimer::singleShot(firstMs, &app, [] {
        std::printf("first %.2f %.2f\n", residentMiB(), heapInUseMiB());
        std::fflush(stdout);
    });
    QTimer::singleShot(seconds * 1000, &app, [&app, counts] {
        std::printf("end %.2f %.2f %s\n", residentMiB(), heapInUseMiB(), qPrintable(counts()));
        std::fflush(stdout);
        app.exit(0);
    });
}

int runStore(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    testsupport::TempXdg xdg;
    const QUrl stream(QString::fromLocal8Bit(argv[2]));
    RadioStore::Environment environment;
    environment.catalogueURL = QUrl(QString::fromLocal8Bit(argv[3]));
    environment.mediaControls = platform::MprisService::factory(QString::fromLocal8Bit(argv[4]));
    RadioStore store(environment);
    int titles = 0;
    int covers = 0;
    QObject::connect(&store, &RadioStore::liveSongTitleChanged, [&] { titles += store.liveSongTitle() ? 1 : 0; });
    QObject::connect(
        &store, &RadioStore::currentArtworkChanged, [&] { covers += store.currentArtwork().isNull() ? 0 : 1; });
    RadioStation station;
    station.name = QStringLiteral("Soak FM");
    station.streamURL = stream.toString();
    store.play(station);
    measure(app, std::atoi(argv[5]), [&] {
        return QStringLiteral("title-updates=%1 covers-shown=%2 history=%3 state=%4")
            .arg(titles)
            .arg(covers)
            .arg(store.history().size())
            .arg(int(store.state().kind));
    });
    return app.exec();
}

int runPeer(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    StreamAudioEngine engine;
    int titles = 0;
    engine.onMetadata = [&](const QString &) { ++titles; };
    engine.onAnalysis = [](const QList<float> &, float, float, const QList<float> &) {};
    engine.start(QUrl(QString::fromLocal8Bit(argv[2])), 0.78f, true, QList<float>(7, 0.0f), 0.0f);
    measure(app, std::atoi(argv[3]), [&] { return QStringLiteral("blocks=%1").arg(titles); });
    return app.exec();
}

struct Figures
{
    std::optional<double> first;
    std::optional<double> end;
    double firstHeap = 0;
    double endHeap = 0;
    QString counts;
};

Figures read(QProcess &process)
{
    Figures figures;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "first") {
            figures.first = parts.value(1).toDouble();
            figures.firstHeap = parts.value(2).toDouble();
        } else if (parts.value(0) == "end") {
            figures.end = parts.value(1).toDouble();
            figures.endHeap = parts.value(2).toDouble();
            figures.counts = QString::fromUtf8(parts.mid(3).join(' '));
        }
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 6 && std::string(argv[1]) == "--store")
        return runStore(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--peer")
        return runPeer(argc, argv);

    QGuiApplication app(argc, argv);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int seconds = int(minutes * 60);
    if (!testsupport::NullSink::serverAvailable()) {
        std::fprintf(stderr, "no sound server: start scripts/services first\n");
        return 1;
    }
    testsupport::NullSink sink(QStringLiteral("qb_soak"));
    testsupport::PrivateBus bus;

    // 64 kbit/s MP3 in one-second blocks, sent in real time after a burst of four; the title changes every two.
    const QByteArray audio = testsupport::mp3Tone(4.0);
    TestHttpServer server;
    TestHttpServer::Response live = TestHttpServer::Response::icyStream(audio, 8000, [](qint64 block) {
        const qint64 song = block / 2;
        return QStringLiteral("Soak Artist %1 - Song number %1").arg(song).toUtf8();
    });
    live.source = [icy = live.source](qint64 offset) {
        QByteArray piece = icy(offset);
        for (int i = 1; offset == 0 && i < 4; ++i)
            piece += icy(offset);
        return piece;
    };
    live.chunkDelayMs = 1000;
    server.route(QStringLiteral("/soak.mp3"), live);
    testsupport::ScriptedCatalogue catalogue(600, true);

    const QString stream = server.url(QStringLiteral("/soak.mp3")).toString();
    QProcess store;
    QProcess peer;
    store.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--store"), stream, catalogue.baseURL().toString(), bus.address(), QString::number(seconds)});
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer"), stream, QString::number(seconds)});
    const int waitMs = (seconds + 30) * 1000;
    QTimer::singleShot(0, [&] {
        store.waitForFinished(waitMs);
        peer.waitForFinished(10000);
        app.exit(0);
    });
    app.exec();

    const Figures ours = read(store);
    const Figures bare = read(peer);
    if (!ours.first || !ours.end || !bare.first || !bare.end) {
        std::fprintf(stderr, "a side gave no figures:\n%s\n%s\n", store.readAllStandardError().constData(),
            peer.readAllStandardError().constData());
        return 1;
    }
    std::printf("%.1f min of a live 64 kbit/s MP3 stream, a new title every 2 s, each with a new 600x600 JPEG cover "
                "(%d catalogue searches)\n",
        minutes, catalogue.searches());
    const auto line = [](const char *who, const Figures &f) {
        std::printf("%s RSS %.1f MiB after the first minute, %.1f MiB at the end: growth %+.2f MiB; heap in use "
                    "%.1f -> %.1f MiB (%+.2f) (%s)\n",
            who, *f.first, *f.end, *f.end - *f.first, f.firstHeap, f.endHeap, f.endHeap - f.firstHeap,
            qPrintable(f.counts));
    };
    line("store (decoder, titles, album art, history, MPRIS):", ours);
    line("bare decoder on the same stream:                   ", bare);
    std::printf("store growth %+.2f MiB (target <= 5 MB); store growth less the bare decoder's: %+.2f MiB\n",
        *ours.end - *ours.first, (*ours.end - *ours.first) - (*bare.end - *bare.first));
    return 0;
}
