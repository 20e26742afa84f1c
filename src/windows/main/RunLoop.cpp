#include "RunLoop.h"

#include "Universe.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

RunLoop::RunLoop(universe::Universe &universe, QWidget &window) : universe_(universe), window_(window)
{
}

void RunLoop::start()
{
    universe_.CountCells();
    universe_.setStopFlag(false);
    universe_.setGenerations(0);
    emit countersChanged(true);

    const QScreen *screen = window_.screen();
    refreshRate_ = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
    paintInterval_ = qint64(1e9 / refreshRate_);
    runTime_.start();
    paintedAt_ = 0;
    rateShownAt_ = 0;
    pacer_.start(pace_.generationsPerSecond());
    running_ = true;
}

void RunLoop::stop()
{
    universe_.setStopFlag(true);
    if (running_)
        end();
}

// A turn of the run. Stop, which comes between two turns, therefore always
// finds the generation before it completed, copied back and counted.
void RunLoop::turn()
{
    if (pace_.fastForward())
        fastForwardTurn();
    else
        oneGeneration();
    if (universe_.StopFlag())
        end();
    else
        pacer_.generationDone();
}

// The counters' texts are written every generation, but their pixels follow
// at the screen's rate: repainting a styled text box costs more than a whole
// generation, and no one can read a counter that changes faster than the
// screen. A pace no faster than the screen paints every generation, the first
// one too, whose counters would otherwise wait a whole tick for the second.
void RunLoop::oneGeneration()
{
    leaveFastForward();
    universe_.NextGeneration();
    const qint64 now = runTime_.nsecsElapsed();
    const int rate = pace_.generationsPerSecond();
    const bool screenPaced = rate > 0 && qint64(1e9 / rate) >= paintInterval_;
    const bool paint = screenPaced || now - paintedAt_ >= paintInterval_;
    if (paint)
        paintedAt_ = now;
    emit countersChanged(paint);
    if (now - rateShownAt_ >= RateInterval) {
        rateShownAt_ = now;
        showRate(rateSoFar());
    }
}

// The universe's notice of its changes is held between two frames: the
// picture takes them, and is repainted, once a frame, with the counters.
void RunLoop::fastForwardTurn()
{
    if (!fastForward_) {
        fastForward_.emplace(refreshRate_);
        fastForward_->begin();
        universe_.holdChangeNotice(true);
    }
    fastForward_->turn(universe_, [this] {
        universe_.announceChanges();
        emit countersChanged(true);
    });
}

void RunLoop::leaveFastForward()
{
    if (!fastForward_)
        return;
    fastForward_.reset();
    universe_.holdChangeNotice(false);
}

void RunLoop::end()
{
    pacer_.stop();
    leaveFastForward();
    running_ = false;
    showRate(rateSoFar());
    emit countersChanged(true);
    emit ended();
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

double RunLoop::rateSoFar() const
{
    return universe_.generations() / std::max(runTime_.nsecsElapsed() * 1e-9, 1e-9);
}

void RunLoop::showRate(double generationsPerSecond)
{
    rateText_ = QStringLiteral("the run went at %1 generations per second")
                    .arg(generationsPerSecond, 0, 'f', generationsPerSecond < 100 ? 1 : 0);
    emit rateChanged();
}
