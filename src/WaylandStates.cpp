// The program's windows are laid out for one size, and all but the zoom
// window are fixed at it. A Wayland compositor may still ask a window to be
// maximised or full-screen (a key of its own, a button of the frame Qt draws),
// and xdg-shell then requires the window to take the size the compositor
// gives once it acknowledges the request: Qt acknowledges, keeps a fixed
// window at its size, and the compositor ends the connection with a protocol
// error at the next repaint. No window gains anything from more room, so the
// program declines the request for every window.
//
// It answers such a request itself, before Qt sees it: it leaves
// the request unacknowledged, which xdg-shell allows (a client acknowledges
// only the last configure it acts on), and asks the compositor for the
// normal state back; the compositor's next configure, the normal one, goes
// to Qt. Should a compositor insist (one that shows every window full-screen),
// its second request goes to Qt as it came.
//
// Qt offers no hook into its xdg-shell handling, so the program takes part in
// setting up the listeners: its wl_proxy_add_listener, exported from the
// executable, comes before libwayland-client's for every library, hands xdg
// toplevels and surfaces to the real one with a listener of its own in front
// of Qt's, and everything else unchanged. On X11 libwayland-client is never
// loaded, and none of this runs.

#include "WaylandLibrary.h"
#include "WaylandTransfers.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

// xdg_toplevel: the configure event, its states and the requests that leave them.
constexpr std::uint32_t MaximizedState = 1, FullscreenState = 2;
constexpr std::uint32_t UnsetMaximizedRequest = 10, UnsetFullscreenRequest = 12;

struct Toplevel {
    const Handler *qtListener;
    bool declined = false;  // its last request was declined; a second one is taken
};

// Qt's Wayland plugin runs threads of its own beside the one that makes the
// windows: the tables are guarded.
std::mutex tableLock;
std::unordered_map<wl_proxy *, Toplevel> toplevels;
std::unordered_map<wl_proxy *, const Handler *> surfaces;
// A declined configure of a toplevel is followed by its surface's configure,
// which ends the sequence and is left unacknowledged with it.
bool sequenceDeclined = false;

template <typename Function>
Function qtHandler(const Handler *listener, int event)
{
    return reinterpret_cast<Function>(listener[event]);
}

const Handler *toplevelListener(wl_proxy *toplevel, Toplevel **entry = nullptr)
{
    std::lock_guard lock(tableLock);
    auto found = toplevels.find(toplevel);
    if (found == toplevels.end())
        return nullptr;
    if (entry)
        *entry = &found->second;
    return found->second.qtListener;
}

void toplevelConfigure(void *data, wl_proxy *toplevel, std::int32_t width, std::int32_t height, wl_array *states)
{
    Toplevel *entry = nullptr;
    const Handler *qt = toplevelListener(toplevel, &entry);
    bool maximized = false, fullscreen = false;
    const auto *state = static_cast<const std::uint32_t *>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        maximized |= state[i] == MaximizedState;
        fullscreen |= state[i] == FullscreenState;
    }
    if ((maximized || fullscreen) && !entry->declined) {
        entry->declined = true;
        sequenceDeclined = true;
        const Functions &f = waylandFunctions();
        if (maximized)
            f.marshalFlags(toplevel, UnsetMaximizedRequest, nullptr, f.version(toplevel), 0);
        if (fullscreen)
            f.marshalFlags(toplevel, UnsetFullscreenRequest, nullptr, f.version(toplevel), 0);
        return;
    }
    entry->declined = false;
    qtHandler<void (*)(void *, wl_proxy *, std::int32_t, std::int32_t, wl_array *)>(qt, 0)(data, toplevel, width,
                                                                                          height, states);
}

// The other events of a toplevel go to Qt as they came; libwayland calls only
// those of the version Qt bound.
void toplevelClose(void *data, wl_proxy *toplevel)
{
    qtHandler<void (*)(void *, wl_proxy *)>(toplevelListener(toplevel), 1)(data, toplevel);
}

void toplevelBounds(void *data, wl_proxy *toplevel, std::int32_t width, std::int32_t height)
{
    qtHandler<void (*)(void *, wl_proxy *, std::int32_t, std::int32_t)>(toplevelListener(toplevel), 2)(
        data, toplevel, width, height);
}

void toplevelCapabilities(void *data, wl_proxy *toplevel, wl_array *capabilities)
{
    qtHandler<void (*)(void *, wl_proxy *, wl_array *)>(toplevelListener(toplevel), 3)(data, toplevel,
                                                                                       capabilities);
}

void surfaceConfigure(void *data, wl_proxy *surface, std::uint32_t serial)
{
    if (sequenceDeclined) {
        sequenceDeclined = false;
        return;
    }
    const Handler *qt = nullptr;
    {
        std::lock_guard lock(tableLock);
        qt = surfaces.at(surface);
    }
    qtHandler<void (*)(void *, wl_proxy *, std::uint32_t)>(qt, 0)(data, surface, serial);
}

Handler toplevelHandlers[] = {reinterpret_cast<Handler>(&toplevelConfigure),
                              reinterpret_cast<Handler>(&toplevelClose),
                              reinterpret_cast<Handler>(&toplevelBounds),
                              reinterpret_cast<Handler>(&toplevelCapabilities)};
Handler surfaceHandlers[] = {reinterpret_cast<Handler>(&surfaceConfigure)};

}  // namespace

extern "C" __attribute__((visibility("default"))) int wl_proxy_add_listener(wl_proxy *proxy, Handler *listener,
                                                                            void *data)
{
    const Functions &f = waylandFunctions();
    if (!f.addListener)
        return -1;
    const char *name = f.className ? f.className(proxy) : nullptr;
    if (name && f.version && f.marshalFlags) {
        const std::string_view kind(name);
        if (kind == "xdg_toplevel") {
            const int result = f.addListener(proxy, toplevelHandlers, data);
            if (result == 0) {
                std::lock_guard lock(tableLock);
                toplevels[proxy] = Toplevel{listener};
            }
            return result;
        }
        if (kind == "xdg_surface") {
            const int result = f.addListener(proxy, surfaceHandlers, data);
            if (result == 0) {
                std::lock_guard lock(tableLock);
                surfaces[proxy] = listener;
            }
            return result;
        }
        if (const std::optional<int> result = addTransferListener(proxy, kind, listener, data))
            return *result;
    }
    return f.addListener(proxy, listener, data);
}
