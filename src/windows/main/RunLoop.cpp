#include "RunLoop.h"

#include "FastForward.h"
#include "Universe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

RunLoop::RunLoop(universe::Universe &universe, QWidget &window) : universe_(universe), window_(window)
{
}

// The counters' texts are written every generation, but their pixels follow
// at the screen's rate: repainting a styled text box costs more than a whole
// generation, and no one can read a counter that changes faster than the
// screen. At a set pace the event loop goes on turning until the next
// generation is due.
bool RunLoop::run()
{
    universe_.CountCells();
    universe_.setStopFlag(false);
    universe_.setGenerations(0);
    closeRequested_ = false;
    emit countersChanged(true);

    QScreen *screen = window_.screen();
    const qreal rate = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
    const qint64 paintInterval = qint64(1e9 / rate);
    QElapsedTimer sincePaint;
    sincePaint.start();
    QElapsedTimer runTime;
    runTime.start();
    const auto rateSoFar = [&] { return universe_.generations() / std::max(runTime.nsecsElapsed() * 1e-9, 1e-9); };
    qint64 rateShownAt = 0;
    pacer_.start(pace_.generationsPerSecond());
    running_ = true;
    FastForward fastForward(rate);
    while (!universe_.StopFlag()) {
        if (pace_.fastForward()) {
            fastForward.run(universe_, [this] { emit countersChanged(true); }, [this] { return pace_.fastForward(); });
            continue;
        }
        universe_.NextGeneration();
        const bool paint = sincePaint.nsecsElapsed() >= paintInterval;
        if (paint)
            sincePaint.restart();
        emit countersChanged(paint);
        if (runTime.elapsed() - rateShownAt >= 500) {
            rateShownAt = runTime.elapsed();
            showRate(rateSoFar());
        }
        QCoreApplication::processEvents();
        if (!universe_.StopFlag())
            pacer_.waitForNextGeneration();
    }
    running_ = false;
    showRate(rateSoFar());
    emit countersChanged(true);
    return closeRequested_;
}

void RunLoop::stop()
{
    universe_.setStopFlag(true);
    pacer_.interrupt();
}

void RunLoop::requestClose()
{
    closeRequested_ = true;
    stop();
}

bool RunLoop::slower()
{
    if (!pace_.slower())
        return false;
    paceChanged();
    return true;
}

bool RunLoop::faster()
{
    if (!pace_.faster())
        return false;
    paceChanged();
    return true;
}

void RunLoop::paceChanged()
{
    if (running_)
        pacer_.setRate(pace_.generationsPerSecond());
}

void RunLoop::showRate(double generationsPerSecond)
{
    rateText_ = QStringLiteral("the run went at %1 generations per second")
                    .arg(generationsPerSecond, 0, 'f', generationsPerSecond < 100 ? 1 : 0);
    emit rateChanged();
}
