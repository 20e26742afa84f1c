#include "Rule.h"

namespace universe::rule {

namespace {

constexpr int TopRow = Last - 128;  // row 180 in the last word
constexpr std::uint64_t TopWordMask = (std::uint64_t(2) << TopRow) - 1;  // rows 128..180

// Four neighbouring words of one index, one per column (GCC and Clang vector
// extension), read and written in place at any word boundary. The kernel below
// is compiled once for each path: with AVX2 a Vec is one register, on the
// baseline processor the compiler splits it into 128-bit halves.
typedef std::uint64_t Vec __attribute__((vector_size(32), aligned(8), may_alias));
constexpr int Lanes = 4;

#define ONDREL_KERNEL inline __attribute__((always_inline))

ONDREL_KERNEL const Vec &at(const std::uint64_t *p)
{
    return *reinterpret_cast<const Vec *>(p);
}

ONDREL_KERNEL Vec &at(std::uint64_t *p)
{
    return *reinterpret_cast<Vec *>(p);
}

// The rows of the processed square, per word: all of them, or rows 1 to 179.
constexpr std::uint64_t RowMask[2][Words] = {{~std::uint64_t(0), ~std::uint64_t(0), TopWordMask},
                                            {~std::uint64_t(1), ~std::uint64_t(0), TopWordMask >> 1}};

// The columns of the processed square, per column: 0 to 180, or 1 to 179;
// never the padding.
struct ColumnMasks {
    alignas(32) std::uint64_t m[2][PaddedSide];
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
constexpr ColumnMasks ColumnMask = columnMasks();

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

Generation portable(const Bits &grid, int open, Bits &next, Bits *changed)
{
    return changed ? kernel(grid, open, next, changed) : kernel(grid, open, next, nullptr);
}

__attribute__((target("avx2,bmi2,popcnt"))) Generation avx2(const Bits &grid, int open, Bits &next, Bits *changed)
{
    return changed ? kernel(grid, open, next, changed) : kernel(grid, open, next, nullptr);
}

using Step = Generation (*)(const Bits &, int, Bits &, Bits *);

Step stepOf(Path path)
{
    return path == Path::Avx2 ? avx2 : portable;
}

Path &chosen()
{
    static Path path = widest();
    return path;
}

}  // namespace

const char *name(Path path)
{
    return path == Path::Avx2 ? "AVX2" : "portable";
}

bool canRun(Path path)
{
    if (path == Path::Portable)
        return true;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

Path widest()
{
    return canRun(Path::Avx2) ? Path::Avx2 : Path::Portable;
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
