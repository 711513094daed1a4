/*
 * Tests the ambience mixer, which plays up to five loops at once, each at its own level times a
 * master volume. Most tests run it into a capturing output, so they can check what is sounding,
 * which loop files were asked for and the exact samples; the last one listens through a real sound
 * server. Loops start some time after a level is set, so the tests wait for sound to begin, but
 * expect silence at once after a mute or a master volume of zero.
 */
#include "audio/AmbienceMixer.h"
#include "audio/AudioFileDecoder.h"
#include "support/CapturingAudioOutput.h"
#include "support/NullSink.h"
#include "support/Wait.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using testsupport::CaptureRecord;
using testsupport::CapturingAudioOutput;
using testsupport::waitFor;

namespace {

QString builtLoop(AmbienceChannel channel)
{
    return QStringLiteral(QB_BINARY_DIR "/resources/ambience/") + ambienceChannel::resourceName(channel)
           + QStringLiteral(".m4a");
}

// The mixer over the loops made by the build, into a capturing output; every loop file asked for is noted.
struct MixerRig
{
    // `record` and `asked` have to stay above `mixer`: its callbacks use them, and members are
    // destroyed in reverse order, so the mixer goes first. The callback also holds `this`, so a
    // rig must stay where it was built.
    std::shared_ptr<CaptureRecord> record = std::make_shared<CaptureRecord>();
    QStringList asked;
    AmbienceMixer mixer{CapturingAudioOutput::factory(record, 4.0), [this](AmbienceChannel channel) {
                            asked << ambienceChannel::resourceName(channel);
                            return builtLoop(channel);
                        }};

