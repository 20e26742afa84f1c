#include "RunPacer.h"

#include <QEventLoop>
#include <QTimer>

using Clock = universe::PacedClock::Clock;

void RunPacer::start(int generationsPerSecond)
{
    clock_ = universe::PacedClock(generationsPerSecond);
    clock_.start(Clock::now());
}

namespace {

enum WaitEnd { Due, Interrupted, RateChanged };

}  // namespace

void RunPacer::setRate(int generationsPerSecond)
{
    clock_.setRate(generationsPerSecond, Clock::now());
    if (waiting_)
        waiting_->exit(RateChanged);  // the wait starts again against the new due time
}

void RunPacer::waitForNextGeneration()
{
    clock_.generationDone(Clock::now());
    while (clock_.generationsPerSecond() > 0) {
        const auto left = clock_.nextDue() - Clock::now();
        if (left <= Clock::duration::zero())
            return;
        QEventLoop loop;
        QTimer due;
        due.setSingleShot(true);
        due.setTimerType(Qt::PreciseTimer);
        QObject::connect(&due, &QTimer::timeout, &loop, &QEventLoop::quit);
        due.start(int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        waiting_ = &loop;
        const int end = loop.exec();
        waiting_ = nullptr;
        if (end == Interrupted)
            return;
    }
}

void RunPacer::interrupt()
{
    if (waiting_)
        waiting_->exit(Interrupted);
}
