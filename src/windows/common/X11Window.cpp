#include "X11Window.h"

#include <QGuiApplication>
#include <QRect>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr quint32 HasFunctions = 1, HasDecorations = 2;
constexpr quint32 ResizeFunction = 2, MoveFunction = 4;
constexpr quint32 BorderDecoration = 2, ResizeHandles = 4, TitleDecoration = 8;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

void askForNoControlBox(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->isWindow())
        return;
    const xcb_atom_t motifHints = atom(connection, "_MOTIF_WM_HINTS");
    if (motifHints == XCB_ATOM_NONE)
        return;
    const bool resizable = window->minimumSize() != window->maximumSize();
    const quint32 hints[5] = {
        HasFunctions | HasDecorations,
        MoveFunction | (resizable ? ResizeFunction : 0u),
        BorderDecoration | TitleDecoration | (resizable ? ResizeHandles : 0u),
        0,
        0,
    };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), motifHints,
                        motifHints, 32, 5, hints);
    xcb_flush(connection);
}

void placeClientAreaOn(QWidget *window, QWidget *target)
{
    // Qt's own idea of the geometry, and on X the gravity that makes the
    // window manager place the client area, not the frame, where asked.
    window->setGeometry(QRect(target->geometry().topLeft(), window->size()));
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, xcb_window_t(target->winId()),
                                  xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0),
        nullptr);
    if (!origin)
        return;
    const quint32 position[2] = {quint32(origin->dst_x), quint32(origin->dst_y)};
    std::free(origin);
    xcb_configure_window(connection, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(connection);
}
