#pragma once

#include "base/TaskSupport.h"
#include "support/Wait.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

namespace detail {

// A named coroutine taking its values, not a capturing lambda: a lambda's captures die with the temporary
// closure while the coroutine still runs. The shared slot outlives a wait that gave up.
template<typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::shared_ptr<std::optional<tasks::Outcome<T>>> slot)
{
    *slot = co_await tasks::settle(std::move(task));
}

} // namespace detail

// Runs the event loop until the task is done; what it returned or threw. An unfinished task fails the test.
// `meanwhile` runs at every turn of the wait, for tests that act on a peer while the task runs.
template<typename T>
tasks::Outcome<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 20000, const std::function<void()> &meanwhile = {})
{
    auto slot = std::make_shared<std::optional<tasks::Outcome<T>>>();
    detail::settleInto(std::move(task), slot);
    const auto done = [&] {
        if (meanwhile)
            meanwhile();
        return slot->has_value();
    };
    if (!waitFor(done, timeoutMs)) {
        ADD_FAILURE() << "task did not finish within " << timeoutMs << " ms";
        return {};
    }
    return std::move(**slot);
}

// The exception an outcome holds, when it is of type E.
template<typename E, typename T> std::optional<E> failureOf(const tasks::Outcome<T> &outcome)
{
    if (!outcome.failure)
        return std::nullopt;
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const E &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace testsupport
