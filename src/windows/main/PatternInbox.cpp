#include "PatternInbox.h"

#include "FileName.h"
#include "Controls.h"
#include "LoadProgress.h"
#include "PatternDocument.h"
#include "PatternTransfer.h"
#include "SelectionTransfer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>

namespace {

bool onlyBlanks(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// "text/plain;charset=utf-16" and its byte-order forms.
std::optional<QStringConverter::Encoding> utf16Form(const QString &format)
{
    const QString f = format.toLower().remove(QLatin1Char(' '));
    if (!f.startsWith(QLatin1String("text/plain;charset=")))
        return {};
    const QString charset = f.mid(f.indexOf(QLatin1Char('=')) + 1).remove(QLatin1Char('"'));
    if (charset == QLatin1String("utf-16") || charset == QLatin1String("ucs-2"))
        return QStringConverter::Utf16;
    if (charset == QLatin1String("utf-16le"))
        return QStringConverter::Utf16LE;
    if (charset == QLatin1String("utf-16be"))
        return QStringConverter::Utf16BE;
    return {};
}

QByteArray unlessBlank(const QString &text)
{
    return onlyBlanks(text) ? QByteArray() : text.toUtf8();
}

// The pattern text that a clipboard (or dragged data) offers, as UTF-8: its
// plain text, or, where it offers text only in a UTF-16 form, that text
// decoded. Empty when it offers no text at all, or text of nothing but
// blanks: a paste of that must change nothing.
QByteArray patternTextOf(const QStringList &formats, const std::function<QByteArray(const QString &)> &dataOf)
{
    for (const QString &format : formats) {
        if (format == QLatin1String("text/plain") || format == QLatin1String("UTF8_STRING")
            || format == QLatin1String("TEXT")
            || format.startsWith(QLatin1String("text/plain;charset=utf-8"), Qt::CaseInsensitive))
            return unlessBlank(QString::fromUtf8(dataOf(format)));
        if (format == QLatin1String("STRING"))  // X's Latin-1 text
            return unlessBlank(QString::fromLatin1(dataOf(format)));
    }
    for (const QString &format : formats)
        if (const auto encoding = utf16Form(format)) {
            QStringDecoder decode(*encoding);
            const QString text = decode(dataOf(format));
            return decode.hasError() ? QByteArray() : unlessBlank(text);
        }
    return {};
}

QByteArray patternTextOf(const QMimeData *data)
{
    if (!data)
        return {};
    // The toolkit's own text would take UTF-16 bytes for UTF-8.
    const QStringList formats = data->formats();
    if (std::any_of(formats.begin(), formats.end(), [](const QString &f) { return utf16Form(f).has_value(); }))
        return patternTextOf(formats, [data](const QString &format) { return data->data(format); });
    return data->hasText() ? unlessBlank(data->text()) : QByteArray();
}

// The forms of text a clipboard owner may offer, the most faithful first.
const QList<QByteArray> ClipboardTextForms = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain;charset=UTF-8",
                                              "text/plain;charset=utf-16", "text/plain", "STRING", "TEXT"};
// A list of file addresses longer than this holds no file name of this computer.
constexpr qint64 MaxDroppedAddressBytes = 16 * 1024;

QList<QUrl> urlsOf(const QByteArray &uriList)
{
    QList<QUrl> urls;
    for (const QByteArray &line : uriList.split('\n')) {
        const QByteArray address = line.trimmed();
        if (!address.isEmpty() && !address.startsWith('#'))
            urls << QUrl::fromEncoded(address);
    }
    return urls;
}

}  // namespace

void PatternInbox::fetchOffered(const QByteArray &selection, const QList<QByteArray> &forms, qint64 maxBytes,
                                std::function<void(const SelectionTransfer &)> then)
{
    const QFuture<SelectionTransfer> transfer = fetchSelection(selection, forms, maxBytes);
    if (transfer.isFinished()) {
        then(transfer.result());
        return;
    }
    LoadProgress::watch<SelectionTransfer>(&window_, QStringLiteral("Waiting for the other program's data"),
                                           transfer, [then = std::move(then)](const QFuture<SelectionTransfer> &came) {
                                               SelectionTransfer cancelled;
                                               cancelled.status = SelectionTransfer::Cancelled;
                                               then(came.isCanceled() || came.resultCount() == 0 ? cancelled
                                                                                                 : came.result());
                                           });
}

PatternInbox::PatternInbox(PatternDocument &document, QWidget &window, const QWidget &load, const QWidget &save)
    : QObject(&window), document_(document), window_(window), load_(load), save_(save)
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool PatternInbox::canLoad() const
{
    return window_.isEnabled() && load_.isEnabled();
}

bool PatternInbox::canSave() const
{
    return window_.isEnabled() && save_.isEnabled();
}

void PatternInbox::paste()
{
    if (!canLoad())
        return;
    // What this program copied needs no other program's answer.
    if (QApplication::clipboard()->ownsClipboard())
        pasteAfter(SelectionTransfer{});
    else
        fetchOffered("CLIPBOARD", {"text/uri-list"}, MaxDroppedAddressBytes,
                     [this](const SelectionTransfer &addresses) { pasteAfter(addresses); });
}

void PatternInbox::pasteAfter(const SelectionTransfer &addresses)
{
    bool goOn = true;
    const QString file = copiedFile(addresses, goOn);
    if (!file.isEmpty())
        loadFile(file);
    else if (goOn)
        clipboardPatternText([this](const QByteArray &text) { refused(document_.paste(text)); });
}

