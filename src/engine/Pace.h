#pragma once

namespace universe {

// The pace of a run, set by "-" and "+": fast forward (the rule alone, the
// universe shown once a screen refresh), unlimited (as fast as the machine
// goes, each generation shown; the default), then 1000, 300, 100, 30, 10, 3
// and 1 generations per second. It stops at either end.
class Pace {
public:
    // True when the pace changed.
    bool slower();
    bool faster();

    int generationsPerSecond() const;  // 0 at the unlimited pace and in fast forward
    bool unlimited() const { return index_ <= 1; }
    bool fastForward() const { return index_ == 0; }

private:
    int index_ = 1;  // into the paces, fastest first
};

}  // namespace universe
