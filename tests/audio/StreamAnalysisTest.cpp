/*
 * Feeds computed signals to SpectrumAnalyzer and compares levels, waveform points and spectrum
 * bands with values worked out by hand. Most tests build a stereo buffer from a function of the
 * frame index and analyze it once; the buffer length test reuses one analyzer to cover input that
 * is too short, too short for a spectrum, or longer than one window. Band edges and the throttle
 * are checked on their own, the throttle with made-up time points instead of waiting.
 */
#include "audio/StreamAnalysis.h"
#include "audio/AudioGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Both channels start out equal; a test that needs them to differ changes one afterwards.
struct Buffer
{
    std::vector<float> left, right;
    explicit Buffer(std::size_t n, const std::function<float(std::size_t)> &f)
        : left(n)
        , right(n)
    {
        for (std::size_t i = 0; i < n; ++i)
            left[i] = right[i] = f(i);
    }
};

AnalysisFrame analyze(const Buffer &b)
{
    SpectrumAnalyzer analyzer;
    const auto frame = analyzer.analyze(b.left.data(), b.right.data(), b.left.size());
    EXPECT_TRUE(frame.has_value());
    // EXPECT does not leave the function, so a missing result becomes a default frame here instead
    // of an invalid access.
    return frame.value_or(AnalysisFrame {});
}

TEST(StreamAnalysis, DigitalSilenceIsAllZero)
{
    const AnalysisFrame f = analyze(Buffer(1024, [](std::size_t) { return 0.0f; }));
    EXPECT_EQ(f.vuLeft, 0.0f);
    EXPECT_EQ(f.vuRight, 0.0f);
    for (float v : f.waveform)
        EXPECT_EQ(v, 0.0f);
    for (float v : f.spectrum)
        EXPECT_EQ(v, 0.0f);
}

TEST(StreamAnalysis, FullScaleSquareGivesFullVuAndClampedWaveform)
{
    const AnalysisFrame f = analyze(Buffer(1024, [](std::size_t i) { return (i / 32) % 2 ? -1.0f : 1.0f; }));
    EXPECT_FLOAT_EQ(f.vuLeft, 1.0f);
    EXPECT_FLOAT_EQ(f.vuRight, 1.0f);
    // 64 points over 1024 frames are 16 frames apart: point 2 reads frame 32, the first negative
    // one. Mixing gives (1 + 1) · 0.65 = 1.3, which is clamped to 1.
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(f.waveform[i], (i * 16 / 32) % 2 ? -1.0f : 1.0f) << i;
}

TEST(StreamAnalysis, SineInOneBinLiftsItsBandByTheWindowedPower)
{
    // A sine of amplitude A centred on bin k: the Hann window (mean 0.8165) puts (0.8165·A·N)² into bin k and
    // a quarter of that into each neighbour, so a band of width W holding all three reads
    // amp = 0.8165·A·sqrt(1.5 / W).
    const double a = 0.5;
    const int k = 100; // band 17: bins 82…106
    const AnalysisFrame f = analyze(
        Buffer(1024, [&](std::size_t j) { return float(a * std::sin(2 * std::numbers::pi * k * double(j) / 1024)); }));
    const auto [lo, hi] = SpectrumAnalyzer::bandBins(17);
    // The upper edge is exclusive, so W = 107 - 82 = 25 and amp is about 0.1. That is -20 dB,
    // which the next line scales to (-20 + 58) / 54 = 0.704.
    const double amp = 0.8165 * a * std::sqrt(1.5 / (hi - lo));
    EXPECT_NEAR(f.spectrum[17], (20 * std::log10(amp) + 58) / 54, 1e-4);
    for (int b = 0; b < 24; ++b) {
        if (b != 17) {
            EXPECT_LT(f.spectrum[std::size_t(b)], f.spectrum[17]) << b;
        }
    }
    const double rms = a / std::sqrt(2.0);
    // The level meter has its own scale with a floor at -48 dB: an rms of 0.354 is -9.03 dB and
    // reads 0.812.
    EXPECT_NEAR(f.vuLeft, (20 * std::log10(rms) + 48) / 48, 1e-4);
}

