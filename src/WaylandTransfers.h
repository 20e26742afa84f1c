#pragma once

// The clipboard's and the drops' part in the program's hook on Qt's Wayland
// connection (see WaylandTransfers.cpp).

#include "WaylandLibrary.h"

#include <optional>
#include <string_view>

// Sets up the listener of a data device or a data offer (`kind` is the
// interface's name) with the program's in front of Qt's; nothing for other
// kinds of object.
std::optional<int> addTransferListener(wl_proxy *proxy, std::string_view kind, Handler *qtListener, void *data);
