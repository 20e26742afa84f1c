// Another program on the X display, as the tests need one: it owns the
// clipboard or drags a file address onto a window, and serves the data
// well, slowly, never, or too much of it. Meanwhile it pings the window under
// test (_NET_WM_PING) every 10 ms and, when it ends, prints the longest time
// the window left a ping unanswered: how long its event loop was held.
//
//   x_peer clipboard MODE WINDOW SECONDS [TEXT]
//   x_peer drag MODE WINDOW SECONDS X Y [ADDRESS]
// MODE: serve, utf16, trickle, stall, silent, refuse, huge.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Set once by main before anything else here runs; the helpers below all talk through this one
// connection.
xcb_connection_t *c;
xcb_screen_t *screen;
xcb_window_t own;

// Creates the name on the server when it is new, and waits for the answer. XCB_ATOM_NONE when the
// request fails.
xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

// Sends pings and measures the time between answers. As pings go out about every 10 ms, a
// responsive window still shows a gap of roughly that length; a larger one is time its event loop
// stood still.
struct Pinger {
    xcb_window_t target = 0;
    xcb_atom_t protocols = 0, ping = 0;
    Clock::time_point lastSent{}, lastAnswer{};
    long longestMs = 0;
    bool waiting = false;

    void send()
    {
        const auto now = Clock::now();
        // The main loop calls this on each turn, far more often than a ping is due.
        if (now - lastSent < std::chrono::milliseconds(10))
            return;
        lastSent = now;
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = target;
        e.type = protocols;
        e.data.data32[0] = ping;
        e.data.data32[1] = XCB_CURRENT_TIME;
        // The answer echoes these words, and answered() recognises it by them.
        e.data.data32[2] = target;
        xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
        xcb_flush(c);
        // The first ping starts the clock. The flag then stays set, so later pings don't move
        // lastAnswer and hide a gap.
        if (!waiting) {
            waiting = true;
            lastAnswer = now;
        }
        // Counting here too makes a window that never answers show up: the gap grows with each
        // ping instead of waiting for an answer to close it.
        gap(now);
    }
    void gap(Clock::time_point now)
    {
        const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(now - lastAnswer).count());
        if (ms > longestMs)
            longestMs = ms;
    }
    bool answered(xcb_generic_event_t *event)
    {
        // The top bit marks events sent by another client, as ping answers are, so it is masked
        // off before comparing.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        auto *m = reinterpret_cast<xcb_client_message_event_t *>(event);
        if (m->type != protocols || m->data.data32[0] != ping || m->data.data32[2] != target)
            return false;
        const auto now = Clock::now();
        // The gap is taken before lastAnswer moves: with answers at 100 ms and 340 ms it records
        // 240.
        gap(now);
        lastAnswer = now;
        return true;
    }
};

struct Serving {
    std::string mode;
    std::string text;        // what is served
    std::string target;      // the form offered
    xcb_atom_t targetAtom = 0, targets = 0, incr = 0;
    // An incremental transfer under way.
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    size_t sent = 0;
    bool incremental = false;
    bool wanted = false;  // the requestor asked for the next chunk
    Clock::time_point nextChunk{};
    bool finished = false;
    long long served = 0;
};

// Tells the requestor its conversion is done. The property must already hold the data, since the
// requestor may read it at once; XCB_ATOM_NONE as the property means refusal.
void reply(const xcb_selection_request_event_t *r, xcb_atom_t property)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = property;
    xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&n));
    xcb_flush(c);
}

constexpr size_t Chunk = 64 * 1024;

