#pragma once

#include "FrameClock.h"

#include <functional>

namespace universe {
class Universe;
}

// The run at the fast-forward pace, a turn of the event loop at a time:
// generations back to back by the rule for about EventInterval, so that
// "Stop", Escape or a close request is handled at once, and the universe and
// its counters shown once a frame of the frame clock.
class FastForward {
public:
    // Shows the universe and its counters as they are now.
    using ShowFrame = std::function<void()>;

    explicit FastForward(double refreshRate) : frames_(refreshRate) {}

    // Fast forward begins (at the start of a run or from another pace): the
    // first frame is a frame interval away.
    void begin();
    // One turn: generations until the turn's time is up or a frame is due,
    // or until the universe's stop flag is set (it died out); then the frame,
    // when one is due.
    void turn(universe::Universe &universe, const ShowFrame &showFrame);

    static constexpr std::chrono::nanoseconds EventInterval{2'000'000};

private:
    universe::FrameClock frames_;
};
