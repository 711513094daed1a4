#pragma once

#include <QCoroTask>

#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Small pieces for flows built of QCoro tasks.
namespace tasks {

// What a task came to: its value, or what it threw.
template<typename T> struct Outcome
{
    std::optional<T> value;
    std::exception_ptr failure;
};

// Awaits a task and catches what it throws, for flows that go on after a failure.
//
// g++ 12 destroys a temporary twice when a co_await stands inside a braced initialiser, or awaits a braced
// temporary (AddressSanitizer: heap-use-after-free), so awaited values go into named locals first.
template<typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    try {
        T value = co_await std::move(task);
        co_return Outcome<T> {std::move(value), nullptr};
    } catch (...) {
        co_return Outcome<T> {std::nullopt, std::current_exception()};
    }
}

namespace detail {

struct Latch
{
    std::size_t pending = 0;
    std::coroutine_handle<> waiter;

    void countDown()
    {
        if (--pending == 0 && waiter)
            std::exchange(waiter, nullptr).resume();
    }
};

// Holds the latch without owning it: the awaiting frame does.
struct LatchAwaiter
{
    Latch *latch;

    bool await_ready() const noexcept { return latch->pending == 0; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { latch->waiter = waiter; }
    void await_resume() const noexcept { }
};

// A child that threw is counted all the same, so the group never waits for it.
template<typename T, typename React>
QCoro::Task<> relay(QCoro::Task<T> task, std::size_t index, React react, std::shared_ptr<Latch> latch)
{
    auto outcome = co_await settle(std::move(task));
    if (outcome.value)
        react(index, std::move(*outcome.value));
    latch->countDown();
}

} // namespace detail

// Awaits tasks that already run side by side, handing each result to `react(index, result)` as soon as its task
// finishes: in the order they finish, not in list order. Completes after the last one.
template<typename T, typename React> QCoro::Task<> forEachAsFinished(std::vector<QCoro::Task<T>> tasks, React react)
{
    auto latch = std::make_shared<detail::Latch>();
    latch->pending = tasks.size();
    for (std::size_t i = 0; i < tasks.size(); ++i)
        detail::relay(std::move(tasks[i]), i, react, latch);
    detail::LatchAwaiter untilAllFinished {latch.get()};
    co_await untilAllFinished;
}

} // namespace tasks
