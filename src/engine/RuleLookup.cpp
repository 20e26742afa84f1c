#include "RuleLookup.h"

#include "RuleMasks.h"

#include <immintrin.h>

#include <cstdint>

// GCC's intrinsics start some results from an undefined vector, and say so.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace universe::rules {

namespace {

using rule::RowMask;
using rule::TopRow;
using rule::TopWordMask;

#define ONDREL_LOOKUP __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx512vbmi,gfni,avx512bitalg,popcnt")))
#define ONDREL_LOOKUP_KERNEL ONDREL_KERNEL ONDREL_LOOKUP

// A cell's byte: its column's eight qwords of one word, as they lie in the
// strip below, one bit each, from bit 7 down to bit 0: up-left, down-left,
// the cell itself, up, down, right, up-right, down-right. The ninth, left,
// comes as a mask of its own.
//
// The rule's table as the lookup takes it: 128 bytes, two vectors, one for
// each value of the byte's bits 1 to 7; in a byte, bit (bit 0 + 2 left) is
// the next state.
struct Table {
    __m512i low, high;
};

ONDREL_LOOKUP Table tableOf(const LifeRule &rule)
{
    alignas(64) unsigned char bytes[128] = {};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned left = 0; left < 2; ++left) {
            const auto bit = [byte](int i) { return (byte >> i) & 1u; };
            const unsigned neighbours = bit(7) * UpLeft | bit(4) * Up | bit(1) * UpRight | left * Left |
                                        bit(2) * Right | bit(6) * DownLeft | bit(3) * Down | bit(0) * DownRight;
            if (rule.next(bit(5) != 0, neighbours))
                bytes[byte >> 1] |= static_cast<unsigned char>(1u << ((byte & 1) + 2 * left));
        }
    return {_mm512_load_si512(bytes), _mm512_load_si512(bytes + 64)};
}

// The table of the rule last stepped on this thread, made again only when
// the rule changes.
ONDREL_LOOKUP const Table &tableFor(const LifeRule &rule)
{
    thread_local LifeRule last = LifeRule::life();
    thread_local Table table = tableOf(last);
    if (!(rule == last)) {
        last = rule;
        table = tableOf(rule);
    }
    return table;
}

// One word's rows of every column, three qwords a column: the word itself,
// the row above each row, the row below. Column x is at slot x + 1; slot 0
// repeats column 180 and slot 182 column 0, the wrap. A column's eight
// neighbouring qwords and itself are then the nine qwords from its left
// neighbour's slot on: its left neighbour, then eight in one load.
struct Strip {
    alignas(64) std::uint64_t q[3 * (PaddedSide + 1) + 8];
};

template <int I> ONDREL_LOOKUP_KERNEL void fill(const Bits &grid, Strip &strip)
{
    // Each vector of eight columns' three qwords, interleaved: the word
    // (0 to 7), above (8 to 15), below (16 to 23).
    alignas(64) static constexpr long long Order[3][8] = {
        {0, 8, 16, 1, 9, 17, 2, 10}, {18, 3, 11, 19, 4, 12, 20, 5}, {13, 21, 6, 14, 22, 7, 15, 23}};
    const __m512i order[3] = {_mm512_load_si512(Order[0]), _mm512_load_si512(Order[1]), _mm512_load_si512(Order[2])};
    constexpr __mmask8 fromBelow[3] = {0x24, 0x49, 0x92};
    for (int j = 0; j < PaddedSide / 8; ++j) {
        const __m512i c0 = _mm512_loadu_si512(&grid.w[0][8 * j]), c1 = _mm512_loadu_si512(&grid.w[1][8 * j]),
                      c2 = _mm512_loadu_si512(&grid.w[2][8 * j]);
        // Each row takes the state of the row above it (row 0 that of row
        // 180), and of the row below it (row 180 that of row 0).
        __m512i up, mid, down;
        if constexpr (I == 0) {
            up = _mm512_or_si512(_mm512_slli_epi64(c0, 1), _mm512_srli_epi64(c2, TopRow));
            mid = c0;
            down = _mm512_or_si512(_mm512_srli_epi64(c0, 1), _mm512_slli_epi64(c1, 63));
        } else if constexpr (I == 1) {
            up = _mm512_or_si512(_mm512_slli_epi64(c1, 1), _mm512_srli_epi64(c0, 63));
            mid = c1;
            down = _mm512_or_si512(_mm512_srli_epi64(c1, 1), _mm512_slli_epi64(c2, 63));
        } else {
            up = _mm512_and_si512(_mm512_or_si512(_mm512_slli_epi64(c2, 1), _mm512_srli_epi64(c1, 63)),
                                  _mm512_set1_epi64(std::int64_t(TopWordMask)));
            mid = c2;
            down = _mm512_or_si512(_mm512_srli_epi64(c2, 1),
                                   _mm512_slli_epi64(_mm512_and_si512(c0, _mm512_set1_epi64(1)), TopRow));
        }
        for (int k = 0; k < 3; ++k) {
            const __m512i words = _mm512_permutex2var_epi64(mid, order[k], up);
            _mm512_storeu_si512(&strip.q[3 + 24 * j + 8 * k],
                                _mm512_mask_permutexvar_epi64(words, fromBelow[k], order[k], down));
        }
    }
    for (int k = 0; k < 3; ++k) {
        strip.q[k] = strip.q[3 * (Last + 1) + k];
        strip.q[3 * (Last + 2) + k] = strip.q[3 + k];
    }
}