void request(Serving &s, const xcb_selection_request_event_t *r)
{
    // Not even the list of forms is answered, so the requestor is left waiting until its own time
    // limit.
    if (s.mode == "silent")
        return;
    // Comes before the refusal below, so "refuse" still offers its form and turns down only the
    // data itself.
    if (r->target == s.targets) {
        const xcb_atom_t list[] = {s.targets, s.targetAtom};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, XCB_ATOM_ATOM, 32, 2, list);
        reply(r, r->property);
        return;
    }
    if (s.mode == "refuse" || r->target != s.targetAtom) {
        reply(r, XCB_ATOM_NONE);
        return;
    }
    if (s.mode == "serve" || s.mode == "utf16") {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, s.targetAtom, 8,
                            uint32_t(s.text.size()), s.text.data());
        reply(r, r->property);
        s.served = (long long)s.text.size();
        s.finished = true;
        return;
    }
    // trickle, stall, huge: incrementally, announcing the size.
    const uint32_t size = s.mode == "huge" ? 400u * 1024 * 1024 : uint32_t(s.text.size());
    // Selected before the reply: the requestor's deletion of the property is what asks for a
    // chunk, and one made before the selection would go unseen. The mask is this client's own and
    // leaves the requestor's unchanged.
    const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c, r->requestor, XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, s.incr, 32, 1, &size);
    reply(r, r->property);
    s.incremental = true;
    s.requestor = r->requestor;
    s.property = r->property;
    s.sent = 0;
}

// The requestor deleted the property and the next chunk is due.
void nextChunk(Serving &s)
{
    s.wanted = false;
    // The first chunk goes out and no other follows, so the transfer stays open without an end.
    if (s.mode == "stall" && s.sent > 0)
        return;
    // A trickle: well within the patience of a reader, but slow.
    s.nextChunk = Clock::now() + std::chrono::milliseconds(s.mode == "trickle" ? 700 : 0);
    // Chunks are 4096 bytes, or 65536 for "huge". Once the text is used up the size is 0, and that
    // empty write is the protocol's end mark; "huge" never reaches it and goes on as long as it is
    // asked.
    size_t size = s.mode == "huge" ? Chunk : std::min(Chunk / 16, s.text.size() - s.sent);
    const std::string huge(Chunk, ' ');
    const char *data = s.mode == "huge" ? huge.data() : s.text.data() + s.sent;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s.requestor, s.property, s.targetAtom, 8, uint32_t(size), data);
    xcb_flush(c);
    s.sent += size;
    s.served += (long long)size;
    if (size == 0) {
        s.incremental = false;
        s.finished = true;
    }
}

