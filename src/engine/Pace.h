#pragma once

namespace universe {

// The pace of a run, set by "-" and "+": unlimited (as fast as the machine
// goes, the default), then 1000, 300, 100, 30, 10, 3 and 1 generations per
// second. It stops at either end.
class Pace {
public:
    // True when the pace changed.
    bool slower();
    bool faster();

    int generationsPerSecond() const;  // 0 at the unlimited pace
    bool unlimited() const { return index_ == 0; }

private:
    int index_ = 0;  // into the paces, fastest first
};

}  // namespace universe
