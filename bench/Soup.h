#pragma once

#include <random>
#include <utility>
#include <vector>

using CellList = std::vector<std::pair<int, int>>;

// The same seeded random universe for every benchmark: each cell live with
// the given chance. Frame cells are included; the open universe ignores them.
inline CellList soup(unsigned seed, double density = 0.35)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution live(density);
    CellList cells;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (live(random))
                cells.emplace_back(x, y);
    return cells;
}

enum { SoupSeed = 20240611 };
