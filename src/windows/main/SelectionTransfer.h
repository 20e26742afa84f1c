#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

// Data that another program holds for us: the clipboard, or what is dragged
// onto a window. The toolkit asks for it on X and waits without an end for
// the owner's answer, with the whole program held meanwhile; here the data
// comes over an X connection of its own (on Wayland, through a pipe of its
// own: see WaylandOffers), in the background, while the event loop goes on;
// the transfer's future tells the bytes so far (with no total) and takes a
// cancel. An owner that sends nothing for three seconds has not answered;
// more than MaxTransferBytes is refused.
struct SelectionTransfer {
    enum Status {
        Received,    // bytes holds the data of `target`
        NoData,      // no owner, no such target, or the owner refused it
        Silent,      // the owner stopped answering
        TooLarge,    // size says how large it announced or grew
        Cancelled,   // the future was cancelled: it then holds no result at all
        Unavailable  // neither on X nor with the Wayland offers known: the caller asks the toolkit
    };
    Status status = Unavailable;
    QByteArray target;  // the form the data came in
    QByteArray bytes;
    qint64 size = 0;
};

enum : qint64 { MaxTransferBytes = 64 * 1024 * 1024 };

// Asks the owner of `selection` ("CLIPBOARD", "XdndSelection") for the first
// of `targets` that it offers (their order is the preference); at most
// `maxBytes` are taken. Called on the window's thread; the future may
// already be finished (Unavailable, NoData) when it comes back.
QFuture<SelectionTransfer> fetchSelection(const QByteArray &selection, const QList<QByteArray> &targets,
                                          qint64 maxBytes = MaxTransferBytes);

// What a refused transfer tells the user, in the words of `what` ("the
// clipboard", "what was dropped").
QString transferProblem(const SelectionTransfer &transfer);
