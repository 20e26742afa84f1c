// The clipboard and drops on Wayland. Qt reads an offer's data with a wait
// of its own that holds the whole program for as long as the other program
// trickles its data, and for a second each time it sends nothing. The
// program reads the data itself, from a pipe in a worker thread (see
// SelectionTransfer); for that it must know the offers, which only the
// compositor's events to Qt's data device name. So the listeners Qt sets
// on its data device and on each data offer get the program's in front:
// each notes what it needs in waylandoffers and hands the event on to Qt
// unchanged.
//
// Qt's generated classes share one listener table per interface, so one
// table of Qt's is kept for each; an object set up with another table is
// left as it is.

#include "WaylandTransfers.h"

#include "WaylandLibrary.h"
#include "WaylandOffers.h"

#include <atomic>

namespace {

std::atomic<const Handler *> qtDeviceListener{nullptr};
std::atomic<const Handler *> qtOfferListener{nullptr};

template <typename Function>
Function qt(const std::atomic<const Handler *> &listener, int event)
{
    return reinterpret_cast<Function>(listener.load()[event]);
}

// wl_data_offer: offer, source_actions, action. Its request receive.
constexpr std::uint32_t ReceiveRequest = 1;

void offerOffer(void *data, wl_proxy *offer, const char *form)
{
    waylandoffers::formOffered(offer, form);
    qt<void (*)(void *, wl_proxy *, const char *)>(qtOfferListener, 0)(data, offer, form);
}

void offerSourceActions(void *data, wl_proxy *offer, std::uint32_t actions)
{
    qt<void (*)(void *, wl_proxy *, std::uint32_t)>(qtOfferListener, 1)(data, offer, actions);
}

void offerAction(void *data, wl_proxy *offer, std::uint32_t action)
{
    qt<void (*)(void *, wl_proxy *, std::uint32_t)>(qtOfferListener, 2)(data, offer, action);
}

// wl_data_device: data_offer, enter, leave, motion, drop, selection.
void deviceDataOffer(void *data, wl_proxy *device, wl_proxy *offer)
{
    qt<void (*)(void *, wl_proxy *, wl_proxy *)>(qtDeviceListener, 0)(data, device, offer);
}

void deviceEnter(void *data, wl_proxy *device, std::uint32_t serial, wl_proxy *surface, std::int32_t x,
                 std::int32_t y, wl_proxy *offer)
{
    waylandoffers::dragEntered(offer);
    qt<void (*)(void *, wl_proxy *, std::uint32_t, wl_proxy *, std::int32_t, std::int32_t, wl_proxy *)>(
        qtDeviceListener, 1)(data, device, serial, surface, x, y, offer);
}

// Qt destroys the drag's offer when it leaves or has been dropped.
void deviceLeave(void *data, wl_proxy *device)
{
    waylandoffers::dragEnded();
    qt<void (*)(void *, wl_proxy *)>(qtDeviceListener, 2)(data, device);
}

void deviceMotion(void *data, wl_proxy *device, std::uint32_t time, std::int32_t x, std::int32_t y)
{
    qt<void (*)(void *, wl_proxy *, std::uint32_t, std::int32_t, std::int32_t)>(qtDeviceListener, 3)(data, device,
                                                                                                     time, x, y);
}

// The window's drop handler reads the offer while Qt delivers the drop.
void deviceDrop(void *data, wl_proxy *device)
{
    qt<void (*)(void *, wl_proxy *)>(qtDeviceListener, 4)(data, device);
    waylandoffers::dragEnded();
}

// Noted before Qt sees it, as Qt then destroys the offer this one replaces.
void deviceSelection(void *data, wl_proxy *device, wl_proxy *offer)
{
    waylandoffers::clipboardOffered(offer);
    qt<void (*)(void *, wl_proxy *, wl_proxy *)>(qtDeviceListener, 5)(data, device, offer);
}

Handler offerHandlers[] = {reinterpret_cast<Handler>(&offerOffer), reinterpret_cast<Handler>(&offerSourceActions),
                           reinterpret_cast<Handler>(&offerAction)};
Handler deviceHandlers[] = {reinterpret_cast<Handler>(&deviceDataOffer), reinterpret_cast<Handler>(&deviceEnter),
                            reinterpret_cast<Handler>(&deviceLeave),     reinterpret_cast<Handler>(&deviceMotion),
                            reinterpret_cast<Handler>(&deviceDrop),      reinterpret_cast<Handler>(&deviceSelection)};

void receive(void *offer, const char *form, int fd)
{
    const Functions &f = waylandFunctions();
    auto *proxy = static_cast<wl_proxy *>(offer);
    f.marshalFlags(proxy, ReceiveRequest, nullptr, f.version(proxy), 0, form, fd);
}

// The first table seen for a kind is taken as Qt's.
bool isQtTable(std::atomic<const Handler *> &kept, const Handler *listener)
{
    const Handler *expected = nullptr;
    return kept.compare_exchange_strong(expected, listener) || expected == listener;
}

}  // namespace

std::optional<int> addTransferListener(wl_proxy *proxy, std::string_view kind, Handler *qtListener, void *data)
{
    const Functions &f = waylandFunctions();
    if (kind == "wl_data_offer" && isQtTable(qtOfferListener, qtListener))
        return f.addListener(proxy, offerHandlers, data);
    if (kind == "wl_data_device" && isQtTable(qtDeviceListener, qtListener)) {
        const int result = f.addListener(proxy, deviceHandlers, data);
        if (result == 0)
            waylandoffers::installHook(&receive);
        return result;
    }
    return std::nullopt;
}
