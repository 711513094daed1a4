#include "AudioFixtures.h"
#include "audio/EQPreset.h"
#include "support/MonitorProbe.h"
#include "support/NullSink.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using fixtures::EngineEvents;
using testsupport::MonitorProbe;
using testsupport::NullSink;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Clock = MonitorProbe::Clock;

namespace {

constexpr int rate = 48000;
constexpr std::size_t window = 240; // 5 ms
constexpr double toneHz = 1000;

// 30 s of a loud 1 kHz tone without a LAME header frame, so that nothing but the tone is heard within the first
// half minute of the endless stream made from it. Loud enough for the drive to bend it, with room for 6 dB more.
const QByteArray &loudTone()
{
    static QTemporaryDir dir;
    static const QByteArray bytes
        = fixtures::tone(dir, QStringLiteral("loud.mp3"), QStringLiteral("aevalsrc=0.4*sin(2*PI*1000*t):s=48000:d=30"),
            {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("192k"),
                QStringLiteral("-write_xing"), QStringLiteral("0")});
    return bytes;
}

// The largest step between two neighbouring samples: a click stands out far above a tone's own steepest slope.
float largestStep(const std::vector<float> &s, std::size_t from, std::size_t to)
{
    float largest = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::abs(s[2 * i] - s[2 * i - 2]));
    return largest;
}

double rmsDb(const std::vector<float> &s, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[2 * i]) * s[2 * i];
    return 10 * std::log10(std::max(sum / double(to - from), 1e-20));
}

// The third harmonic against the tone, in dB: what the drive's saturation adds.
double thirdHarmonicDb(const std::vector<float> &s, std::size_t from, std::size_t to)
{
    return 20
        * std::log10(std::max(fixtures::toneAmplitude(s, 0, from, to, 3 * toneHz, rate), 1e-9)
            / std::max(fixtures::toneAmplitude(s, 0, from, to, toneHz, rate), 1e-9));
}

struct Change
{
    const char *name;
    bool eqEnabled;
    QList<float> gains;
    float drive;
    std::function<void(StreamAudioEngine &)> apply;
    std::function<double(const std::vector<float> &, std::size_t, std::size_t)> measure;
    std::size_t windows; // per measurement
    double stepDb; // at least this much between before and after
    friend void PrintTo(const Change &c, std::ostream *os) { *os << c.name; }
};

const QList<float> flat(7, 0.0f);
const QList<float> boost1k {0, 0, 0, 6, 0, 0, 0};

class ChangesOnTheSoundServer : public ::testing::TestWithParam<Change>
{
};

// The server holds a quarter of a second of audio for the stream; a change must not wait behind it, nor click.
TEST_P(ChangesOnTheSoundServer, AreHeardWithinATenthOfASecond)
{
    const Change &c = GetParam();
    if (!NullSink::serverAvailable())
        GTEST_SKIP() << "no sound server (scripts/services starts one)";
    ASSERT_FALSE(loudTone().isEmpty());
    NullSink sink(QStringLiteral("qb_decoder_changes"), rate);
    ASSERT_TRUE(sink.isValid());
    MonitorProbe monitor(sink.name(), rate);
    ASSERT_TRUE(monitor.isValid());
    TestHttpServer server;
    server.route(QStringLiteral("/live"), TestHttpServer::Response::icyStream(loudTone(), 16000, nullptr));

    StreamAudioEngine engine;
    EngineEvents events;
    events.attach(engine);
    engine.start(server.url(QStringLiteral("/live")), 1.0f, c.eqEnabled, c.gains, c.drive);
    ASSERT_TRUE(waitFor([&] { return events.playing == 1; }, 20000));
    testsupport::spin(2500); // the null sink stalls about a second when a stream starts

    const auto before = Clock::now() - std::chrono::milliseconds(500);
    const auto called = Clock::now();
    c.apply(engine);
    testsupport::spin(1000);
    const MonitorProbe::Heard heard = monitor.since(before);
    engine.stop();

    const std::size_t span = c.windows * window;
    const auto at = [&](std::size_t frame) {
        return heard.first
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frame) / rate));
    };
    const auto frameAt = [&](Clock::time_point t) {
        return std::size_t(std::max(0.0, std::chrono::duration<double>(t - heard.first).count() * rate));
    };
    const std::size_t frames = heard.samples.size() / 2;
    const std::size_t callFrame = frameAt(called);
    ASSERT_GT(frames, callFrame + std::size_t(0.8 * rate));
    ASSERT_GT(callFrame, std::size_t(0.4 * rate));
    // Steady levels well before and well after the call; the change is where the level has crossed half-way.
    const double was = c.measure(heard.samples, callFrame - std::size_t(0.4 * rate), callFrame - span);
    const double now
        = c.measure(heard.samples, callFrame + std::size_t(0.4 * rate), callFrame + std::size_t(0.8 * rate));
    ASSERT_GE(std::abs(now - was), c.stepDb) << "was " << was << " dB, now " << now << " dB";
    const double half = (was + now) / 2;
    std::optional<std::size_t> crossed;
    for (std::size_t from = callFrame; from + span <= callFrame + std::size_t(0.4 * rate); from += window) {
        const double level = c.measure(heard.samples, from, from + span);
        if ((now > was) == (level > half)) {
            crossed = from + span;
            break;
        }
    }
    ASSERT_TRUE(crossed.has_value());
    // The queued audio is replaced without a click.
    const float steady = std::max(largestStep(heard.samples, callFrame - std::size_t(0.4 * rate), callFrame - span),
        largestStep(heard.samples, callFrame + std::size_t(0.4 * rate), callFrame + std::size_t(0.8 * rate)));
    EXPECT_LE(largestStep(heard.samples, callFrame - span, callFrame + std::size_t(0.4 * rate)), 1.5f * steady);
    const double delayMs = std::chrono::duration<double, std::milli>(at(*crossed) - called).count();
    EXPECT_LE(delayMs, 100.0);
    RecordProperty("heardAfterMs", int(delayMs));
    EXPECT_EQ(events.fallbacks + events.failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, ChangesOnTheSoundServer,
    ::testing::Values(
        Change {"VolumeDown", false, flat, 0, [](StreamAudioEngine &e) { e.setVolume(0.25f); }, rmsDb, 2, 9.0},
        Change {"BandRaised", true, flat, 0, [](StreamAudioEngine &e) { e.applyEQ(true, boost1k, 0); }, rmsDb, 2, 4.0},
        Change {"DriveOn", true, flat, 0, [](StreamAudioEngine &e) { e.applyEQ(true, flat, 35); }, thirdHarmonicDb, 4,
            15.0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
