#include "Universe.h"

#include <bit>

namespace universe {

namespace {

constexpr int TopRow = Last - 128;  // row 180 in the last word
constexpr std::uint64_t TopWordMask = (std::uint64_t(2) << TopRow) - 1;  // rows 128..180

// Four neighbouring words of one index, one per column (GCC and Clang vector
// extension: compiled to whatever vector unit the target has, or to plain
// words), read and written in place at any word boundary.
typedef std::uint64_t Vec __attribute__((vector_size(32), aligned(8), may_alias));
constexpr int Lanes = 4;

const Vec &at(const std::uint64_t *p)
{
    return *reinterpret_cast<const Vec *>(p);
}

Vec &at(std::uint64_t *p)
{
    return *reinterpret_cast<Vec *>(p);
}

// The rows of the processed square, per word: all of them, or rows 1 to 179.
constexpr std::uint64_t RowMask[2][Words] = {{~std::uint64_t(0), ~std::uint64_t(0), TopWordMask},
                                            {~std::uint64_t(1), ~std::uint64_t(0), TopWordMask >> 1}};

// The columns of the processed square, per column: 0 to 180, or 1 to 179;
// never the padding.
struct ColumnMasks {
    std::uint64_t m[2][PaddedSide];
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
    std::uint64_t ones[Words][PaddedSide + 2], twos[Words][PaddedSide + 2];
};

// A word of the processed square with changes, in marker order.
struct Changes {
    std::uint64_t bits;  // the rows that change
    std::uint64_t next;  // the next state of the word's rows
    std::uint64_t *nextWord;  // the word in NextGrid
    int firstMarker;          // the marker of the word's row 0
};

// The rows of every column that change in this generation, within the
// processed square. Built twice, for AVX2 and for the default target; the
// machine chooses when the program starts.
__attribute__((target_clones("avx2", "default")))
void findChanges(const Bits &grid, int open, std::uint64_t (&changes)[Words][PaddedSide])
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
            at(&counts.ones[i][x + 1]) = a ^ b ^ d;
            at(&counts.twos[i][x + 1]) = (a & b) | (d & (a | b));
        }
    }
    for (int i = 0; i < Words; ++i) {
        counts.ones[i][0] = counts.ones[i][Last + 1];
        counts.twos[i][0] = counts.twos[i][Last + 1];
        counts.ones[i][Last + 2] = counts.ones[i][1];
        counts.twos[i][Last + 2] = counts.twos[i][1];
    }

    for (int x = 0; x < PaddedSide; x += Lanes) {
        const Vec mask = at(&columnMask[x]);
        for (int i = 0; i < Words; ++i) {
            const Vec lo = at(&counts.ones[i][x]), mo = at(&counts.ones[i][x + 1]),
                      ro = at(&counts.ones[i][x + 2]);
            const Vec lt = at(&counts.twos[i][x]), mt = at(&counts.twos[i][x + 1]),
                      rt = at(&counts.twos[i][x + 2]);
            const Vec cells = at(&grid.w[i][x]);
            // Sum of the nine cells = ones + 2 * (the three twos and the ones' carry).
            const Vec ones = lo ^ mo ^ ro;
            const Vec carry = (lo & mo) | (ro & (lo | mo));
            const Vec s1 = lt ^ mt, c1 = lt & mt;
            const Vec s2 = rt ^ carry, c2 = rt & carry;
            const Vec twos = s1 ^ s2, c3 = s1 & s2;
            // At most four twos: c1 + c2 + c3 is 0, 1 or 2, so sums of 8 and 9
            // show as "fours or eights", which is all the rule needs.
            const Vec fours = c1 ^ c2 ^ c3, high = c1 | c2 | c3;
            // Born or surviving with 2 neighbours (sum 3), surviving with 3 (sum 4).
            const Vec sum3 = ones & twos & ~high;
            const Vec sum4 = ~(ones | twos) & fours;
            const Vec next = sum3 | (cells & sum4);
            at(&changes[i][x]) = (next ^ cells) & mask & RowMask[open][i];
        }
    }
}

// The rows of word i of column x that are cells, and those of them on the frame.
std::uint64_t cellRows(int x, int i)
{
    return x > Last ? 0 : i == Words - 1 ? TopWordMask : ~std::uint64_t(0);
}

std::uint64_t frameRows(int x, int i)
{
    if (x == 0 || x == Last)
        return cellRows(x, i);
    if (x > Last)
        return 0;
    return i == 0 ? 1 : i == Words - 1 ? std::uint64_t(1) << TopRow : 0;
}

}  // namespace

void nextGeneration(const Bits &cells, int orlo, Bits &next)
{
    std::uint64_t changes[Words][PaddedSide];
    findChanges(cells, orlo != 0, changes);
    for (int i = 0; i < Words; ++i)
        for (int x = 0; x < PaddedSide; ++x)
            next.w[i][x] = cells.w[i][x] ^ changes[i][x];
}

void Universe::InitUniverse()
{
    color_ = LiveColor;
    orlo_ = 0;
    for (int x = 0; x <= Last; ++x) {
        for (int y = 0; y <= Last; ++y) {
            sink_.createMarker(markerIndex(x, y), x, y, color_);
            grid_.set(x, y, false);
            next_.set(x, y, false);
        }
    }
}

void Universe::setCell(int x, int y, bool live)
{
    grid_.set(x, y, live);
    next_.set(x, y, live);
    sink_.setMarkerVisible(markerIndex(x, y), live);
}

void Universe::CopiaEspanso(bool flag, int x, int y)
{
    if (!inUniverse(x, y))
        return;
    if (orlo_ != 0 && onFrame(x, y))
        return;
    setCell(x, y, flag);
}

