#pragma once

#include "PacedClock.h"

#include <QBasicTimer>
#include <QObject>
#include <functional>

// Gives a run its turns of the event loop, one generation each, held to the
// pace: at the unlimited pace (and in fast forward) a turn comes as soon as
// the events that came in are handled; at a set pace the window goes on
// taking its events, with no turn of the run, until the next generation is
// due.
class RunPacer : public QObject {
public:
    using Turn = std::function<void()>;
    explicit RunPacer(Turn turn);

    // At the start of a run, 0 generations per second being the unlimited
    // pace: the first turn comes at once.
    void start(int generationsPerSecond);
    // A new pace during the run: a wait going on ends sooner if the next
    // generation is now due sooner.
    void setRate(int generationsPerSecond);
    // At the end of each turn of a run that goes on: its next turn comes when
    // the next generation is due.
    void generationDone();
    // The run has ended: no turn comes any more.
    void stop();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void nextTurnWhenDue();

    Turn turn_;
    universe::PacedClock clock_{0};
    QBasicTimer everyTurn_;  // of the event loop, as long as generations are due
    QBasicTimer due_;        // the wait for the next generation at a set pace
};