std::string utf16(const std::string &text)
{
    // A little-endian byte order mark, then each byte widened with a zero: "3," becomes ff fe 33
    // 00 2c 00. This holds for ASCII text only.
    std::string out = "\xff\xfe";
    for (char ch : text) {
        out += ch;
        out += '\0';
    }
    return out;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: x_peer clipboard|drag MODE WINDOW SECONDS ...\n");
        return 2;
    }
    const std::string role = argv[1];
    Serving s;
    s.mode = argv[2];
    Pinger pinger;
    // Base 0 takes the window id in decimal or as 0x hex.
    pinger.target = xcb_window_t(std::strtoul(argv[3], nullptr, 0));
    // Fractions count: "2.5" gives 2500 ms. The time starts before connecting, so the drag's
    // opening messages use part of it.
    const auto end = Clock::now() + std::chrono::milliseconds(long(std::atof(argv[4]) * 1000));
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    own = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Never mapped: it exists to own the selection and to be named as the drag's source.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    // The answers to pings go to the root window.
    const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;  // as the toolkit sends them
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootMask);
    pinger.protocols = atom("WM_PROTOCOLS");
    pinger.ping = atom("_NET_WM_PING");
    s.targets = atom("TARGETS");
    s.incr = atom("INCR");

    xcb_atom_t selection;
    int dropX = 0, dropY = 0;
    if (role == "clipboard") {
        s.text = argc > 5 ? argv[5] : "3,4\r\n";
        s.target = s.mode == "utf16" ? "text/plain;charset=utf-16" : "UTF8_STRING";
        if (s.mode == "utf16")
            s.text = utf16(s.text);
        if (s.mode == "trickle") {
            std::string big;
            // Stops at 16385 bytes, the first multiple of 5 past 16384: four full chunks, one of a
            // single byte, then the empty one.
            while (big.size() < 4 * Chunk / 16)
                big += "3,4\r\n";
            s.text = big;
        }
        selection = atom("CLIPBOARD");
    } else {
        dropX = std::atoi(argv[5]);
        dropY = std::atoi(argv[6]);
        s.text = argc > 7 ? argv[7] : "file:///nonexistent.rle";
        if (s.text == "LONG")
            s.text = "file:///" + std::string(2 * 1024 * 1024, 'a');
        s.text += "\r\n";
        s.target = "text/uri-list";
        selection = atom("XdndSelection");
    }
    s.targetAtom = atom(s.target.c_str());
    // Ownership comes before the drag messages and "ready", as either may lead to a request for
    // the data.
    xcb_set_selection_owner(c, own, selection, XCB_CURRENT_TIME);
    xcb_flush(c);

    if (role == "drag") {
        // Enter, a position over the window, then the drop.
        const xcb_atom_t enter = atom("XdndEnter"), position = atom("XdndPosition"), drop = atom("XdndDrop"),
                         copy = atom("XdndActionCopy");
        auto message = [&](xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = pinger.target;
            e.type = type;
            e.data.data32[0] = own;
            e.data.data32[1] = d1;
            e.data.data32[2] = d2;
            e.data.data32[3] = d3;
            e.data.data32[4] = d4;
            xcb_send_event(c, 0, pinger.target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
            xcb_flush(c);
        };
        // The top byte is the XDND version, 5. The low bit is clear, so the forms offered stand in
        // the message itself, here just one.
        message(enter, 5u << 24, s.targetAtom, 0, 0);
        // x and y share one word as root coordinates: 300,200 becomes 0x012c00c8.
        message(position, 0, uint32_t(dropX) << 16 | uint32_t(dropY), XCB_CURRENT_TIME, copy);
        // The status comes back before the drop is sent.
        const auto statusBy = Clock::now() + std::chrono::seconds(5);
        const xcb_atom_t status = atom("XdndStatus");
        bool accepted = false;
        while (!accepted && Clock::now() < statusBy) {
            xcb_generic_event_t *event = xcb_poll_for_event(c);
            if (!event) {
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&fd, 1, 10);
                continue;
            }
            // Bit 0 of the status says whether the window would take a drop here. A refusal keeps
            // the loop going, since a later status may still accept.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
                && reinterpret_cast<xcb_client_message_event_t *>(event)->type == status)
                accepted = reinterpret_cast<xcb_client_message_event_t *>(event)->data.data32[1] & 1;
            std::free(event);
        }
        if (!accepted) {
            std::fprintf(stderr, "x_peer: the window did not accept the drag\n");
            return 1;
        }
        message(drop, 0, XCB_CURRENT_TIME, 0, 0);
    }
    // Pings begin only after this line, so the wait for the status is not part of the measured
    // gap.
    std::printf("ready\n");
    std::fflush(stdout);

    while (Clock::now() < end) {
        pinger.send();
        // A chunk needs both the requestor's deletion and its due time; a request that comes early
        // stays noted in wanted until then.
        if (s.incremental && s.wanted && Clock::now() >= s.nextChunk)
            nextChunk(s);
        // The queue is emptied before sleeping, because xcb may already have read events that the
        // descriptor no longer signals. The 5 ms limit keeps pings and chunks on time.
        xcb_generic_event_t *event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 5);
            continue;
        }
        const int type = event->response_type & 0x7f;
        if (pinger.answered(event)) {
        } else if (type == XCB_SELECTION_REQUEST) {
            request(s, reinterpret_cast<xcb_selection_request_event_t *>(event));
        } else if (type == XCB_PROPERTY_NOTIFY && s.incremental) {
            auto *p = reinterpret_cast<xcb_property_notify_event_t *>(event);
            // Writing a chunk raises a property event as well, with the new-value state; only the
            // deletion asks for more.
            if (p->window == s.requestor && p->atom == s.property && p->state == XCB_PROPERTY_DELETE)
                s.wanted = true;
        }
        std::free(event);
    }
    std::printf("longest-gap-ms %ld\nserved %lld\n", pinger.longestMs, s.served);
    return 0;
}
