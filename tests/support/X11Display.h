#pragma once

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
    QSize size(quint32 window);
    bool isViewable(quint32 window);
    // What a window manager's close button sends: WM_PROTOCOLS with WM_DELETE_WINDOW.
    void requestClose(quint32 window);

private:
    quint32 atom(const char *name);
    QByteArray property(quint32 window, quint32 property, quint32 type);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};

} // namespace testsupport
