#include "RuleKernels.h"

#include "RuleLookup.h"
#include "RuleMasks.h"
#include "RuleWide.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <initializer_list>

// Every rule other than B3/S23 with the same bitwise adders as Life's own
// path, on the same words: for each row of each word, the eight neighbours
// are summed into the four bits of their count, and the rule is a choice
// among nine leaves by those bits, each leaf the next state of a dead or a
// live cell with that many neighbours. An isotropic rule's leaf of a count
// whose letters differ is itself a choice, by a few features of where the
// neighbours are, among that count's letters.
//
// The kernel is compiled for each path, as Life's is: four columns a vector
// on the portable and the AVX2 paths; on the AVX-512 one, eight columns a
// vector with three-input logic and the sums kept in registers (below).
// The kernels' vectors are passed only between functions inlined into one
// path's function, compiled for that path's unit: the warning about how they
// would be passed between functions compiled for different units is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace universe::rules {

namespace {

using rule::ColumnMask;
using rule::RowMask;
using rule::TopRow;
using rule::TopWordMask;

// The rule as the kernels take it: for every count and letter (one letter,
// 0, for the counts 0 and 8 and in a totalistic rule), the next state of a
// dead cell, all ones or all zeros, and where a live cell's differs from it.
// The letters are numbered in the notation's order, "cekainyqjrtwz".
constexpr int MaxLetters = 13;
struct Leaves {
    std::uint64_t dead[9][MaxLetters];
    std::uint64_t flip[9][MaxLetters];
    std::uint8_t code[9][MaxLetters];  // the same as one number: dead 2, flip 1
    bool partial[9];  // the count's letters differ, for a dead or a live cell
    bool isotropic;   // some count's letters differ
};

// One arrangement of every count and letter.
struct Arrangements {
    unsigned of[9][MaxLetters] = {};
};

Arrangements arrangements()
{
    Arrangements a;
    for (unsigned bits = 0; bits < 256; ++bits) {
        const int count = std::popcount(bits);
        const std::size_t letter = henselLetters(count).find(henselLetter(bits));
        a.of[count][letter == std::string_view::npos ? 0 : letter] = bits;
    }
    return a;
}

Leaves leavesOf(const LifeRule &rule)
{
    static const Arrangements arrangement = arrangements();
    Leaves leaves{};
    leaves.isotropic = !rule.isTotalistic();
    for (int count = 0; count <= 8; ++count) {
        const int letters = leaves.isotropic ? std::max<int>(1, int(henselLetters(count).size())) : 1;
        for (int letter = 0; letter < letters; ++letter) {
            const unsigned bits = arrangement.of[count][letter];
            const bool dead = rule.next(false, bits), live = rule.next(true, bits);
            leaves.dead[count][letter] = dead ? ~std::uint64_t(0) : 0;
            leaves.flip[count][letter] = dead != live ? ~std::uint64_t(0) : 0;
            leaves.code[count][letter] = std::uint8_t((dead ? 2 : 0) + (dead != live ? 1 : 0));
            leaves.partial[count] = leaves.partial[count] || leaves.dead[count][letter] != leaves.dead[count][0] ||
                                    leaves.flip[count][letter] != leaves.flip[count][0];
        }
    }
    return leaves;
}

const Leaves &leavesFor(const LifeRule &rule)
{
    return rule::madeFor<Leaves, leavesOf>(rule);
}

// Four or eight neighbouring words of one index (GCC and Clang vector
// extension), read and written at any word boundary. A template argument
// loses a type's alignment attribute, so the words are copied, which the
// compiler makes unaligned loads and stores.
typedef std::uint64_t Vec4 __attribute__((vector_size(32)));
typedef std::uint64_t Vec8 __attribute__((vector_size(64)));

template <class V> constexpr int LanesOf = int(sizeof(V) / sizeof(std::uint64_t));

template <class V> ONDREL_KERNEL V load(const std::uint64_t *p)
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <class V> ONDREL_KERNEL void store(std::uint64_t *p, V v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

// `select` ? `one` : `zero`, bit by bit.
template <class V> ONDREL_KERNEL V mux(V select, V one, V zero)
{
    return zero ^ (select & (one ^ zero));
}

// The rows of every column, with the wrap: slot x + 1 holds column x, slots
// 0 and 182 repeat columns 180 and 0, and the last vector may read past them.
// An isotropic rule takes the rows above, at and below every row; a
// totalistic one only their sum, as a two-bit number (ones, twos).
struct Columns {
    alignas(64) std::uint64_t up[Words][PaddedSide + 8];    // the row above each row, or the ones
    alignas(64) std::uint64_t mid[Words][PaddedSide + 8];   // the row itself, or the twos
    alignas(64) std::uint64_t down[Words][PaddedSide + 8];  // the row below
};

template <class V, bool Isotropic> ONDREL_KERNEL void vertical(const Bits &grid, Columns &c)
{
    constexpr int Lanes = LanesOf<V>;
    for (int x = 0; x < PaddedSide; x += Lanes) {
        const V c0 = load<V>(&grid.w[0][x]), c1 = load<V>(&grid.w[1][x]), c2 = load<V>(&grid.w[2][x]);
        // Each row takes the state of the row above it (row 0 that of row
        // 180), and of the row below it (row 180 that of row 0).
        const V up[Words] = {c0 << 1 | c2 >> TopRow, c1 << 1 | c0 >> 63, (c2 << 1 | c1 >> 63) & TopWordMask};
        const V down[Words] = {c0 >> 1 | c1 << 63, c1 >> 1 | c2 << 63, c2 >> 1 | (c0 & 1) << TopRow};
        const V mid[Words] = {c0, c1, c2};
        for (int i = 0; i < Words; ++i) {
            if constexpr (Isotropic) {
                store<V>(&c.up[i][x + 1], up[i]);
                store<V>(&c.mid[i][x + 1], mid[i]);
                store<V>(&c.down[i][x + 1], down[i]);
            } else {
                const V ab = up[i] ^ mid[i];
                store<V>(&c.up[i][x + 1], ab ^ down[i]);
                store<V>(&c.mid[i][x + 1], (up[i] & mid[i]) | (down[i] & ab));
            }
        }
    }
    for (auto *rows : {c.up, c.mid, c.down})
        for (int i = 0; i < Words; ++i) {
            rows[i][0] = rows[i][Last + 1];
            rows[i][Last + 2] = rows[i][1];
        }
}

// The eight neighbours of every row of one vector, clockwise from the one
// above: even ones the edges, odd ones the corners.
template <class V> struct Ring {
    V r[8];
};

template <class V> ONDREL_KERNEL Ring<V> ringAt(const Columns &c, int i, int x)
{
    return {{load<V>(&c.up[i][x + 1]), load<V>(&c.up[i][x + 2]), load<V>(&c.mid[i][x + 2]),
             load<V>(&c.down[i][x + 2]), load<V>(&c.down[i][x + 1]), load<V>(&c.down[i][x]),
             load<V>(&c.mid[i][x]), load<V>(&c.up[i][x])}};
}

// The number of live neighbours as four bits.
template <class V> struct Count {
    V b0, b1, b2, b3;
};

// The left and the right column, each a two-bit number, and the cells above
// and below, one more.
template <class V> ONDREL_KERNEL Count<V> countOf(V l1, V l2, V r1, V r2, V m1, V m2)
{
    const V ones = l1 ^ r1, b0 = ones ^ m1, carry = (l1 & r1) | (ones & m1);
    const V twos = l2 ^ r2, t1 = twos ^ m2, t2 = (l2 & r2) | (twos & m2);
    const V b1 = t1 ^ carry, k = t1 & carry;
    return {b0, b1, t2 ^ k, t2 & k};
}

template <class V> ONDREL_KERNEL Count<V> countOf(const Ring<V> &ring)
{
    const V *r = ring.r;
    const V lx = r[7] ^ r[6], l1 = lx ^ r[5], l2 = (r[7] & r[6]) | (lx & r[5]);
    const V rx = r[1] ^ r[2], r1 = rx ^ r[3], r2 = (r[1] & r[2]) | (rx & r[3]);
    return countOf(l1, l2, r1, r2, r[0] ^ r[4], r[0] & r[4]);
}

// From the column sums: the middle column's without the cell itself.
template <class V> ONDREL_KERNEL Count<V> countOf(const Columns &c, int i, int x, V cells)
{
    const V mo = load<V>(&c.up[i][x + 1]) ^ cells, mt = load<V>(&c.mid[i][x + 1]) & ~mo;
    return countOf(load<V>(&c.up[i][x]), load<V>(&c.mid[i][x]), load<V>(&c.up[i][x + 2]), load<V>(&c.mid[i][x + 2]),
                   mo, mt);
}

// Where the neighbours are, as the letters of each count tell them apart.
// The first four stay the same when live and dead neighbours trade places,
// so the counts n and 8 - n share them.
template <class V> struct Features {
    V cp;    // an odd number of live corners
    V oc2;   // both pairs of opposite corners differ
    V oe2;   // both pairs of opposite edges differ
    V runs;  // the live neighbours make an odd number of runs round the cell
    V c2;    // at least two live corners
    V cand;  // all four corners live
    V fs;    // one side whole: a corner, its edge and the next corner
    V cwe;   // a corner with both its edges
};

template <class V> ONDREL_KERNEL Features<V> featuresOf(const Ring<V> &ring)
{
    const V *r = ring.r;
    Features<V> f;
    const V o0 = r[0] ^ r[4], o1 = r[1] ^ r[5], o2 = r[2] ^ r[6], o3 = r[3] ^ r[7];
    f.cp = o1 ^ o3;
    f.oc2 = o1 & o3;
    f.oe2 = o0 & o2;
    const V ne_se = r[1] & r[3], sw_nw = r[5] & r[7];
    f.c2 = ne_se | sw_nw | ((r[1] | r[3]) & (r[5] | r[7]));
    f.cand = ne_se & sw_nw;
    f.fs = (r[0] & r[7] & r[1]) | (r[4] & r[3] & r[5]) | (r[2] & ne_se) | (r[6] & sw_nw);
    f.cwe = (r[1] & r[0] & r[2]) | (r[5] & r[4] & r[6]) | (r[3] & r[2] & r[4]) | (r[7] & r[6] & r[0]);
    // A run ends where a live neighbour is followed by a dead one.
    V runs = r[7] & ~r[0];
    for (int i = 0; i < 7; ++i)
        runs ^= r[i] & ~r[i + 1];
    f.runs = runs;
    return f;
}

// The leaf of a count and letter: the next state of a dead cell, or of a
// live one where `alive` is set.
template <class V> struct LeafOf {
    const Leaves &k;
    V alive;
    LeafOf(const Leaves &k, V alive) : k(k), alive(alive) {}
    ONDREL_KERNEL V operator()(int count, int letter) const
    {
        return k.dead[count][letter] ^ (alive & k.flip[count][letter]);
    }
};

// The same, each leaf read from the four it can be: none, the live cells,
// all, the dead cells. Without three-input logic (the four-column paths) the
// loads leave the vector units to the choices; with it (AVX-512) a leaf is
// one operation, cheaper than its load.
template <class V> struct LoadedLeafOf {
    const Leaves &k;
    V alive;
    V quad[4];
    LoadedLeafOf(const Leaves &k, V alive) : k(k), alive(alive), quad{V{}, alive, ~V{}, ~alive} {}
    ONDREL_KERNEL V operator()(int count, int letter) const { return quad[k.code[count][letter]]; }
};

// Each count's letters told apart: the letters of the notation's order,
// c 0, e 1, k 2, a 3, i 4, n 5, y 6, q 7, j 8, r 9, t 10, w 11, z 12.
template <class V, class Leaf> ONDREL_KERNEL V lettersOf(int count, const Features<V> &f, const Leaf &leaf)
{
    switch (count) {
    case 1:
    case 7:
        return mux(f.cp, leaf(count, 0), leaf(count, 1));
    case 2:
        return mux(f.cp, mux(f.runs, leaf(2, 3), leaf(2, 2)),
                   mux(f.c2, mux(f.oc2, leaf(2, 0), leaf(2, 5)), mux(f.oe2, leaf(2, 1), leaf(2, 4))));
    case 3:
    case 5:
        return mux(f.cp,
                   mux(f.oe2, mux(f.runs, mux(count == 3 ? f.cwe : f.fs, leaf(count, 3), leaf(count, 2)), leaf(count, 8)),
                       mux(f.runs, leaf(count, 0), leaf(count, 9))),
                   mux(f.oc2, mux(f.runs, mux(f.fs, leaf(count, 4), leaf(count, 6)), leaf(count, 5)),
                       mux(f.runs, leaf(count, 1), leaf(count, 7))));
    case 4:
        return mux(f.cp,
                   mux(f.runs, mux(f.c2, leaf(4, 6), leaf(4, 8)), mux(f.c2, leaf(4, 5), leaf(4, 9))),
                   mux(f.oc2,
                       mux(f.oe2, mux(f.fs, leaf(4, 3), leaf(4, 2)), mux(f.fs, leaf(4, 10), leaf(4, 4))),
                       mux(f.oe2, mux(f.cwe, leaf(4, 7), leaf(4, 11)),
                           mux(f.c2, mux(f.cand, leaf(4, 0), leaf(4, 12)), leaf(4, 1)))));
    case 6:
        return mux(f.cp, mux(f.runs, leaf(6, 3), leaf(6, 2)),
                   mux(f.cand, mux(f.oe2, leaf(6, 1), leaf(6, 4)), mux(f.oc2, leaf(6, 0), leaf(6, 5))));
    }
    return leaf(count, 0);
}

// The next state of every row of one vector: a choice by the count's bits
// among the nine counts' leaves (with eight neighbours, the other bits are
// 0), each count's made just before it is chosen, so that few are held at
// once. Only the counts whose letters differ in this rule are told apart by
// letter: the same for every vector, so the branches are foreseen.
template <class V, class ByCount> ONDREL_KERNEL V choose(const Count<V> &n, ByCount byCount)
{
    const V c03 = mux(n.b1, mux(n.b0, byCount(3), byCount(2)), mux(n.b0, byCount(1), byCount(0)));
    const V c47 = mux(n.b1, mux(n.b0, byCount(7), byCount(6)), mux(n.b0, byCount(5), byCount(4)));
    return mux(n.b3, byCount(8), mux(n.b2, c47, c03));
}

// A count's leaf, told apart by letter where the rule's letters differ.
// (Not lambdas: every function here must be inlined into its path's own.)
template <class V> struct ByCount {
    const LeafOf<V> &leaf;
    ONDREL_KERNEL V operator()(int count) const { return leaf(count, 0); }
};

template <class V, class Leaf> struct ByLetter {
    const Leaf &leaf;
    const Features<V> &f;
    ONDREL_KERNEL V operator()(int count) const
    {
        return leaf.k.partial[count] ? lettersOf(count, f, leaf) : leaf(count, 0);
    }
};

template <class V, bool Isotropic>
ONDREL_KERNEL V nextOf(const Columns &c, int i, int x, V cells, const Leaves &k)
{
    if constexpr (Isotropic) {
        using Leaf = LoadedLeafOf<V>;
        const Leaf leaf(k, cells);
        const Ring<V> ring = ringAt<V>(c, i, x);
        const Count<V> n = countOf(ring);
        const Features<V> f = featuresOf(ring);
        return choose(n, ByLetter<V, Leaf>{leaf, f});
    } else {
        const LeafOf<V> leaf{k, cells};
        return choose(countOf(c, i, x, cells), ByCount<V>{leaf});
    }
}

// The live cells counted word by word once the next generation is whole.
template <class V, bool Isotropic>
ONDREL_KERNEL rule::Generation kernel(const Bits &grid, int open, Bits &next, Bits *changed, const Leaves &k)
{
    constexpr int Lanes = LanesOf<V>;
    Columns c;
    vertical<V, Isotropic>(grid, c);
    const std::uint64_t *const columnMask = ColumnMask.m[open];
    V anyChange = {};
    for (int x = 0; x < PaddedSide; x += Lanes) {
        const V mask = load<V>(&columnMask[x]);
        for (int i = 0; i < Words; ++i) {
            const V cells = load<V>(&grid.w[i][x]);
            const V live = nextOf<V, Isotropic>(c, i, x, cells, k) & mask & RowMask[open][i];
            store<V>(&next.w[i][x], live);
            if (changed) {
                const V flipped = live ^ cells;
                store<V>(&changed->w[i][x], load<V>(&changed->w[i][x]) | flipped);
                anyChange |= flipped;
            }
        }
    }
    // Four sums apart, so that no addition waits on the one before.
    int sums[4] = {};
    for (const auto &words : next.w)
        for (int x = 0; x < PaddedSide; x += 4)
            for (int j = 0; j < 4; ++j)
                sums[j] += __builtin_popcountll(words[x + j]);
    const int live = sums[0] + sums[1] + sums[2] + sums[3];
    bool any = false;
    for (int lane = 0; lane < Lanes; ++lane)
        any = any || anyChange[lane] != 0;
    return {live, any};
}

// Every rule in 512-bit words of eight columns, with three-input logic
// (vpternlogq), the way Life's own AVX-512 path goes: word by word, the rows
// above and below each row, or for a totalistic rule their sums, are kept in
// registers, made for the next eight columns while the present ones are
// used, and each column takes its neighbours' from the vectors beside it
// (valignq).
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

// `select` ? `one` : `zero`.
ONDREL_KERNEL __m512i pick(__m512i select, __m512i one, __m512i zero)
{
    return logic<(A & B) | (~A & C)>(select, one, zero);
}

ONDREL_KERNEL __m512i loadWide(const std::uint64_t *p) { return _mm512_loadu_si512(p); }

// Each column's rows of word I for the eight columns of vector j: the row
// above each row, the row itself and the row below; an isotropic rule takes
// the three, a totalistic one only their sum, as a two-bit number.
template <int K> struct Strip {
    __m512i v[K];
};
using Rows = Strip<3>;    // up, mid, down (one word's)
using Counts = Strip<2>;  // ones, twos

template <int I> ONDREL_KERNEL Strip<3> rowsWide(const Bits &grid, int j)
{
    const rule::wide::Rows rows = rowsOf(grid, j);
    return {{rows.up[I], rows.mid[I], rows.down[I]}};
}

template <int I, int K> ONDREL_KERNEL Strip<K> stripWide(const Bits &grid, int j)
{
    const Rows rows = rowsWide<I>(grid, j);
    if constexpr (K == 3)
        return rows;
    else
        return {{logic<A ^ B ^ C>(rows.v[0], rows.v[1], rows.v[2]),
                 logic<(A & B) | (C & (A | B))>(rows.v[0], rows.v[1], rows.v[2])}};
}

// The next state of the eight columns of `present` from the strips beside
// them, in the columns given, for a totalistic rule: the sum S of the nine
// cells (the cell itself included) is made modulo 8, with a bit for S >= 8;
// a dead cell's next state is the birth bit of S, a live one's the survival
// bit of S - 1. For each S that is none, the live cells, all or the dead
// cells: read from memory, where the live and the dead cells of each vector
// are put, so that the vector units are left to the choice by S's bits among
// the ten.
struct TotalisticNext {
    int slot[10];             // for each S, its next states' place in `quad`
    mutable __m512i quad[4];  // none, the live cells, all, the dead cells

    explicit TotalisticNext(const Leaves &k)
    {
        for (int sum = 0; sum <= 9; ++sum) {
            // A dead cell's S is at most 8, a live one's at least 1.
            const bool live = sum >= 1 && (k.dead[sum - 1][0] ^ k.flip[sum - 1][0]) != 0;
            const bool dead = sum <= 8 ? k.dead[sum][0] != 0 : live;
            slot[sum] = (dead ? 2 : 0) + (dead != live ? 1 : 0);
        }
        quad[0] = _mm512_setzero_si512();
        quad[2] = _mm512_set1_epi64(-1);
    }

    ONDREL_KERNEL __m512i at(int sum) const { return quad[slot[sum]]; }

    ONDREL_KERNEL __m512i operator()(const Counts &previous, const Counts &present, const Counts &following,
                                     __m512i cells, __mmask8 columns) const
    {
        const __m512i *p = previous.v, *m = present.v, *f = following.v;
        const __m512i lo = leftOf(p[0], m[0]), mo = m[0], ro = rightOf(m[0], f[0]);
        const __m512i lt = leftOf(p[1], m[1]), mt = m[1], rt = rightOf(m[1], f[1]);
        const __m512i b0 = logic<A ^ B ^ C>(lo, mo, ro);
        const __m512i carry = logic<(A & B) | (C & (A | B))>(lo, mo, ro);
        const __m512i parity = logic<A ^ B ^ C>(lt, mt, rt);
        const __m512i majority = logic<(A & B) | (C & (A | B))>(lt, mt, rt);
        // S = b0 + 2 (lt + mt + rt + carry): bits 1 and 2 from the twos'
        // parity and majority and the carry, and S >= 8 where all three are
        // set; then bits 0 to 2 tell 8 and 9 apart.
        const __m512i b1 = _mm512_xor_si512(parity, carry);
        const __m512i b2 = logic<A ^ (B & C)>(majority, parity, carry);
        const __m512i b3 = logic<A & B & C>(majority, parity, carry);
        quad[1] = cells;
        quad[3] = logic<~A>(cells, cells, cells);
        const __m512i low = pick(b1, pick(b0, at(3), at(2)), pick(b0, at(1), at(0)));
        const __m512i high = pick(b1, pick(b0, at(7), at(6)), pick(b0, at(5), at(4)));
        return _mm512_maskz_mov_epi64(columns, pick(b3, pick(b0, at(9), at(8)), pick(b2, high, low)));
    }
};

// The same for an isotropic rule, from the eight neighbours of each cell.
struct IsotropicNext {
    const Leaves &k;
    ONDREL_KERNEL __m512i operator()(const Rows &previous, const Rows &present, const Rows &following, __m512i cells,
                                     __mmask8 columns) const
    {
        const __m512i *p = previous.v, *m = present.v, *f = following.v;
        const Ring<Vec8> ring{{Vec8(m[0]), Vec8(rightOf(m[0], f[0])), Vec8(rightOf(m[1], f[1])),
                               Vec8(rightOf(m[2], f[2])), Vec8(m[2]), Vec8(leftOf(p[2], m[2])),
                               Vec8(leftOf(p[1], m[1])), Vec8(leftOf(p[0], m[0]))}};
        const LeafOf<Vec8> leaf(k, Vec8(cells));
        const Features<Vec8> features = featuresOf(ring);
        const Vec8 n = choose(countOf(ring), ByLetter<Vec8, LeafOf<Vec8>>{leaf, features});
        return _mm512_maskz_mov_epi64(columns, __m512i(n));
    }
};

// The rows of word I, vector by vector, each strip of columns made while
// the one before it is used. Column 180's neighbour round the wrap, column
// 0, is put in the padding column after it, and column 180 before column 0.
template <int I, bool Open, bool Changes, bool VectorCount, int K, class Next>
ONDREL_KERNEL void eachVector(const Bits &grid, Bits &next, Bits *changed, const Next &nextOf, __m512i &anyChange,
                              __m512i &counts)
{
    constexpr int LastLane = Last % Lanes;  // column 180 in the last vector
    constexpr __mmask8 firstColumns = Open ? 0xfe : 0xff;
    constexpr __mmask8 lastColumns = Open ? (1 << LastLane) - 1 : (2 << LastLane) - 1;
    // The rows of the processed square (the padding rows of the last word
    // stay dead also where the rule gives birth with no neighbours).
    const __m512i rows = _mm512_set1_epi64(std::int64_t(RowMask[Open][I]));

    Strip<K> present = stripWide<I, K>(grid, 0);
    std::int64_t column0[K];
    for (int v = 0; v < K; ++v)
        column0[v] = _mm_cvtsi128_si64(_mm512_castsi512_si128(present.v[v]));
    const auto lastStrip = [&] {
        Strip<K> last = stripWide<I, K>(grid, Vectors - 1);
        for (int v = 0; v < K; ++v)
            last.v[v] = _mm512_mask_set1_epi64(last.v[v], 2 << LastLane, column0[v]);
        return last;
    };
    Strip<K> previous = lastStrip();
    for (int v = 0; v < K; ++v)
        previous.v[v] = _mm512_alignr_epi64(previous.v[v], previous.v[v], LastLane + 1);
    for (int j = 0; j < Vectors; ++j) {
        const Strip<K> following = j + 2 < Vectors   ? stripWide<I, K>(grid, j + 1)
                                   : j + 1 < Vectors ? lastStrip()
                                                     : present;
        const __mmask8 columns = j == 0 ? firstColumns : j == Vectors - 1 ? lastColumns : 0xff;
        const __m512i cells = loadWide(&grid.w[I][j * Lanes]);
        __m512i n = nextOf(previous, present, following, cells, columns);
        if (RowMask[Open][I] != ~std::uint64_t(0))
            n = _mm512_and_si512(n, rows);
        _mm512_storeu_si512(&next.w[I][j * Lanes], n);
        if constexpr (VectorCount)
            counts = _mm512_add_epi64(counts, __m512i(__builtin_ia32_vpopcountq_v8di(__v8di(n))));
        if (Changes) {
            std::uint64_t *const marks = &changed->w[I][j * Lanes];
            _mm512_storeu_si512(marks, logic<A | (B ^ C)>(loadWide(marks), n, cells));
            anyChange = logic<A | (B ^ C)>(anyChange, n, cells);
        }
        previous = present;
        present = following;
    }
}

template <bool Open, bool Changes, bool VectorCount, int K, class Next>
ONDREL_KERNEL rule::Generation wideKernel(const Bits &grid, Bits &next, Bits *changed, const Next &nextOf)
{
    __m512i anyChange = _mm512_setzero_si512(), counts = _mm512_setzero_si512();
    eachVector<0, Open, Changes, VectorCount, K>(grid, next, changed, nextOf, anyChange, counts);
    eachVector<1, Open, Changes, VectorCount, K>(grid, next, changed, nextOf, anyChange, counts);
    eachVector<2, Open, Changes, VectorCount, K>(grid, next, changed, nextOf, anyChange, counts);
    int live = 0;
    if constexpr (VectorCount) {
        live = int(_mm512_reduce_add_epi64(counts));
    } else {
        for (const auto &words : next.w)
            for (std::uint64_t word : words)
                live += __builtin_popcountll(word);
    }
    return {live, _mm512_test_epi64_mask(anyChange, anyChange) != 0};
}

template <bool VectorCount, int K, class Next>
ONDREL_KERNEL rule::Generation wideStep(const Bits &grid, int open, Bits &next, Bits *changed, const Next &nextOf)
{
    if (open)
        return changed ? wideKernel<true, true, VectorCount, K>(grid, next, changed, nextOf)
                       : wideKernel<true, false, VectorCount, K>(grid, next, nullptr, nextOf);
    return changed ? wideKernel<false, true, VectorCount, K>(grid, next, changed, nextOf)
                   : wideKernel<false, false, VectorCount, K>(grid, next, nullptr, nextOf);
}

// Either kind of rule.
template <bool VectorCount>
ONDREL_KERNEL rule::Generation wideStep(const Bits &grid, int open, Bits &next, Bits *changed, const Leaves &k)
{
    if (k.isotropic)
        return wideStep<VectorCount, 3>(grid, open, next, changed, IsotropicNext{k});
    return wideStep<VectorCount, 2>(grid, open, next, changed, TotalisticNext(k));
}

}  // namespace wide
#pragma GCC diagnostic pop
#pragma GCC pop_options

template <class V>
ONDREL_KERNEL rule::Generation step(const Bits &grid, int open, Bits &next, Bits *changed, const Leaves &k)
{
    if (k.isotropic)
        return changed ? kernel<V, true>(grid, open, next, changed, k) : kernel<V, true>(grid, open, next, nullptr, k);
    return changed ? kernel<V, false>(grid, open, next, changed, k) : kernel<V, false>(grid, open, next, nullptr, k);
}

rule::Generation portable(const Bits &grid, int open, Bits &next, Bits *changed, const Leaves &k)
{
    return step<Vec4>(grid, open, next, changed, k);
}

__attribute__((target("avx2,bmi2,popcnt"))) rule::Generation avx2(const Bits &grid, int open, Bits &next,
                                                                  Bits *changed, const Leaves &k)
{
    return step<Vec4>(grid, open, next, changed, k);
}

__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,popcnt"))) rule::Generation
avx512(const Bits &grid, int open, Bits &next, Bits *changed, const Leaves &k)
{
    return wide::wideStep<false>(grid, open, next, changed, k);
}

__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx512vpopcntdq,popcnt"))) rule::Generation
avx512Count(const Bits &grid, int open, Bits &next, Bits *changed, const Leaves &k)
{
    return wide::wideStep<true>(grid, open, next, changed, k);
}

bool hasAvx512()
{
    __builtin_cpu_init();
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    return has;
}

bool hasVectorCount()
{
    __builtin_cpu_init();
    static const bool has = hasAvx512() && __builtin_cpu_supports("avx512vpopcntdq");
    return has;
}

Lookup &chosenLookup()
{
    static Lookup chosen = defaultLookup();
    return chosen;
}

}  // namespace

