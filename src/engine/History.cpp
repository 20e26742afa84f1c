#include "History.h"

namespace universe {

void History::record(const State &before)
{
    redo_.clear();
    redoSelections_.clear();
    undo_.push(before);
    undoSelections_.push_back(selection_);
    keepWithinBounds();
    stepped();
}

// The current state goes on the other side before the state to return is
// taken, so that out may be the same object as current.
bool History::undo(const State &current, State &out)
{
    if (undo_.empty())
        return false;
    redo_.push(current);
    out = undo_.pop();
    redoSelections_.push_back(selection_);
    selection_ = undoSelections_.back();
    undoSelections_.pop_back();
    keepWithinBounds();
    stepped();
    return true;
}

bool History::redo(const State &current, State &out)
{
    if (redo_.empty())
        return false;
    undo_.push(current);
    out = redo_.pop();
    undoSelections_.push_back(selection_);
    selection_ = redoSelections_.back();
    redoSelections_.pop_back();
    keepWithinBounds();
    stepped();
    return true;
}

bool History::undo(Universe &universe)
{
    State state = universe.state();
    if (!undo(state, state))
        return false;
    universe.restore(state);
    return true;
}

bool History::redo(Universe &universe)
{
    State state = universe.state();
    if (!redo(state, state))
        return false;
    universe.restore(state);
    return true;
}

void History::clear()
{
    undo_.clear();
    redo_.clear();
    undoSelections_.clear();
    redoSelections_.clear();
}

// Moving a state from one side to the other can change what the two take by
// a few kilobytes, so the bounds are kept after every change. The oldest
// undo steps go first; the redo side loses its farthest step only once
// nothing is left to undo.
void History::keepWithinBounds()
{
    while (undoSteps() + redoSteps() > maxSteps_ || bytes() > maxBytes_) {
        if (!undo_.empty()) {
            undo_.dropBottom();
            undoSelections_.pop_front();
        } else if (!redo_.empty()) {
            redo_.dropBottom();
            redoSelections_.pop_front();
        }
        else
            break;
    }
}

}  // namespace universe
