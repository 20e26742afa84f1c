#include "Rule.h"

#include "RuleMasks.h"
#include "RuleWide.h"

#include <immintrin.h>
#include <initializer_list>

namespace universe::rule {

namespace {

// Four neighbouring words of one index, one per column (GCC and Clang vector
// extension), read and written in place at any word boundary. The kernel below
// is compiled once for each path: with AVX2 a Vec is one register, on the
// baseline processor the compiler splits it into 128-bit halves.
typedef std::uint64_t Vec __attribute__((vector_size(32), aligned(8), may_alias));
constexpr int Lanes = 4;

ONDREL_KERNEL const Vec &at(const std::uint64_t *p)
{
    return *reinterpret_cast<const Vec *>(p);
}

ONDREL_KERNEL Vec &at(std::uint64_t *p)
{
    return *reinterpret_cast<Vec *>(p);
}

// The live cells of every column and its two vertical neighbours, counted per
// row as a two-bit number (ones, twos). Slot x + 1 holds column x; slots 0 and
// 182 repeat columns 180 and 0, so that every column finds both neighbours
// beside it, and the last vector may read past them.
struct VerticalCounts {
    alignas(32) std::uint64_t ones[Words][PaddedSide + 4];
    alignas(32) std::uint64_t twos[Words][PaddedSide + 4];
};

// The rule with bitwise adders, four columns per vector operation: for every
// row the live cells of the 3 x 3 block around it are summed, which gives the
// next state of the whole universe in a few thousand word operations. The
// universe is treated as a torus in both modes: in the open universe the frame
// is dead, so wrapping brings in only dead cells, and the frame itself is
// masked out. When `changed` is given, the cells that change are added to it
// as each word of the next generation is made.
ONDREL_KERNEL Generation kernel(const Bits &grid, int open, Bits &next, Bits *changed)
{
    const std::uint64_t *const columnMask = ColumnMask.m[open];

    VerticalCounts counts;
    for (int x = 0; x < PaddedSide; x += Lanes) {
        const Vec c0 = at(&grid.w[0][x]), c1 = at(&grid.w[1][x]), c2 = at(&grid.w[2][x]);
        // Each row takes the state of the row above it (row 0 that of row 180),
        // and of the row below it (row 180 that of row 0).
        const Vec up[Words] = {c0 << 1 | c2 >> TopRow, c1 << 1 | c0 >> 63, (c2 << 1 | c1 >> 63) & TopWordMask};
        const Vec down[Words] = {c0 >> 1 | c1 << 63, c1 >> 1 | c2 << 63, c2 >> 1 | (c0 & 1) << TopRow};
        const Vec mid[Words] = {c0, c1, c2};
        for (int i = 0; i < Words; ++i) {
            const Vec a = up[i], b = mid[i], d = down[i];
            const Vec ab = a ^ b;
            at(&counts.ones[i][x + 1]) = ab ^ d;
            at(&counts.twos[i][x + 1]) = (a & b) | (d & ab);
        }
    }
    for (int i = 0; i < Words; ++i) {
        counts.ones[i][0] = counts.ones[i][Last + 1];
        counts.twos[i][0] = counts.twos[i][Last + 1];
        counts.ones[i][Last + 2] = counts.ones[i][1];
        counts.twos[i][Last + 2] = counts.twos[i][1];
    }

    Vec anyChange = {};
    for (int x = 0; x < PaddedSide; x += Lanes) {
        const Vec mask = at(&columnMask[x]);
        for (int i = 0; i < Words; ++i) {
            const Vec lo = at(&counts.ones[i][x]), mo = at(&counts.ones[i][x + 1]),
                      ro = at(&counts.ones[i][x + 2]);
            const Vec lt = at(&counts.twos[i][x]), mt = at(&counts.twos[i][x + 1]),
                      rt = at(&counts.twos[i][x + 2]);
            const Vec cells = at(&grid.w[i][x]);
            // The sum of the nine cells, modulo 8 (9 and 8 read as 1 and 0,
            // which the rule treats like them): bit 0 from the three ones, bits
            // 1 and 2 from the three twos and the ones' carry.
            const Vec lm = lo ^ mo;
            const Vec b0 = lm ^ ro;
            const Vec carry = (lo & mo) | (ro & lm);
            const Vec p = lt ^ mt, q = rt ^ carry;
            const Vec b1 = p ^ q;
            const Vec b2 = (lt & mt) ^ (rt & carry) ^ (p & q);
            // Born or surviving with 2 neighbours (sum 3), surviving with 3 (sum 4).
            const Vec sum3 = b0 & b1 & ~b2;
            const Vec sum4 = b2 & ~(b0 | b1);
            const Vec n = (sum3 | (cells & sum4)) & mask & RowMask[open][i];
            at(&next.w[i][x]) = n;
            if (changed) {
                const Vec flipped = n ^ cells;
                at(&changed->w[i][x]) |= flipped;
                anyChange |= flipped;
            }
        }
    }
    int live = 0;
    for (const auto &words : next.w)
        for (std::uint64_t word : words)
            live += __builtin_popcountll(word);
    return {live, (anyChange[0] | anyChange[1] | anyChange[2] | anyChange[3]) != 0};
}

// The rule in 512-bit words of eight columns, with three-input logic: each
// step of the adders above is one vpternlogq. The vertical counts are not
// stored: they are made for the next eight columns while the present ones
// are summed, and each column's neighbours are taken from the vectors beside
// it (valignq). Column 180's neighbour round the wrap, column 0, is put in
// the padding column after it, and column 180 before column 0.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq,popcnt")
// GCC's intrinsics start some results from an undefined vector, and say so.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace wide {

using rule::wide::A;
using rule::wide::B;
using rule::wide::C;
using rule::wide::Lanes;
using rule::wide::leftOf;
using rule::wide::logic;
using rule::wide::rightOf;
using rule::wide::rowsOf;
using rule::wide::Vectors;

ONDREL_KERNEL __m512i load(const std::uint64_t *p) { return _mm512_loadu_si512(p); }

// Every row of one word and its two vertical neighbours, counted as a
// two-bit number, for the eight columns of vector j.
struct Counts {
    __m512i ones[Words], twos[Words];
};

ONDREL_KERNEL Counts vertical(const Bits &grid, int j)
{
    const auto [up, mid, down] = rowsOf(grid, j);
    Counts counts;
    for (int i = 0; i < Words; ++i) {
        counts.ones[i] = logic<A ^ B ^ C>(up[i], mid[i], down[i]);
        counts.twos[i] = logic<(A & B) | (C & (A | B))>(up[i], mid[i], down[i]);
    }
    return counts;
}

template <bool Open, bool Changes>
ONDREL_KERNEL bool kernel(const Bits &grid, Bits &next, Bits *changed)
{
    constexpr int LastLane = Last % Lanes;  // column 180 in the last vector
    // The columns of the processed square in the first and the last vector.
    constexpr __mmask8 firstColumns = Open ? 0xfe : 0xff;
    constexpr __mmask8 lastColumns = Open ? (1 << LastLane) - 1 : (2 << LastLane) - 1;
    // The rows of the processed square of the open universe in words 0 and 2.
    const __m512i openRows[Words] = {_mm512_set1_epi64(std::int64_t(RowMask[1][0])), _mm512_set1_epi64(-1),
                                     _mm512_set1_epi64(std::int64_t(RowMask[1][2]))};

    // Column 0's counts, kept aside for the padding column after column 180
    // (in memory: the registers are all taken by the loop).
    Counts present = vertical(grid, 0);
    std::int64_t column0[2][Words];
    for (int i = 0; i < Words; ++i) {
        column0[0][i] = _mm_cvtsi128_si64(_mm512_castsi512_si128(present.ones[i]));
        column0[1][i] = _mm_cvtsi128_si64(_mm512_castsi512_si128(present.twos[i]));
    }
    const auto lastCounts = [&] {
        Counts last = vertical(grid, Vectors - 1);
        for (int i = 0; i < Words; ++i) {
            last.ones[i] = _mm512_mask_set1_epi64(last.ones[i], 2 << LastLane, column0[0][i]);
            last.twos[i] = _mm512_mask_set1_epi64(last.twos[i], 2 << LastLane, column0[1][i]);
        }
        return last;
    };
    Counts previous = lastCounts();
    for (int i = 0; i < Words; ++i) {
        previous.ones[i] = _mm512_alignr_epi64(previous.ones[i], previous.ones[i], LastLane + 1);
        previous.twos[i] = _mm512_alignr_epi64(previous.twos[i], previous.twos[i], LastLane + 1);
    }

    __m512i anyChange = _mm512_setzero_si512();
#pragma GCC unroll 23
    for (int j = 0; j < Vectors; ++j) {
        const Counts following = j + 2 < Vectors ? vertical(grid, j + 1) : j + 1 < Vectors ? lastCounts() : present;
        const __mmask8 columns = j == 0 ? firstColumns : j == Vectors - 1 ? lastColumns : 0xff;
        for (int i = 0; i < Words; ++i) {
            const __m512i lo = leftOf(previous.ones[i], present.ones[i]), mo = present.ones[i],
                          ro = rightOf(present.ones[i], following.ones[i]);
            const __m512i lt = leftOf(previous.twos[i], present.twos[i]), mt = present.twos[i],
                          rt = rightOf(present.twos[i], following.twos[i]);
            const __m512i cells = load(&grid.w[i][j * Lanes]);
            // The nine cells' sum is b0 + 2 (lt + mt + rt + carry); its bits
            // 1 and 2 come from the twos' parity and majority.
            const __m512i b0 = logic<A ^ B ^ C>(lo, mo, ro);
            const __m512i carry = logic<(A & B) | (C & (A | B))>(lo, mo, ro);
            const __m512i parity = logic<A ^ B ^ C>(lt, mt, rt);
            const __m512i majority = logic<(A & B) | (C & (A | B))>(lt, mt, rt);
            const __m512i b1 = _mm512_xor_si512(parity, carry);
            const __m512i b2 = logic<A ^ (B & C)>(majority, parity, carry);
            // Sum 3 (b2 clear, b0 and b1 set), or sum 4 (b2 set, b0 and b1
            // clear) on a live cell.
            const __m512i either = logic<(A & B) | (C & ~A & ~B)>(b0, b1, cells);
            __m512i n = _mm512_maskz_ternarylogic_epi64(columns, either, b0, b2, (A & (B ^ C)) & 0xff);
            if (Open && i != 1)
                n = _mm512_and_si512(n, openRows[i]);
            _mm512_storeu_si512(&next.w[i][j * Lanes], n);
            if (Changes) {
                std::uint64_t *const marks = &changed->w[i][j * Lanes];
                _mm512_storeu_si512(marks, logic<A | (B ^ C)>(load(marks), n, cells));
                anyChange = logic<A | (B ^ C)>(anyChange, n, cells);
            }
        }
        previous = present;
        present = following;
    }
    return _mm512_test_epi64_mask(anyChange, anyChange) != 0;
}

// The live cells of `bits`, without VPOPCNTDQ: each byte's bits counted by
// a table of the sixteen nibbles (vpshufb), the bytes summed per word
// (vpsadbw).
ONDREL_KERNEL int live(const Bits &bits)
{
    const __m512i nibbles = _mm512_set1_epi8(0x0f);
    const __m512i table = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4));
    __m512i count = _mm512_setzero_si512();
    for (const auto &words : bits.w)
        for (int x = 0; x < PaddedSide; x += Lanes) {
            const __m512i v = load(&words[x]);
            const __m512i low = _mm512_shuffle_epi8(table, _mm512_and_si512(v, nibbles));
            const __m512i high = _mm512_shuffle_epi8(table, _mm512_and_si512(_mm512_srli_epi16(v, 4), nibbles));
            count = _mm512_add_epi64(count, _mm512_sad_epu8(_mm512_add_epi8(low, high), _mm512_setzero_si512()));
        }
    return int(_mm512_reduce_add_epi64(count));
}

}  // namespace wide

