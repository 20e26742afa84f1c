#pragma once

#include <functional>

namespace universe {
class Universe;
}

// The run at the fast-forward pace: generations back to back by the rule
// alone, the markers and the counters shown at most once a screen refresh
// (between 30 and 60 times a second), and the events handled every couple of
// milliseconds, so that "Stop", Escape or a close request ends it at once.
class FastForward {
public:
    // Shows the universe and its counters; the markers are up to date then.
    using ShowFrame = std::function<void()>;
    // Whether the run still goes on at this pace.
    using StillFastForward = std::function<bool()>;

    explicit FastForward(double refreshRate);

    // Runs until the universe's stop flag is set (by "Stop" or by dying out)
    // or the pace changes; the markers are up to date when it returns.
    void run(universe::Universe &universe, const ShowFrame &showFrame, const StillFastForward &stillFastForward);

    // The time between two frames, and between two turns of the event loop.
    long long frameNanoseconds() const { return frameInterval_; }
    static constexpr long long EventInterval = 2'000'000;

private:
    long long frameInterval_;
};
