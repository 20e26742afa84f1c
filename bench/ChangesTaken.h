#pragma once

#include "Universe.h"

#include <cstdint>

// What a picture kept marker by marker does with every change, at the least
// cost: each changed marker's index and visibility added up.
struct ChangeSum {
    std::uint64_t sum = 0;
    void add(int k, bool visible) { sum += std::uint64_t(k) << visible; }
};

// Takes the universe's changes and visits every changed cell.
inline void takeEveryChange(universe::Universe &u, ChangeSum &changes)
{
    const universe::Bits changed = u.takeChanges().cells;
    for (int x = 0; x <= universe::Last; ++x)
        for (int i = 0; i < universe::Words; ++i)
            for (std::uint64_t rows = changed.w[i][x]; rows != 0; rows &= rows - 1) {
                const int y = i * 64 + __builtin_ctzll(rows);
                changes.add(universe::markerIndex(x, y), u.Grid(x, y));
            }
}
