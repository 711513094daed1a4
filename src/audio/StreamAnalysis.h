#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// Levels for the live visualizer from one buffer of the output: two VU levels, a 64-point waveform of the
// mono sum and 24 logarithmic spectrum bands from a 1024-point FFT.
struct AnalysisFrame
{
    std::array<float, 24> spectrum {}; // 0…1, low to high
    float vuLeft = 0; // 0…1: −48 dBFS and below give 0, full scale 1
    float vuRight = 0;
    std::array<float, 64> waveform {}; // −1…1
};

class SpectrumAnalyzer
{
public:
    static constexpr int fftSize = 1024;
    static constexpr int bandCount = 24;
    static constexpr int waveformPoints = 64;

    SpectrumAnalyzer(); // makes the FFT plan, once
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer &) = delete;
    SpectrumAnalyzer &operator=(const SpectrumAnalyzer &) = delete;

    // Nothing for fewer than 64 frames; a zero spectrum for fewer than 1024 (only the first 1024 are used).
    std::optional<AnalysisFrame> analyze(const float *left, const float *right, std::size_t frames);

    // FFT bins lo…hi − 1 of a band (bin 0, DC, is never used).
    static std::pair<int, int> bandBins(int band);

private:
    struct Plan;
    Plan *m_plan;
};
