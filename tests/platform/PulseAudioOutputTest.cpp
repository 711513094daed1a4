/*
 * Plays a generated tone through PulseAudioOutput into a null sink and checks the sink's
 * recording, then tries to open the output when no server can be reached. The render callback
 * makes the samples and counts the frames, and that count tells the first test when enough has
 * been pulled and whether pulling stops after close().
 */
#include "platform/PulseAudioOutput.h"
#include "support/NullSink.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>

using testsupport::NullSink;

namespace {

TEST(PulseAudioOutput, PlaysWhatItPullsIntoTheSinkAsAMusicStream)
{
    if (!NullSink::serverAvailable())
        GTEST_SKIP() << "no sound server (scripts/services starts one)";
    NullSink sink(QStringLiteral("qb_output_test"));
    ASSERT_TRUE(sink.isValid());
    sink.startRecording();

    std::atomic<std::size_t> rendered {0};
    PulseAudioOutput output;
    ASSERT_TRUE(output.open({48000, 2}, [&](float *out, std::size_t frames) {
        const std::size_t at = rendered.fetch_add(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            // The phase follows the running frame count, so the tone stays continuous across
            // callbacks of any size. Right is left negated, so a mix of the two channels would
            // cancel out and fail the peak checks.
            const float v = float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(at + i) / 48000));
            out[2 * i] = v;
            out[2 * i + 1] = -v;
        }
        return frames;
    }));
    ASSERT_TRUE(output.start());
    // 144000 frames are three seconds at 48 kHz.
    ASSERT_TRUE(testsupport::waitFor([&] { return rendered.load() > 48000 * 3; }, 15000));
    const QString inputs = NullSink::sinkInputs();
    EXPECT_TRUE(inputs.contains(QStringLiteral("media.role = \"music\""))) << inputs.toStdString();
    EXPECT_TRUE(inputs.contains(QStringLiteral("media.name = \"Quillbrassa\""))) << inputs.toStdString();
    EXPECT_GT(output.latencySeconds(), 0.0);
    EXPECT_LT(output.latencySeconds(), 1.0);
    output.close();
    const std::size_t afterClose = rendered.load();
    testsupport::spin(300);
    EXPECT_EQ(rendered.load(), afterClose);

    const std::vector<float> heard = sink.stopRecording();
    // The tone, at its level, with the channels kept apart.
    float peakLeft = 0, peakRight = 0;
    int sameSign = 0;
    for (std::size_t i = 0; i + 1 < heard.size(); i += 2) {
        peakLeft = std::max(peakLeft, heard[i]);
        peakRight = std::max(peakRight, -heard[i + 1]);
        // Opposite channels can't both exceed 0.1 in one frame, so a single hit means they were
        // blended or copied.
        sameSign += (heard[i] > 0.1f && heard[i + 1] > 0.1f);
    }
    EXPECT_NEAR(peakLeft, 0.5f, 0.02f);
    EXPECT_NEAR(peakRight, 0.5f, 0.02f);
    EXPECT_EQ(sameSign, 0);
}

TEST(PulseAudioOutput, NoServerMeansNoOutput)
{
    // A null value means the variable was unset, which is not the same as empty; the end of the
    // test restores whichever it was.
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillbrassa/native");
    PulseAudioOutput output;
    EXPECT_FALSE(output.open({44100, 2}, [](float *, std::size_t frames) { return frames; }));
    EXPECT_FALSE(output.start());
    output.close();
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

} // namespace
