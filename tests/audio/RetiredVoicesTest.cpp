#include "audio/RetiredVoices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Voice
{
    int *deleted = nullptr;
    std::uint64_t value = 0;
    ~Voice()
    {
        if (deleted)
            ++*deleted;
    }
};

TEST(RetiredVoices, AVoiceGoesOnlyOnceARenderCallThatBeganAfterItsRetirementHasEnded)
{
    int deleted = 0;
    RetiredVoices<Voice> retired;
    retired.rendered(); // a call that ended before the retirement does not count
    retired.retire(new Voice {&deleted});
    retired.retire(nullptr);
    retired.reclaim();
    EXPECT_EQ(deleted, 0);
    EXPECT_FALSE(retired.empty());

    retired.rendered();
    retired.retire(new Voice {&deleted});
    retired.reclaim();
    EXPECT_EQ(deleted, 1) << "the first voice's next call has ended, the second's has not begun";

    retired.reclaim(false);
    EXPECT_EQ(deleted, 2) << "nothing pulls: nothing can read it";
    EXPECT_TRUE(retired.empty());

    retired.retire(new Voice {&deleted});
    {
        RetiredVoices<Voice> goingAway;
        goingAway.retire(new Voice {&deleted});
    }
    EXPECT_EQ(deleted, 3);
    retired.clear();
    EXPECT_EQ(deleted, 4);
}

// A callback reading the slot as fast as it can while the main thread swaps and reclaims voices: under the
// sanitizers a voice freed too soon is a use after free.
TEST(RetiredVoices, ACallbackNeverReadsAFreedVoice)
{
    RetiredVoices<Voice> retired;
    std::atomic<Voice *> slot {new Voice {nullptr, 1}};
    std::atomic<bool> running {true};
    std::atomic<std::uint64_t> calls {0};
    std::thread callback([&] {
        std::uint64_t sum = 0;
        while (running.load(std::memory_order_relaxed)) {
            if (const Voice *voice = slot.load(std::memory_order_seq_cst))
                sum += voice->value;
            retired.rendered();
            calls.fetch_add(1, std::memory_order_relaxed);
        }
        EXPECT_GT(sum, 0u);
    });
    for (std::uint64_t i = 2; i < 20000; ++i) {
        retired.retire(slot.exchange(new Voice {nullptr, i}, std::memory_order_seq_cst));
        retired.reclaim();
    }
    while (calls.load() < 1000)
        std::this_thread::yield();
    running = false;
    callback.join();
    retired.clear();
    delete slot.exchange(nullptr);
}

} // namespace
