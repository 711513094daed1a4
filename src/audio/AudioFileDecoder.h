#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A whole sound file decoded into memory as interleaved 16-bit stereo, for loops and short effects. The
// container's edit list (encoder priming and padding) is honoured, so a loop keeps its exact length.
struct DecodedAudio
{
    int sampleRate = 0;
    std::vector<std::int16_t> samples; // interleaved left, right

    std::size_t frames() const { return samples.size() / 2; }
};

std::optional<DecodedAudio> decodeAudioFile(const QString &path, int sampleRate);