#pragma GCC pop_options

template <bool Open, bool Changes>
__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,popcnt"))) Generation avx512(const Bits &grid, Bits &next, Bits *changed)
{
    const bool any = wide::kernel<Open, Changes>(grid, next, changed);
    return {wide::live(next), any};
}

// With VPOPCNTDQ the live cells are counted eight words at a time.
template <bool Open, bool Changes>
__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,popcnt,avx512vpopcntdq"))) Generation
avx512Popcount(const Bits &grid, Bits &next, Bits *changed)
{
    const bool any = wide::kernel<Open, Changes>(grid, next, changed);
    __m512i count = _mm512_setzero_si512();
    for (const auto &words : next.w)
        for (int x = 0; x < PaddedSide; x += wide::Lanes)
            count = _mm512_add_epi64(count, _mm512_popcnt_epi64(_mm512_loadu_si512(&words[x])));
    return {int(_mm512_reduce_add_epi64(count)), any};
}

#pragma GCC diagnostic pop

Generation portable(const Bits &grid, int open, Bits &next, Bits *changed)
{
    return changed ? kernel(grid, open, next, changed) : kernel(grid, open, next, nullptr);
}

__attribute__((target("avx2,bmi2,popcnt"))) Generation avx2(const Bits &grid, int open, Bits &next, Bits *changed)
{
    return changed ? kernel(grid, open, next, changed) : kernel(grid, open, next, nullptr);
}

