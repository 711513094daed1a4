/*
 * Tests the equalizer's filter design and the audio graph that applies equalizer, drive and volume
 * to blocks taken from a queue. The design tests check gains at chosen frequencies. The graph
 * tests queue a known signal, render it in periods and compare the result with the input, with a
 * plainly written filter cascade or with a second rendering. The later ones also rewind the graph,
 * which makes it render frames again with new settings, and look for clicks where the settings
 * change.
 */
#include "audio/AudioGraph.h"
#include "audio/EQPreset.h"
#include "audio/Equalizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Gains = std::array<float, 7>;
constexpr Gains flat {};
const Gains vintageAM = eqPreset::sound(EQPreset::vintageAM)->gains;

// Counts in frames and reads only the even samples, the left channel. The range must not be empty,
// as the sum is divided by its length.
double leftRms(const std::vector<float> &stereo, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(stereo[2 * i]) * stereo[2 * i];
    return std::sqrt(sum / double(to - from));
}

double db(std::complex<double> h)
{
    return 20 * std::log10(std::abs(h));
}

TEST(EqualizerDesign, FiltersHaveTheirDefiningGains)
{
    const double rate = 48000;
    // Cuts and boosts are both covered, since each expected value below follows from g, whatever
    // its sign.
    for (const double g : {-12.0, -3.0, 6.5, 12.0}) {
        const auto peak = equalizer::peaking(1000, g, equalizer::peakingBandwidthOctaves, rate);
        EXPECT_NEAR(db(peak.response(1000, rate)), g, 1e-9);
        // Bandwidth between the half-gain (in dB) points, 1.15 octaves wide.
        const double edge = std::pow(2.0, equalizer::peakingBandwidthOctaves / 2);
        EXPECT_NEAR(db(peak.response(1000 * edge, rate)), g / 2, 0.1);
        EXPECT_NEAR(db(peak.response(1000 / edge, rate)), g / 2, 0.1);
        EXPECT_NEAR(db(peak.response(20, rate)), 0, 0.05);

        // A low shelf has its full gain at 0 Hz, half of it in dB at the corner and none at half
        // the sample rate. The high shelf below is its mirror image.
        const auto low = equalizer::lowShelf(60, g, rate);
        EXPECT_NEAR(db(low.response(0, rate)), g, 1e-9);
        EXPECT_NEAR(db(low.response(60, rate)), g / 2, 1e-9);
        EXPECT_NEAR(db(low.response(rate / 2, rate)), 0, 1e-6);

        const auto high = equalizer::highShelf(15000, g, rate);
        EXPECT_NEAR(db(high.response(rate / 2, rate)), g, 1e-9);
        EXPECT_NEAR(db(high.response(15000, rate)), g / 2, 1e-9);
        EXPECT_NEAR(db(high.response(0, rate)), 0, 1e-9);
    }
}

TEST(EqualizerDesign, ClampsGainsAndKeepsBandsBelowNyquist)
{
    EXPECT_EQ(equalizer::clampGain(40), 24);
    EXPECT_EQ(equalizer::clampGain(-200), -96);
    // NaN fails ordinary comparisons, so a plain clamp could let it through into the coefficients;
    // it has to become 0 dB.
    EXPECT_EQ(equalizer::clampGain(std::nan("")), 0);
    // At 22050 Hz the highest usable frequency is 11025, below the 15000 Hz of the last band. The
    // band has to move down and still give about its 12 dB near the top.
    const auto d = equalizer::design({0, 0, 0, 0, 0, 0, 12}, 22050);
    EXPECT_LT(equalizer::bandFrequencyFor(15000, 22050), 11025);
    const BiquadCoefficients &shelf = d.bands[6];
    // Stable: both poles inside the unit circle.
    EXPECT_LT(std::abs(shelf.a2), 1.0);
    // Together with |a2| < 1 this is the stability condition for a second-order filter.
    EXPECT_LT(std::abs(shelf.a1), 1.0 + shelf.a2);
    EXPECT_NEAR(equalizer::cascadeGainDb(d, 11000, 22050), 12, 0.5);
    // A band with no gain is marked inactive, one with gain active.
    EXPECT_FALSE(d.active[0]);
    EXPECT_TRUE(d.active[6]);
}

