#pragma once

#include <array>

// Centre frequencies of the seven equaliser bands in Hz; index i of every gain list belongs to index i here.
inline constexpr std::array<float, 7> equalizerBandFrequencies {
    60.0f, 150.0f, 400.0f, 1000.0f, 2400.0f, 6000.0f, 15000.0f};
