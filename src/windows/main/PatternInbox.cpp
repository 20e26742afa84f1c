#include "PatternInbox.h"

#include "Controls.h"
#include "LoadProgress.h"
#include "PatternTransfer.h"
#include "UniverseLink.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

PatternInbox::PatternInbox(Host &host) : QObject(host.window()), host_(host)
{
    QWidget &window = *host.window();
    auto *paste = new QShortcut(QKeySequence::Paste, &window);
    connect(paste, &QShortcut::activated, this, &PatternInbox::paste);
    auto *copy = new QShortcut(QKeySequence::Copy, &window);
    connect(copy, &QShortcut::activated, this, &PatternInbox::copy);
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

void PatternInbox::paste()
{
    if (!host_.canLoad())
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // A pattern file copied in a file manager is pasted as the file.
    if (data && data->hasUrls() && data->urls().size() == 1 && data->urls().first().isLocalFile()) {
        loadFile(QDir::toNativeSeparators(data->urls().first().toLocalFile()));
        return;
    }
    const QByteArray text = data ? data->text().toUtf8() : QByteArray();
    loaded(ReadPatternText(host_.universeLink(), text));
}

void PatternInbox::copy()
{
    if (!host_.canSave())
        return;
    QApplication::clipboard()->setText(QString::fromLatin1(CopyPatternAsRle(host_.universeLink())));
}

void PatternInbox::loadFile(const QString &path)
{
    if (!host_.canLoad())
        return;
    LoadProgress progress(host_.window(), QStringLiteral("Loading %1").arg(QFileInfo(path).fileName()));
    bool cancelled = false;
    const QString message = ReadPattern(host_.universeLink(), path, &progress, &cancelled);
    if (cancelled)
        return;
    if (message.isEmpty())
        host_.patternFileUsed(path);
    loaded(message);
}

void PatternInbox::loaded(const QString &message)
{
    if (message.isEmpty())
        host_.patternLoaded();
    else
        showWarning(host_.window(), message);
}

// Anything may be dragged over the window while "Load" could be clicked, so
// that what cannot be loaded is refused with a reason instead of silently.
bool PatternInbox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host_.window() && event->type() == QEvent::DragEnter) {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (host_.canLoad())
            enter->acceptProposedAction();
        else
            enter->ignore();
        return true;
    }
    if (watched == host_.window() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!host_.canLoad()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        dropped(drop->mimeData()->urls());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PatternInbox::dropped(const QList<QUrl> &urls)
{
    if (urls.size() > 1) {
        showWarning(host_.window(), QStringLiteral("Cannot load %1 files at once: drop one pattern file.").arg(urls.size()));
        return;
    }
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        showWarning(host_.window(), QStringLiteral("Cannot load what was dropped: only a pattern file on this computer can be loaded."));
        return;
    }
    loadFile(QDir::toNativeSeparators(urls.first().toLocalFile()));
}
