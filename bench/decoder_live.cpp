// A live MP3 stream played for 60 s into a PulseAudio null sink: CPU time and peak resident memory of a process
// running the decoder, against Debian's mpv (`mpv --no-video`) playing the same stream into the same sink, one
// after the other in the same run. Both run as child processes and are measured by their own accounting.
//
//   decoder_live [seconds]                 the benchmark (needs a sound server: scripts/services)
//   decoder_live --play URL SECONDS        the decoder side, run by the benchmark

#include "audio/StreamAudioEngine.h"
#include "support/NullSink.h"
#include "support/IcecastFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Usage
{
    double cpu = 0;
    double peakMiB = 0;
};

Usage runChild(const std::vector<std::string> &argv, int seconds)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 + double(usage.ru_stime.tv_sec)
            + double(usage.ru_stime.tv_usec) / 1e6,
        double(usage.ru_maxrss) / 1024.0};
}

int play(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StreamAudioEngine engine;
    bool playing = false;
    engine.onPlaying = [&] { playing = true; };
    engine.onFallbackNeeded = [&] {
        std::fprintf(stderr, "decoder asked for a fallback\n");
        app.exit(2);
    };
    engine.onFailed = [&](const QString &m) {
        std::fprintf(stderr, "decoder failed: %s\n", qPrintable(m));
        app.exit(3);
    };
    // The studio would smooth these; here they only have to arrive.
    engine.onAnalysis = [](const QList<float> &, float, float, const QList<float> &) {};
    std::signal(SIGTERM, [](int) { QCoreApplication::exit(0); });
    engine.start(QUrl(QString::fromLocal8Bit(argv[2])), 0.78f, true, {-12, -10, -2, 6.5f, 5, -9, -12}, 18.0f);
    QTimer::singleShot(std::atoi(argv[3]) * 1000 + 5000, &app, [&] { app.exit(playing ? 0 : 4); });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--play")
        return play(argc, argv);

    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (!testsupport::NullSink::serverAvailable()) {
        std::fprintf(stderr, "no sound server: start scripts/services first\n");
        return 1;
    }
    testsupport::NullSink sink(QStringLiteral("qb_decoder_live"));

    // A live Icecast mount fed in real time by ffmpeg (128 kbit/s MP3 tone), as a station would send it.
    testsupport::IcecastServer icecast;
    if (!icecast.start()
        || !icecast.startSource({QStringLiteral("/live.mp3"), testsupport::IcecastServer::Codec::Mp3, "Song 0"})) {
        std::fprintf(stderr, "icecast: %s\n", icecast.errorString().toUtf8().constData());
        return 1;
    }
    const std::string url = icecast.url(QStringLiteral("/live.mp3")).toString().toStdString();

    const Usage ours = runChild(
        {QCoreApplication::applicationFilePath().toStdString(), "--play", url, std::to_string(seconds)}, seconds);
    const Usage mpv = runChild({"mpv", "--no-video", "--no-config", "--really-quiet", "--ao=pulse", url}, seconds);
    std::printf("%d s of a live 128 kbit/s MP3 Icecast mount into a null sink\n", seconds);
    std::printf(
        "decoder (EQ vintageAM, drive 18 %%, analysis): %.2f CPU s, peak RSS %.1f MiB\n", ours.cpu, ours.peakMiB);
    std::printf("mpv --no-video:                                %.2f CPU s, peak RSS %.1f MiB\n", mpv.cpu, mpv.peakMiB);
    std::printf("CPU ratio ours / mpv: %.2f (target <= 1.0); memory ratio %.2f\n", ours.cpu / mpv.cpu,
        ours.peakMiB / mpv.peakMiB);
    return 0;
}
