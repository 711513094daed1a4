/*
 * Plays short ffmpeg-made tones and local HTTP streams through StreamAudioEngine, then compares
 * the captured sound and the engine's callbacks with known values. The usual path is a route on
 * the test server, an engine built around a capturing output, EngineEvents attached before
 * start(), and a wait on its counters. The CaptureRecord is shared between test and output, so the
 * sound can still be read once the engine is gone. Outcomes fall in two groups: trouble before any
 * sound must count as a fallback, an end or a drop after sound as a failure.
 */
#include "AudioFixtures.h"

#include "audio/AudioGraph.h"
#include "audio/EQPreset.h"
#include "audio/Equalizer.h"
#include "audio/StreamAudioEngine.h"
#include "support/CapturingAudioOutput.h"
#include "support/TestHttpServer.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using fixtures::EngineEvents;
using testsupport::CaptureRecord;
using testsupport::CapturingAudioOutput;
using testsupport::TestHttpServer;
using testsupport::waitFor;
using Response = TestHttpServer::Response;

namespace {

const QList<float> flatGains(7, 0.0f);
// Kept both as an array for equalizer::design and as a list for the engine, so the computed curve
// and the played one start from the same gains.
const std::array<float, 7> vintageAM = eqPreset::sound(EQPreset::vintageAM)->gains;
const QList<float> vintageAMGains(vintageAM.begin(), vintageAM.end());

// Fixtures are made once per test program.
class Fixtures
{
public:
    // The test case tables hold only member pointers and lambdas, so ffmpeg first runs when a test
    // body calls this, not while the tests are being registered.
    static Fixtures &get()
    {
        static Fixtures instance;
        return instance;
    }
    // Has to stay the first member: members are initialised in the order they are declared, and
    // each tone below is made with this directory.
    QTemporaryDir dir;
    QByteArray mp3At44k = fixtures::tone(dir, QStringLiteral("a.mp3"),
        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=3"),
        {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k"),
            QStringLiteral("-metadata"), QStringLiteral("title=Tagged")});
    QByteArray mp3At48k = fixtures::tone(dir, QStringLiteral("b.mp3"),
        QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=3"),
        {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k")});
    QByteArray monoMp3At22k = fixtures::tone(dir, QStringLiteral("c.mp3"),
        QStringLiteral("sine=frequency=300:sample_rate=22050:duration=3"),
        {QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-b:a"), QStringLiteral("32k")});
    QByteArray aacAt48k = fixtures::tone(dir, QStringLiteral("d.aac"),
        QStringLiteral("sine=frequency=660:sample_rate=48000:duration=3"),
        {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-f"), QStringLiteral("adts")});
    // Each tone has amplitude 0.25, so their sum stays within 0.5 and leaves about 6 dB below full
    // scale.
    QByteArray twoTones = fixtures::tone(dir, QStringLiteral("e.mp3"),
        QStringLiteral("aevalsrc=0.25*sin(2*PI*60*t)+0.25*sin(2*PI*1000*t):s=44100:d=4"),
        {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("192k")});

    // The mono fixture as ffmpeg itself decodes it, for the level comparison.
    std::vector<float> monoReference() const
    {
        // Relies on c.mp3 still lying in the directory after the constructor. No channel count is
        // requested, so the output stays mono with one float per frame. Should ffmpeg not run, the
        // result is empty and the reference peak stays 0, which makes the level comparison fail
        // rather than pass.
        QProcess process;
        process.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                dir.filePath(QStringLiteral("c.mp3")), QStringLiteral("-f"), QStringLiteral("f32le"),
                QStringLiteral("-")});
        process.waitForFinished(60000);
        const QByteArray raw = process.readAllStandardOutput();
        std::vector<float> samples(std::size_t(raw.size()) / sizeof(float));
        std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
        return samples;
    }
};

// What remains of a playback after its engine is destroyed. The samples are interleaved stereo,
// two floats per frame, even when the source is mono.
struct Played
{
    std::vector<float> samples;
    int rate = 0;
    EngineEvents events;
};

// Serves `file` once as a plain HTTP body and plays it to its end into a capturing output.
Played playToEnd(const QByteArray &file, const QByteArray &contentType, bool eqEnabled = false,
    const QList<float> &gains = flatGains, float drive = 0)
{
    TestHttpServer server;
    server.route(QStringLiteral("/file"), Response::ok(file, contentType));
    auto record = std::make_shared<CaptureRecord>();
    Played played;
    {
        // The inner scope ends the engine before `played` is handed back, because the engine's
        // callbacks write into played.events.
        StreamAudioEngine engine(CapturingAudioOutput::factory(record));
        played.events.attach(engine);
        engine.start(server.url(QStringLiteral("/file")), 1.0f, eqEnabled, gains, drive);
        // A file that was heard ends in `failed`, one that was never heard in `fallbacks`, so
        // either counter marks the end. A timeout is not reported here; the caller judges by what
        // was captured.
        waitFor([&] { return played.events.failed + played.events.fallbacks > 0; }, 30000);
    }
    played.samples = record->samples();
    played.rate = record->sampleRate();
    return played;
}

struct DecodeCase
{
    const char *name;
    // A pointer to member instead of the bytes, so that building the table does not create the
    // fixtures.
    QByteArray Fixtures::*file;
    const char *contentType;
    int rate;
    double frequency;
    // GoogleTest picks this up by argument-dependent lookup and shows the name; without it a
    // failing case would be printed as raw bytes.
    friend void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }
};

class Decoding : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(Decoding, ComesOutAtTheRightPitchAndLengthThenReportsTheEnd)
{
    const DecodeCase &c = GetParam();
    const QByteArray &file = Fixtures::get().*c.file;
    ASSERT_FALSE(file.isEmpty());
    const Played played = playToEnd(file, c.contentType);

    EXPECT_EQ(played.events.playing, 1);
    EXPECT_EQ(played.events.fallbacks, 0);
    // A transfer that ends after sound began plays out and then asks for a reconnect.
    EXPECT_EQ(played.events.failed, 1);
    // The output has to run at the stream's own rate; a fixed output rate with resampling would
    // fail here.
    ASSERT_EQ(played.rate, c.rate);
    const auto &s = played.samples;
    // An MP3 frame at 44100 Hz is 1152 samples or 26 ms, so 0.06 s leaves room for about two
    // frames of encoder padding, but not for a lost piece of the tone.
    EXPECT_NEAR(double(fixtures::soundingFrames(s)) / c.rate, 3.0, 0.06);
    ASSERT_GT(s.size(), std::size_t(2 * 2 * c.rate));
    // The 0.2 percent tolerance is far tighter than a mix-up of rates: 440 Hz material decoded at
    // 44100 and played at 48000 would come out near 479 Hz.
    EXPECT_NEAR(fixtures::zeroCrossingFrequency(s, std::size_t(c.rate / 2), std::size_t(5 * c.rate / 2), c.rate),
        c.frequency, c.frequency * 0.002);
}

// The cases with application/octet-stream or an empty type give the engine no codec name, so it
// has to recognise the format from the bytes.
INSTANTIATE_TEST_SUITE_P(Fixtures, Decoding,
    ::testing::Values(DecodeCase {"Mp3At44k", &Fixtures::mp3At44k, "audio/mpeg", 44100, 440},
        DecodeCase {"Mp3At48kWithoutHint", &Fixtures::mp3At48k, "application/octet-stream", 48000, 1000},
        DecodeCase {"MonoMp3At22k", &Fixtures::monoMp3At22k, "audio/mpeg", 22050, 300},
        DecodeCase {"AacAt48k", &Fixtures::aacAt48k, "audio/aacp", 48000, 660},
        DecodeCase {"AacWithoutHint", &Fixtures::aacAt48k, "", 48000, 660}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StreamDecoding, MonoPlaysOnBothChannelsAtUnityGain)
{
    const Played played = playToEnd(Fixtures::get().monoMp3At22k, "audio/mpeg");
    const auto &s = played.samples;
    // At 22050 frames per second with two samples each, 44100 samples are one second of sound.
    ASSERT_GT(s.size(), 44100u);
    // Compared exactly, not within a tolerance: both channels must carry the very same value in
    // each frame.
    bool same = true;
    float peak = 0;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        same = same && s[i] == s[i + 1];
        peak = std::max(peak, std::abs(s[i]));
    }
    EXPECT_TRUE(same);
    float referencePeak = 0;
    for (const float x : Fixtures::get().monoReference())
        referencePeak = std::max(referencePeak, std::abs(x));
    // 0.1 dB is about 1.2 percent in amplitude. Spreading mono over two channels at equal power
    // would lower each by 3 dB and be caught.
    EXPECT_NEAR(20 * std::log10(peak / referencePeak), 0.0, 0.1);
}

TEST(StreamDecoding, AStreamThatEndsBeforeTheOutputFirstPullsStillPlaysOutBeforeTheEnd)
{
    TestHttpServer server;
    server.route(QStringLiteral("/file"), Response::ok(Fixtures::get().mp3At44k, "audio/mpeg"));
    auto record = std::make_shared<CaptureRecord>();
    StreamAudioEngine engine(CapturingAudioOutput::factory(record, 8.0, true, std::chrono::milliseconds(800)));
    EngineEvents events;
    events.attach(engine);
    engine.start(server.url(QStringLiteral("/file")), 1.0f, false, flatGains, 0);
    // The engine is still alive when the samples are read, unlike in playToEnd, so an end reported
    // before the queued sound has played out shows up as a length well under 3 s.
    ASSERT_TRUE(waitFor([&] { return events.failed > 0; }, 30000));
    // What had been heard when the end was reported: all of it.
    EXPECT_NEAR(double(fixtures::soundingFrames(record->samples())) / 44100, 3.0, 0.06);
}

TEST(StreamDecoding, VintageAMPresetMatchesTheFiltersAnalyticResponse)
{
    // The dry run is the reference: tone level and codec losses are in both runs and cancel in the
    // ratio. The drive is 0 in both, which leaves the equalizer as the only difference.
    const Played dry = playToEnd(Fixtures::get().twoTones, "audio/mpeg", false);
    const Played wet = playToEnd(Fixtures::get().twoTones, "audio/mpeg", true, vintageAMGains, 0);
    ASSERT_EQ(dry.rate, 44100);
    // The measurement below reads up to frame 3 * 44100, and a frame takes two samples.
    ASSERT_GT(std::min(dry.samples.size(), wet.samples.size()), std::size_t(2 * 3 * 44100));
    const auto design = equalizer::design(vintageAM, 44100);
    for (const double f : {60.0, 1000.0}) {
        // Two seconds hold whole cycles of both tones, 120 at 60 Hz and 2000 at 1000 Hz, so
        // neither disturbs the amplitude measured for the other.
        const std::size_t from = 44100, to = 3 * 44100; // steady part, away from the edges
        for (int channel : {0, 1}) {
            const double measured = 20
                * std::log10(fixtures::toneAmplitude(wet.samples, channel, from, to, f, 44100)
                    / fixtures::toneAmplitude(dry.samples, channel, from, to, f, 44100));
            EXPECT_NEAR(measured, equalizer::cascadeGainDb(design, f, 44100), 0.5) << f << " Hz";
        }
    }
}

struct FallbackCase
{
    const char *name;
    // Has to serve /live, the path the test requests. It runs inside the test, so the fixtures it
    // uses are made only then.
    std::function<void(TestHttpServer &)> route;
    friend void PrintTo(const FallbackCase &c, std::ostream *os) { *os << c.name; }
};

class ResponseRules : public ::testing::TestWithParam<FallbackCase>
{
};

TEST_P(ResponseRules, AskForOneFallbackAndNothingElse)
{
    TestHttpServer server;
    GetParam().route(server);
    auto record = std::make_shared<CaptureRecord>();
    StreamAudioEngine engine(CapturingAudioOutput::factory(record));
    EngineEvents events;
    events.attach(engine);
    engine.start(server.url(QStringLiteral("/live")), 0.5f, true, flatGains, 0);
    ASSERT_TRUE(waitFor([&] { return events.fallbacks > 0; }, 15000));
    // A second fallback or a late title would arrive after the first one, so the counts are
    // checked only after this extra time.
    testsupport::spin(400);
    EXPECT_EQ(events.fallbacks, 1);
    EXPECT_EQ(events.playing, 0);
    EXPECT_EQ(events.failed, 0);
    EXPECT_TRUE(events.titles.isEmpty());
    // The output must not even have been started, or the fallback player would meet an output
    // already in use.
    EXPECT_EQ(record->started(), 0);
    // RedirectLoop makes several requests; the headers are checked on the first. If none was
    // recorded, value(0) yields an empty request and the comparisons fail without a crash.
    const auto first = server.requests().value(0);
    EXPECT_EQ(first.header("User-Agent"), "Quillbrassa/2.3 (Linux)");
    EXPECT_EQ(first.header("Icy-MetaData"), "1");
    // The transfer is given up at once.
    EXPECT_TRUE(server.waitForNoConnections(3000));
}

// Noise that is the same on every run: byte 1 is 7919 >> 3 = 989, cut to 0xDD, and byte 2 is 15838
// >> 3 = 1979, cut to 0xBB. The product is computed in int, so size must stay below about 271,000.
QByteArray garbage(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) >> 3);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseRules,
    ::testing::Values(FallbackCase {"OggContentType",
                          [](TestHttpServer &s) {
                              // The body is a playable MP3, so the content type alone has to cause
                              // the fallback.
                              s.route(QStringLiteral("/live"),
                                  Response::icyStream(Fixtures::get().mp3At44k, 8192, nullptr, "audio/ogg"));
                          }},
        FallbackCase {"PlaylistContentType",
            [](TestHttpServer &s) {
                s.route(QStringLiteral("/live"), Response::ok("http://x.example/\n", "audio/x-mpegurl"));
            }},
        FallbackCase {"NotFound", [](TestHttpServer &s) { s.route(QStringLiteral("/live"), Response::status(404)); }},
        FallbackCase {"RedirectLoop",
            [](TestHttpServer &s) { s.route(QStringLiteral("/live"), Response::redirect(302, "/live")); }},
        FallbackCase {"NotAudio",
            [](TestHttpServer &s) { s.route(QStringLiteral("/live"), Response::ok(garbage(200000), "audio/mpeg")); }},
        FallbackCase {"EndsBeforeSound",
            [](TestHttpServer &s) {
                // At 128 kbit/s, or 16000 bytes a second, 3000 bytes are less than 0.19 s of
                // audio. The body ends normally here, whereas the next case breaks the connection
                // after as many bytes.
                s.route(QStringLiteral("/live"), Response::ok(Fixtures::get().mp3At44k.left(3000), "audio/mpeg"));
            }},
        FallbackCase {"DroppedBeforeSound",
            [](TestHttpServer &s) {
                Response r = Response::icyStream(Fixtures::get().mp3At44k, 8192, nullptr);
                r.dropAfterBytes = 3000;
                s.route(QStringLiteral("/live"), r);
            }},
        FallbackCase {"OldIcyServer",
            [](TestHttpServer &s) {
                Response r = Response::icyStream(Fixtures::get().mp3At44k, 8192, nullptr);
                // Only the status line differs from a stream that plays, so the fallback comes
                // from its not being HTTP.
                r.statusLine = "ICY 200 OK";
                s.route(QStringLiteral("/live"), r);
            }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StreamEngine, PlaysTheStreamARedirectLeadsTo)
{
    TestHttpServer server;
    server.route(QStringLiteral("/live"),
        Response::icyStream(Fixtures::get().mp3At44k, 8192, [](qint64) { return QByteArray("Moved On"); }));
    for (const int code : {301, 302, 307}) {
        Response moved = Response::redirect(code, "/live");
        // This HTML must be thrown away with the redirect; if it reached the decoder, the stream
        // behind it would not be recognised as audio.
        moved.body = "<html>moved</html>";
        server.route(QStringLiteral("/moved"), moved);
        // A new engine and new counters for each code, so that one redirect's result cannot stand
        // in for another's.
        StreamAudioEngine engine(CapturingAudioOutput::factory(std::make_shared<CaptureRecord>()));
        EngineEvents events;
        events.attach(engine);
        engine.start(server.url(QStringLiteral("/moved")), 0.5f, true, flatGains, 0);
        // Waits for a title as well as for sound, since nothing here fixes which of them arrives
        // first.
        ASSERT_TRUE(waitFor([&] { return events.playing + events.fallbacks > 0 && !events.titles.isEmpty(); }, 15000))
            << code;
        EXPECT_EQ(events.playing, 1) << code;
        EXPECT_EQ(events.fallbacks, 0) << code;
        EXPECT_EQ(events.titles.value(0), QStringLiteral("Moved On")) << code;
    }
}

TEST(StreamEngine, AFallbackCanBeAskedForAgainAfterANewStart)
{
    TestHttpServer server;
    server.route(QStringLiteral("/ogg"), Response::ok("OggS", "application/ogg"));
    StreamAudioEngine engine(CapturingAudioOutput::factory(std::make_shared<CaptureRecord>()));
    EngineEvents events;
    events.attach(engine);
    for (int round = 1; round <= 2; ++round) {
        // The same engine is started again without a stop() in between. One fallback per start is
        // the limit, so the second start has to lift it.
        engine.start(server.url(QStringLiteral("/ogg")), 0.5f, true, flatGains, 0);
        ASSERT_TRUE(waitFor([&] { return events.fallbacks == round; }, 10000));
    }
    testsupport::spin(200);
    EXPECT_EQ(events.fallbacks, 2);
}

TEST(StreamEngine, WithoutASoundServerAsksForFallback)
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // Set before the engine exists, so the path is in place whenever the sound client looks for
    // its server.
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillbrassa/native");
    TestHttpServer server;
    server.route(QStringLiteral("/live"), Response::icyStream(Fixtures::get().mp3At44k, 8192, nullptr));
    {
        StreamAudioEngine engine; // the desktop's sound server, which is not there
        EngineEvents events;
        events.attach(engine);
        engine.start(server.url(QStringLiteral("/live")), 0.5f, true, flatGains, 0);
        // EXPECT rather than ASSERT: a failed ASSERT would leave the function here and keep the
        // broken server path for the tests that follow.
        EXPECT_TRUE(waitFor([&] { return events.fallbacks == 1; }, 15000));
        EXPECT_EQ(events.playing, 0);
    }
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so both states are restored as they were.
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

TEST(StreamEngine, ReportsIcyTitlesAndAnalysisWhilePlaying)
{
    TestHttpServer server;
    // Even n carry a title and odd n an empty one: n = 0, 2, 4 give the numbers 0, 1, 2. The empty
    // ones must not show up as titles. The byte 0xE9 is é in Latin-1 and not valid UTF-8 here, so
    // the expected text also proves the choice of encoding.
    server.route(QStringLiteral("/live"),
        Response::icyStream(Fixtures::get().mp3At44k, 16000,
            [](qint64 n) -> QByteArray { return n % 2 ? QByteArray() : "Caf\xE9 " + QByteArray::number(n / 2); }));
    auto record = std::make_shared<CaptureRecord>();
    StreamAudioEngine engine(CapturingAudioOutput::factory(record, 2.0));
    EngineEvents events;
    events.attach(engine);
    engine.setAnalysisWanted(true);
    engine.start(server.url(QStringLiteral("/live")), 0.78f, true, flatGains, 0);
    ASSERT_TRUE(
        waitFor([&] { return events.playing == 1 && events.titles.size() >= 3 && events.analyses >= 5; }, 15000));
    EXPECT_EQ(events.titles.mid(0, 3),
        (QStringList {QStringLiteral("Caf\u00e9 0"), QStringLiteral("Caf\u00e9 1"), QStringLiteral("Caf\u00e9 2")}));
    EXPECT_EQ(events.spectrum.size(), 24);
    EXPECT_EQ(events.waveform.size(), 64);
    EXPECT_GT(events.vuLeft, 0.3f);
    EXPECT_EQ(events.fallbacks + events.failed, 0);

    engine.stop();
    // Counted right after stop() with no event loop in between, so callbacks still queued at that
    // moment would be noticed below.
    const int titles = events.titles.size(), analyses = events.analyses;
    testsupport::spin(500);
    EXPECT_EQ(events.titles.size(), titles);
    EXPECT_EQ(events.analyses, analyses);
    EXPECT_TRUE(server.waitForNoConnections(3000));
}

// Nobody looking means no analysis at all; a look gets live values at once, then one per period.
TEST(StreamEngine, AnalysesOnlyWhileWanted)
{
    TestHttpServer server;
    server.route(QStringLiteral("/live"), Response::icyStream(Fixtures::get().mp3At44k, 16000, nullptr));
    StreamAudioEngine engine(CapturingAudioOutput::factory(std::make_shared<CaptureRecord>(), 1.0));
    EngineEvents events;
    events.attach(engine);
    engine.start(server.url(QStringLiteral("/live")), 0.78f, true, flatGains, 0);
    ASSERT_TRUE(waitFor([&] { return events.playing == 1; }, 15000));
    // Playing for a second without a request gives an unwanted analysis ample time to appear.
    testsupport::spin(1000);
    EXPECT_EQ(events.analyses, 0);

    constexpr auto period = AnalysisThrottle::interval;
    QElapsedTimer sinceRaise;
    // Started before the request, so the measured time is never shorter than the time analysis was
    // wanted, and the upper bound below holds.
    sinceRaise.start();
    engine.setAnalysisWanted(true);
    ASSERT_TRUE(waitFor([&] { return events.analyses > 0; }, 5000));
    EXPECT_LE(sinceRaise.elapsed(), 2 * period.count());
    EXPECT_GT(events.vuLeft, 0.3f); // the tone, not the silence before the stream
    testsupport::spin(1000);
    const qint64 elapsed = sinceRaise.elapsed();
    // One report comes at once and then one per period: after ten periods at most 11 are allowed
    // and at least 5 required. The loose lower bound tolerates late timers on a busy machine.
    EXPECT_LE(events.analyses, elapsed / period.count() + 1);
    EXPECT_GE(events.analyses, elapsed / period.count() / 2);

    engine.setAnalysisWanted(false);
    const int analyses = events.analyses;
    testsupport::spin(500);
    EXPECT_EQ(events.analyses, analyses);
    EXPECT_EQ(events.fallbacks + events.failed, 0);
}

TEST(StreamEngine, DropsCallbacksOfAnEarlierStart)
{
    TestHttpServer server;
    server.route(QStringLiteral("/missing"), Response::status(404));
    server.route(QStringLiteral("/live"), Response::icyStream(Fixtures::get().mp3At44k, 8192, nullptr));
    StreamAudioEngine engine(CapturingAudioOutput::factory(std::make_shared<CaptureRecord>()));
    EngineEvents events;
    events.attach(engine);
    engine.start(server.url(QStringLiteral("/missing")), 0.5f, true, flatGains, 0);
    // The fallback of the first start is posted while the main thread is busy; the second start comes first.
    ASSERT_TRUE(server.waitForRequests(1));
    // A real sleep, not spin(): running the event loop here would deliver the fallback before the
    // second start, and the test would no longer cover the stale callback.
    QThread::msleep(500);
    engine.start(server.url(QStringLiteral("/live")), 0.5f, true, flatGains, 0);
    ASSERT_TRUE(waitFor([&] { return events.playing == 1; }, 15000));
    testsupport::spin(200);
    EXPECT_EQ(events.fallbacks, 0);
}

TEST(StreamEngine, FailsAfterSoundWhenTheConnectionDrops)
{
    TestHttpServer server;
    Response r = Response::icyStream(Fixtures::get().mp3At44k, 8192, nullptr);
    // At 16000 bytes a second this is 12.5 s of audio, well after sound has begun. The same break
    // after 3000 bytes is a fallback in DroppedBeforeSound.
    r.dropAfterBytes = 200000;
    server.route(QStringLiteral("/live"), r);
    StreamAudioEngine engine(CapturingAudioOutput::factory(std::make_shared<CaptureRecord>()));
    EngineEvents events;
    events.attach(engine);
    engine.start(server.url(QStringLiteral("/live")), 0.5f, true, flatGains, 0);
    ASSERT_TRUE(waitFor([&] { return events.failed == 1; }, 20000));
    EXPECT_EQ(events.playing, 1);
    EXPECT_EQ(events.fallbacks, 0);
}

} // namespace
