#include "Universe.h"

#include "Rule.h"

#include <bit>

namespace universe {

namespace {

constexpr int TopRow = Last - 128;  // row 180 in the last word
constexpr std::uint64_t TopWordMask = (std::uint64_t(2) << TopRow) - 1;  // rows 128..180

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
    rule::nextGeneration(cells, orlo != 0, next);
}

void Universe::InitUniverse()
{
    showMarkers();
    gridLive_ = -1;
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
    showMarkers();
    gridLive_ = -1;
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
    setCell(x, y, !Grid(x, y));
}

void Universe::SetBorderMode(int index)
{
    showMarkers();
    gridLive_ = -1;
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
    showMarkers();
    gridLive_ = -1;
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
    liveCount_ = gridLive();
}

// The markers learn a generation's changes in marker order. NextGrid takes
// each word's next state just before its changes are reported; Grid stays the
// old generation until all of them are.
void Universe::NextGeneration()
{
    if (sink_.catchesUp()) {
        const bool wasBehind = behind_;
        advance();
        if (!wasBehind)
            sink_.markersFellBehind();
        return;
    }
    showMarkers();
    alignas(32) Bits next;
    const int before = gridLive();
    gridLive_ = rule::nextGeneration(grid_, orlo_ != 0, next);
    const bool words = sink_.takesWords();
    if (words)
        liveCount_ += gridLive_ - before;
    for (int x = 0; x <= Last; ++x)
        for (int i = 0; i < Words; ++i) {
            const std::uint64_t changed = grid_.w[i][x] ^ next.w[i][x];
            if (changed == 0)
                continue;
            const std::uint64_t live = next.w[i][x];
            next_.w[i][x] = live;
            if (words) {
                sink_.setMarkersVisible(x, i, changed, live);
                continue;
            }
            for (std::uint64_t rows = changed; rows != 0; rows &= rows - 1) {
                const int row = std::countr_zero(rows);
                const bool born = live >> row & 1;
                liveCount_ += born ? 1 : -1;
                sink_.setMarkerVisible(markerIndex(x, i * 64 + row), born);
            }
        }
    grid_ = next_;
    generationDone();
}

// Computes from grid_ into next_ and from next_ into grid_ by turns, so that
// no generation is copied.
void Universe::advance()
{
    if (!behind_) {
        shown_ = grid_;
        behind_ = true;
    }
    const int before = gridLive();
    const Bits &from = cells();
    Bits &to = inNext_ ? grid_ : next_;
    gridLive_ = rule::nextGeneration(from, orlo_ != 0, to);
    liveCount_ += gridLive_ - before;
    inNext_ = !inNext_;
    generationDone();
}

void Universe::showMarkers()
{
    if (!behind_)
        return;
    behind_ = false;
    if (inNext_)
        grid_ = next_;
    else
        next_ = grid_;
    inNext_ = false;
    for (int i = 0; i < Words; ++i)
        for (int x = 0; x < PaddedSide; ++x)
            shown_.w[i][x] ^= grid_.w[i][x];  // what changed, no longer needed as what was shown
    sink_.setChangedMarkers(shown_, grid_);
}

int Universe::gridLive()
{
    if (gridLive_ < 0) {
        int count = 0;
        for (const auto &words : cells().w)
            for (std::uint64_t word : words)
                count += std::popcount(word);
        gridLive_ = count;
    }
    return gridLive_;
}

void Universe::generationDone()
{
    ++generations_;
    if (liveCount_ == 0)
        stopFlag_ = true;
    if (observer_)
        observer_(generations_, liveCount_);
}

}  // namespace universe
