/*
 * Turns the band gains in dB into biquad coefficients and computes the frequency response they
 * give. A design clamps each gain, keeps each frequency below half the sample rate, then builds a
 * low shelf for the first band, a high shelf for the last and peaking filters between. The
 * functions share no state.
 */
#include "audio/Equalizer.h"

#include "audio/EqualizerBands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Shelf slope S = 1: the steepest shelf without a bump in its response.
constexpr double shelfSlope = 1.0;

// Dividing by a0 makes the leading denominator term 1, which response() relies on and which
// therefore needs no storing.
BiquadCoefficients normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

} // namespace

std::complex<double> BiquadCoefficients::response(double frequency, double sampleRate) const
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

namespace equalizer {

// Dividing by 40 makes a the square root of the linear gain; the shelf reaches a * a at 0 Hz and 1
// at half the sample rate. For +12 dB, a is about 1.995 and the gain about 3.98.
BiquadCoefficients lowShelf(double frequency, double gainDb, double sampleRate)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double cosw = std::cos(w0);
    const double alpha = std::sin(w0) / 2.0 * std::sqrt((a + 1.0 / a) * (1.0 / shelfSlope - 1.0) + 2.0);
    const double k = 2.0 * std::sqrt(a) * alpha;
    return normalised(a * ((a + 1) - (a - 1) * cosw + k), 2 * a * ((a - 1) - (a + 1) * cosw),
        a * ((a + 1) - (a - 1) * cosw - k), (a + 1) + (a - 1) * cosw + k, -2 * ((a - 1) + (a + 1) * cosw),
        (a + 1) + (a - 1) * cosw - k);
}

// Mirror of lowShelf with the cosine signs flipped: gain 1 at 0 Hz, a * a at half the sample rate.
BiquadCoefficients highShelf(double frequency, double gainDb, double sampleRate)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double cosw = std::cos(w0);
    const double alpha = std::sin(w0) / 2.0 * std::sqrt((a + 1.0 / a) * (1.0 / shelfSlope - 1.0) + 2.0);
    const double k = 2.0 * std::sqrt(a) * alpha;
    return normalised(a * ((a + 1) + (a - 1) * cosw + k), -2 * a * ((a - 1) + (a + 1) * cosw),
        a * ((a + 1) + (a - 1) * cosw - k), (a + 1) - (a - 1) * cosw + k, 2 * ((a - 1) - (a + 1) * cosw),
        (a + 1) - (a - 1) * cosw - k);
}

// The gain at the centre is a * a. Negating gainDb swaps numerator and denominator, so a cut
// exactly undoes an equal boost.
BiquadCoefficients peaking(double frequency, double gainDb, double bandwidthOctaves, double sampleRate)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double sinw = std::sin(w0);
    // Divides by sinw, so the frequency must stay strictly between 0 and half the sample rate.
    const double alpha = sinw * std::sinh(std::numbers::ln2 / 2.0 * bandwidthOctaves * w0 / sinw);
    const double cosw = std::cos(w0);
    return normalised(1 + alpha * a, -2 * cosw, 1 - alpha * a, 1 + alpha / a, -2 * cosw, 1 - alpha / a);
}

// At a 16 kHz rate a 10 kHz band moves to 7.2 kHz; at 48 kHz the limit is 21.6 kHz.
double bandFrequencyFor(double frequency, double sampleRate)
{
    return std::min(frequency, 0.45 * sampleRate);
}

double clampGain(double gainDb)
{
    // std::clamp would pass a NaN through into the coefficients; 0 leaves the band inactive
    // instead.
    if (std::isnan(gainDb))
        return 0.0;
    return std::clamp(gainDb, minGainDb, maxGainDb);
}

Design design(const std::array<float, bandCount> &gainsDb, double sampleRate)
{
    Design result;
    for (int i = 0; i < bandCount; ++i) {
        const double gain = clampGain(gainsDb[std::size_t(i)]);
        const double frequency = bandFrequencyFor(equalizerBandFrequencies[std::size_t(i)], sampleRate);
        // At 0 dB the numerator equals the denominator, so skipping the band changes nothing in
        // the response.
        result.active[std::size_t(i)] = gain != 0.0;
        if (i == 0)
            result.bands[0] = lowShelf(frequency, gain, sampleRate);
        else if (i == bandCount - 1)
            result.bands[std::size_t(i)] = highShelf(frequency, gain, sampleRate);
        else
            result.bands[std::size_t(i)] = peaking(frequency, gain, peakingBandwidthOctaves, sampleRate);
    }
    return result;
}

double cascadeGainDb(const Design &design, double frequency, double sampleRate)
{
    std::complex<double> h = 1.0;
    for (int i = 0; i < bandCount; ++i) {
        if (design.active[std::size_t(i)])
            h *= design.bands[std::size_t(i)].response(frequency, sampleRate);
    }
    return 20.0 * std::log10(std::abs(h));
}

} // namespace equalizer
