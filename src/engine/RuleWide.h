#pragma once

#include "RuleMasks.h"

#include <immintrin.h>

#include <cstdint>

// What the rules' AVX-512 kernels share (Life's in Rule.cpp, the others' in
// RuleKernels.cpp and RuleLookup.cpp): eight columns a 512-bit vector, the
// three-input logic of vpternlogq, the columns beside a vector's, and the
// rows above and below each row. Compiled for AVX-512 F, VL, BW and DQ, and
// inlined into each kernel, which may ask for more.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq,popcnt")

namespace universe::rule::wide {

constexpr int Lanes = 8, Vectors = PaddedSide / Lanes;
static_assert(PaddedSide % Lanes == 0);

// The three inputs of a three-input function as truth tables: a function of
// them written with these is the table vpternlogq takes.
constexpr int A = 0xf0, B = 0xcc, C = 0xaa;

template <int Table> ONDREL_KERNEL __m512i logic(__m512i a, __m512i b, __m512i c)
{
    return _mm512_ternarylogic_epi64(a, b, c, Table & 0xff);
}

// Each lane's left neighbour: lane 7 of `previous`, then lanes 0 to 6 of
// `v`; and its right one: lanes 1 to 7 of `v`, then lane 0 of `next`.
ONDREL_KERNEL __m512i leftOf(__m512i previous, __m512i v) { return _mm512_alignr_epi64(v, previous, 7); }
ONDREL_KERNEL __m512i rightOf(__m512i v, __m512i next) { return _mm512_alignr_epi64(next, v, 1); }

// The eight columns of vector j, every word: each row, the row above it (row
// 0 takes row 180's) and the row below it (row 180 takes row 0's).
struct Rows {
    __m512i up[Words], mid[Words], down[Words];
};

ONDREL_KERNEL Rows rowsOf(const Bits &grid, int j)
{
    const __m512i c0 = _mm512_loadu_si512(&grid.w[0][j * Lanes]), c1 = _mm512_loadu_si512(&grid.w[1][j * Lanes]),
                  c2 = _mm512_loadu_si512(&grid.w[2][j * Lanes]);
    const __m512i topRow = _mm512_set1_epi64(std::int64_t(std::uint64_t(1) << TopRow));
    const __m512i topWord = _mm512_set1_epi64(std::int64_t(TopWordMask));
    return {{_mm512_or_si512(_mm512_slli_epi64(c0, 1), _mm512_srli_epi64(c2, TopRow)),
             _mm512_or_si512(_mm512_slli_epi64(c1, 1), _mm512_srli_epi64(c0, 63)),
             logic<(A | B) & C>(_mm512_slli_epi64(c2, 1), _mm512_srli_epi64(c1, 63), topWord)},
            {c0, c1, c2},
            {_mm512_or_si512(_mm512_srli_epi64(c0, 1), _mm512_slli_epi64(c1, 63)),
             _mm512_or_si512(_mm512_srli_epi64(c1, 1), _mm512_slli_epi64(c2, 63)),
             logic<A | (B & C)>(_mm512_srli_epi64(c2, 1), _mm512_slli_epi64(c0, TopRow), topRow)}};
}

}  // namespace universe::rule::wide

#pragma GCC pop_options
