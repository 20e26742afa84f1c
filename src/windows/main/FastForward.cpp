#include "FastForward.h"

#include "Universe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

FastForward::FastForward(double refreshRate)
    : frameInterval_(static_cast<long long>(1e9 / std::clamp(refreshRate > 0 ? refreshRate : 60.0, 30.0, 60.0)))
{
}

// The clock is read every few generations only: a generation takes about a
// microsecond, reading the clock a good part of one.
void FastForward::run(universe::Universe &universe, const ShowFrame &showFrame,
                      const StillFastForward &stillFastForward)
{
    enum { GenerationsPerClockReading = 8 };
    QElapsedTimer clock;
    clock.start();
    long long nextFrame = frameInterval_;
    universe.holdChangeNotice(true);  // the picture is shown at the frames
    while (!universe.StopFlag() && stillFastForward()) {
        const long long turnEnd = std::min(nextFrame, clock.nsecsElapsed() + EventInterval);
        do {
            for (int i = 0; i < GenerationsPerClockReading && !universe.StopFlag(); ++i)
                universe.NextGeneration();
        } while (!universe.StopFlag() && clock.nsecsElapsed() < turnEnd);
        if (clock.nsecsElapsed() >= nextFrame) {
            universe.announceChanges();
            showFrame();
            // A frame that came late starts the count again, rather than
            // leaving frames to catch up.
            nextFrame = std::max(nextFrame + frameInterval_, clock.nsecsElapsed() + frameInterval_ / 2);
        }
        QCoreApplication::processEvents();
    }
    universe.holdChangeNotice(false);
}
