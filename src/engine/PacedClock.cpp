#include "PacedClock.h"

#include <algorithm>

namespace universe {

PacedClock::TimePoint PacedClock::dueAt(std::int64_t n) const
{
    if (rate_ <= 0)
        return base_;
    using namespace std::chrono;
    return base_ + duration_cast<Clock::duration>(nanoseconds(n * 1'000'000'000 / rate_));
}

PacedClock::Clock::duration PacedClock::tick() const
{
    return dueAt(1) - base_;
}

void PacedClock::start(TimePoint now)
{
    base_ = now;
    done_ = 0;
}

void PacedClock::generationDone(TimePoint now)
{
    ++done_;
    if (now - nextDue() > tick())
        start(now);
}

void PacedClock::setRate(int generationsPerSecond, TimePoint now)
{
    const TimePoint due = nextDue();
    rate_ = generationsPerSecond;
    start(std::min(due, now + tick()));
}

}  // namespace universe
