#include "SelectionTransfer.h"

#include "Background.h"
#include "WaylandOffers.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto SilenceLimit = std::chrono::seconds(3);
// Between two reports while the owner says nothing: how soon a cancel is seen.
constexpr int ReportMs = 20;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// One conversation with the owner of a selection, on a connection of its own.
class Conversation {
public:
    Conversation(Progress &progress, qint64 maxBytes) : progress_(progress), maxBytes_(maxBytes) {}
    ~Conversation()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }

    SelectionTransfer run(const QByteArray &selection, const QList<QByteArray> &targets);

private:
    enum class Wait { Arrived, Silent, Cancelled, Broken };

    bool connect();
    xcb_atom_t atom(const QByteArray &name);
    QList<QByteArray> offeredTargets();
    // Asks for `target`; true once the owner has put it on our property.
    Wait convert(xcb_atom_t target, bool &converted);
    SelectionTransfer read(const QByteArray &target);
    SelectionTransfer readIncrementally(const QByteArray &target, qint64 announced);
    // Waits for an event of our window that `wanted` accepts.
    template <typename Wanted>
    Wait waitFor(Wanted wanted);

    SelectionTransfer ended(Wait wait) const
    {
        SelectionTransfer t;
        t.status = wait == Wait::Silent      ? SelectionTransfer::Silent
                   : wait == Wait::Cancelled ? SelectionTransfer::Cancelled
                                             : SelectionTransfer::NoData;
        return t;
    }

    Progress &progress_;
    const qint64 maxBytes_;
    qint64 bytesSoFar_ = 0;
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t selection_ = XCB_ATOM_NONE, property_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE;
};

bool Conversation::connect()
{
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen)
        return false;
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection_);
    return true;
}

