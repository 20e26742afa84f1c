#include "Universe.h"

#include <bit>

namespace universe {

namespace {

constexpr std::uint64_t TopWordMask = (std::uint64_t(1) << (Last - 128 + 1)) - 1;  // rows 128..180

// The rows of the processed square: all of them, or rows 1 to 179.
constexpr Column AllRows{{~std::uint64_t(0), ~std::uint64_t(0), TopWordMask}};
constexpr Column InnerRows{{~std::uint64_t(1), ~std::uint64_t(0), TopWordMask >> 1}};

// Each cell takes the state of the cell above it (row y - 1); row 0 takes row 180.
Column fromAbove(const Column &c)
{
    Column r;
    r.w[0] = c.w[0] << 1 | (c.w[2] >> (Last - 128));
    r.w[1] = c.w[1] << 1 | c.w[0] >> 63;
    r.w[2] = (c.w[2] << 1 | c.w[1] >> 63) & TopWordMask;
    return r;
}

// Each cell takes the state of the cell below it (row y + 1); row 180 takes row 0.
Column fromBelow(const Column &c)
{
    Column r;
    r.w[0] = c.w[0] >> 1 | c.w[1] << 63;
    r.w[1] = c.w[1] >> 1 | c.w[2] << 63;
    r.w[2] = c.w[2] >> 1 | (c.w[0] & 1) << (Last - 128);
    return r;
}

// The live cells of a column and its two vertical neighbours, counted per row
// as a two-bit number (ones, twos).
struct TripleCount {
    std::uint64_t ones[3], twos[3];
};

TripleCount verticalCount(const Column &c)
{
    const Column up = fromAbove(c), down = fromBelow(c);
    TripleCount t;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t a = up.w[i], b = c.w[i], d = down.w[i];
        t.ones[i] = a ^ b ^ d;
        t.twos[i] = (a & b) | (a & d) | (b & d);
    }
    return t;
}

}  // namespace

void Universe::InitUniverse()
{
    color_ = LiveColor;
    orlo_ = 0;
    stirred_.fill(true);
    for (int x = 0; x <= Last; ++x) {
        for (int y = 0; y <= Last; ++y) {
            sink_.createMarker(markerIndex(x, y), x, y, color_);
            grid_[x].set(y, false);
            next_[x].set(y, false);
        }
    }
}

void Universe::setCell(int x, int y, bool live)
{
    grid_[x].set(y, live);
    next_[x].set(y, live);
    stirred_[x] = true;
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

void Universe::ToggleCell(int x, int y)
{
    if (!inUniverse(x, y))
        return;
    if (orlo_ != 0 && onFrame(x, y))
        return;
    setCell(x, y, !grid_[x].test(y));
}

void Universe::SetBorderMode(int index)
{
    orlo_ = index;
    // The processed square changes with the mode: every column is judged again.
    stirred_.fill(true);
    const bool open = index != 0;
    const Rgb frameColor = open ? FrameColor : color_;
    auto reset = [&](int x, int y) {
        const int k = markerIndex(x, y);
        sink_.setMarkerColor(k, frameColor);
        sink_.setMarkerVisible(k, open);
        grid_[x].set(y, false);
        next_[x].set(y, false);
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

void Universe::CountCells()
{
    int count = 0;
    for (const Column &c : grid_)
        for (std::uint64_t word : c.w)
            count += std::popcount(word);
    liveCount_ = count;
}

// The rule on whole columns at a time: for every row of column x the live cells
// of the 3 x 3 block around it are summed with bitwise adders, which gives the
// next state of 181 cells in a few dozen word operations. The universe is
// treated as a torus in both modes: in the open universe the frame is dead, so
// wrapping brings in only dead cells, and the frame itself is masked out.
//
// A column can change only if it or a neighbour column changed in the last
// generation or was written since; the others are skipped, so a still part of
// the universe costs nothing and the step costs what changes.
void Universe::NextGeneration()
{
    const int lo = orlo_, hi = Last - orlo_;
    const Column &rows = orlo_ == 0 ? AllRows : InnerRows;

    std::array<bool, Side> judge{}, needCount{};
    for (int x = lo; x <= hi; ++x) {
        const int xl = x == 0 ? Last : x - 1, xr = x == Last ? 0 : x + 1;
        if (stirred_[xl] || stirred_[x] || stirred_[xr]) {
            judge[x] = true;
            needCount[xl] = needCount[x] = needCount[xr] = true;
        }
    }
    static thread_local std::array<TripleCount, Side> counts;
    for (int x = 0; x <= Last; ++x)
        if (needCount[x])
            counts[x] = verticalCount(grid_[x]);

    std::array<bool, Side> changedColumns{};
    for (int x = lo; x <= hi; ++x) {
        if (!judge[x])
            continue;
        const TripleCount &l = counts[x == 0 ? Last : x - 1];
        const TripleCount &m = counts[x];
        const TripleCount &r = counts[x == Last ? 0 : x + 1];
        const Column &cells = grid_[x];
        for (int i = 0; i < 3; ++i) {
            // Sum of the nine cells = ones + 2 * (the three twos and the ones' carry).
            const std::uint64_t ones = l.ones[i] ^ m.ones[i] ^ r.ones[i];
            const std::uint64_t carry =
                (l.ones[i] & m.ones[i]) | (l.ones[i] & r.ones[i]) | (m.ones[i] & r.ones[i]);
            const std::uint64_t s1 = l.twos[i] ^ m.twos[i], c1 = l.twos[i] & m.twos[i];
            const std::uint64_t s2 = r.twos[i] ^ carry, c2 = r.twos[i] & carry;
            const std::uint64_t twos = s1 ^ s2, c3 = s1 & s2;
            // At most four twos: c1 + c2 + c3 is 0, 1 or 2, so sums of 8 and 9
            // show as "fours or eights", which is all the rule needs.
            const std::uint64_t high = c1 | c2 | c3;
            // Born or surviving with 2 neighbours (sum 3), surviving with 3 (sum 4).
            const std::uint64_t sum3 = ones & twos & ~high;
            const std::uint64_t sum4 = ~ones & ~twos & (c1 ^ c2 ^ c3);
            const std::uint64_t next = sum3 | (cells.w[i] & sum4);
            const std::uint64_t changed = (next ^ cells.w[i]) & rows.w[i];
            if (changed == 0)
                continue;
            changedColumns[x] = true;
            next_[x].w[i] ^= changed;
            // Only the cells that change cost more: one marker call each, in
            // row order, with the counter following cell by cell.
            const int firstMarker = markerIndex(x, i * 64);
            for (std::uint64_t bits = changed; bits != 0; bits &= bits - 1) {
                const int row = std::countr_zero(bits);
                const bool born = next >> row & 1;
                liveCount_ += born ? 1 : -1;
                sink_.setMarkerVisible(firstMarker + row, born);
            }
        }
    }

    for (int x = lo; x <= hi; ++x)
        if (changedColumns[x])
            grid_[x] = next_[x];
    stirred_ = changedColumns;
    ++generations_;
    if (liveCount_ == 0)
        stopFlag_ = true;
}

}  // namespace universe
