#include "IdentifyCommand.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The dialog counts in thousandths of the search's limit.
enum { Steps = 1000 };
// How often the window looks at the worker: a smooth bar and a prompt answer.
constexpr int PollMs = 20;

qint64 now()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

}  // namespace

// The worker's side: it only writes atomics, the window reads them.
class IdentifyCommand::Progress : public universe::IdentifyProgress {
public:
    explicit Progress(IdentifyCommand &command) : command_(command) {}
    bool carryOn(std::int64_t done, std::int64_t total) override
    {
        command_.done_.store(done, std::memory_order_relaxed);
        command_.total_.store(std::max<std::int64_t>(total, 1), std::memory_order_relaxed);
        return !command_.cancelled_.load(std::memory_order_relaxed);
    }

private:
    IdentifyCommand &command_;
};

IdentifyCommand::IdentifyCommand(QWidget *window, std::chrono::milliseconds showAfter)
    : QObject(window), window_(window), showAfter_(showAfter), poll_(new QTimer(this))
{
    poll_->setInterval(PollMs);
    connect(poll_, &QTimer::timeout, this, &IdentifyCommand::poll);
}

IdentifyCommand::~IdentifyCommand()
{
    cancelled_ = true;
    if (worker_.joinable())
        worker_.join();
    delete dialog_.data();
}

void IdentifyCommand::start(const universe::Bits &cells, universe::Mode mode, std::int64_t limit)
{
    if (isSearching())
        return;
    cancelled_ = false;
    finished_ = false;
    done_ = 0;
    total_ = std::max<std::int64_t>(limit, 1);
    result_.reset();
    startedAt_ = now();
    worker_ = std::thread([this, cells, mode, limit] {
        Progress progress(*this);
        result_ = universe::identify(cells, mode, &progress, limit);
        finished_.store(true, std::memory_order_release);
    });
    poll_->start();
}

void IdentifyCommand::showProgress()
{
    dialog_ = new QProgressDialog(QStringLiteral("Working out what the pattern becomes"), QStringLiteral("Cancel"), 0,
                                  Steps, window_);
    dialog_->setObjectName(QStringLiteral("IdentifyProgress"));
    dialog_->setWindowTitle(QStringLiteral("Ondrel"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    connect(dialog_, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
    dialog_->show();
}

void IdentifyCommand::poll()
{
    if (finished_.load(std::memory_order_acquire)) {
        finish();
        return;
    }
    if (!dialog_ && now() - startedAt_ >= showAfter_.count())
        showProgress();
    if (dialog_)
        dialog_->setValue(int(std::min<std::int64_t>(Steps, done_ * Steps / total_)));
}

void IdentifyCommand::finish()
{
    poll_->stop();
    worker_.join();
    delete dialog_.data();
    if (!result_ || cancelled_)
        return;
    const QString text = QString::fromStdString(universe::describe(*result_));
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Ondrel"),
                                text, QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("IdentifyMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    message_ = box;
    box->open();
    emit answered(text);
}
