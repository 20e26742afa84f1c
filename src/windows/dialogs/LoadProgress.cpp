#include "LoadProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {

// The dialog counts in thousandths: its range is an int, files may be larger.
enum { Steps = 1000 };
// Between two turns of the event loop: often enough for a smooth bar and a
// prompt Cancel, seldom enough to cost the read next to nothing.
constexpr qint64 EventsEveryMs = 20;

}  // namespace

namespace {
std::chrono::milliseconds defaultDelay(500);
}

void LoadProgress::setDefaultDelay(std::chrono::milliseconds delay)
{
    defaultDelay = delay;
}

LoadProgress::LoadProgress(QWidget *parent, const QString &text, std::optional<std::chrono::milliseconds> showAfter)
    : parent_(parent), text_(text), showAfter_(showAfter.value_or(defaultDelay))
{
    sinceStart_.start();
}

std::unique_ptr<LoadProgress> LoadProgress::forTransfer(QWidget *parent, const QString &text)
{
    auto progress = std::make_unique<LoadProgress>(parent, text);
    progress->turnFromStart_ = true;
    progress->sinceEvents_.start();
    progress->holdOtherWindows();
    return progress;
}

LoadProgress::~LoadProgress()
{
    // The filter goes first: the dialog's last events, sent while it is being
    // destroyed, are no longer those of a progress dialog.
    releaseOtherWindows();
    QProgressDialog *dialog = dialog_.data();
    dialog_ = nullptr;
    delete dialog;
    // After the caller has dealt with the cancelled read.
    if (QWidget *window = closeAfterwards_.data())
        QTimer::singleShot(0, window, [window] { window->close(); });
}

// The main window: the top of the parent chain, as secondary windows have it
// as their parent.
static QWidget *mainWindowOf(QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

bool LoadProgress::carryOn(qint64 bytesRead, qint64 fileSize)
{
    // Until the dialog is up nothing is delivered: no click may reach a
    // window in the middle of a read that does not show.
    if (!dialog_) {
        if (sinceStart_.elapsed() < showAfter_.count()) {
            if (!turnFromStart_ || sinceEvents_.elapsed() < EventsEveryMs)
                return true;
            QCoreApplication::processEvents();
            sinceEvents_.start();
            return !closeAfterwards_;
        }
        show();
    } else if (sinceEvents_.elapsed() < EventsEveryMs) {
        return true;
    }
    setValue(bytesRead, fileSize);
    QCoreApplication::processEvents();
    sinceEvents_.start();
    return dialog_ && !dialog_->wasCanceled() && !closeAfterwards_;
}

// What a user does to the other windows during the read; moving the pointer
// over them is harmless and keeps the coordinates read-out alive.
static bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// Whether `object` is the dialog or one of its children (its Ctrl+Q, say).
static bool isWithin(const QObject *object, const QObject *dialog)
{
    for (; object; object = object->parent())
        if (object == dialog)
            return true;
    return false;
}

bool LoadProgress::eventFilter(QObject *watched, QEvent *event)
{
    // A shortcut reaches its shortcut object, no widget: held like the keys
    // of the other windows, or a Ctrl+V pressed during a paste's transfer
    // would paste in the middle of it. Ctrl+Q still ends the read and then acts.
    if (event->type() == QEvent::Shortcut) {
        if (dialog_ && isWithin(watched, dialog_))
            return false;
        if (static_cast<QShortcutEvent *>(event)->key() == QKeySequence(Qt::CTRL | Qt::Key_Q) && !closeAfterwards_)
            closeAfterwards_ = mainWindowOf(parent_);
        return true;
    }
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (dialog_ && widget->window() == dialog_)
        return false;
    if (event->type() == QEvent::Close && widget->isWindow()) {
        event->ignore();
        if (!closeAfterwards_)
            closeAfterwards_ = widget;
        return true;
    }
    return isUserInput(event->type());
}

// Not modal in the toolkit's sense, which would drop a close request on the
// other windows before anyone sees it: their input is held back instead.
void LoadProgress::holdOtherWindows()
{
    qApp->installEventFilter(this);
}

void LoadProgress::releaseOtherWindows()
{
    qApp->removeEventFilter(this);
}

void LoadProgress::show()
{
    dialog_ = new QProgressDialog(text_, QStringLiteral("Cancel"), 0, Steps, parent_);
    // Ctrl+Q is the main window's Exit: it ends the read, then acts.
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), dialog_);
    QObject::connect(quit, &QShortcut::activated, this, [this] {
        if (!closeAfterwards_)
            closeAfterwards_ = mainWindowOf(parent_);
    });
    holdOtherWindows();
    // Shown now, by this class's clock, and kept up until the read ends.
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->show();
    dialog_->activateWindow();
}

void LoadProgress::setValue(qint64 bytesRead, qint64 fileSize)
{
    // A file whose size says nothing (0 in /proc) gets a busy bar.
    if (fileSize <= 0) {
        dialog_->setRange(0, 0);
        return;
    }
    dialog_->setValue(int(std::min<qint64>(Steps, bytesRead * Steps / fileSize)));
}
