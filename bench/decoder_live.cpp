// What playing a live station costs, against the peers measured in the same run on the same Icecast server and
// the same PulseAudio null sink:
//
//  1. CPU and peak resident memory over `seconds` of a live 128 kbit/s MP3 mount, in interleaved rounds: the own
//     decoder without analysis demand (nobody shows the visualizer) and with it (the visualizer's case), a bare
//     GStreamer playbin (C API, pulsesink) and mpv. Each player is a child process measured by its own
//     accounting; the decoder's time is also broken down per thread (/proc/<pid>/task).
//  2. Time from the play command (the child's start) to the first audible sample on the sink's monitor, recorded
//     from before the command: the MP3 mount on the own decoder and the Ogg/Opus mount on the system stream
//     player, each against playbin and mpv on the same mount.
//
//   decoder_live [seconds [rounds [cpu|start]]]   the benchmark, both parts or one (needs scripts/services)
//   decoder_live --decoder URL DEMAND        the own decoder (DEMAND 1: analysis wanted), until SIGTERM
//   decoder_live --system URL                the system stream player, until SIGTERM
//   decoder_live --playbin URL               a bare playbin, until SIGTERM

#include "audio/StreamAudioEngine.h"
#include "platform/GstStreamPlayer.h"
#include "support/IcecastFixture.h"
#include "support/MonitorProbe.h"
#include "support/NullSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gst/gst.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// ---- The children ----

void quitOnTerm()
{
    std::signal(SIGTERM, [](int) { QCoreApplication::exit(0); });
}

int playDecoder(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StreamAudioEngine engine;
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
    engine.setAnalysisWanted(std::string(argv[3]) == "1");
    quitOnTerm();
    engine.start(QUrl(QString::fromLocal8Bit(argv[2])), 0.78f, true, {-12, -10, -2, 6.5f, 5, -9, -12}, 18.0f);
    return app.exec();
}

int playSystem(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    platform::GstStreamPlayer player;
    QObject::connect(&player, &SystemStreamPlayer::itemFailed, &app, [&](const QString &text) {
        std::fprintf(stderr, "system player failed: %s\n", qPrintable(text));
        app.exit(2);
    });
    quitOnTerm();
    player.start(QUrl(QString::fromLocal8Bit(argv[2])), 0.78f, 0.0);
    return app.exec();
}

GMainLoop *playbinLoop = nullptr;

// The usual recipe: play, hold paused while the queue refills.
gboolean onPlaybinMessage(GstBus *, GstMessage *message, gpointer pipeline)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        gst_element_set_state(GST_ELEMENT(pipeline), percent < 100 ? GST_STATE_PAUSED : GST_STATE_PLAYING);
        break;
    }
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
        std::fprintf(stderr, "playbin stopped\n");
        g_main_loop_quit(playbinLoop);
        break;
    default:
        break;
    }
    return TRUE;
}

int playPlaybin(char **argv)
{
    gst_init(nullptr, nullptr);
    GstElement *pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("pulsesink", nullptr);
    guint flags = 0;
    g_object_get(pipeline, "flags", &flags, nullptr);
    g_object_set(
        pipeline, "uri", argv[2], "audio-sink", sink, "flags", (flags & ~guint(0x5)) | 0x10, "volume", 0.78, nullptr);
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_add_watch(bus, onPlaybinMessage, pipeline);
    playbinLoop = g_main_loop_new(nullptr, FALSE);
    std::signal(SIGTERM, [](int) { g_main_loop_quit(playbinLoop); });
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    g_main_loop_run(playbinLoop);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return 0;
}

// ---- The benchmark ----

struct Usage
{
    double cpu = 0; // whole run, by the child's own accounting
    double steadyCpu = 0; // from 5 s in to the end: without the start-up
    double peakMiB = 0; // VmHWM just before the end
    std::map<std::string, double> threads; // CPU seconds by thread name, whole run
    std::map<std::string, double> wakeups; // voluntary context switches by thread name, whole run
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU seconds (and, when asked, voluntary context switches: the times the thread went to sleep) by thread name.
std::map<std::string, double> threadTimes(pid_t pid, std::map<std::string, double> *wakeups = nullptr)
{
    std::map<std::string, double> times;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/stat"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        const std::string name = line.mid(open + 1, close - open - 1).toStdString();
        times[name] += (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick;
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (wakeups && status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &entry : status.readAll().split('\n')) {
                if (entry.startsWith("voluntary_ctxt_switches:"))
                    (*wakeups)[name] += entry.mid(24).trimmed().toDouble();
            }
        }
    }
    return times;
}

