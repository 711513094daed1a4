#pragma once

#include <QList>
#include <QSize>
#include <QString>

struct xcb_connection_t;

namespace testsupport {

// A client of its own on an X display (the test Xvfb), to see other processes' windows as a window manager does.
class X11Display
{
public:
    explicit X11Display(const QString &displayName);
    ~X11Display();
    X11Display(const X11Display &) = delete;
    X11Display &operator=(const X11Display &) = delete;

    bool isConnected() const { return m_connection != nullptr; }

    // The application window of process `pid` with this title (a top-level window with a class, so not Qt's
    // hidden helper windows); 0 when there is none.
    quint32 findWindow(qint64 pid, const QString &title);
    // How many top-level windows of process `pid` are on screen (menus and pop-ups count too).
    int viewableWindowCount(qint64 pid);
    QSize size(quint32 window);
    bool isViewable(quint32 window);
    // What a window manager's close button sends: WM_PROTOCOLS with WM_DELETE_WINDOW.
    void requestClose(quint32 window);

private:
    quint32 atom(const char *name);
    QByteArray property(quint32 window, quint32 property, quint32 type);
    // The top-level windows that carry _NET_WM_PID `pid`.
    QList<quint32> windowsOf(qint64 pid);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};

} // namespace testsupport
