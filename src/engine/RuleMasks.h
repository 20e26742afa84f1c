#pragma once

#include "Bits.h"
#include "LifeRule.h"

#include <cstdint>

// What every kernel of the rules shares, Life's (Rule.cpp) and the others'
// (RuleKernels.cpp): where the universe's rows and columns end in the words,
// and how the kernels' small helpers are inlined into each path's function.
namespace universe::rule {

// Kernel helpers are inlined into the function of each path, so that they
// are compiled for that path's vector unit.
#define ONDREL_KERNEL inline __attribute__((always_inline))

constexpr int TopRow = Last - 128;  // row 180 in the last word
constexpr std::uint64_t TopWordMask = (std::uint64_t(2) << TopRow) - 1;  // rows 128..180

// The rows of the processed square, per word: all of them, or rows 1 to 179.
constexpr std::uint64_t RowMask[2][Words] = {{~std::uint64_t(0), ~std::uint64_t(0), TopWordMask},
                                            {~std::uint64_t(1), ~std::uint64_t(0), TopWordMask >> 1}};

// The columns of the processed square, per column: 0 to 180, or 1 to 179;
// never the padding.
struct ColumnMasks {
    alignas(64) std::uint64_t m[2][PaddedSide];
};
constexpr ColumnMasks columnMasks()
{
    ColumnMasks c{};
    for (int x = 0; x < PaddedSide; ++x) {
        c.m[0][x] = x <= Last ? ~std::uint64_t(0) : 0;
        c.m[1][x] = x >= 1 && x <= Last - 1 ? ~std::uint64_t(0) : 0;
    }
    return c;
}
inline constexpr ColumnMasks ColumnMask = columnMasks();

// What a kernel makes of a rule (its leaves, its table), for the rule last
// stepped on this thread, made again only when the rule changes.
template <class Made, Made (*make)(const LifeRule &)> const Made &madeFor(const LifeRule &rule)
{
    thread_local LifeRule last = LifeRule::life();
    thread_local Made made = make(last);
    if (!(rule == last)) {
        last = rule;
        made = make(rule);
    }
    return made;
}

}  // namespace universe::rule
