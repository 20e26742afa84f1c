#pragma once

#include <chrono>
#include <cstdint>

namespace universe {

// When the generations of a paced run are due. Generation n after the start
// is due at start + n / rate, computed from the start each time, so that the
// pace does not drift with rounding or with late timers. A run that falls
// behind by less than one tick catches up; one that falls further behind is
// re-based on the present instead of bursting through the generations it
// missed.
//
// The caller brings the time, so that the clock can be tested without waiting:
//
//     clock.start(now);                    // at "Start": the first one is due at once
//     ... when clock.nextDue() has come: one generation, then
//     clock.generationDone(now);
class PacedClock {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // At 0 (or less) generations per second, every generation is due at once.
    explicit PacedClock(int generationsPerSecond) : rate_(generationsPerSecond) {}

    void start(TimePoint now);
    TimePoint nextDue() const { return dueAt(done_); }
    void generationDone(TimePoint now);
    // A new pace during the run: the next generation comes no later than it
    // would have, and no later than one new tick from now; the new pace runs
    // from there.
    void setRate(int generationsPerSecond, TimePoint now);

    int generationsPerSecond() const { return rate_; }

private:
    TimePoint dueAt(std::int64_t n) const;
    Clock::duration tick() const;

    int rate_;
    TimePoint base_{};
    std::int64_t done_ = 0;  // generations since base_
};

}  // namespace universe
