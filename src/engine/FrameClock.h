#pragma once

#include <chrono>

namespace universe {

// When fast forward next shows the universe: one frame interval after the
// frame before, at the screen's refresh rate held between 30 and 60 Hz (no
// one follows a picture that changes faster, and a slower screen still sees
// the run move). A frame shown late starts the count again from the time it
// was shown, half an interval on at the least, instead of leaving frames
// owed that would then come back to back.
//
// The caller brings the time, as with PacedClock:
//
//     clock.start(now);           // fast forward begins: a frame interval to the first frame
//     ... when clock.due(now): the frame, then
//     clock.frameShown(now);
class FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // A refresh rate of 0 (or less) is a screen that does not say: 60 Hz.
    explicit FrameClock(double refreshRate);

    void start(TimePoint now) { next_ = now + interval_; }
    TimePoint nextFrame() const { return next_; }
    bool due(TimePoint now) const { return now >= next_; }
    void frameShown(TimePoint now);

    Clock::duration interval() const { return interval_; }

private:
    Clock::duration interval_;
    TimePoint next_{};
};

}  // namespace universe
