#include "shell/app/QuillbrassaAppDelegate.h"

#include <QEvent>

void QuillbrassaAppDelegate::attach(QQuickWindow *window)
{
    if (window == m_mainWindow)
        return;
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    if (window)
        window->installEventFilter(this);
}

void QuillbrassaAppDelegate::showMainWindow()
{
    if (!m_mainWindow)
        return;
    if (m_mainWindow->windowStates() & Qt::WindowMinimized)
        m_mainWindow->setWindowStates(m_mainWindow->windowStates() & ~Qt::WindowMinimized);
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->requestActivate();
}

bool QuillbrassaAppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a window being destroyed still sends events, and it is no QQuickWindow any more by then.
    if (event->type() == QEvent::Close && watched == m_mainWindow) {
        event->ignore();
        m_mainWindow->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
