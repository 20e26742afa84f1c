#include "WaylandOffers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace waylandoffers {
namespace {

// The compositor introduces every offer with the forms it has, then makes it
// the clipboard's or the drag's; the toolkit destroys an offer once another
// has taken its place. The forms of offers that became neither are dropped
// past a few, so that nothing grows without end.
constexpr std::size_t KeptOffers = 16;

struct Offers {
    Receive receive = nullptr;
    void *clipboard = nullptr;
    void *drag = nullptr;
    std::map<void *, QList<QByteArray>> forms;

    void forget(void *offer)
    {
        if (offer && offer != clipboard && offer != drag)
            forms.erase(offer);
    }
    void trim()
    {
        for (auto it = forms.begin(); forms.size() > KeptOffers && it != forms.end();)
            it = it->first == clipboard || it->first == drag ? std::next(it) : forms.erase(it);
    }
    void *current(Source source) const { return source == Source::Clipboard ? clipboard : drag; }
};

Offers &offers()
{
    static Offers kept;
    return kept;
}

}  // namespace

void installHook(Receive receive)
{
    offers().receive = receive;
}

bool hookInstalled()
{
    return offers().receive != nullptr;
}

void formOffered(void *offer, const char *form)
{
    Offers &o = offers();
    QList<QByteArray> &forms = o.forms[offer];
    if (forms.size() < 256)
        forms << QByteArray(form);
    o.trim();
}

void clipboardOffered(void *offer)
{
    Offers &o = offers();
    void *old = o.clipboard;
    o.clipboard = offer;
    o.forget(old);
}

void dragEntered(void *offer)
{
    Offers &o = offers();
    void *old = o.drag;
    o.drag = offer;
    o.forget(old);
}

void dragEnded()
{
    dragEntered(nullptr);
}

QList<QByteArray> offeredForms(Source source)
{
    const Offers &o = offers();
    const auto found = o.forms.find(o.current(source));
    return found == o.forms.end() ? QList<QByteArray>{} : found->second;
}

int startReceiving(Source source, const QByteArray &form)
{
    const Offers &o = offers();
    void *offer = o.current(source);
    int ends[2];
    if (!o.receive || !offer || ::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    o.receive(offer, form.constData(), ends[1]);
    // The request holds its own copy; with ours closed, the owner's close ends the data.
    ::close(ends[1]);
    return ends[0];
}

}  // namespace waylandoffers