struct Tally {
    int live = 0;
    std::uint64_t changed = 0;
};

// The columns of word I, one lookup of 64 cells each. In the open universe
// the frame's columns and rows stay dead; the padding stays 0 in both.
template <int I, bool Open, bool Changes>
ONDREL_LOOKUP_KERNEL void lookUpWord(const Bits &grid, const Strip &strip, const Table &table, Bits &next,
                                     Bits *changed, Tally &tally)
{
    // Byte 8 b + i of the eight qwords, to byte 8 i + b: each qword of the
    // result holds one byte of every qword, eight rows of the nine cells'
    // qwords but the left one, which GF2P8AFFINEQB then turns so that each
    // byte is one row's: a cell's byte.
    alignas(64) static constexpr unsigned char ByRows[64] = {
#define ONDREL_ROWS(b) b, 8 + b, 16 + b, 24 + b, 32 + b, 40 + b, 48 + b, 56 + b
        ONDREL_ROWS(0), ONDREL_ROWS(1), ONDREL_ROWS(2), ONDREL_ROWS(3),
        ONDREL_ROWS(4), ONDREL_ROWS(5), ONDREL_ROWS(6), ONDREL_ROWS(7)};
#undef ONDREL_ROWS
    const __m512i byRows = _mm512_load_si512(ByRows);
    const __m512i turn = _mm512_set1_epi64(0x8040201008040201);
    // Each byte's place in its qword, where its looked-up byte is read.
    const __m512i place = _mm512_set1_epi64(0x3830282018100800);
    const __m512i one = _mm512_set1_epi8(1), two = _mm512_set1_epi8(2);
    constexpr std::uint64_t rows = RowMask[Open][I];
    constexpr int first = Open ? 1 : 0, last = Open ? Last - 1 : Last;
    int live = 0;
    std::uint64_t flips = 0;
    for (int x = first; x <= last; ++x) {
        const std::uint64_t *q = &strip.q[3 * x];
        const __mmask64 left = _cvtu64_mask64(q[0]);
        const __m512i bytes = _mm512_gf2p8affine_epi64_epi8(
            turn, _mm512_permutexvar_epi8(byRows, _mm512_loadu_si512(q + 1)), 0);
        const __m512i looked = _mm512_permutex2var_epi8(table.low, _mm512_srli_epi16(bytes, 1), table.high);
        const __m512i bit = _mm512_ternarylogic_epi64(bytes, one, place, (0xf0 & 0xcc) | 0xaa);
        const __m512i at = _mm512_mask_add_epi8(bit, left, bit, two);
        const std::uint64_t n = _cvtmask64_u64(_mm512_bitshuffle_epi64_mask(looked, at)) & rows;
        next.w[I][x] = n;
        live += __builtin_popcountll(n);
        if constexpr (Changes) {
            const std::uint64_t flipped = n ^ grid.w[I][x];
            changed->w[I][x] |= flipped;
            flips |= flipped;
        }
    }
    if constexpr (Open)
        next.w[I][0] = 0;
    for (int x = last + 1; x < PaddedSide; ++x)
        next.w[I][x] = 0;
    tally.live += live;
    tally.changed |= flips;
}

template <bool Open, bool Changes>
ONDREL_LOOKUP_KERNEL rule::Generation lookUpStep(const Bits &grid, const Table &table, Bits &next, Bits *changed)
{
    Strip strips[Words];
    fill<0>(grid, strips[0]);
    fill<1>(grid, strips[1]);
    fill<2>(grid, strips[2]);
    Tally tally;
    lookUpWord<0, Open, Changes>(grid, strips[0], table, next, changed, tally);
    lookUpWord<1, Open, Changes>(grid, strips[1], table, next, changed, tally);
    lookUpWord<2, Open, Changes>(grid, strips[2], table, next, changed, tally);
    return {tally.live, tally.changed != 0};
}

}  // namespace

bool canLookUp()
{
    __builtin_cpu_init();
    static const bool can = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni") &&
                            __builtin_cpu_supports("avx512bitalg");
    return can;
}

ONDREL_LOOKUP rule::Generation lookUpGeneration(const Bits &grid, bool open, const LifeRule &rule, Bits &next,
                                                Bits *changed)
{
    const Table &table = tableFor(rule);
    if (open)
        return changed ? lookUpStep<true, true>(grid, table, next, changed)
                       : lookUpStep<true, false>(grid, table, next, nullptr);
    return changed ? lookUpStep<false, true>(grid, table, next, changed)
                   : lookUpStep<false, false>(grid, table, next, nullptr);
}

}  // namespace universe::rules
