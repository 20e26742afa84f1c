#include "RunPacer.h"

#include <QTimerEvent>
#include <chrono>

using Clock = universe::PacedClock::Clock;

RunPacer::RunPacer(Turn turn) : turn_(std::move(turn))
{
}

// A zero timer comes round once a turn of the event loop. It keeps running
// from one generation to the next, so that its place among the other timers
// stays: a run and any other zero timer take turns. The wait is a precise
// single-shot timer, in whole milliseconds rounded up, so that it never comes
// before the generation is due; a coarse timer may come 5% late. The timers
// are the event loop's own, without a QTimer's signal: a generation of a
// small pattern takes a few microseconds, and the signal added 2% to it.
void RunPacer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == due_.timerId())
        due_.stop();
    turn_();
}

void RunPacer::start(int generationsPerSecond)
{
    clock_ = universe::PacedClock(generationsPerSecond);
    clock_.start(Clock::now());
    due_.stop();
    everyTurn_.start(0, this);
}

void RunPacer::setRate(int generationsPerSecond)
{
    clock_.setRate(generationsPerSecond, Clock::now());
    if (due_.isActive())
        nextTurnWhenDue();
}

// At the unlimited pace the turns go on as they are, without a look at the clock.
void RunPacer::generationDone()
{
    if (clock_.generationsPerSecond() <= 0)
        return;
    clock_.generationDone(Clock::now());
    nextTurnWhenDue();
}

void RunPacer::stop()
{
    everyTurn_.stop();
    due_.stop();
}

void RunPacer::nextTurnWhenDue()
{
    const auto left = clock_.generationsPerSecond() > 0 ? clock_.nextDue() - Clock::now() : Clock::duration::zero();
    if (left <= Clock::duration::zero()) {
        due_.stop();
        if (!everyTurn_.isActive())
            everyTurn_.start(0, this);
        return;
    }
    everyTurn_.stop();
    due_.start(int(std::chrono::ceil<std::chrono::milliseconds>(left).count()), Qt::PreciseTimer, this);
}
