#pragma once

#include "Pace.h"
#include "RunPacer.h"

#include <QObject>
#include <QString>

class QWidget;
namespace universe {
class Universe;
}

// The run of "Start": generation after generation with one turn of the event
// loop between them, in which the screen is repainted and "Stop" can be
// clicked, held to the pace that "-" and "+" set. The run ends on "Stop", on
// a close request, or by itself when no cell is left alive.
class RunLoop : public QObject {
    Q_OBJECT

public:
    // `window` is where the run is shown: its screen gives the refresh rate.
    RunLoop(universe::Universe &universe, QWidget &window);

    // Counts the cells, runs, and returns once the run has ended: true when
    // it ended for a close request, which the caller then carries out.
    bool run();
    void stop();
    // A close request during a run: the generation in progress is finished,
    // the run ends and run() says so.
    void requestClose();
    bool isRunning() const { return running_; }

    // "-" and "+": true when the pace changed; a run going on takes it from
    // its next generation.
    bool slower();
    bool faster();
    const universe::Pace &pace() const { return pace_; }

    // How fast the last run went, for the generation counter's details;
    // empty before the first run.
    const QString &rateText() const { return rateText_; }

signals:
    // The counters are to show the universe's numbers; with `paint`, their
    // pixels and details follow now, otherwise only their texts change.
    void countersChanged(bool paint);
    // rateText() changed.
    void rateChanged();

private:
    void paceChanged();
    void showRate(double generationsPerSecond);

    universe::Universe &universe_;
    QWidget &window_;
    universe::Pace pace_;
    RunPacer pacer_;
    QString rateText_;
    bool running_ = false;
    bool closeRequested_ = false;
};
