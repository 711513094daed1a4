/*
 * Checks which of the saves handed to a StateWriter are run, and in what order. Each save is a
 * callback that appends a text to a log guarded by a mutex, and the tests compare that log with
 * the expected sequence. The log is declared before the writer, so it outlives any save that the
 * writer still runs while it is being destroyed.
 */
#include "base/StateWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the writer's thread ran, in order.
struct Log
{
    void add(const std::string &entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
    // Returns a copy made under the lock, so a test can look at it while the writer's thread goes
    // on appending.
    std::vector<std::string> taken()
    {
        std::lock_guard lock(mutex);
        return entries;
    }
    std::mutex mutex;
    std::vector<std::string> entries;
};

TEST(StateWriter, KeepsOnlyTheNewestUnwrittenSaveOfEachKeyInTheOrderKeysCameFirst)
{
    Log log;
    StateWriter writer;
    writer.setHeld(true);
    // Both are replaced by "eq 3" before anything runs, yet "eq" keeps its place ahead of
    // "positions".
    for (const char *entry : {"eq 1", "eq 2"})
        writer.submit(QStringLiteral("eq"), [&log, entry] { log.add(entry); });
    writer.submit(QStringLiteral("positions"), [&log] { log.add("positions 1"); });
    writer.submit(QStringLiteral("eq"), [&log] { log.add("eq 3"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(log.taken().empty()) << "nothing is written while held";

    writer.setHeld(false);
    writer.waitUntilWritten();
    EXPECT_EQ(log.taken(), (std::vector<std::string> {"eq 3", "positions 1"}));

    writer.submit(QStringLiteral("eq"), [&log] { log.add("eq 4"); });
    writer.waitUntilWritten();
    EXPECT_EQ(log.taken().back(), "eq 4") << "a key is written again once its last save is done";
}

// A save queued while the same key is being written waits for the next turn: it is neither lost nor run twice.
TEST(StateWriter, ASaveQueuedWhileItsKeyIsWrittenRunsAfterIt)
{
    Log log;
    std::atomic<bool> started {false};
    std::atomic<bool> finish {false};
    StateWriter writer;
    writer.submit(QStringLiteral("eq"), [&] {
        started = true;
        while (!finish)
            std::this_thread::yield();
        log.add("slow");
    });
    // Without this wait the slow save could still be queued, and the next one would replace it
    // instead of lining up behind it.
    while (!started)
        std::this_thread::yield();
    writer.submit(QStringLiteral("eq"), [&log] { log.add("next"); });
    writer.submit(QStringLiteral("eq"), [&log] { log.add("newest"); });
    finish = true;
    writer.waitUntilWritten();
    EXPECT_EQ(log.taken(), (std::vector<std::string> {"slow", "newest"}));
}

TEST(StateWriter, GoingAwayWritesWhatIsQueuedEvenWhileHeld)
{
    Log log;
    {
        // The inner scope destroys the writer before the log is read.
        StateWriter writer;
        writer.setHeld(true);
        writer.submit(QStringLiteral("a"), [&log] { log.add("a"); });
        writer.submit(QStringLiteral("b"), [&log] { log.add("b"); });
    }
    EXPECT_EQ(log.taken(), (std::vector<std::string> {"a", "b"}));
}

} // namespace
