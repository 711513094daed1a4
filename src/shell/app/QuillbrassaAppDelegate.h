#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

// Keeps the program running with its main window closed: a close request (the window manager's close button, the
// close command) only hides the window, and `showMainWindow` brings the same window back with its state intact.
class QuillbrassaAppDelegate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Captures the main window; the same window again changes nothing.
    void attach(QQuickWindow *window);
    QQuickWindow *mainWindow() const { return m_mainWindow; }

    void showMainWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_mainWindow;
};
