#pragma once

// The measuring stick for the rule: a plain 64-bit bit-sliced step, written
// the straightforward way on the engine's own bit layout (word i of column x
// holds rows 64 i to 64 i + 63), with no vector types and no intrinsics. This
// header is compiled twice, for the baseline processor and with -O3
// -march=native, each time into its own namespace STICK_NAMESPACE.
#include "Universe.h"

#include <cstdint>

namespace STICK_NAMESPACE {

using universe::Bits;
using std::uint64_t;

// Gives the live cells of the next generation.
inline int bitSlicedStep(const Bits &grid, int open, Bits &next)
{
    constexpr int Top = 180 - 128;
    constexpr uint64_t TopMask = (uint64_t(2) << Top) - 1;
    // Per column and word: the cell above and below each row, wrapping at
    // rows 0 and 180, then the three cells summed as ones and twos.
    static uint64_t ones[3][183], twos[3][183];
    for (int x = 0; x <= 180; ++x) {
        const uint64_t c0 = grid.w[0][x], c1 = grid.w[1][x], c2 = grid.w[2][x];
        const uint64_t up[3] = {c0 << 1 | c2 >> Top, c1 << 1 | c0 >> 63, (c2 << 1 | c1 >> 63) & TopMask};
        const uint64_t down[3] = {c0 >> 1 | c1 << 63, c1 >> 1 | c2 << 63, c2 >> 1 | (c0 & 1) << Top};
        const uint64_t mid[3] = {c0, c1, c2};
        for (int i = 0; i < 3; ++i) {
            ones[i][x + 1] = up[i] ^ mid[i] ^ down[i];
            twos[i][x + 1] = (up[i] & mid[i]) | (down[i] & (up[i] | mid[i]));
        }
    }
    for (int i = 0; i < 3; ++i) {
        ones[i][0] = ones[i][181];
        twos[i][0] = twos[i][181];
        ones[i][182] = ones[i][1];
        twos[i][182] = twos[i][1];
    }
    int live = 0;
    for (int i = 0; i < 3; ++i) {
        uint64_t rows = i == 2 ? TopMask : ~uint64_t(0);
        if (open)
            rows &= i == 0 ? ~uint64_t(1) : i == 2 ? TopMask >> 1 : ~uint64_t(0);
        for (int x = 0; x <= 180; ++x) {
            if (open && (x == 0 || x == 180)) {
                next.w[i][x] = 0;
                continue;
            }
            const uint64_t lo = ones[i][x], mo = ones[i][x + 1], ro = ones[i][x + 2];
            const uint64_t lt = twos[i][x], mt = twos[i][x + 1], rt = twos[i][x + 2];
            const uint64_t sumOnes = lo ^ mo ^ ro;
            const uint64_t carry = (lo & mo) | (ro & (lo | mo));
            const uint64_t s1 = lt ^ mt, k1 = lt & mt;
            const uint64_t s2 = rt ^ carry, k2 = rt & carry;
            const uint64_t sumTwos = s1 ^ s2, k3 = s1 & s2;
            const uint64_t fours = k1 ^ k2 ^ k3, high = k1 | k2 | k3;
            const uint64_t sum3 = sumOnes & sumTwos & ~high;
            const uint64_t sum4 = ~(sumOnes | sumTwos) & fours;
            const uint64_t n = (sum3 | (grid.w[i][x] & sum4)) & rows;
            next.w[i][x] = n;
            live += __builtin_popcountll(n);
        }
    }
    return live;
}

}  // namespace STICK_NAMESPACE
