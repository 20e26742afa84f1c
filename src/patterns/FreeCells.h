#pragma once

#include "FormatReader.h"

#include <bitset>

namespace pattern {

// Cells given one by one at coordinates around the centre, as Life 1.05 and
// 1.06 give them, which may lie anywhere. A pattern whose box fits the
// universe is placed at its coordinates when they lie inside it, and
// otherwise by its box, centred as an RLE pattern is; a box larger than the
// universe is refused with both sizes. Memory stays fixed: every cell of a
// pattern that fits lies within the universe's side of the first cell.
class FreeCells {
public:
    explicit FreeCells(Staging &staging) : staging_(staging) {}

    void add(long long dx, long long dy);
    // Stages the cells, or refuses the pattern.
    void finish();

private:
    enum { Reach = MaxBound, Side = 2 * Reach + 1 };

    Staging &staging_;
    bool any_ = false;
    long long firstX_ = 0;
    long long firstY_ = 0;
    long long left_ = 0;
    long long right_ = 0;
    long long top_ = 0;
    long long bottom_ = 0;
    long long tooLargeLine_ = 0;  // the line of the cell that made the box too large
    std::bitset<std::size_t(Side) * Side> cells_;  // around the first cell
};

}  // namespace pattern
