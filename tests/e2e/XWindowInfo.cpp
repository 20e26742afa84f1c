/*
 * Answers single questions about an X display with short, blocking Xlib calls. A call opens a
 * Connection, reads, and closes it on return, so nothing carries over to the next call except the
 * error handler. Window properties, on a client window or the root, come through readLongs, which
 * turns an unset one into an empty list; its callers pass that on as empty, 0 or false.
 */
#include "XWindowInfo.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A failed request (a window gone meanwhile, an area off the screen) makes its
// call answer empty; Xlib's own handler would end the test instead.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// One connection for the length of a call.
class Connection {
public:
    explicit Connection(const char *display) : display_(XOpenDisplay(display))
    {
        // The handler counts for the whole process, so the static installs it once, with the first
        // Connection, and it stays after that one closes.
        [[maybe_unused]] static const auto previous = XSetErrorHandler(ignoreError);
    }
    ~Connection()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    // A copy would close the same display twice.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Display *get() const { return display_; }

private:
    Display *display_;
};

std::vector<long> readLongs(Display *display, Window window, const char *name)
{
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    // The length counts 32-bit units: at most 1024 items come back, and later ones are left off.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success
        && data) {
        if (format == 32) {
            // Xlib hands 32-bit items over as longs.
            const long *items = reinterpret_cast<const long *>(data);
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

}  // namespace

XArea windowArea(const char *display, unsigned long window)
{
    Connection c(display);
    XArea area;
    XWindowAttributes attributes;
    if (!c.get() || !XGetWindowAttributes(c.get(), window, &attributes))
        return area;
    // The attributes' x and y are relative to the parent, which may be a window manager's frame.
    // Translating the window's own 0,0 to the root gives screen pixels: a client at 5,24 in a
    // frame at 100,100 yields 105,124.
    Window child = None;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(c.get(), window, DefaultRootWindow(c.get()), 0, 0, &x, &y, &child))
        return area;
    area = {x, y, attributes.width, attributes.height};
    return area;
}

std::vector<long> frameExtents(const char *display, unsigned long window)
{
    return longProperty(display, window, "_NET_FRAME_EXTENTS");
}

unsigned long transientFor(const char *display, unsigned long window)
{
    Connection c(display);
    Window parent = None;
    if (!c.get() || !XGetTransientForHint(c.get(), window, &parent))
        return 0;
    return parent;
}

std::vector<long> longProperty(const char *display, unsigned long window, const char *name)
{
    Connection c(display);
    return c.get() ? readLongs(c.get(), window, name) : std::vector<long>();
}

std::vector<std::string> atomNames(const char *display, unsigned long window, const char *name)
{
    Connection c(display);
    std::vector<std::string> names;
    if (!c.get())
        return names;
    for (long atom : readLongs(c.get(), window, name)) {
        // An atom without a name is left out, so the result can be shorter than the property.
        if (char *text = XGetAtomName(c.get(), Atom(atom))) {
            names.emplace_back(text);
            XFree(text);
        }
    }
    return names;
}

std::vector<long> stackingOrder(const char *display)
{
    Connection c(display);
    return c.get() ? readLongs(c.get(), DefaultRootWindow(c.get()), "_NET_CLIENT_LIST_STACKING")
                   : std::vector<long>();
}

unsigned long activeWindow(const char *display)
{
    Connection c(display);
    if (!c.get())
        return 0;
    const std::vector<long> active = readLongs(c.get(), DefaultRootWindow(c.get()), "_NET_ACTIVE_WINDOW");
    // A stored 0 and an unset property both read as 0.
    return active.empty() ? 0 : static_cast<unsigned long>(active.front());
}

bool windowManagerRunning(const char *display)
{
    Connection c(display);
    return c.get() && !readLongs(c.get(), DefaultRootWindow(c.get()), "_NET_SUPPORTING_WM_CHECK").empty();
}

std::vector<std::uint32_t> screenPixels(const char *display, const XArea &area)
{
    Connection c(display);
    std::vector<std::uint32_t> pixels;
    if (!c.get() || !area.valid())
        return pixels;
    XImage *image = XGetImage(c.get(), DefaultRootWindow(c.get()), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(std::size_t(area.width) * std::size_t(area.height));
    // XGetPixel takes care of byte order and row padding; the mask drops bits above the colour, so
    // 0xff102030 becomes 0x102030.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            pixels.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xffffffu);
    XDestroyImage(image);
    return pixels;
}
