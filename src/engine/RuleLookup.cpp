#include "RuleLookup.h"

#include "RuleMasks.h"
#include "RuleWide.h"

#include <immintrin.h>

#include <cstdint>

// GCC's intrinsics start some results from an undefined vector, and say so.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace universe::rules {

namespace {

using rule::RowMask;

#define ONDREL_LOOKUP __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx512vbmi,gfni,avx512bitalg,popcnt")))
#define ONDREL_LOOKUP_KERNEL ONDREL_KERNEL ONDREL_LOOKUP

// A cell's byte: eight of the qwords of its column and of the columns
// beside it, one bit each, from bit 7 down to bit 0: up-left, down-left,
// up, down, up-right, down-right, the cell itself and right. The ninth,
// left, comes as a mask of its own.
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
            const unsigned neighbours = bit(7) * UpLeft | bit(5) * Up | bit(3) * UpRight | left * Left |
                                        bit(0) * Right | bit(6) * DownLeft | bit(4) * Down | bit(2) * DownRight;
            if (rule.next(bit(1) != 0, neighbours))
                bytes[byte >> 1] |= static_cast<unsigned char>(1u << ((byte & 1) + 2 * left));
        }
    return {_mm512_load_si512(bytes), _mm512_load_si512(bytes + 64)};
}

ONDREL_LOOKUP const Table &tableFor(const LifeRule &rule)
{
    return rule::madeFor<Table, tableOf>(rule);
}

// One word's rows of every column: the word itself, and in pairs the row
// above each row and the row below. Column x is at slot x + 1; slot 0
// repeats column 180 and slot 182 column 0, the wrap. The pairs of a column
// and of its two neighbours are then six qwords in one load, the column and
// its right neighbour two in another.
struct Strip {
    alignas(64) std::uint64_t word[PaddedSide + 16];
    alignas(64) std::uint64_t pairs[2 * (PaddedSide + 8)];
};

template <int I> ONDREL_LOOKUP_KERNEL void fill(const Bits &grid, Strip &strip)
{
    alignas(64) static constexpr long long Order[2][8] = {{0, 8, 1, 9, 2, 10, 3, 11}, {4, 12, 5, 13, 6, 14, 7, 15}};
    const __m512i order[2] = {_mm512_load_si512(Order[0]), _mm512_load_si512(Order[1])};
    for (int j = 0; j < rule::wide::Vectors; ++j) {
        const rule::wide::Rows rows = rule::wide::rowsOf(grid, j);
        const __m512i up = rows.up[I], mid = rows.mid[I], down = rows.down[I];
        _mm512_storeu_si512(&strip.word[1 + 8 * j], mid);
        _mm512_storeu_si512(&strip.pairs[2 + 16 * j], _mm512_permutex2var_epi64(up, order[0], down));
        _mm512_storeu_si512(&strip.pairs[10 + 16 * j], _mm512_permutex2var_epi64(up, order[1], down));
    }
    strip.word[0] = strip.word[Last + 1];
    strip.word[Last + 2] = strip.word[1];
    for (int k = 0; k < 2; ++k) {
        strip.pairs[k] = strip.pairs[2 * (Last + 1) + k];
        strip.pairs[2 * (Last + 2) + k] = strip.pairs[2 + k];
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
    // Byte b of the eight qwords (the six pairs' from the first load, the
    // column's and its right neighbour's from the second, at 64 on) to
    // qword b: eight rows of the qwords, which GF2P8AFFINEQB then turns so
    // that each byte is one row's: a cell's byte.
    alignas(64) static constexpr unsigned char ByRows[64] = {
#define ONDREL_ROWS(b) b, 8 + b, 16 + b, 24 + b, 32 + b, 40 + b, 64 + b, 72 + b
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
        const __mmask64 left = _cvtu64_mask64(strip.word[x]);
        const __m512i rowsOf = _mm512_permutex2var_epi8(_mm512_loadu_si512(&strip.pairs[2 * x]), byRows,
                                                        _mm512_loadu_si512(&strip.word[x + 1]));
        const __m512i bytes = _mm512_gf2p8affine_epi64_epi8(turn, rowsOf, 0);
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