    // Waits up to five seconds for the channel to start or stop, and gives false if it does not.
    bool settle(AmbienceChannel channel, bool sounding)
    {
        return waitFor([&] { return mixer.isSounding(channel) == sounding; }, 5000);
    }
};

TEST(AmbienceMixer, AudibilityAndActivityThresholds)
{
    MixerRig rig;
    AmbienceMixer &m = rig.mixer;
    EXPECT_FALSE(m.isActive());
    EXPECT_EQ(m.masterVolume(), 0.65);

    m.setRain(0.008); // 0.0052: audible, but not counted
    EXPECT_TRUE(rig.settle(AmbienceChannel::rain, true));
    EXPECT_FALSE(m.isActive());
    EXPECT_EQ(m.activeCount(), 0);

    m.setVinyl(0.01); // 0.0065: audible; exactly 0.01 does not count
    EXPECT_TRUE(rig.settle(AmbienceChannel::vinyl, true));
    EXPECT_EQ(m.activeCount(), 0);
    m.setVinyl(0.011);
    EXPECT_TRUE(m.isActive());
    EXPECT_EQ(m.activeCount(), 1);

    // Whether a loop sounds depends on level times master, but the count looks at the level alone.
    // At master 0.01 rain, vinyl and cafe all fall to 0.005 or below, yet vinyl (0.011) and cafe
    // (0.5) still count, which makes 2.
    m.setMasterVolume(0.01);
    m.setCafe(0.5); // exactly 0.005 is silent
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a loop
    // started by mistake time to show up.
    testsupport::spin(300);
    EXPECT_FALSE(m.isSounding(AmbienceChannel::cafe));
    EXPECT_FALSE(m.isSounding(AmbienceChannel::rain));
    EXPECT_EQ(m.activeCount(), 2);
    // A silent channel must not even ask for its file.
    EXPECT_TRUE(rig.asked.count(QStringLiteral("ambience-cafe")) == 0);

    m.setMasterVolume(0);
    for (AmbienceChannel channel : allCases<AmbienceChannel>())
        EXPECT_FALSE(m.isSounding(channel));
    EXPECT_DOUBLE_EQ(m.rain(), 0.008);
    // The levels outlived the silence: cafe comes back with a gain of 0.5 * 1.0.
    m.setMasterVolume(1.0);
    EXPECT_TRUE(rig.settle(AmbienceChannel::cafe, true));
    EXPECT_FLOAT_EQ(m.gain(AmbienceChannel::cafe), 0.5f);
}

TEST(AmbienceMixer, MuteDropsEveryLoopAndKeepsTheLevels)
{
    MixerRig rig;
    AmbienceMixer &m = rig.mixer;
    m.applyPreset(QStringLiteral("london_pub"));
    ASSERT_TRUE(rig.settle(AmbienceChannel::londonPub, true));
    // The file name differs from the preset's key: "london_pub" plays "ambience-pub".
    EXPECT_TRUE(rig.asked.contains(QStringLiteral("ambience-pub")));
    EXPECT_EQ(m.activeCount(), 3);

    m.setIsMuted(true);
    EXPECT_FALSE(m.isActive());
    // Muting makes the mixer inactive, but the count still tells how many levels are set.
    EXPECT_EQ(m.activeCount(), 3);
    for (AmbienceChannel channel : allCases<AmbienceChannel>())
        EXPECT_FALSE(m.isSounding(channel));
    const int loads = int(rig.asked.size());
    m.setIsMuted(false);
    // Only rain is waited for, so the requests for all three loops must have been made by the time
    // it sounds.
    EXPECT_TRUE(rig.settle(AmbienceChannel::rain, true));
    EXPECT_EQ(rig.asked.size(), loads + 3); // loaded afresh
}

TEST(AmbienceMixer, PresetsSetEveryLevelAndUnmute)
{
    // The levels are in the order of the AmbienceChannel values, which index the array below. The
    // last key differs from the first only in case and must act like an unknown one: every level
    // goes to zero, and the mixer is still unmuted.
    const struct {
        const char *key;
        std::array<double, 5> levels;
    } cases[] = {
        {"rain_vinyl", {0.55, 0.45, 0, 0, 0}},
        {"cozy_fire", {0.25, 0.2, 0.65, 0, 0}},
        {"lofi_cafe", {0.3, 0.35, 0, 0.55, 0}},
        {"london_pub", {0.35, 0.15, 0, 0, 0.6}},
        {"off", {0, 0, 0, 0, 0}},
        {"Rain_Vinyl", {0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        MixerRig rig;
        // No preset uses 0.9 for the fireplace, so each case changes it and must signal that
        // exactly once.
        rig.mixer.setFireplace(0.9);
        rig.mixer.setMasterVolume(0.4);
        rig.mixer.setIsMuted(true);
        QSignalSpy fire(&rig.mixer, &AmbienceMixer::fireplaceChanged);
        rig.mixer.applyPreset(QString::fromLatin1(c.key));
        EXPECT_FALSE(rig.mixer.isMuted()) << c.key;
        EXPECT_EQ(rig.mixer.masterVolume(), 0.4) << c.key;
        EXPECT_EQ(fire.count(), 1) << c.key;
        for (AmbienceChannel channel : allCases<AmbienceChannel>())
            EXPECT_DOUBLE_EQ(rig.mixer.level(channel), c.levels[std::size_t(channel)]) << c.key;
        // The result is not checked here; the loop below compares each channel again and names the
        // preset that failed. At master 0.4 the smallest level used, 0.15, gives 0.06, well above
        // the silence threshold, so any level above zero must sound.
        waitFor(
            [&] {
                return std::all_of(allCases<AmbienceChannel>().begin(), allCases<AmbienceChannel>().end(),
                                   [&](AmbienceChannel ch) {
                                       return rig.mixer.isSounding(ch) == (c.levels[std::size_t(ch)] > 0);
                                   });
            },
            5000);
        for (AmbienceChannel channel : allCases<AmbienceChannel>())
            EXPECT_EQ(rig.mixer.isSounding(channel), c.levels[std::size_t(channel)] > 0) << c.key;
    }
}

TEST(AmbienceMixer, AMissingLoopStaysSilentAndTheControlsStillWork)
{
    auto record = std::make_shared<CaptureRecord>();
    // An empty path stands for a loop that is missing. The levels still count as active, but no
    // output may be opened.
    AmbienceMixer m(CapturingAudioOutput::factory(record), [](AmbienceChannel) { return QString(); });
    m.applyPreset(QStringLiteral("cozy_fire"));
    testsupport::spin(200);
    EXPECT_TRUE(m.isActive());
    EXPECT_EQ(m.activeCount(), 3);
    for (AmbienceChannel channel : allCases<AmbienceChannel>())
        EXPECT_FALSE(m.isSounding(channel));
    EXPECT_EQ(record->opened(), 0);
}

TEST(AmbienceMixer, LoopsAreMixedSampleAccuratelyAcrossTheLoopPoint)
{
    QTemporaryDir dir;
    const QString loop = dir.filePath(QStringLiteral("short.m4a"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "sine=f=431:d=0.3:sample_rate=48000", "-ac", "2", "-c:a", "aac", loop}),
              0);
    const auto pcm = decodeAudioFile(loop, 48000);
    ASSERT_TRUE(pcm);
    const std::size_t length = pcm->frames();
    // 0.3 s at 48000 Hz is 14400 frames. AAC codes blocks of 1024, and 14400 is no multiple of
    // that, so the decoder must drop the encoder's padding or the loop would have a gap.
    ASSERT_EQ(length, std::size_t(14400));

    auto record = std::make_shared<CaptureRecord>();
    AmbienceMixer m(CapturingAudioOutput::factory(record, 8.0), [&](AmbienceChannel) { return loop; });
    m.setMasterVolume(1.0);
    m.setRain(0.5);
    // More than three passes are captured, so the comparison crosses the loop point twice.
    ASSERT_TRUE(waitFor([&] { return record->frames() > 3 * length; }, 10000));
    const std::vector<float> out = record->samples();
    // After the first period (the fade-in) every frame is the loop's frame at the same position, times 0.5.
    double worst = 0;
    // Position k wraps at the loop's length: frame 14400 must be the loop's frame 0 again. One
    // 16-bit step at half gain is about 1.5e-5, so the limit of 1e-6 catches an error of a single
    // step.
    for (std::size_t k = CapturingAudioOutput::periodFrames; k < 3 * length; ++k) {
        for (int c = 0; c < 2; ++c) {
            const double expected = 0.5 * pcm->samples[2 * (k % length) + std::size_t(c)] / 32768.0;
            worst = std::max(worst, std::abs(out[2 * k + std::size_t(c)] - expected));
        }
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(AmbienceMixer, IsHeardThroughTheSoundServerAndSilentWhenMuted)
{
    if (!testsupport::NullSink::serverAvailable())
        GTEST_SKIP() << "no sound server (scripts/services starts one)";
    testsupport::NullSink sink(QStringLiteral("qb_ambience"));
    ASSERT_TRUE(sink.isValid());
    AmbienceMixer m({}, [](AmbienceChannel channel) { return builtLoop(channel); });
    const auto rms = [](const std::vector<float> &s) {
        double sum = 0;
        for (float v : s)
            sum += double(v) * v;
        return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
    };

    // The sink's level over one-second windows until it is what is wanted; a loaded machine can hold a new
    // stream back for seconds, and audio already handed to the server still plays out after a mute. A window that
    // heard under 0.1 s gives no reading, or silence where `nothingIsSilence`: with no stream left, the server
    // suspends the idle sink and its monitor stops delivering.
    const auto levelBecomes = [&](auto wanted, bool nothingIsSilence) {
        // -1 means no reading yet, and it is also returned if the last window gave none.
        double level = -1;
        for (int window = 0; window < 15 && !(level >= 0 && wanted(level)); ++window) {
            sink.startRecording();
            testsupport::spin(1000);
            const std::vector<float> heard = sink.stopRecording();
            level = heard.size() >= 2 * 4800 ? rms(heard) : nothingIsSilence ? 0.0 : -1.0;
        }
        return level;
    };
    m.setRain(0.5);
    EXPECT_GT(levelBecomes([](double level) { return level > 0.005; }, false), 0.005);

    m.setIsMuted(true);
    const double muted = levelBecomes([](double level) { return level < 1e-5; }, true);
    // Without this check a missing reading of -1 would pass as silence.
    EXPECT_GE(muted, 0);
    EXPECT_LT(muted, 1e-5);
}

} // namespace
