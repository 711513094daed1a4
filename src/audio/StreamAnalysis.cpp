/*
 * Turns one stereo buffer into display levels. The constructor allocates the FFT buffers and binds
 * a plan and window to them; analyze() then measures loudness per channel, picks waveform points
 * and, given enough samples, transforms the windowed mono mix and averages its power over the bins
 * from bandBins(). The buffers are reused by each call, so one analyzer must not run analyze() on
 * two threads at once.
 */
#include "audio/StreamAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// FFTW's planner is not thread-safe; executing a finished plan is.
std::mutex &plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Maps −floorDb to 0 and rangeDb − floorDb to 1. With 48 and 48, −24 dB gives 0.5; with 58 and 54,
// the scale runs from −58 to −4 dB.
float levelFromDb(double db, double floorDb, double rangeDb)
{
    return float(std::clamp((db + floorDb) / rangeDb, 0.0, 1.0));
}

} // namespace

struct SpectrumAnalyzer::Plan
{
    float *input = nullptr;
    fftwf_complex *output = nullptr;
    fftwf_plan plan = nullptr;
    std::array<float, fftSize> window {};
};

SpectrumAnalyzer::SpectrumAnalyzer()
    : m_plan(new Plan)
{
    m_plan->input = fftwf_alloc_real(fftSize);
    m_plan->output = fftwf_alloc_complex(fftSize / 2 + 1);
    {
        std::lock_guard lock(plannerMutex());
        // The plan is tied to these two arrays, so analyze() has to fill this input and read this
        // output.
        m_plan->plan = fftwf_plan_dft_r2c_1d(fftSize, m_plan->input, m_plan->output, FFTW_ESTIMATE);
    }
    // A Hann shape scaled to a mean square of 1 (0.8165² × 1.5 ≈ 1), so windowing keeps the
    // average power of steady noise.
    for (int j = 0; j < fftSize; ++j)
        m_plan->window[std::size_t(j)] = float(0.8165 * (1.0 - std::cos(2.0 * std::numbers::pi * j / fftSize)));
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    {
        std::lock_guard lock(plannerMutex());
        fftwf_destroy_plan(m_plan->plan);
    }
    fftwf_free(m_plan->output);
    fftwf_free(m_plan->input);
    delete m_plan;
}

std::pair<int, int> SpectrumAnalyzer::bandBins(int band)
{
    // Worked out once: two pow() calls per band per frame cost more than the transform.
    static const auto edges = [] {
        std::array<std::pair<int, int>, bandCount> table;
        for (int b = 0; b < bandCount; ++b) {
            const int lo = int(std::pow(511.0, double(b) / bandCount));
            // At least one bin per band: the lowest edges round to the same integer, so bands 0, 1
            // and 2 all get bin 1, while band 23 spans bins 394 to 510.
            const int hi = std::max(int(std::pow(511.0, double(b + 1) / bandCount)), lo + 1);
            table[std::size_t(b)] = {lo, hi};
        }
        return table;
    }();
    return edges[std::size_t(band)];
}

std::optional<AnalysisFrame> SpectrumAnalyzer::analyze(const float *left, const float *right, std::size_t n)
{
    if (n < std::size_t(waveformPoints))
        return std::nullopt;
    AnalysisFrame frame;

    const auto vu = [n](const float *channel) {
        // Four running sums, so the additions do not wait on one another.
        std::array<double, 4> sums {};
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            for (std::size_t k = 0; k < 4; ++k)
                sums[k] += double(channel[i + k]) * channel[i + k];
        }
        for (; i < n; ++i)
            sums[0] += double(channel[i]) * channel[i];
        const double sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        const double rms = std::sqrt(sum / double(n));
        // The lower limit keeps silence away from log10(0); it equals −100 dB, which still gives
        // level 0.
        return levelFromDb(20.0 * std::log10(std::max(rms, 0.00001)), 48.0, 48.0);
    };
    frame.vuLeft = vu(left);
    frame.vuRight = vu(right);

    // Picks single samples without averaging: 1024 frames give every 16th, while 100 frames give a
    // step of 1 and so just the first 64.
    const std::size_t step = n / waveformPoints;
    for (std::size_t i = 0; i < std::size_t(waveformPoints); ++i) {
        const std::size_t j = std::min(i * step, n - 1);
        frame.waveform[i] = std::clamp((left[j] + right[j]) * 0.65f, -1.0f, 1.0f);
    }

    if (n < std::size_t(fftSize))
        return frame;
    float *__restrict input = m_plan->input;
    const float *__restrict window = m_plan->window.data();
    for (std::size_t j = 0; j < std::size_t(fftSize); ++j)
        input[j] = (left[j] + right[j]) * 0.5f * window[j];
    fftwf_execute(m_plan->plan);
    // Scaled as the split-complex real FFT the levels were tuned on: twice the plain DFT, so P = 4 |X|².
    const auto power = [this](int k) {
        const double re = m_plan->output[k][0];
        const double im = m_plan->output[k][1];
        return 4.0 * (re * re + im * im);
    };
    for (int b = 0; b < bandCount; ++b) {
        const auto [lo, hi] = bandBins(b);
        const int end = std::min(hi, fftSize / 2);
        double sum = 0;
        for (int k = lo; k < end; ++k)
            sum += power(k);
        // Root mean square over the band's bins, so wide high bands do not read louder just for
        // having more of them.
        const double amp = std::sqrt(sum / std::max(hi - lo, 1)) / fftSize;
        frame.spectrum[std::size_t(b)] = levelFromDb(20.0 * std::log10(std::max(amp, 0.000001)), 58.0, 54.0);
    }
    return frame;
}