// Plays `input` (interleaved stereo) through a graph in periods of `period` frames; `between(i)` runs before
// period i, on the same thread (standing in for the decoder thread).
std::vector<float> render(AudioGraph &graph, AudioBlockQueue &queue, const std::vector<float> &input,
    std::size_t period, const std::function<void(std::size_t)> &between = {})
{
    // The whole input is queued before anything is rendered, so the queue must have room for all
    // of it. The last block is usually shorter than the rest.
    for (std::size_t at = 0; at < input.size() / 2; at += AudioBlock::capacity) {
        AudioBlock *block = queue.acquire();
        block->frames = int(std::min<std::size_t>(AudioBlock::capacity, input.size() / 2 - at));
        std::copy_n(input.begin() + std::ptrdiff_t(2 * at), 2 * block->frames, block->samples.begin());
        EXPECT_TRUE(queue.push(block));
    }
    std::vector<float> out(input.size());
    // The last period is cut to what is left: 30000 frames in periods of 441 make 68 full ones and
    // a final one of 12. Each call must deliver all the frames it was asked for.
    for (std::size_t i = 0, at = 0; at < input.size() / 2; ++i, at += period) {
        if (between)
            between(i);
        EXPECT_EQ(graph.render(out.data() + 2 * at, std::min(period, input.size() / 2 - at)),
            std::min(period, input.size() / 2 - at));
    }
    return out;
}

// The channels carry different tones, so swapping or mixing them would show. The left peaks at no
// more than 0.7 and the right at 0.6, below full scale.
std::vector<float> stereoSignal(std::size_t frames, double rate)
{
    std::vector<float> s(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        s[2 * i]
            = float(0.4 * std::sin(2 * std::numbers::pi * 220 * t) + 0.3 * std::sin(2 * std::numbers::pi * 3000 * t));
        s[2 * i + 1] = float(0.6 * std::sin(2 * std::numbers::pi * 90 * t + 1.0));
    }
    return s;
}

struct IdentityCase
{
    const char *name;
    bool eqEnabled;
    Gains gains;
    float drive;
};

TEST(AudioGraph, BypassAndNeutralSettingsAreBitIdentical)
{
    // The first case has gains and drive set but the equalizer off, so the switch must bypass the
    // drive as well. The second has it on with nothing to do.
    const IdentityCase cases[] = {
        {"EqOffWithPresetAndDrive", false, vintageAM, 18},
        {"EqOnFlatNoDrive", true, flat, 0},
    };
    const auto input = stereoSignal(30000, 44100);
    for (const auto &c : cases) {
        AudioBlockQueue queue;
        AudioGraph graph(44100, queue);
        graph.setEqualizer(c.eqEnabled, c.gains, c.drive);
        // Compares the floats for equality without a tolerance: neutral settings must not even
        // cause rounding.
        EXPECT_EQ(render(graph, queue, input, 441), input) << c.name;
    }
}

TEST(AudioGraph, DriveAtZeroIsExactlyTheEqualisedSignal)
{
    const auto input = stereoSignal(30000, 44100);
    // The same cascade written plainly: transposed direct form II per channel.
    const auto design = equalizer::design(vintageAM, 44100);
    std::vector<float> expected(input.size());
    for (int ch = 0; ch < 2; ++ch) {
        // Each channel starts with its own cleared filter memory, one pair of values per band.
        double z1[7] = {}, z2[7] = {};
        for (std::size_t i = 0; i < input.size() / 2; ++i) {
            double x = input[2 * i + std::size_t(ch)];
            for (std::size_t b = 0; b < 7; ++b) {
                const auto &f = design.bands[b];
                const double y = f.b0 * x + z1[b];
                // z1 takes the old z2, so it has to be updated before z2 is overwritten. The
                // band's output then becomes the next band's input.
                z1[b] = f.b1 * x - f.a1 * y + z2[b];
                z2[b] = f.b2 * x - f.a2 * y;
                x = y;
            }
            // The cascade runs in double and is rounded to float only here, at the end.
            expected[2 * i + std::size_t(ch)] = float(x);
        }
    }
    AudioBlockQueue queue;
    AudioGraph graph(44100, queue);
    graph.setEqualizer(true, vintageAM, 0);
    const auto out = render(graph, queue, input, 512);
    double worst = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, double(std::abs(out[i] - expected[i])));
    EXPECT_LT(worst, 1e-6);

    // The first queue is used up and the first graph holds filter memory, so the driven run needs
    // new ones to start from the same state.
    AudioBlockQueue queue2;
    AudioGraph driven(44100, queue2);
    driven.setEqualizer(true, vintageAM, 18);
    EXPECT_NE(render(driven, queue2, input, 512), out);
}

