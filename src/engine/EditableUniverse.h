#pragma once

#include "History.h"
#include "Universe.h"

#include <functional>

namespace universe {

// What the pattern transfer and the zoom window read and change of the
// universe: its mode and live colour, each cell and its marker, the two ways
// to set cells (one, or all at once), and the notice that a whole change is
// coming.
class EditableUniverse {
public:
    virtual int Orlo() const = 0;
    virtual Rgb Color() const = 0;
    virtual bool isLive(int x, int y) const = 0;
    // Shown when the cell is live or on the frame of the open universe.
    virtual bool markerShown(int x, int y) const = 0;
    virtual void CopiaEspanso(bool flag, int x, int y) = 0;
    // Every cell at once, as CopiaEspanso would set each one.
    virtual void setCells(const Bits &cells) = 0;
    // Said once before a whole change (a loaded pattern, the zoom window's
    // square written back), so that it can be undone as one step.
    virtual void willChange() = 0;

protected:
    ~EditableUniverse() = default;
};

// The universe together with its undo history: a whole change is recorded
// as one step of the history before it begins.
class UndoableUniverse final : public EditableUniverse {
public:
    UndoableUniverse(Universe &universe, History &history) : universe_(universe), history_(history) {}

    int Orlo() const override { return universe_.Orlo(); }
    Rgb Color() const override { return universe_.Color(); }
    bool isLive(int x, int y) const override { return universe_.Grid(x, y); }
    bool markerShown(int x, int y) const override { return universe_.markerShown(x, y); }
    void CopiaEspanso(bool flag, int x, int y) override { universe_.CopiaEspanso(flag, x, y); }
    void setCells(const Bits &cells) override { universe_.setCells(cells); }
    void willChange() override
    {
        history_.record(universe_.state());
        if (changed_)
            changed_();
    }
    // Told of every whole change, after its undo step is recorded.
    void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

private:
    Universe &universe_;
    History &history_;
    std::function<void()> changed_;
};

}  // namespace universe
