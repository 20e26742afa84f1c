#include "RunPacer.h"

#include <chrono>

using Clock = universe::PacedClock::Clock;

// A zero timer comes round once a turn of the event loop. It keeps running
// from one generation to the next, so that its place among the other timers
// stays: a run and any other zero timer take turns. The wait is a precise
// single-shot timer, in whole milliseconds rounded up, so that it never comes
// before the generation is due; a coarse timer may come 5% late.
RunPacer::RunPacer(Turn turn) : turn_(std::move(turn))
{
    everyTurn_.setInterval(0);
    QObject::connect(&everyTurn_, &QTimer::timeout, [this] { turn_(); });
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&due_, &QTimer::timeout, [this] { turn_(); });
}

void RunPacer::start(int generationsPerSecond)
{
    clock_ = universe::PacedClock(generationsPerSecond);
    clock_.start(Clock::now());
    due_.stop();
    everyTurn_.start();
}

void RunPacer::setRate(int generationsPerSecond)
{
    clock_.setRate(generationsPerSecond, Clock::now());
    if (due_.isActive())
        nextTurnWhenDue();
}

void RunPacer::generationDone()
{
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
    const auto left = clock_.nextDue() - Clock::now();
    if (clock_.generationsPerSecond() <= 0 || left <= Clock::duration::zero()) {
        due_.stop();
        if (!everyTurn_.isActive())
            everyTurn_.start();
        return;
    }
    everyTurn_.stop();
    due_.start(std::chrono::ceil<std::chrono::milliseconds>(left));
}
