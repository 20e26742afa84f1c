#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

// The rule of the game written the plain way, the one every test checks the
// program against: a live cell with two or three live neighbours lives on, a
// dead cell with exactly three comes alive, every other cell is dead in the
// next generation.
namespace reference {

constexpr bool livesOn(bool alive, int liveNeighbours)
{
    return liveNeighbours == 3 || (alive && liveNeighbours == 2);
}

using Cell = std::pair<int, int>;  // (column, row)
using Cells = std::set<Cell>;

// One generation of the live cells: on a plane without edges, or with `side`
// given, on the side x side universe whose edges wrap round to the other side.
inline Cells nextGeneration(const Cells &live, int side = 0)
{
    auto wrap = [side](int v) { return side > 0 ? (v % side + side) % side : v; };
    auto key = [](int x, int y) { return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y); };
    std::unordered_map<std::uint64_t, int> neighbours;
    neighbours.reserve(live.size() * 9);
    for (const auto &[x, y] : live)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0)
                    ++neighbours[key(wrap(x + dx), wrap(y + dy))];
    Cells next;
    for (const auto &[k, n] : neighbours) {
        const Cell cell{int(std::uint32_t(k >> 32)), int(std::uint32_t(k))};
        if (livesOn(live.count(cell) != 0, n))
            next.insert(cell);
    }
    return next;
}

}  // namespace reference