TEST(AudioGraph, DriveIsASmoothSaturationAfterMinusSixDecibels)
{
    // For quiet input the curve has slope 2 and the -6 dB stage about 0.501, so together they give
    // roughly 1.002: soft passages keep their level.
    EXPECT_NEAR(AudioGraph::saturate(0.001) / 0.001, 2 * std::pow(10.0, -6.0 / 20), 1e-6);
    EXPECT_DOUBLE_EQ(AudioGraph::saturate(-0.3), -AudioGraph::saturate(0.3));
    EXPECT_DOUBLE_EQ(AudioGraph::saturate(5.0), 1.0);
    // Starts at the lowest value allowed, so the first comparison also checks the lower bound.
    // From there the curve may never fall, which would fold loud peaks back.
    double previous = -1.0;
    for (double x = -4; x <= 4; x += 0.01) {
        const double y = AudioGraph::saturate(x);
        EXPECT_GE(y, previous);
        EXPECT_LE(std::abs(y), 1.0);
        previous = y;
    }
    EXPECT_LT(AudioGraph::saturate(1.0), 0.8); // full scale is compressed
}

TEST(AudioGraph, ChangesApplyWithinOnePeriodWithoutClicks)
{
    const double rate = 48000;
    // 1000 Hz at this rate is 48 frames a cycle, so a period of 480 holds ten whole cycles and its
    // RMS does not depend on where it starts.
    const std::size_t period = 480, frames = 48000;
    std::vector<float> tone(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
        tone[2 * i] = tone[2 * i + 1] = float(0.1 * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate));
    struct Change
    {
        const char *name;
        std::function<void(AudioGraph &)> apply;
        double gainAfterDb;
    };
    const double amGain = equalizer::cascadeGainDb(equalizer::design(vintageAM, rate), 1000, rate);
    const Change changes[] = {
        {"PresetOn", [](AudioGraph &g) { g.setEqualizer(true, vintageAM, 0); }, amGain},
        {"EqSwitchedOff", [](AudioGraph &g) { g.setEqualizer(false, vintageAM, 0); }, 0},
        {"VolumeDown", [](AudioGraph &g) { g.setVolume(0.25f); }, 20 * std::log10(0.25)},
    };
    for (const auto &c : changes) {
        AudioBlockQueue queue;
        AudioGraph graph(int(rate), queue);
        // The name decides the starting state: only this case begins with the equalizer on.
        // Renaming it in the table would change what is tested.
        const bool startsOn = std::string(c.name) == "EqSwitchedOff";
        graph.setEqualizer(startsOn, vintageAM, 0);
        const std::size_t at = 50; // period of the change
        const auto out = render(graph, queue, tone, period, [&](std::size_t i) {
            if (i == at)
                c.apply(graph);
        });
        // Within the next period the tone has its new level.
        const auto level = [&](std::size_t p) { return leftRms(out, p * period, (p + 1) * period); };
        // Period 50 may contain the transition, so the levels are taken from periods 49 and 51,
        // relative to the tone's own RMS of 0.1 / sqrt(2).
        const double before = 20 * std::log10(level(at - 1) / (0.1 / std::sqrt(2.0)));
        const double after = 20 * std::log10(level(at + 1) / (0.1 / std::sqrt(2.0)));
        // gainAfterDb is relative to the plain tone. For EqSwitchedOff the change must therefore
        // be 0 - amGain, for VolumeDown about -12 dB.
        EXPECT_NEAR(after - before, c.gainAfterDb - (startsOn ? amGain : 0), 0.3) << c.name;
        // No click: no step between samples larger than the louder tone's own steepest step, and a little.
        const double slope = 2 * std::numbers::pi * 1000 / rate * 0.1 * std::pow(10.0, std::max(0.0, amGain) / 20);
        double worst = 0;
        for (std::size_t i = (at - 1) * period; i < (at + 2) * period; ++i)
            worst = std::max(worst, double(std::abs(out[2 * i + 2] - out[2 * i])));
        EXPECT_LT(worst, slope * 1.1) << c.name;
    }
}

} // namespace

