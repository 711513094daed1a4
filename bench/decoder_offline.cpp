// The decoder's sound path at full speed against ffmpeg's own decoding of the same file, in the same run:
// a 10-minute 128 kbit/s MP3 through parse → decode → EQ ("1960s AM-radio") → drive 18 % → volume → analysis
// every 32 ms of audio, versus `ffmpeg -i same.mp3 -f null -`. CPU seconds per hour of audio, best of 9 interleaved
// rounds, and the median of the rounds' own ratios, which a neighbour's load on a shared machine moves least.

#include "audio/AudioGraph.h"
#include "audio/EQPreset.h"
#include "audio/PacketDecoder.h"
#include "audio/StreamAnalysis.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int durationSeconds = 600;
constexpr int rounds = 9;

double cpuSeconds(const rusage &u)
{
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6 + double(u.ru_stime.tv_sec)
        + double(u.ru_stime.tv_usec) / 1e6;
}

// Covers all threads of this process but not its children, so an ffmpeg run never counts towards
// our side.
double processCpu()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time of one child process, from its own accounting.
double childCpu(const char *program, const std::vector<const char *> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv {const_cast<char *>(program)};
        for (const char *a : args)
            argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        execvp(program, argv.data());
        // Reached only when execvp() failed. _exit() leaves without flushing the stdio buffers
        // copied from the parent, and the non-zero code makes the parent stop with an error.
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    // wait4() hands over the usage of this one child as it is reaped, so earlier rounds add
    // nothing to it.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
    return cpuSeconds(usage);
}

struct Result
{
    double cpu = 0;
    std::int64_t frames = 0;
    int rate = 0;
};

Result runOurs(const QByteArray &file)
{
    const auto preset = *eqPreset::sound(EQPreset::vintageAM);
    // The clock starts before the queue, graph, analyser and decoder are built, so their set-up
    // counts in every round.
    const double start = processCpu();
    AudioBlockQueue queue;
    std::unique_ptr<AudioGraph> graph;
    SpectrumAnalyzer analyzer;
    std::vector<float> period(2 * 1024);
    std::array<float, 1024> left {}, right {};
    Result result;
    std::int64_t sinceAnalysis = 0;
    float checksum = 0;

    // Every block is rendered as soon as it is queued, as the output callback would over time.
    const auto drain = [&] {
        // Empties the queue in steps of up to 1024 frames; render() writes left and right
        // interleaved, hence the 2 × 1024 floats in period. This runs only after a push, by which
        // time the decoder callback has made the graph.
        while (queue.queued() > 0) {
            const std::size_t got = graph->render(period.data(), 1024);
            result.frames += std::int64_t(got);
            sinceAnalysis += std::int64_t(got);
            // Compared in thousandths to stay in integers. At 44,100 Hz the threshold is
            // 1,411,200: one full render gives 1,024,000 and falls short, two give 2,048,000 and
            // pass, so the analysis runs on every second full render. A short render still adds
            // its frames but leaves the analysis to the next full one, as the analyser is given
            // exactly 1024.
            if (sinceAnalysis * 1000 >= 32LL * result.rate && got == 1024) {
                sinceAnalysis = 0;
                for (std::size_t i = 0; i < 1024; ++i) {
                    left[i] = period[2 * i];
                    right[i] = period[2 * i + 1];
                }
                if (const auto frame = analyzer.analyze(left.data(), right.data(), 1024))
                    checksum += frame->spectrum[10] + frame->vuLeft;
            }
        }
    };
    AudioBlock *filling = nullptr;
    PacketDecoder decoder(PacketDecoder::Codec::Mpeg, [&](const float *l, const float *r, int frames) {
        // The graph waits for the first decoded frames because the sample rate is read from the
        // decoder, and the graph is built for that rate.
        if (!graph) {
            result.rate = decoder.sampleRate();
            graph = std::make_unique<AudioGraph>(result.rate, queue);
            graph->setEqualizer(true, preset.gains, 18.0f);
            graph->setVolume(0.78f);
        }
        // Decoded frames and queue blocks have separate lengths, so a block may fill over several
        // calls. With room for 100 frames left and 1152 arriving, the first pass takes 100 and the
        // next continues at i = 100 in a new block.
        for (int i = 0; i < frames;) {
            if (!filling)
                filling = queue.acquire();
            const int take = std::min(frames - i, AudioBlock::capacity - filling->frames);
            for (int j = 0; j < take; ++j) {
                filling->samples[std::size_t(2 * (filling->frames + j))] = l[i + j];
                filling->samples[std::size_t(2 * (filling->frames + j) + 1)] = r[i + j];
            }
            filling->frames += take;
            i += take;
            if (filling->frames == AudioBlock::capacity) {
                queue.push(filling);
                filling = nullptr;
                drain();
            }
        }
    });
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(file.constData());
    for (qsizetype at = 0; at < file.size(); at += 4096)
        decoder.feed(bytes + at, std::size_t(std::min<qsizetype>(4096, file.size() - at)));
    // Flushing comes before the tail is pushed, since any frames it delivers still go into the
    // block being filled.
    decoder.flush();
    // The callback pushes full blocks only; without this step the frames of a last, partly filled
    // one would be missing from the count.
    if (filling && filling->frames > 0) {
        queue.push(filling);
        drain();
    }
    result.cpu = processCpu() - start;
    // Using the sum here keeps the analysis results alive, so an optimiser cannot drop the work
    // being timed.
    if (checksum == 12345.0f)
        std::puts("");
    return result;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programme.mp3"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("aevalsrc=0.3*sin(2*PI*220*t)*sin(2*PI*0.5*t)|0.3*sin(2*PI*330*t):s=44100:d=%1")
                .arg(durationSeconds),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anoisesrc=color=pink:amplitude=0.2:r=44100:d=%1").arg(durationSeconds),
            QStringLiteral("-filter_complex"), QStringLiteral("[0][1]amix=inputs=2:normalize=0"), QStringLiteral("-ac"),
            QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k"), path});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "cannot make the fixture\n");
        return 1;
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // Kept for the whole loop because the arguments to childCpu() point into its buffer.
    const QByteArray pathBytes = path.toLocal8Bit();

    double ours = 1e9, peer = 1e9;
    std::vector<double> ratios;
    Result last;
    for (int round = 0; round < rounds; ++round) {
        last = runOurs(bytes);
        const double theirs
            = childCpu("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", pathBytes.constData(), "-f", "null", "-"});
        ours = std::min(ours, last.cpu);
        peer = std::min(peer, theirs);
        ratios.push_back(last.cpu / theirs);
    }
    std::sort(ratios.begin(), ratios.end());
    // 600 s of audio is 1/6 hour, so 1 CPU second prints as 6 per hour of audio.
    const double hours = double(last.frames) / last.rate / 3600.0;
    std::printf("audio: %.1f s at %d Hz, %.0f kbit/s MP3\n", double(last.frames) / last.rate, last.rate,
        double(bytes.size()) * 8 / 1000 / (double(last.frames) / last.rate));
    std::printf("decoder path (parse, decode, EQ vintageAM, drive 18 %%, volume, analysis/32 ms): %.2f CPU s per "
                "hour of audio\n",
        ours / hours);
    std::printf("ffmpeg -i same.mp3 -f null -:                                          %.2f CPU s per hour of audio\n",
        peer / hours);
    // The two minima may come from different rounds, while the median is the fifth of the nine
    // sorted ratios.
    std::printf("ratio ours / ffmpeg: %.2f best against best, %.2f median of the rounds (target <= 1.25)\n",
        ours / peer, ratios[ratios.size() / 2]);
    return 0;
}
