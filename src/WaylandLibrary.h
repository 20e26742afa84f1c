#pragma once

// The few functions of libwayland-client the program's hooks on Qt's
// Wayland connection call, looked up in the library Qt's plugin loaded.

#include <wayland-client-core.h>

#include <cstdint>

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
