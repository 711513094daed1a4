/*
 * Checks that a group of tasks hands on its results as they finish, and that settling a task turns
 * an exception into data. Small coroutines that finish at once, after a delay or by throwing serve
 * as the children. The tests drive the combined task to its end with awaitTask and look at the
 * outcome.
 */
#include "support/AwaitTask.h"

#include "base/TaskSupport.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using Finished = std::vector<std::pair<std::size_t, int>>;

QCoro::Task<int> after(std::chrono::milliseconds delay, int value)
{
    co_await QCoro::sleepFor(delay);
    co_return value;
}

QCoro::Task<int> failingAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    throw std::runtime_error("gone");
}

QCoro::Task<int> atOnce(int value)
{
    co_return value;
}

QCoro::Task<Finished> collect(std::vector<QCoro::Task<int>> tasks)
{
    auto finished = std::make_shared<Finished>();
    // The callback holds its own share of the list, so the list lives as long as either the
    // callback or this coroutine needs it.
    const auto react = [finished](std::size_t index, int value) { finished->emplace_back(index, value); };
    auto all = tasks::forEachAsFinished(std::move(tasks), react);
    co_await std::move(all);
    co_return *finished;
}

TEST(TaskGroup, HandsOnResultsInFinishingOrderAndEndsAfterTheLast)
{
    // Index 1 finishes at once, 3 after 60 ms and 0 after 150 ms; index 2 throws after 20 ms.
    std::vector<QCoro::Task<int>> tasks;
    tasks.push_back(after(150ms, 10));
    tasks.push_back(atOnce(11));
    tasks.push_back(failingAfter(20ms));
    tasks.push_back(after(60ms, 13));
    const auto outcome = testsupport::awaitTask(collect(std::move(tasks)));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(*outcome.value, (Finished {{1, 11}, {3, 13}, {0, 10}})) << "a child that threw is left out";

    const auto none = testsupport::awaitTask(collect({}));
    ASSERT_TRUE(none.value);
    EXPECT_TRUE(none.value->empty());
}

TEST(TaskGroup, SettleKeepsTheValueOrWhatWasThrown)
{
    EXPECT_EQ(testsupport::awaitTask(tasks::settle(after(1ms, 7))).value->value, 7);
    const auto failed = testsupport::awaitTask(tasks::settle(failingAfter(1ms))).value;
    // The settled task itself ends normally; the exception travels inside its value.
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->value);
    EXPECT_TRUE(testsupport::failureOf<std::runtime_error>(*failed));
}

} // namespace
