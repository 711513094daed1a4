#pragma once

#include "audio/LockFree.h"

#include <array>
#include <memory>
#include <vector>

// Decoded audio on its way from the decoder thread to the sound output's callback: interleaved stereo float
// in blocks of 8192 frames (the last block of a stream may be shorter).
struct AudioBlock
{
    static constexpr int capacity = 8192;
    int frames = 0;
    std::array<float, 2 * capacity> samples;
};

// Blocks travel to the callback through one ring and come back empty through another, so the callback never
// allocates or frees. All blocks are owned by the queue and freed with it, once neither side uses it.
class AudioBlockQueue
{
public:
    // Producer side (decoder thread).
    AudioBlock *acquire()
    {
        AudioBlock *block = nullptr;
        if (!m_free.pop(block)) {
            m_owned.push_back(std::make_unique<AudioBlock>());
            block = m_owned.back().get();
        }
        block->frames = 0;
        return block;
    }
    bool push(AudioBlock *block) { return m_filled.push(block); }
    std::size_t queued() const { return m_filled.size(); }
    static constexpr std::size_t capacity() { return Ring::capacity(); }

    // Consumer side (audio callback).
    AudioBlock *pop()
    {
        AudioBlock *block = nullptr;
        return m_filled.pop(block) ? block : nullptr;
    }
    void recycle(AudioBlock *block) { m_free.push(block); }

private:
    using Ring = SpscRing<AudioBlock *, 128>;
    Ring m_filled;
    Ring m_free;
    std::vector<std::unique_ptr<AudioBlock>> m_owned;
};
