#pragma once

#include <array>
#include <cstdint>
#include <functional>

// The 181 x 181 Game of Life universe: the current grid, the next grid and the
// rule. The picture of the universe (one marker per cell) lives in the window;
// the universe tells it every change through a MarkerSink, so the universe can
// be tested and measured with no window at all.

namespace universe {

enum { Last = 180, Side = 181, MarkerCount = Side * Side };

// Colours as 0x00BBGGRR.
using Rgb = std::uint32_t;
constexpr Rgb rgb(int r, int g, int b) { return Rgb(r) | Rgb(g) << 8 | Rgb(b) << 16; }
constexpr Rgb LiveColor = rgb(0, 0, 255);
constexpr Rgb FrameColor = rgb(255, 0, 0);

// Marker k of cell (x, y): k = x * 181 + y + 1, from 1 to 32761.
constexpr int markerIndex(int x, int y) { return x * Side + y + 1; }
constexpr bool inUniverse(int x, int y) { return x >= 0 && x <= Last && y >= 0 && y <= Last; }
constexpr bool onFrame(int x, int y) { return x == 0 || x == Last || y == 0 || y == Last; }

// The universe as bits: word i of column x holds rows 64 i to 64 i + 63, row y
// as bit y & 63. The words of one index lie side by side for all columns, so
// that the step handles four columns in one vector operation; columns 181 to
// 183 only pad the last vector and, like the bits above row 180, stay 0.
enum { Words = 3, PaddedSide = 184 };
struct alignas(32) Bits {
    std::uint64_t w[Words][PaddedSide] = {};
    bool test(int x, int y) const { return w[y >> 6][x] >> (y & 63) & 1; }
    void set(int x, int y, bool live)
    {
        std::uint64_t &word = w[y >> 6][x];
        const std::uint64_t bit = std::uint64_t(1) << (y & 63);
        word = live ? (word | bit) : (word & ~bit);
    }
    bool operator==(const Bits &) const = default;
};

// What the window does with the universe's markers.
class MarkerSink {
public:
    virtual ~MarkerSink() = default;
    // Creates marker k, hidden, at cell (x, y); called once per cell, in index order.
    virtual void createMarker(int k, int x, int y, Rgb color) = 0;
    virtual void setMarkerVisible(int k, bool visible) = 0;
    virtual void setMarkerColor(int k, Rgb color) = 0;
    // A sink that takes the changes of a generation a word at a time says so,
    // and is then told them by setMarkersVisible alone: the markers of column
    // x, rows 64 i to 64 i + 63, whose bits are set in `changed`, become
    // visible as their bits in `visible` say (bit r is row 64 i + r), the
    // words in marker order. Any other sink is told each changed marker by
    // setMarkerVisible, with the live-cell counter following cell by cell.
    virtual bool takesWords() const { return false; }
    // A sink that takes words may also catch up by itself: NextGeneration then
    // computes by the rule alone, as advance() does, and tells the sink only
    // that the markers have fallen behind, once until they are shown again.
    // The sink brings them up to date by the universe's showMarkers() when it
    // next needs them (before it paints), and is told the changes then.
    virtual bool catchesUp() const { return false; }
    virtual void markersFellBehind() {}
    virtual void setMarkersVisible(int x, int i, std::uint64_t changed, std::uint64_t visible)
    {
        for (; changed != 0; changed &= changed - 1) {
            const int row = __builtin_ctzll(changed);
            setMarkerVisible(markerIndex(x, i * 64 + row), visible >> row & 1);
        }
    }
    // The changes caught up by showMarkers(), in one call: each word of
    // `changed` that is not 0 is told to setMarkersVisible above, with its
    // word of `visible`, in marker order.
    virtual void setChangedMarkers(const Bits &changed, const Bits &visible)
    {
        for (int x = 0; x <= Last; ++x)
            for (int i = 0; i < Words; ++i)
                if (changed.w[i][x] != 0)
                    setMarkersVisible(x, i, changed.w[i][x], visible.w[i][x]);
    }
};

// The next generation of `cells` under the mode `orlo` (0 cyclic, 1 open),
// the same rule as NextGeneration with nothing reported: for work on a copy of
// the universe, on any thread. The cells are taken as a universe holds them:
// nothing in the padding, and a dead frame in the open universe.
void nextGeneration(const Bits &cells, int orlo, Bits &next);

// The model behind the main window. Grid is the current generation, NextGrid the
// next one while a step runs; outside a step they agree everywhere. In the open
// universe (Orlo 1) the frame cells are dead and their markers are shown red.
//
// The two counters are what the window shows as "Cellule" and "Iterazioni":
// the live-cell counter changes only by CountCells and NextGeneration, so after
// an edit it shows the old number until the next recount.
class Universe {
public:
    // Everything an undo brings back: the cells, the mode and both counters.
    // The colour never changes after start-up, and the stop flag belongs to
    // the run, so neither is part of it.
    struct State {
        Bits cells;  // Grid
        int orlo = 0;
        int liveCount = 0;
        std::int64_t generations = 0;  // a run of days passes 2^31
        bool operator==(const State &) const = default;
    };

