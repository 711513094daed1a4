#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// Wait-free hand-overs between exactly one producer thread and one consumer thread, for the audio callback:
// neither side allocates, locks or waits.

// A bounded first-in first-out ring of N - 1 values.
template<typename T, std::size_t N> class SpscRing
{
    static_assert((N & (N - 1)) == 0, "N must be a power of two");

public:
    bool push(const T &value)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) & (N - 1);
        if (next == m_head.load(std::memory_order_acquire))
            return false;
        m_slots[tail] = value;
        m_tail.store(next, std::memory_order_release);
        return true;
    }

    bool pop(T &value)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        value = m_slots[head];
        m_head.store((head + 1) & (N - 1), std::memory_order_release);
        return true;
    }

    // Exact only on a thread that is the sole user at the moment; otherwise a snapshot.
    std::size_t size() const
    {
        return (m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire)) & (N - 1);
    }
    static constexpr std::size_t capacity() { return N - 1; }

private:
    std::array<T, N> m_slots {};
    alignas(64) std::atomic<std::size_t> m_head {0};
    alignas(64) std::atomic<std::size_t> m_tail {0};
};

// The latest of a series of values (a triple buffer): the producer fills `back()` and publishes it, the
// consumer takes the newest published one; values published in between are skipped.
template<typename T> class LatestValue
{
public:
    T &back() { return m_slots[m_back]; }
    void publish() { m_back = m_middle.exchange(m_back | fresh, std::memory_order_acq_rel) & index; }

    // True when a value newer than the last taken one was published; `front()` then holds it.
    bool take()
    {
        if (!(m_middle.load(std::memory_order_acquire) & fresh))
            return false;
        m_front = m_middle.exchange(m_front, std::memory_order_acq_rel) & index;
        return true;
    }
    const T &front() const { return m_slots[m_front]; }

private:
    static constexpr int index = 3;
    static constexpr int fresh = 4;
    std::array<T, 3> m_slots {};
    int m_back = 0;
    alignas(64) std::atomic<int> m_middle {1};
    alignas(64) int m_front = 2;
};
