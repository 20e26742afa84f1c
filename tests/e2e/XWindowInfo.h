#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the X server and the window manager say about windows, and the screen's
// own pixels, read with Xlib. Kept apart from Qt's headers, which Xlib's macros
// would clash with. Every function opens its own connection to `display`.

struct XArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool valid() const { return width > 0 && height > 0; }
};

// The window's own area (its client area under a window manager) in screen pixels.
XArea windowArea(const char *display, unsigned long window);

// _NET_FRAME_EXTENTS: left, right, top, bottom; empty when no window manager framed it.
std::vector<long> frameExtents(const char *display, unsigned long window);

unsigned long transientFor(const char *display, unsigned long window);  // 0 when none

// A property of 32-bit items (CARDINAL, WINDOW, or _MOTIF_WM_HINTS), empty when unset.
std::vector<long> longProperty(const char *display, unsigned long window, const char *name);
// An ATOM list property, as the atoms' names.
std::vector<std::string> atomNames(const char *display, unsigned long window, const char *name);

// The root window's _NET_CLIENT_LIST_STACKING (bottom first) and _NET_ACTIVE_WINDOW.
std::vector<long> stackingOrder(const char *display);
unsigned long activeWindow(const char *display);

// Whether an EWMH window manager has announced itself on the root window.
bool windowManagerRunning(const char *display);

// The screen's pixels in an area, row by row, as 0xRRGGBB; empty on failure.
std::vector<std::uint32_t> screenPixels(const char *display, const XArea &area);
