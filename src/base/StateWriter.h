#pragma once

#include <QHash>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Writes saves on a thread of its own, so that a save per pointer move while a slider is dragged never holds the
// main thread for the disk (a synced preference or an atomic file replace takes milliseconds each).
//
// Each save has a key, the preference or file it writes. Of the saves of one key only the newest that has not
// started yet is kept; a newer one replaces it in its place in the queue, so different keys are written in the
// order they were first queued. A save carries its content with it and must not touch what the main thread
// changes afterwards.
class StateWriter
{
public:
    StateWriter();
    // Writes everything queued (also while held), then ends the thread.
    ~StateWriter();
    StateWriter(const StateWriter &) = delete;
    StateWriter &operator=(const StateWriter &) = delete;

    void submit(const QString &key, std::function<void()> write);
    // Returns once nothing is queued or being written. Not while held.
    void waitUntilWritten();

    // For tests: while held, queued saves wait and none starts.
    void setHeld(bool held);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake; // work, release or stop for the thread
    std::condition_variable m_idle; // for waitUntilWritten
    std::deque<QString> m_order;
    QHash<QString, std::function<void()>> m_pending;
    bool m_writing = false;
    bool m_held = false;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once the rest is ready
};
