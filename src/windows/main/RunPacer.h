#pragma once

#include "PacedClock.h"

class QEventLoop;

// Holds a run to its pace. Between two generations of a paced run the event
// loop turns, so the window repaints and "Stop" is handled as soon as it is
// clicked, until the next generation is due; at the unlimited pace nothing
// waits and the run goes as fast as the screen allows.
class RunPacer {
public:
    // At the start of a run; 0 generations per second is the unlimited pace.
    void start(int generationsPerSecond);
    // A new pace during the run; a wait in progress ends early if the next
    // generation is now due sooner.
    void setRate(int generationsPerSecond);
    // After each generation: returns when the next one is due, or at once
    // after interrupt().
    void waitForNextGeneration();
    // Ends a wait in progress, as "Stop" does.
    void interrupt();

private:
    universe::PacedClock clock_{0};
    QEventLoop *waiting_ = nullptr;
};