Lookup defaultLookup()
{
    return canLookUp() ? Lookup::Isotropic : Lookup::None;
}

Lookup lookup()
{
    return chosenLookup();
}

bool useLookup(Lookup lookup)
{
    if (lookup != Lookup::None && !canLookUp())
        return false;
    chosenLookup() = lookup;
    return true;
}

rule::Generation nextGeneration(const Bits &grid, Mode mode, const LifeRule &rule, Bits &next, Bits *changed)
{
    if (rule.isLife())
        return changed ? rule::nextGenerationWithChanges(grid, mode, next, *changed)
                       : rule::Generation{rule::nextGeneration(grid, mode, next), false};
    const Leaves &leaves = leavesFor(rule);
    const int open = mode == Mode::Open;
    switch (rule::current()) {
    case rule::Path::Avx512:
        if (chosenLookup() == Lookup::Every || (chosenLookup() == Lookup::Isotropic && leaves.isotropic))
            return lookUpGeneration(grid, open, rule, next, changed);
        if (hasVectorCount())
            return avx512Count(grid, open, next, changed, leaves);
        if (hasAvx512())
            return avx512(grid, open, next, changed, leaves);
        [[fallthrough]];
    case rule::Path::Avx2:
        return avx2(grid, open, next, changed, leaves);
    case rule::Path::Portable:
        break;
    }
    return portable(grid, open, next, changed, leaves);
}

}  // namespace universe::rules