// What an output with a long server buffer takes back is rendered again from the same input: unchanged settings
// give the same frames, new settings take over at the point taken back to, and the tap shows what was rendered
// however far back it is asked for.
TEST(AudioGraph, RewoundFramesAreRenderedAgainFromTheSameInput)
{
    const double rate = 48000;
    // 7000 is no multiple of the period, so the rewind ends inside an earlier period and not on a
    // border.
    const std::size_t period = 4800, frames = 48000, back = 7000;
    std::vector<float> tone(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
        tone[2 * i] = tone[2 * i + 1] = float(0.1 * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate));
    const auto fill = [&](AudioBlockQueue &queue) {
        for (std::size_t at = 0; at < frames; at += AudioBlock::capacity) {
            AudioBlock *block = queue.acquire();
            block->frames = int(std::min<std::size_t>(AudioBlock::capacity, frames - at));
            std::copy_n(tone.begin() + std::ptrdiff_t(2 * at), 2 * block->frames, block->samples.begin());
            // ASSERT_TRUE leaves only this lambda, not the test that calls it.
            ASSERT_TRUE(queue.push(block));
        }
    };
    // Renders the tone in periods; after period 5 takes `back` frames back, applies `change` and renders on from
    // there, writing over what was taken back as a sound server does.
    const auto play = [&](const std::function<void(AudioGraph &)> &change, std::size_t *taken = nullptr) {
        AudioBlockQueue queue;
        fill(queue);
        AudioGraph graph(int(rate), queue);
        graph.setEqualizer(true, vintageAM, 10);
        std::vector<float> out(2 * frames + 2 * period);
        std::size_t at = 0;
        // i keeps counting up when `at` goes back, so the rewind happens once. Without it ten
        // periods fill 48000 frames. With it `at` drops from 24000 to 17000, and six more periods
        // end at 45800.
        for (std::size_t i = 0; at + period <= frames; ++i) {
            if (i == 5 && change) {
                // The setting is changed before the rewind, so it applies from the first frame
                // rendered again.
                change(graph);
                const std::size_t k = graph.rewind(back);
                if (taken)
                    *taken = k;
                // Goes back by what the graph really gave up, which may be less than was asked
                // for.
                at -= k;
            }
            graph.render(out.data() + 2 * at, period);
            at += period;
        }
        out.resize(2 * at);
        return out;
    };
    const auto straight = play({});
    std::size_t taken = 0;
    // A change that does nothing leaves only the rewind itself to be tested. With equalizer and
    // drive on, equal output also means that the filter memory was put back as it was at that
    // frame.
    const auto again = play([](AudioGraph &) {}, &taken);
    EXPECT_EQ(taken, back);
    ASSERT_LE(again.size(), straight.size());
    // The rewound run ends earlier, at 45800 frames, so it is compared with the start of the
    // straight one.
    EXPECT_EQ(again, std::vector<float>(straight.begin(), straight.begin() + std::ptrdiff_t(again.size())));

    const auto changed = play([](AudioGraph &g) { g.setVolume(0.5f); }, &taken);
    const std::size_t from = 5 * period - back; // where the new volume begins
    // Frames before 5 * 4800 - 7000 = 17000 were not taken back and must be untouched.
    EXPECT_TRUE(std::equal(changed.begin(), changed.begin() + 2 * std::ptrdiff_t(from), straight.begin()));
    // Skips the first 1000 frames after the change, where the volume may still be fading. Both
    // runs are measured over the same frames, so the partial cycle in the window cancels out.
    const double ratio = leftRms(changed, from + 1000, from + 3000) / leftRms(straight, from + 1000, from + 3000);
    EXPECT_NEAR(ratio, 0.5, 0.01);

    AudioBlockQueue queue;
    fill(queue);
    AudioGraph graph(int(rate), queue);
    TapBuffer tap;
    EXPECT_FALSE(graph.readTap(0, tap)); // nothing rendered yet
    std::vector<float> out(2 * 20000);
    graph.render(out.data(), 20000);
    // Asking for more than the graph remembers is allowed; it goes back as far as it can and
    // returns that number, here everything rendered so far.
    EXPECT_EQ(graph.rewind(10 * AudioGraph::historyFrames), 20000u); // all of it is still remembered
    graph.render(out.data(), 20000);
    for (const std::size_t framesBack : {std::size_t(0), std::size_t(5000)}) {
        ASSERT_TRUE(graph.readTap(framesBack, tap));
        // The tap's last frame lies `framesBack` frames before the end of what was rendered: for
        // 5000 the window ends just before frame 15000.
        for (std::size_t i = 0; i < TapBuffer::frames; ++i)
            ASSERT_EQ(tap.left[i], out[2 * (20000 - framesBack - TapBuffer::frames + i)]) << framesBack;
    }
}

