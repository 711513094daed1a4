/*
 * Runs a callback whenever the watched window's exposure may have changed, from two hooks on that
 * window: an event filter and its visibility signal.
 */
#include "shell/controls/WindowExposure.h"

#include <QEvent>

WindowExposure::WindowExposure(QObject *owner, std::function<void()> changed)
    : QObject(owner)
    , m_changed(std::move(changed))
{
}

WindowExposure::~WindowExposure()
{
    // The pointer clears itself when the window dies first.
    if (m_window)
        m_window->removeEventFilter(this);
}

void WindowExposure::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::visibleChanged, this, [this] { m_changed(); });
    }
    m_changed();
}

bool WindowExposure::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window
        && (event->type() == QEvent::Expose || event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
        // With this object as context, a queued call is dropped if the object is destroyed before
        // it runs.
        QMetaObject::invokeMethod(this, [this] { m_changed(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
