/*
 * Runs submitted writes one at a time on a single thread. m_order holds a waiting key once and
 * m_pending its newest write; both change together under m_mutex.
 */
#include "base/StateWriter.h"

StateWriter::StateWriter()
    : m_thread([this] { run(); })
{
}

StateWriter::~StateWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StateWriter::submit(const QString &key, std::function<void()> write)
{
    {
        std::lock_guard lock(m_mutex);
        // Submitting A, B, A before any starts runs the second A, then B.
        if (!m_pending.contains(key))
            m_order.push_back(key);
        m_pending.insert(key, std::move(write));
    }
    m_wake.notify_all();
}

void StateWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_order.empty() && !m_writing; });
}

void StateWriter::setHeld(bool held)
{
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
    }
    m_wake.notify_all();
}

void StateWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Stopping overrides a hold, so the destructor's join returns only after the queue has
        // drained.
        m_wake.wait(lock, [this] { return m_stopping || (!m_held && !m_order.empty()); });
        if (m_order.empty())
            return; // stopping with nothing left
        const QString key = m_order.front();
        m_order.pop_front();
        std::function<void()> write = m_pending.take(key);
        m_writing = true;
        // Unlocked so that submit need not wait for the disk; the same key submitted meanwhile
        // queues anew.
        lock.unlock();
        write();
        write = nullptr; // the content goes before the lock is taken again
        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}
