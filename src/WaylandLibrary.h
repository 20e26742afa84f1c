#pragma once

// The few functions of libwayland-client the program's hooks on Qt's
// Wayland connection call, looked up in the library Qt's plugin loaded.

#include <wayland-client-core.h>

#include <cstdint>
#include <optional>
#include <string_view>

using Handler = void (*)(void);
using AddListener = int (*)(wl_proxy *, Handler *, void *);

struct Functions {
    AddListener addListener = nullptr;
    const char *(*className)(wl_proxy *) = nullptr;
    std::uint32_t (*version)(wl_proxy *) = nullptr;
    wl_proxy *(*marshalFlags)(wl_proxy *, std::uint32_t, const wl_interface *, std::uint32_t, std::uint32_t,
                              ...) = nullptr;
};

// All null when libwayland-client is not loaded (on X11).
const Functions &waylandFunctions();

// Sets up the listener of a data device or a data offer (`kind` is the
// interface's name) with the program's in front of Qt's; nothing for other
// kinds of object.
std::optional<int> addTransferListener(wl_proxy *proxy, std::string_view kind, Handler *qtListener, void *data);
