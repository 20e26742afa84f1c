// The program's hooks on Qt's Wayland connection call into the
// libwayland-client that Qt's plugin loaded; this finds its functions once.

#include "WaylandLibrary.h"

#include <dlfcn.h>

const Functions &waylandFunctions()
{
    static const Functions found = [] {
        // Qt's Wayland plugin loads libwayland-client privately, so its
        // functions are looked up in it, not in the program's scope.
        void *library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        Functions f;
        if (!library)
            return f;
        f.addListener = reinterpret_cast<AddListener>(dlsym(library, "wl_proxy_add_listener"));
        f.className = reinterpret_cast<decltype(f.className)>(dlsym(library, "wl_proxy_get_class"));
        f.version = reinterpret_cast<decltype(f.version)>(dlsym(library, "wl_proxy_get_version"));
        f.marshalFlags =
            reinterpret_cast<decltype(f.marshalFlags)>(dlsym(library, "wl_proxy_marshal_flags"));
        return f;
    }();
    return found;
}
