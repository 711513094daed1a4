#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>

// Follows whether an item's window is on screen, for items that work only while they can be seen. The window's
// exposure is up to date only once its expose, show or hide event has been handled, so `changed` runs a turn of the
// event loop later; it also runs at once when the watched window changes, and when the window's visibility does.
class WindowExposure : public QObject
{
public:
    WindowExposure(QObject *owner, std::function<void()> changed);
    ~WindowExposure() override;

    // The item's window, from its ItemSceneChange (null when it leaves the scene).
    void watch(QQuickWindow *window);
    QQuickWindow *window() const { return m_window; }
    bool exposed() const { return m_window && m_window->isExposed(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_changed;
    QPointer<QQuickWindow> m_window;
};
