#include "FrameClock.h"

#include <algorithm>

namespace universe {

FrameClock::FrameClock(double refreshRate)
    : interval_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / std::clamp(refreshRate > 0 ? refreshRate : 60.0, 30.0, 60.0))))
{
}

void FrameClock::frameShown(TimePoint now)
{
    next_ = std::max(next_ + interval_, now + interval_ / 2);
}

}  // namespace universe