// A pattern file copied in a file manager is offered as its address: it is
// pasted as the file. Empty when the clipboard holds no such address; goOn
// false when the clipboard's owner did not answer (which is said) or the
// wait was cancelled.
QString PatternInbox::copiedFile(const SelectionTransfer &transfer, bool &goOn)
{
    QClipboard *clipboard = QApplication::clipboard();
    QList<QUrl> urls;
    switch (transfer.status) {
    case SelectionTransfer::Received:
        urls = urlsOf(transfer.bytes);
        break;
    case SelectionTransfer::Unavailable:
        if (clipboard->mimeData() && clipboard->mimeData()->hasUrls())
            urls = clipboard->mimeData()->urls();
        break;
    case SelectionTransfer::Silent:
        showWarning(&window_, QStringLiteral("Cannot paste: %1.").arg(transferProblem(transfer)));
        goOn = false;
        return {};
    case SelectionTransfer::Cancelled:
        goOn = false;
        return {};
    default:
        break;
    }
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return pathFromBytes(QByteArray::fromPercentEncoding(urls.first().path(QUrl::FullyEncoded).toLatin1()));
}

void PatternInbox::clipboardPatternText(const std::function<void(const QByteArray &)> &then)
{
    const auto received = [this, then](const SelectionTransfer &transfer) {
        QByteArray text;
        switch (transfer.status) {
        case SelectionTransfer::Unavailable:
            text = patternTextOf(QApplication::clipboard()->mimeData());
            break;
        case SelectionTransfer::Received:
            text = patternTextOf({QString::fromLatin1(transfer.target)}, [&](const QString &) { return transfer.bytes; });
            break;
        case SelectionTransfer::Cancelled:
            return;
        default:
            showWarning(&window_, QStringLiteral("Cannot paste: %1.").arg(transferProblem(transfer)));
            return;
        }
        // An empty clipboard is no empty pattern: it changes nothing.
        if (text.isEmpty()) {
            showWarning(&window_, QStringLiteral("Cannot paste: the clipboard holds no pattern text."));
            return;
        }
        then(text);
    };
    // What this program copied needs no other program's answer.
    if (QApplication::clipboard()->ownsClipboard())
        received(SelectionTransfer{});
    else
        fetchOffered("CLIPBOARD", ClipboardTextForms, MaxTransferBytes, received);
}

void PatternInbox::copy()
{
    if (!canSave())
        return;
    QApplication::clipboard()->setText(QString::fromLatin1(copyPatternAsRle(document_.universe())));
}

void PatternInbox::loadFile(const QString &path)
{
    if (!canLoad())
        return;
    loadPatternFile(&window_, QStringLiteral("Loading %1").arg(readablePath(fileNameOf(path))), document_, path,
                    [this](const QString &message) { refused(message); });
}

void PatternInbox::refused(const QString &message)
{
    if (!message.isEmpty())
        showWarning(&window_, message);
}

// Anything may be dragged over the window while "Load" could be clicked, so
// that what cannot be loaded is refused with a reason instead of silently.
bool PatternInbox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window_ && event->type() == QEvent::DragEnter) {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (canLoad())
            enter->acceptProposedAction();
        else
            enter->ignore();
        return true;
    }
    if (watched == &window_ && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!canLoad()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Dragged from another program, the addresses come as clipboard
        // text does, without holding the window; the toolkit's own data is
        // taken only where no other program is asked, while the drop lasts.
        bool unavailable = drop->source();
        if (!unavailable)
            fetchOffered("XdndSelection", {"text/uri-list"}, MaxDroppedAddressBytes,
                         // Unavailable only ever comes at once, while the drop lasts.
                         [this, &unavailable](const SelectionTransfer &transfer) {
                             if (transfer.status == SelectionTransfer::Unavailable)
                                 unavailable = true;
                             else
                                 droppedFrom(transfer);
                         });
        if (unavailable)
            dropped(drop->mimeData()->urls());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PatternInbox::droppedFrom(const SelectionTransfer &transfer)
{
    switch (transfer.status) {
    case SelectionTransfer::Unavailable:
    case SelectionTransfer::Cancelled:
        return;
    case SelectionTransfer::Received:
        dropped(urlsOf(transfer.bytes));
        return;
    case SelectionTransfer::TooLarge:
        showWarning(&window_, QStringLiteral("Cannot load what was dropped: its file name is longer than any this "
                                                   "computer allows (%1 bytes).")
                                        .arg(PATH_MAX - 1));
        return;
    case SelectionTransfer::Silent:
        showWarning(&window_, QStringLiteral("Cannot load what was dropped: %1.").arg(transferProblem(transfer)));
        return;
    case SelectionTransfer::NoData:
        dropped({});
        return;
    }
}

void PatternInbox::dropped(const QList<QUrl> &urls)
{
    if (urls.size() > 1) {
        showWarning(&window_, QStringLiteral("Cannot load %1 files at once: drop one pattern file.").arg(urls.size()));
        return;
    }
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        showWarning(&window_, QStringLiteral("Cannot load what was dropped: only a pattern file on this computer can be loaded."));
        return;
    }
    // No file name is longer than the system's limit on a path; a longer
    // address is refused before it is looked at any further.
    // The address's own bytes: a name that is not UTF-8 stays as it is.
    const QString path = pathFromBytes(QByteArray::fromPercentEncoding(urls.first().path(QUrl::FullyEncoded).toLatin1()));
    if (path.size() >= PATH_MAX || bytesOfPath(path).size() >= PATH_MAX) {
        showWarning(&window_, QStringLiteral("Cannot load what was dropped: its file name is longer than any "
                                                   "this computer allows (%1 bytes).")
                                        .arg(PATH_MAX - 1));
        return;
    }
    loadFile(QDir::toNativeSeparators(path));
}
