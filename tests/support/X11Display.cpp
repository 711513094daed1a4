/*
 * Finds other processes' windows on an X display, reads their size and map state, and asks them to
 * close. The constructor keeps one connection and the root window of the chosen screen; windowsOf
 * filters the root's children by process id, and the title search and the window count build on
 * it. Queries send a request and block for its reply, and a failed one reads as an empty, zero or
 * invalid value. isConnected must hold before windows are queried.
 */
#include "support/X11Display.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace testsupport {

X11Display::X11Display(const QString &displayName)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(displayName.toLocal8Bit().constData(), &screenNumber);
    // xcb_connect reports failure through the connection's error state, not a null pointer, and
    // even a failed connection has to be released. m_connection then stays null.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // A display name ending in ".1" gives screenNumber 1, so one step reaches the second screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_connection = connection;
    m_root = screens.data->root;
}

X11Display::~X11Display()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

quint32 X11Display::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const quint32 value = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    free(reply);
    return value;
}

QByteArray X11Display::property(quint32 window, quint32 property, quint32 type)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr);
    // An absent property has type NONE, and one of another type comes with no value bytes, so both
    // give an empty array.
    QByteArray value;
    if (reply && reply->type != XCB_ATOM_NONE)
        value = QByteArray(
            static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

QList<quint32> X11Display::windowsOf(qint64 pid)
{
    QList<quint32> windows;
    if (!m_connection)
        return windows;
    const quint32 pidAtom = atom("_NET_WM_PID");
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        const QByteArray windowPid = property(children[i], pidAtom, XCB_ATOM_CARDINAL);
        // The id must be a single 32-bit value; the size check comes before the bytes are read as
        // a number.
        if (windowPid.size() == 4 && *reinterpret_cast<const quint32 *>(windowPid.constData()) == quint32(pid))
            windows.append(children[i]);
    }
    free(tree);
    return windows;
}

quint32 X11Display::findWindow(qint64 pid, const QString &title)
{
    const quint32 nameAtom = atom("_NET_WM_NAME");
    const quint32 utf8Atom = atom("UTF8_STRING");
    for (quint32 window : windowsOf(pid)) {
        if (!property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).isEmpty()
            && QString::fromUtf8(property(window, nameAtom, utf8Atom)) == title)
            return window;
    }
    return 0;
}

int X11Display::viewableWindowCount(qint64 pid)
{
    int count = 0;
    for (quint32 window : windowsOf(pid))
        count += isViewable(window) ? 1 : 0;
    return count;
}

QSize X11Display::size(quint32 window)
{
    xcb_get_geometry_reply_t *reply
        = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    // A window that is already gone gives no reply, and so the invalid QSize.
    const QSize value = reply ? QSize(reply->width, reply->height) : QSize();
    free(reply);
    return value;
}

bool X11Display::isViewable(quint32 window)
{
    xcb_get_window_attributes_reply_t *reply
        = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

void X11Display::requestClose(quint32 window)
{
    xcb_client_message_event_t event;
    // Zeroing the event keeps leftover stack bytes out of the fields that are not set below.
    memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers to the client that created the window. No reply
    // is awaited, so the flush is what sends the request out.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

} // namespace testsupport