void Universe::toggleCell(int x, int y)
{
    if (!inUniverse(x, y))
        return;
    if (orlo_ != 0 && onFrame(x, y))
        return;
    setCell(x, y, !grid_.test(x, y));
}

void Universe::SetBorderMode(int index)
{
    orlo_ = index;
    auto reset = [&](int x, int y) {
        grid_.set(x, y, false);
        next_.set(x, y, false);
        const int k = markerIndex(x, y);
        sink_.setMarkerColor(k, markerColor(x, y));
        sink_.setMarkerVisible(k, markerShown(x, y));
    };
    for (int y = 0; y <= Last; ++y)
        reset(0, y);
    for (int y = 0; y <= Last; ++y)
        reset(Last, y);
    for (int x = 0; x <= Last; ++x)
        reset(x, 0);
    for (int x = 0; x <= Last; ++x)
        reset(x, Last);
}

void Universe::ClearInterior()
{
    for (int x = orlo_; x <= Last - orlo_; ++x)
        for (int y = orlo_; y <= Last - orlo_; ++y)
            setCell(x, y, false);
}

// Every marker is a function of its cell and the mode: shown when the cell is
// live or on the open frame, red on the open frame. So the markers to report
// are found word by word from the old and the new cells, without visiting the
// markers that stay as they are.
void Universe::restore(const State &state)
{
    const bool wasOpen = orlo_ != 0, open = state.orlo != 0;
    const Bits old = grid_;
    // A state is taken as this universe's own rules allow it: nothing in the
    // padding, and a dead frame in the open universe.
    for (int i = 0; i < Words; ++i)
        for (int x = 0; x < PaddedSide; ++x)
            grid_.w[i][x] = state.cells.w[i][x] & cellRows(x, i) & ~(open ? frameRows(x, i) : 0);
    next_ = grid_;
    orlo_ = state.orlo;
    liveCount_ = state.liveCount;
    generations_ = state.generations;

    const Rgb frameColor = open ? FrameColor : color_;
    for (int x = 0; x <= Last; ++x) {
        for (int i = 0; i < Words; ++i) {
            const std::uint64_t frame = frameRows(x, i);
            const std::uint64_t shownBefore = old.w[i][x] | (wasOpen ? frame : 0);
            const std::uint64_t shown = grid_.w[i][x] | (open ? frame : 0);
            const std::uint64_t flipped = shownBefore ^ shown;
            const std::uint64_t recoloured = wasOpen != open ? frame : 0;
            for (std::uint64_t rows = flipped | recoloured; rows != 0; rows &= rows - 1) {
                const int row = std::countr_zero(rows);
                const int k = markerIndex(x, i * 64 + row);
                if (recoloured >> row & 1)
                    sink_.setMarkerColor(k, frameColor);
                if (flipped >> row & 1)
                    sink_.setMarkerVisible(k, shown >> row & 1);
            }
        }
    }
}

void Universe::CountCells()
{
    int count = 0;
    for (const auto &words : grid_.w)
        for (std::uint64_t word : words)
            count += std::popcount(word);
    liveCount_ = count;
}

// The rule on whole columns at a time: for every row the live cells of the
// 3 x 3 block around it are summed with bitwise adders, four columns per vector
// operation, which gives the next state of the universe in a few thousand word
// operations. The universe is treated as a torus in both modes: in the open
// universe the frame is dead, so wrapping brings in only dead cells, and the
// frame itself is masked out.
//
// Then the changes are reported, column by column and row by row. That costs
// one call per change, so the loop around the call is kept short and free of
// unpredictable branches: the words with changes are first gathered into a
// list, and the loop walks the list as one sequence of bits.
void Universe::NextGeneration()
{
    const int open = orlo_ != 0;

    std::uint64_t changes[Words][PaddedSide];
    findChanges(grid_, open, changes);

    // The words with changes, in marker order.
    Changes list[int(Side) * Words + 2];
    int n = 0;
    for (int x = 0; x <= Last; ++x) {
        for (int i = 0; i < Words; ++i) {
            const std::uint64_t bits = changes[i][x];
            list[n] = {bits, grid_.w[i][x] ^ bits, &next_.w[i][x], markerIndex(x, i * 64)};
            n += bits != 0;
        }
    }
    list[n] = list[n + 1] = {1, 0, nullptr, 0};  // the end: marker 0 does not exist

    // One marker call per change, the counter following cell by cell. When a
    // word runs out of changes the walk moves on to the next one without a
    // branch, its bits already at hand so that the walk never waits for them.
    MarkerSink &sink = sink_;
    int live = liveCount_;
    const Changes *word = list;
    std::uint64_t bits = word->bits, ahead = word[1].bits;
    while (word->firstMarker != 0) {
        const int row = __builtin_ctzll(bits);  // bits is never 0 here
        const int born = int(word->next >> row) & 1;
        const int k = word->firstMarker + row;
        // NextGrid takes the word's next state before its first change is
        // reported, and keeps it.
        *word->nextWord = word->next;
        bits &= bits - 1;
        const std::uint64_t moveOn = -std::uint64_t(bits == 0);
        word += moveOn & 1;
        bits |= moveOn & ahead;
        ahead = (ahead & ~moveOn) | (word[1].bits & moveOn);
        live += 2 * born - 1;
        liveCount_ = live;
        sink.setMarkerVisible(k, born);
    }

    grid_ = next_;
    ++generations_;
    if (liveCount_ == 0)
        stopFlag_ = true;
}

}  // namespace universe