using Step = Generation (*)(const Bits &, int, Bits &, Bits *);

bool &vectorCounting()
{
    static bool counting = canCountInVectors();
    return counting;
}

// The AVX-512 kernel for the mode and for whether changes are marked.
Step avx512Step()
{
    if (vectorCounting())
        return [](const Bits &grid, int open, Bits &next, Bits *changed) {
            return open ? (changed ? avx512Popcount<true, true>(grid, next, changed)
                                   : avx512Popcount<true, false>(grid, next, nullptr))
                        : (changed ? avx512Popcount<false, true>(grid, next, changed)
                                   : avx512Popcount<false, false>(grid, next, nullptr));
        };
    return [](const Bits &grid, int open, Bits &next, Bits *changed) {
        return open ? (changed ? avx512<true, true>(grid, next, changed) : avx512<true, false>(grid, next, nullptr))
                    : (changed ? avx512<false, true>(grid, next, changed) : avx512<false, false>(grid, next, nullptr));
    };
}

Step stepOf(Path path)
{
    switch (path) {
    case Path::Avx512:
        return avx512Step();
    case Path::Avx2:
        return avx2;
    case Path::Portable:
        break;
    }
    return portable;
}

Path &chosen()
{
    static Path path = widest();
    return path;
}

}  // namespace

