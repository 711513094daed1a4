#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// Frees the voices the audio callback may still be reading. A voice taken out of the slot the callback reads is
// kept until a render call that began after it was taken out has ended: the main thread retires and reclaims,
// the callback counts its calls. The slot's store or exchange, the count read in `retire`, and the callback's
// slot load and count are all sequentially consistent; with acquire and release, a call that starts after one
// the retiring side did not count could still read the retired voice.
template<typename Voice> class RetiredVoices
{
public:
    RetiredVoices() = default;
    RetiredVoices(const RetiredVoices &) = delete;
    RetiredVoices &operator=(const RetiredVoices &) = delete;
    ~RetiredVoices() { clear(); }

    // Main thread, right after `voice` left its slot; nullptr is nothing.
    void retire(Voice *voice)
    {
        if (voice)
            m_retired.push_back({voice, m_renderCount.load(std::memory_order_seq_cst)});
    }

    // The audio callback, as the last step of every render call.
    void rendered() { m_renderCount.fetch_add(1, std::memory_order_seq_cst); }

    // Main thread: deletes each retired voice that no render call can still read; every one while nothing pulls
    // (no output, so no render call runs).
    void reclaim(bool pulling = true)
    {
        const std::uint64_t done = m_renderCount.load(std::memory_order_acquire);
        std::erase_if(m_retired, [&](const Retired &retired) {
            if (pulling && done <= retired.renderCount)
                return false;
            delete retired.voice;
            return true;
        });
    }

    // Main thread, once no render call runs.
    void clear() { reclaim(false); }

    bool empty() const { return m_retired.empty(); }

private:
    struct Retired
    {
        Voice *voice;
        std::uint64_t renderCount;
    };

    std::atomic<std::uint64_t> m_renderCount {0};
    std::vector<Retired> m_retired;
};
