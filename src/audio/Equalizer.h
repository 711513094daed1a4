#pragma once

#include <array>
#include <complex>

// The seven-band equaliser's filter design: band 0 a low shelf, bands 1 to 5 peaking filters 1.15 octaves wide,
// band 6 a high shelf, at the frequencies of `equalizerBandFrequencies`. Bilinear-transform biquads after
// R. Bristow-Johnson's formulas, normalised so that a0 = 1.
struct BiquadCoefficients
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    bool operator==(const BiquadCoefficients &) const = default;
    // H(e^jw) at `frequency` for a stream at `sampleRate`.
    std::complex<double> response(double frequency, double sampleRate) const;
};

namespace equalizer {

inline constexpr int bandCount = 7;
inline constexpr double peakingBandwidthOctaves = 1.15;
inline constexpr double minGainDb = -96.0;
inline constexpr double maxGainDb = 24.0;

BiquadCoefficients lowShelf(double frequency, double gainDb, double sampleRate);
BiquadCoefficients peaking(double frequency, double gainDb, double bandwidthOctaves, double sampleRate);
BiquadCoefficients highShelf(double frequency, double gainDb, double sampleRate);

// A band's frequency moved below the Nyquist frequency, so the 15 kHz shelf stays a shelf on 22.05 kHz streams.
double bandFrequencyFor(double frequency, double sampleRate);

// A gain as the filters take it: within −96…+24 dB, 0 for a value that is not a number.
double clampGain(double gainDb);

struct Design
{
    std::array<BiquadCoefficients, bandCount> bands {};
    std::array<bool, bandCount> active {}; // a band at 0 dB is left out: it would only add rounding
};
Design design(const std::array<float, bandCount> &gainsDb, double sampleRate);

// |H| of the whole cascade at `frequency`, in dB.
double cascadeGainDb(const Design &design, double frequency, double sampleRate);

} // namespace equalizer