const char *name(Path path)
{
    switch (path) {
    case Path::Avx512:
        return "AVX-512";
    case Path::Avx2:
        return "AVX2";
    case Path::Portable:
        break;
    }
    return "portable";
}

bool canRun(Path path)
{
    __builtin_cpu_init();
    switch (path) {
    case Path::Avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("popcnt");
    case Path::Avx2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    case Path::Portable:
        break;
    }
    return true;
}

bool canCountInVectors()
{
    __builtin_cpu_init();
    return canRun(Path::Avx512) && __builtin_cpu_supports("avx512vpopcntdq");
}

bool countInVectors(bool vectors)
{
    if (vectors && !canCountInVectors())
        return false;
    vectorCounting() = vectors;
    return true;
}

bool countsInVectors()
{
    return current() == Path::Avx512 && vectorCounting();
}

Path widest()
{
    for (Path path : {Path::Avx512, Path::Avx2})
        if (canRun(path))
            return path;
    return Path::Portable;
}

Path current()
{
    return chosen();
}

bool use(Path path)
{
    if (!canRun(path))
        return false;
    chosen() = path;
    return true;
}

// The kernels take the mode as the index of its column mask.
int nextGeneration(const Bits &grid, Mode mode, Bits &next)
{
    return stepOf(chosen())(grid, mode == Mode::Open, next, nullptr).live;
}

Generation nextGenerationWithChanges(const Bits &grid, Mode mode, Bits &next, Bits &changed)
{
    return stepOf(chosen())(grid, mode == Mode::Open, next, &changed);
}

}  // namespace universe::rule
