#include "LoadProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace {

// The dialog counts in thousandths: its range is an int, files may be larger.
enum { Steps = 1000 };
// Between two turns of the event loop: often enough for a smooth bar and a
// prompt Cancel, seldom enough to cost the read next to nothing.
constexpr qint64 EventsEveryMs = 20;

}  // namespace

LoadProgress::LoadProgress(QWidget *parent, const QString &text, std::chrono::milliseconds showAfter)
    : parent_(parent), text_(text), showAfter_(showAfter)
{
    sinceStart_.start();
}

LoadProgress::~LoadProgress()
{
    delete dialog_.data();
}

bool LoadProgress::carryOn(qint64 bytesRead, qint64 fileSize)
{
    // Until the dialog is up nothing is delivered: no click may reach a
    // window in the middle of a read that does not show.
    if (!dialog_) {
        if (sinceStart_.elapsed() < showAfter_.count())
            return true;
        show();
    } else if (sinceEvents_.elapsed() < EventsEveryMs) {
        return true;
    }
    setValue(bytesRead, fileSize);
    QCoreApplication::processEvents();
    sinceEvents_.start();
    return dialog_ && !dialog_->wasCanceled();
}

void LoadProgress::show()
{
    dialog_ = new QProgressDialog(text_, QStringLiteral("Cancel"), 0, Steps, parent_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    // Shown now, by this class's clock, and kept up until the read ends.
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->show();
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
