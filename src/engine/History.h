#pragma once

#include "PatternStamp.h"
#include "StateStack.h"
#include "Universe.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

namespace universe {

// The undo and redo history of the universe: one state per step, the state
// just before it. A step is whatever the user does as one thing (a toggle, a
// load, "Clear", a change of mode, one "Step"); a whole run is one step too:
// keep the state at "Start" and record it once the run has ended, and undo
// takes the universe back to "Start".
//
//     history.record(universe.state());  // then change the universe
//     history.undo(universe);            // Ctrl+Z
//     history.redo(universe);            // Ctrl+Shift+Z, Ctrl+Y
//
// The history is bounded by steps and by bytes, the oldest steps going first.
// A step in which the whole universe changes takes at most 4.4 kB, so the
// default cap of 16 MiB keeps at least 3,700 of them, and far more of the
// usual edits, which store only the words they change; 10,000 steps are kept
// at most.
//
// Beside each state it keeps the selection that went with it, so that an
// undo or a redo brings back the selection with the cells: the selection of
// the current state is set as it changes, goes with the state a step leaves
// and comes back with the state a step returns to.
class History {
public:
    using State = Universe::State;
    using Selection = std::optional<CellRect>;

    static constexpr std::size_t DefaultMaxSteps = 10000;
    static constexpr std::size_t DefaultMaxBytes = std::size_t(16) << 20;

    explicit History(std::size_t maxSteps = DefaultMaxSteps, std::size_t maxBytes = DefaultMaxBytes)
        : maxSteps_(maxSteps), maxBytes_(maxBytes)
    {
    }

    // The state just before a step; what could have been redone goes.
    void record(const State &before);
    // The state to go back (or forward) to from the current one, which the
    // history keeps for the way back; false, and nothing changes, when there
    // is none.
    bool undo(const State &current, State &out);
    bool redo(const State &current, State &out);
    // The same, applied to the universe.
    bool undo(Universe &universe);
    bool redo(Universe &universe);

    // Told of every step recorded, undone or redone, before the universe
    // shows it: whoever listens looks at the universe once the step is done.
    void setStepListener(std::function<void()> listener) { stepListener_ = std::move(listener); }

    void setSelection(const Selection &selection) { selection_ = selection; }
    const Selection &selection() const { return selection_; }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    void clear();

    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }
    std::size_t bytes() const { return undo_.bytes() + redo_.bytes(); }

private:
    void keepWithinBounds();
    void stepped() const
    {
        if (stepListener_)
            stepListener_();
    }

    StateStack undo_, redo_;
    std::deque<Selection> undoSelections_, redoSelections_;  // beside the states, bottom first
    Selection selection_;
    std::size_t maxSteps_;
    std::size_t maxBytes_;
    std::function<void()> stepListener_;
};

}  // namespace universe