// The child's own peak (fork would count the parent's pages in its rusage).
double peakResidentMiB(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double total(const std::map<std::string, double> &threads)
{
    double sum = 0;
    for (const auto &[name, seconds] : threads)
        sum += seconds;
    return sum;
}

pid_t spawn(const std::vector<std::string> &argv)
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
    return pid;
}

Usage reap(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    Usage result;
    result.cpu = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 + double(usage.ru_stime.tv_sec)
        + double(usage.ru_stime.tv_usec) / 1e6;
    return result;
}

Usage runFor(const std::vector<std::string> &argv, int seconds)
{
    const pid_t pid = spawn(argv);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double early = total(threadTimes(pid));
    std::this_thread::sleep_for(std::chrono::seconds(seconds - 5));
    std::map<std::string, double> wakeups;
    const auto threads = threadTimes(pid, &wakeups);
    const double peak = peakResidentMiB(pid);
    Usage usage = reap(pid);
    usage.peakMiB = peak;
    usage.threads = threads;
    usage.wakeups = wakeups;
    usage.steadyCpu = total(threads) - early;
    return usage;
}

// Seconds from the start of the child to the first sound on the monitor; negative when none came in 30 s.
double timeToSound(const std::vector<std::string> &argv, testsupport::MonitorProbe &monitor)
{
    // Starts from silence: what an earlier player left in the sink has played out.
    while (const auto last = monitor.lastLoud()) {
        if (Clock::now() - *last > std::chrono::milliseconds(500))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto start = Clock::now();
    const pid_t pid = spawn(argv);
    std::optional<Clock::time_point> heard;
    while (!(heard = monitor.firstLoud(start)) && Clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reap(pid);
    return heard ? std::chrono::duration<double>(*heard - start).count() : -1.0;
}

struct Player
{
    const char *label;
    std::vector<std::string> argv;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--decoder")
        return playDecoder(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--system")
        return playSystem(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--playbin")
        return playPlaybin(argv);

    QCoreApplication app(argc, argv);
    const int seconds = std::max(10, argc > 1 ? std::atoi(argv[1]) : 60);
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    const std::string part = argc > 3 ? argv[3] : "";
    if (!testsupport::NullSink::serverAvailable()) {
        std::fprintf(stderr, "no sound server: start scripts/services first\n");
        return 1;
    }
    testsupport::NullSink sink(QStringLiteral("qb_decoder_live"));

    // Live Icecast mounts fed in real time by ffmpeg, as a station would send them.
    testsupport::IcecastServer icecast;
    using Codec = testsupport::IcecastServer::Codec;
    if (!icecast.start() || !icecast.startSource({QStringLiteral("/live.mp3"), Codec::Mp3, "Song 0"})
        || !icecast.startSource({QStringLiteral("/live.opus"), Codec::Opus, "Song 0"})
        || !icecast.startSource({QStringLiteral("/live.flac"), Codec::Flac, "Song 0"})) {
        std::fprintf(stderr, "icecast: %s\n", icecast.errorString().toUtf8().constData());
        return 1;
    }
    const std::string mp3 = icecast.url(QStringLiteral("/live.mp3")).toString().toStdString();
    const std::string opus = icecast.url(QStringLiteral("/live.opus")).toString().toStdString();
    const std::string flac = icecast.url(QStringLiteral("/live.flac")).toString().toStdString();
    // A live HLS stream: ffmpeg keeps a playlist of six 2-second AAC segments up to date under the web root.
    QDir(icecast.webRoot()).mkpath(QStringLiteral("hls"));
    QProcess hlsWriter;
    // Goes with the benchmark, also when that is killed.
    hlsWriter.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    hlsWriter.start(QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-re"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-ac"), QStringLiteral("2"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("96k"),
            QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"), QStringLiteral("2"),
            QStringLiteral("-hls_list_size"), QStringLiteral("6"), QStringLiteral("-hls_flags"),
            QStringLiteral("delete_segments"), icecast.webRoot() + QStringLiteral("/hls/live.m3u8")});
    const std::string hls = icecast.url(QStringLiteral("/hls/live.m3u8")).toString().toStdString();
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const auto mpv = [](const std::string &url) {
        return std::vector<std::string> {"mpv", "--no-video", "--no-config", "--really-quiet", "--ao=pulse", url};
    };

    std::printf("decoder_live: load before the run: ");
    std::fflush(stdout);
    (void)std::system("uptime");

    // 1. CPU and memory.
    if (part != "start") {
        const std::vector<Player> players {
            {"decoder, no analysis demand", {self, "--decoder", mp3, "0"}},
            {"decoder, analysis demand", {self, "--decoder", mp3, "1"}},
            {"bare playbin", {self, "--playbin", mp3}},
            {"mpv --no-video", mpv(mp3)},
        };
        std::vector<std::vector<Usage>> usage(players.size());
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t p = 0; p < players.size(); ++p)
                usage[p].push_back(runFor(players[p].argv, seconds));
        }
        const auto medianOf = [&](std::size_t p, double Usage::*field) {
            std::vector<double> values;
            for (const Usage &u : usage[p])
                values.push_back(u.*field);
            return median(values);
        };
        std::printf(
            "\n%d s of a live 128 kbit/s MP3 Icecast mount into a null sink; medians of %d interleaved rounds\n",
            seconds, rounds);
        std::printf("(the decoder plays with EQ vintageAM and drive 18 %%)\n");
        std::printf("  %-30s %9s %9s %9s\n", "player", "CPU s", "steady s", "peak MiB");
        for (std::size_t p = 0; p < players.size(); ++p)
            std::printf("  %-30s %9.2f %9.2f %9.1f\n", players[p].label, medianOf(p, &Usage::cpu),
                medianOf(p, &Usage::steadyCpu), medianOf(p, &Usage::peakMiB));
        const double playbin = medianOf(2, &Usage::cpu);
        std::printf("  CPU ratio to bare playbin: no demand %.2f (target <= 1.0), demand %.2f (target <= 1.5); "
                    "to mpv: %.2f and %.2f\n",
            medianOf(0, &Usage::cpu) / playbin, medianOf(1, &Usage::cpu) / playbin,
            medianOf(0, &Usage::cpu) / medianOf(3, &Usage::cpu), medianOf(1, &Usage::cpu) / medianOf(3, &Usage::cpu));
        for (std::size_t p = 0; p < players.size(); ++p) {
            std::printf("  %s, by thread:  CPU s  wake-ups/s\n", players[p].label);
            std::map<std::string, std::vector<double>> byThread, wakeupsByThread;
            for (const Usage &u : usage[p]) {
                for (const auto &[name, cpu] : u.threads)
                    byThread[name].push_back(cpu);
                for (const auto &[name, count] : u.wakeups)
                    wakeupsByThread[name].push_back(count / seconds);
            }
            for (const auto &[name, values] : byThread)
                std::printf("    %-18s %6.2f %8.1f\n", name.c_str(), median(values), median(wakeupsByThread[name]));
        }
    }

    // 2. Time to sound (the HLS writer has had its playlist filled meanwhile).
    std::vector<std::pair<std::string, std::vector<Player>>> starts {
        {"MP3 mount",
            {{"decoder", {self, "--decoder", mp3, "0"}}, {"bare playbin", {self, "--playbin", mp3}},
                {"mpv", mpv(mp3)}}},
        {"Ogg/Opus mount",
            {{"system stream player", {self, "--system", opus}}, {"bare playbin", {self, "--playbin", opus}},
                {"mpv", mpv(opus)}}},
        {"Ogg/FLAC mount",
            {{"system stream player", {self, "--system", flac}}, {"bare playbin", {self, "--playbin", flac}},
                {"mpv", mpv(flac)}}},
        {"live HLS (AAC)",
            {{"system stream player", {self, "--system", hls}}, {"bare playbin", {self, "--playbin", hls}},
                {"mpv", mpv(hls)}}},
    };
    if (part == "cpu")
        starts.clear();
    const int startRounds = std::max(5, rounds);
    // Only now: a recording in 5 ms pieces holds the sink to a short latency, and with it every player's requests.
    testsupport::MonitorProbe monitor(sink.name());
    std::printf(
        "\nTime from the play command to the first audible sample on the monitor; medians of %d rounds\n", startRounds);
    for (const auto &[mount, candidates] : starts) {
        std::vector<std::vector<double>> times(candidates.size());
        for (int round = 0; round < startRounds; ++round) {
            for (std::size_t c = 0; c < candidates.size(); ++c)
                times[c].push_back(timeToSound(candidates[c].argv, monitor));
        }
        std::printf("  %s:\n", mount.c_str());
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const bool silent = std::any_of(times[c].begin(), times[c].end(), [](double t) { return t < 0; });
            std::printf("    %-22s %6.2f s%s\n", candidates[c].label, median(times[c]),
                silent ? "  (some rounds stayed silent)" : "");
        }
    }
    hlsWriter.terminate();
    hlsWriter.waitForFinished(5000);
    std::printf("\nload after the run: ");
    std::fflush(stdout);
    (void)std::system("uptime");
    return 0;
}
