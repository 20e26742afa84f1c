#pragma once

#include <QByteArray>
#include <QList>

// What other programs offer this one on Wayland: the clipboard's current
// data offer and the offer of what is being dragged over a window, each
// with the forms (MIME types) it announced. The toolkit reads an offer's
// data with a wait of its own, holding the whole program meanwhile; with
// the offers known here the data is asked for directly and read from the
// pipe in a worker thread.
//
// The program's hook on the Wayland connection fills this in as the
// compositor's events arrive, on the thread that dispatches them (the one
// with the windows); without the hook, as in the tests, nothing is known and
// the callers fall back on the toolkit.
namespace waylandoffers {

enum class Source { Clipboard, Drag };

// Sends the request that makes the offer's owner write `form` into `fd`;
// the request keeps a duplicate of the descriptor.
using Receive = void (*)(void *offer, const char *form, int fd);

void installHook(Receive receive);
bool hookInstalled();

void formOffered(void *offer, const char *form);
void clipboardOffered(void *offer);  // null: the clipboard is empty
void dragEntered(void *offer);
void dragEnded();

// The forms the current offer of `source` announced; empty when there is none.
QList<QByteArray> offeredForms(Source source);

// Asks the current offer of `source` for `form` and returns the pipe's read
// end, which the caller closes; -1 when there is no offer or no pipe.
int startReceiving(Source source, const QByteArray &form);

}  // namespace waylandoffers