    explicit Universe(MarkerSink &sink) : sink_(sink) {}

    void InitUniverse();
    void CopiaEspanso(bool flag, int x, int y);  // outside 0..180: ignored
    void SetBorderMode(int index);
    void ClearInterior();
    void toggleCell(int x, int y);  // the left press: frame cells of the open universe stay
    void CountCells();
    void NextGeneration();

    // The next generation by the rule alone, as NextGeneration computes it and
    // counts it, but with nothing told to the markers: they keep showing the
    // generation they showed until showMarkers(), which reports every marker
    // that changed since, as NextGeneration would have. Every other change to
    // the universe brings the markers up to date first.
    void advance();
    void showMarkers();
    bool markersBehind() const { return behind_; }

    // Called at the end of every generation, by NextGeneration and advance
    // alike, with the generation counter and the live-cell counter.
    using GenerationObserver = std::function<void(std::int64_t generations, int liveCount)>;
    void setGenerationObserver(GenerationObserver observer) { observer_ = std::move(observer); }

    State state() const { return {cells(), orlo_, liveCount_, generations_}; }
    // Makes the universe exactly as it was in the state, after InitUniverse.
    // Only the markers that change are reported: the cells that differ and, on
    // a change of mode, the frame markers' colour and any visibility that
    // changes with it, in marker order, colour before visibility.
    void restore(const State &state);

    bool Grid(int x, int y) const { return cells().test(x, y); }
    std::int16_t NextGrid(int x, int y) const { return (behind_ ? cells() : next_).test(x, y) ? -1 : 0; }
    int Orlo() const { return orlo_; }
    Rgb Color() const { return color_; }
    // What the picture shows of cell (x, y), a function of the cell and the
    // mode: its marker is shown when the cell is live or on the open frame,
    // and red on the open frame.
    bool markerShown(int x, int y) const { return cells().test(x, y) || (orlo_ != 0 && onFrame(x, y)); }
    Rgb markerColor(int x, int y) const { return orlo_ != 0 && onFrame(x, y) ? FrameColor : color_; }
    bool StopFlag() const { return stopFlag_; }
    void setStopFlag(bool stop) { stopFlag_ = stop; }

    int liveCount() const { return liveCount_; }
    std::int64_t generations() const { return generations_; }
    void setGenerations(std::int64_t generations) { generations_ = generations; }

private:
    void setCell(int x, int y, bool live);
    // The current generation: advance() computes into grid_ and next_ by turns.
    const Bits &cells() const { return inNext_ ? next_ : grid_; }
    int gridLive();
    void generationDone();

    MarkerSink &sink_;
    Bits grid_{};
    Bits next_{};
    Bits shown_{};         // what the markers show while they are behind
    bool behind_ = false;  // the markers show shown_, not the current generation
    bool inNext_ = false;  // the current generation is in next_
    int gridLive_ = -1;    // the live cells of the current generation, -1 when not known
    GenerationObserver observer_;
    int orlo_ = 0;
    Rgb color_ = LiveColor;
    bool stopFlag_ = false;
    int liveCount_ = 0;
    std::int64_t generations_ = 0;
};

}  // namespace universe