xcb_atom_t Conversation::atom(const QByteArray &name)
{
    auto reply = own(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

template <typename Wanted>
Conversation::Wait Conversation::waitFor(Wanted wanted)
{
    const auto silentAt = Clock::now() + SilenceLimit;
    pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
    for (;;) {
        if (!progress_.carryOn(bytesSoFar_, 0))
            return Wait::Cancelled;
        while (auto event = own(xcb_poll_for_event(connection_)))
            if (wanted(event.get()))
                return Wait::Arrived;
        if (xcb_connection_has_error(connection_))
            return Wait::Broken;
        if (Clock::now() >= silentAt)
            return Wait::Silent;
        ::poll(&descriptor, 1, ReportMs);
    }
}

Conversation::Wait Conversation::convert(xcb_atom_t target, bool &converted)
{
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, selection_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    return waitFor([&](xcb_generic_event_t *event) {
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
        if (notify->requestor != window_ || notify->selection != selection_)
            return false;
        converted = notify->property != XCB_ATOM_NONE;
        return true;
    });
}

// The forms the owner offers; empty when it names none (then each wanted
// form is asked for in turn).
QList<QByteArray> Conversation::offeredTargets()
{
    bool converted = false;
    if (convert(atom("TARGETS"), converted) != Wait::Arrived || !converted)
        return {};
    auto reply = own(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 1, window_, property_, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    QList<QByteArray> names;
    for (int i = 0; i < count && i < 1024; ++i) {
        auto name = own(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atoms[i]), nullptr));
        if (name)
            names << QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

SelectionTransfer Conversation::read(const QByteArray &target)
{
    const uint32_t words = uint32_t(std::min<qint64>(maxBytes_ / 4 + 1, 0x7fffffff));
    auto reply = own(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
        nullptr));
    SelectionTransfer t;
    t.target = target;
    if (!reply) {
        t.status = SelectionTransfer::NoData;
        return t;
    }
    const int length = xcb_get_property_value_length(reply.get());
    if (reply->type == incr_) {
        const qint64 announced = length >= 4 ? *static_cast<const uint32_t *>(xcb_get_property_value(reply.get())) : 0;
        return readIncrementally(target, announced);
    }
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    t.size = length + qint64(reply->bytes_after);
    if (t.size > maxBytes_) {
        t.status = SelectionTransfer::TooLarge;
        return t;
    }
    t.status = SelectionTransfer::Received;
    t.bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
    return t;
}

// Large data comes in chunks: each deletion of the property asks for the
// next one, and an empty chunk ends it.
SelectionTransfer Conversation::readIncrementally(const QByteArray &target, qint64 announced)
{
    SelectionTransfer t;
    t.target = target;
    if (announced > maxBytes_) {
        t.status = SelectionTransfer::TooLarge;
        t.size = announced;
        return t;
    }
    for (;;) {
        // The deletion both ends the announcement and asks for a chunk.
        xcb_delete_property(connection_, window_, property_);
        xcb_flush(connection_);
        const Wait wait = waitFor([&](xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            return notify->window == window_ && notify->atom == property_
                   && notify->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (wait != Wait::Arrived)
            return ended(wait);
        const uint32_t words = uint32_t(std::min<qint64>((maxBytes_ - t.bytes.size()) / 4 + 1, 0x7fffffff));
        auto chunk = own(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
            nullptr));
        if (!chunk)
            return ended(Wait::Broken);
        const int length = xcb_get_property_value_length(chunk.get());
        if (length == 0 && chunk->bytes_after == 0) {
            xcb_delete_property(connection_, window_, property_);
            xcb_flush(connection_);
            t.status = SelectionTransfer::Received;
            return t;
        }
        const qint64 size = t.bytes.size() + length + qint64(chunk->bytes_after);
        if (size > maxBytes_) {
            t.status = SelectionTransfer::TooLarge;
            t.size = size;
            t.bytes.clear();
            return t;
        }
        t.bytes.append(static_cast<const char *>(xcb_get_property_value(chunk.get())), length);
        bytesSoFar_ = t.bytes.size();
    }
}

SelectionTransfer Conversation::run(const QByteArray &selection, const QList<QByteArray> &targets)
{
    if (!connect())
        return {};
    selection_ = atom(selection);
    property_ = atom("ONDREL_TRANSFER");
    incr_ = atom("INCR");
    const QList<QByteArray> offered = offeredTargets();
    if (!progress_.carryOn(0, 0))
        return ended(Wait::Cancelled);
    for (const QByteArray &target : targets) {
        if (!offered.isEmpty() && !offered.contains(target))
            continue;
        bool converted = false;
        const Wait wait = convert(atom(target), converted);
        if (wait != Wait::Arrived)
            return ended(wait);
        if (converted)
            return read(target);
    }
    return ended(Wait::Broken);
}

// On Wayland the owner writes the data into a pipe and closes it.
SelectionTransfer readPipe(int fd, const QByteArray &form, Progress &progress, qint64 maxBytes)
{
    SelectionTransfer t;
    t.target = form;
    pollfd descriptor{fd, POLLIN, 0};
    auto silentAt = Clock::now() + SilenceLimit;
    char chunk[64 * 1024];
    for (;;) {
        if (!progress.carryOn(t.bytes.size(), 0)) {
            t.status = SelectionTransfer::Cancelled;
            break;
        }
        if (Clock::now() >= silentAt) {
            t.status = SelectionTransfer::Silent;
            break;
        }
        if (::poll(&descriptor, 1, ReportMs) <= 0)
            continue;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            t.status = got == 0 ? SelectionTransfer::Received : SelectionTransfer::NoData;
            break;
        }
        if (t.bytes.size() + got > maxBytes) {
            t.status = SelectionTransfer::TooLarge;
            t.size = t.bytes.size() + got;
            break;
        }
        t.bytes.append(chunk, got);
        silentAt = Clock::now() + SilenceLimit;
    }
    if (t.status != SelectionTransfer::Received)
        t.bytes.clear();
    return t;
}

QString sizeText(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MiB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1)
                                : QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

namespace {

QFuture<SelectionTransfer> finished(SelectionTransfer::Status status)
{
    SelectionTransfer t;
    t.status = status;
    return QtFuture::makeReadyFuture(t);
}

// The toolkit's Wayland connection carries the request; the data comes
// through a pipe of ours. The request goes out when the event loop next
// turns, which it does while the pipe is read.
QFuture<SelectionTransfer> fetchOnWayland(const QByteArray &selection, const QList<QByteArray> &targets,
                                          qint64 maxBytes)
{
    using namespace waylandoffers;
    const Source source = selection == "CLIPBOARD" ? Source::Clipboard : Source::Drag;
    const QList<QByteArray> offered = offeredForms(source);
    const auto form = std::find_if(targets.begin(), targets.end(),
                                   [&](const QByteArray &target) { return offered.contains(target); });
    if (form == targets.end())
        return finished(SelectionTransfer::NoData);
    const int fd = startReceiving(source, *form);
    if (fd < 0)
        return finished(SelectionTransfer::NoData);
    // Closed with the task, which a cancel may drop before it has run.
    const std::shared_ptr<const int> pipe(new int(fd), [](const int *end) {
        ::close(*end);
        delete end;
    });
    return background::run(
        [pipe, form = *form, maxBytes](Progress &progress) { return readPipe(*pipe, form, progress, maxBytes); });
}

}  // namespace

QFuture<SelectionTransfer> fetchSelection(const QByteArray &selection, const QList<QByteArray> &targets,
                                          qint64 maxBytes)
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")) && waylandoffers::hookInstalled())
        return fetchOnWayland(selection, targets, maxBytes);
    if (platform != QLatin1String("xcb"))
        return finished(SelectionTransfer::Unavailable);
    return background::run([selection, targets, maxBytes](Progress &progress) {
        Conversation conversation(progress, maxBytes);
        return conversation.run(selection, targets);
    });
}

QString transferProblem(const SelectionTransfer &transfer)
{
    switch (transfer.status) {
    case SelectionTransfer::Silent:
        return QStringLiteral("the program holding the clipboard (or the dragged data) did not answer");
    case SelectionTransfer::TooLarge:
        return QStringLiteral("it is %1, more than the %2 a pattern may have")
            .arg(sizeText(transfer.size), sizeText(MaxTransferBytes));
    default:
        return QStringLiteral("the clipboard holds no pattern text");
    }
}
