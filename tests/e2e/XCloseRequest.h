#pragma once

// Asks a top-level window to close the way a window manager does: the
// WM_DELETE_WINDOW message of the WM_PROTOCOLS protocol. Kept apart from Qt's
// headers, which Xlib's macros would clash with.
bool sendCloseRequest(const char *display, unsigned long window);