// Settings that change faster than a cross-fade lasts (a slider dragged, volume and EQ set together): the second
// change takes back audio that the first one's cross-fade rendered, and must go on from what was rendered there.
TEST(AudioGraph, ASecondChangeInsideTheFirstOnesFadeDoesNotClick)
{
    const double rate = 48000;
    const std::size_t period = 4800, frames = 48000, back = 7000;
    struct Case
    {
        const char *name;
        bool eqOn;
        std::function<double(std::size_t)> signal;
        std::function<void(AudioGraph &)> first, second;
    };
    // A constant signal has no steps of its own, so any jump in gain shows directly in the output.
    const auto dc = [](std::size_t) { return 0.5; };
    const auto tone = [&](std::size_t i) { return 0.3 * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate); };
    const Case cases[] = {
        {"VolumeDownAndUp", false, dc, [](AudioGraph &g) { g.setVolume(0.0f); },
            [](AudioGraph &g) { g.setVolume(1.0f); }},
        {"EqOnAndOff", false, tone, [](AudioGraph &g) { g.setEqualizer(true, vintageAM, 0); },
            [](AudioGraph &g) { g.setEqualizer(false, vintageAM, 0); }},
        {"DriveUpAndDown", true, tone, [](AudioGraph &g) { g.setEqualizer(true, flat, 100); },
            [](AudioGraph &g) { g.setEqualizer(true, flat, 0); }},
    };
    for (const Case &c : cases) {
        // Frames between the start of the first change and the second, from almost none to a good
        // way into the fade.
        for (const std::size_t into : {std::size_t(1), std::size_t(100), std::size_t(300), std::size_t(511)}) {
            AudioBlockQueue queue;
            for (std::size_t at = 0; at < frames; at += AudioBlock::capacity) {
                AudioBlock *block = queue.acquire();
                block->frames = int(std::min<std::size_t>(AudioBlock::capacity, frames - at));
                for (int i = 0; i < block->frames; ++i)
                    block->samples[std::size_t(2 * i)] = block->samples[std::size_t(2 * i + 1)]
                        = float(c.signal(at + std::size_t(i)));
                ASSERT_TRUE(queue.push(block));
            }
            AudioGraph graph(int(rate), queue);
            graph.setEqualizer(c.eqOn, flat, 0);
            graph.setVolume(1.0f);
            // Written by position, over what was taken back, as a sound server does.
            std::vector<float> out(2 * frames);
            std::size_t at = 0;
            const auto renderPeriod = [&] {
                graph.render(out.data() + 2 * at, period);
                at += period;
            };
            for (int i = 0; i < 5; ++i)
                renderPeriod();
            c.first(graph);
            // Back from 24000 to 17000, where the first change begins.
            at -= graph.rewind(back);
            const std::size_t firstFrom = at;
            renderPeriod();
            c.second(graph);
            // With into = 100, `at` is 21800 and goes back 4700 frames to 17100.
            at -= graph.rewind(at - firstFrom - into); // lands `into` frames after the first change began
            while (at + period <= frames)
                renderPeriod();

            double steepest = 0; // of the signal itself, at the loudest it is made here
            double worst = 0;
            for (std::size_t i = 1; i < at; ++i) {
                steepest = std::max(steepest, 2.0 * std::abs(c.signal(i) - c.signal(i - 1)));
                // Looks from 1000 frames before the first change to two periods after it, which
                // covers both changes and their fades.
                if (i > firstFrom - 1000 && i < firstFrom + 2 * period)
                    worst = std::max(worst, double(std::abs(out[2 * i] - out[2 * i - 2])));
            }
            // For the constant signal `steepest` is 0, so only 0.01 is allowed, while a hard cut
            // from 0.5 to silence would be a step of 0.5.
            EXPECT_LT(worst, steepest + 0.01) << c.name << ", " << into << " frames into the first fade";
        }
    }
}