TEST(StreamAnalysis, SineInBinOneLiftsTheFirstThreeBandsEqually)
{
    const AnalysisFrame f = analyze(
        Buffer(1024, [](std::size_t j) { return float(0.5 * std::sin(2 * std::numbers::pi * double(j) / 1024)); }));
    EXPECT_GT(f.spectrum[0], 0.5f);
    // Exact equality is right here, because the three lowest bands consist of the same single bin.
    EXPECT_EQ(f.spectrum[0], f.spectrum[1]);
    EXPECT_EQ(f.spectrum[1], f.spectrum[2]);
}

TEST(StreamAnalysis, ShortAndLongBuffers)
{
    SpectrumAnalyzer analyzer;
    // One frame fewer than the 64 waveform points, so there is no result at all.
    const Buffer tiny(63, [](std::size_t) { return 0.5f; });
    EXPECT_FALSE(analyzer.analyze(tiny.left.data(), tiny.right.data(), 63).has_value());

    const Buffer shortBuffer(600, [](std::size_t i) { return i % 2 ? 0.25f : -0.25f; });
    const auto s = analyzer.analyze(shortBuffer.left.data(), shortBuffer.right.data(), 600);
    ASSERT_TRUE(s.has_value());
    EXPECT_NEAR(s->vuLeft, (20 * std::log10(0.25) + 48) / 48, 1e-5);
    // 600 frames do not fill the 1024 of the transform: the level is still measured, but the
    // spectrum stays at zero.
    for (float v : s->spectrum)
        EXPECT_EQ(v, 0.0f);

    // Waveform point i is frame 68·i; the spectrum reads frames 0…1023 only.
    Buffer longBuffer(4410, [](std::size_t i) { return float(i % 1000) / 1000.0f; });
    // Makes the channels differ beyond the first window. Point 20, for example, reads frame 1360
    // and gives (0.36 - 1) · 0.65 = -0.416.
    for (std::size_t i = 1024; i < 4410; ++i)
        longBuffer.right[i] = -1.0f;
    const auto l = analyzer.analyze(longBuffer.left.data(), longBuffer.right.data(), 4410);
    ASSERT_TRUE(l.has_value());
    for (std::size_t i = 0; i < 64; ++i) {
        const std::size_t j = i * 68;
        EXPECT_FLOAT_EQ(l->waveform[i], std::clamp((longBuffer.left[j] + longBuffer.right[j]) * 0.65f, -1.0f, 1.0f));
    }
    for (std::size_t i = 1024; i < 4410; ++i)
        longBuffer.right[i] = longBuffer.left[i];
    const auto same = analyzer.analyze(longBuffer.left.data(), longBuffer.right.data(), 1024);
    // Equal although the earlier call was given a different tail, and no smoothing from earlier
    // calls shows either.
    EXPECT_EQ(same->spectrum, l->spectrum);
}

TEST(StreamAnalysis, BandEdgesFollowTheLogarithmicRule)
{
    // First bin and end bin, the end excluded. Edge b is 511^(b/24) rounded down, for example 82.9
    // to 82 for band 17, and a band is at least one bin wide, which is why the lowest ones share
    // bins.
    const std::pair<int, int> expected[24] = {
        {1, 2},
        {1, 2},
        {1, 2},
        {2, 3},
        {2, 3},
        {3, 4},
        {4, 6},
        {6, 7},
        {7, 10},
        {10, 13},
        {13, 17},
        {17, 22},
        {22, 29},
        {29, 38},
        {38, 49},
        {49, 63},
        {63, 82},
        {82, 107},
        {107, 139},
        {139, 180},
        {180, 234},
        {234, 303},
        {303, 394},
        {394, 511},
    };
    for (int b = 0; b < 24; ++b)
        EXPECT_EQ(SpectrumAnalyzer::bandBins(b), expected[b]) << b;
}

TEST(AnalysisThrottle, AtMostOnePer32MillisecondsOnTheMonotonicClock)
{
    using namespace std::chrono_literals;
    AnalysisThrottle throttle;
    const auto t0 = AnalysisThrottle::Clock::now();
    EXPECT_TRUE(throttle.due(t0));
    EXPECT_FALSE(throttle.due(t0 + 20ms));
    EXPECT_FALSE(throttle.due(t0 + 31ms));
    // Counted from the last accepted call at t0; the refusals at 20 and 31 ms did not push it
    // back.
    EXPECT_TRUE(throttle.due(t0 + 32ms));
    EXPECT_FALSE(throttle.due(t0 + 40ms));
    EXPECT_TRUE(throttle.due(t0 + 10s));
}

} // namespace
