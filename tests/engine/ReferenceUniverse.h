/*
 * Holds a 181 x 181 universe in plain arrays and reports its changes to a MarkerSink, which can be
 * the RecordingSink below. InitUniverse comes first, since it creates the markers that later calls
 * refer to; then the mode and the cells are set, CountCells takes the live count, and
 * NextGeneration steps the cells and that count. Between calls next_ holds -1 for a live cell and
 * 0 for a dead one, so grid_ and next_ must change together.
 */
#pragma once

#include "ReferenceRule.h"
#include "Universe.h"

#include <array>
#include <cstdint>
#include <vector>

// The universe written the plain way, one byte per cell, to check the engine
// against: every loop, every neighbour and every write in the obvious order.
class ReferenceUniverse {
public:
    // The sink is kept by reference and must outlive the universe.
    explicit ReferenceUniverse(universe::MarkerSink &sink) : sink_(sink) {}

    void InitUniverse()
    {
        color_ = universe::LiveColor;
        orlo_ = 0;
        // k runs through the same numbers as x * 181 + y + 1 in the other methods: (0, 0) is 1,
        // (1, 0) is 182 and (180, 180) is 32761.
        int k = 1;
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y) {
                sink_.createMarker(k, x, y, color_);
                grid_[x][y] = false;
                next_[x][y] = 0;
                ++k;
            }
    }

    void CopiaEspanso(bool flag, int x, int y)
    {
        if (x < 0 || x > 180 || y < 0 || y > 180)
            return;
        // With a frame the outermost cells must stay dead: NextGeneration does not update them but
        // still reads them as neighbours.
        if (orlo_ != 0 && (x == 0 || x == 180 || y == 0 || y == 180))
            return;
        grid_[x][y] = flag;
        // next_ is set too because NextGeneration writes it only for cells that change. A new live
        // cell left at 0 here would survive the rule and still be dropped by the final copy.
        next_[x][y] = flag ? -1 : 0;
        sink_.setMarkerVisible(x * 181 + y + 1, flag);
    }

    void toggleCell(int x, int y)
    {
        // The range is checked before the call because grid_ is read to work out the argument.
        if (x >= 0 && x <= 180 && y >= 0 && y <= 180)
            CopiaEspanso(!grid_[x][y], x, y);
    }

    // Either mode empties the outermost cells. Each corner lies in a column loop and in a row
    // loop, so its marker is reported twice.
    void SetBorderMode(int index)
    {
        orlo_ = index;
        const bool show = index != 0;
        const universe::Rgb color = show ? universe::FrameColor : color_;
        auto reset = [&](int x, int y) {
            sink_.setMarkerColor(x * 181 + y + 1, color);
            sink_.setMarkerVisible(x * 181 + y + 1, show);
            grid_[x][y] = false;
            next_[x][y] = 0;
        };
        for (int y = 0; y <= 180; ++y)
            reset(0, y);
        for (int y = 0; y <= 180; ++y)
            reset(180, y);
        for (int x = 0; x <= 180; ++x)
            reset(x, 0);
        for (int x = 0; x <= 180; ++x)
            reset(x, 180);
    }

    void ClearInterior()
    {
        // orlo_ serves as the margin: 0 clears 0 to 180, 1 clears 1 to 179 and leaves the frame
        // markers shown.
        for (int x = orlo_; x <= 180 - orlo_; ++x)
            for (int y = orlo_; y <= 180 - orlo_; ++y) {
                sink_.setMarkerVisible(x * 181 + y + 1, false);
                grid_[x][y] = false;
                next_[x][y] = 0;
            }
    }

    void CountCells()
    {
        int count = 0;
        for (int x = 0; x <= 180; ++x)
            for (int y = 0; y <= 180; ++y)
                if (grid_[x][y])
                    ++count;
        cellule_ = count;
    }

    // Births and deaths adjust cellule_ from its last value, so CountCells must run after the last
    // edit for the count, and the stop at 0, to be right.
    void NextGeneration()
    {
        for (int x = orlo_; x <= 180 - orlo_; ++x) {
            // Adding 180 steps back by one without going negative: x = 0 gives 180 on the left,
            // and x = 180 gives 0 on the right.
            const int xl = (x + 180) % 181, xr = (x + 1) % 181;
            for (int y = orlo_; y <= 180 - orlo_; ++y) {
                const int yu = (y + 180) % 181, yd = (y + 1) % 181;
                std::uint8_t n = 0;
                n += grid_[xl][yu];
                n += grid_[xl][y];
                n += grid_[xl][yd];
                n += grid_[x][yu];
                n += grid_[x][yd];
                n += grid_[xr][yu];
                n += grid_[xr][y];
                n += grid_[xr][yd];
                const bool livesOn = reference::livesOn(grid_[x][y], n);
                if (grid_[x][y] && !livesOn) {
                    next_[x][y] = 0;
                    sink_.setMarkerVisible(x * 181 + y + 1, false);
                    --cellule_;
                } else if (!grid_[x][y] && livesOn) {
                    next_[x][y] = -1;
                    sink_.setMarkerVisible(x * 181 + y + 1, true);
                    ++cellule_;
                }
            }
        }
        // grid_ is replaced only after the whole pass, so every neighbour count above saw the old
        // generation.
        for (int x = orlo_; x <= 180 - orlo_; ++x)
            for (int y = orlo_; y <= 180 - orlo_; ++y)
                grid_[x][y] = next_[x][y] == -1;
        ++iterazioni_;
        if (cellule_ == 0)
            stopFlag_ = true;
    }

    bool Grid(int x, int y) const { return grid_[x][y]; }
    std::int16_t NextGrid(int x, int y) const { return next_[x][y]; }
    int Orlo() const { return orlo_; }
    bool StopFlag() const { return stopFlag_; }
    void setStopFlag(bool stop) { stopFlag_ = stop; }
    int liveCount() const { return cellule_; }
    int generations() const { return iterazioni_; }

private:
    universe::MarkerSink &sink_;
    bool grid_[181][181] = {};
    std::int16_t next_[181][181] = {};
    int orlo_ = 0;
    universe::Rgb color_ = universe::LiveColor;
    bool stopFlag_ = false;
    int cellule_ = 0;
    int iterazioni_ = 0;
};

// A sink that keeps every call in order and the state of every marker.
class RecordingSink : public universe::MarkerSink {
public:
    struct Call {
        enum Kind { Create, Visible, Color } kind;
        int k;
        std::uint32_t value;  // visibility as 0/1, or the colour
        bool operator==(const Call &) const = default;
    };
    struct Marker {
        int x = -1, y = -1;
        bool visible = false;
        universe::Rgb color = 0;
    };

    // One extra element lets k be the index directly; at() throws for a k past the end.
    RecordingSink() : markers(universe::MarkerCount + 1) {}

    void createMarker(int k, int x, int y, universe::Rgb color) override
    {
        calls.push_back({Call::Create, k, color});
        markers.at(k) = {x, y, false, color};
    }
    void setMarkerVisible(int k, bool visible) override
    {
        calls.push_back({Call::Visible, k, visible});
        markers.at(k).visible = visible;
    }
    void setMarkerColor(int k, universe::Rgb color) override
    {
        calls.push_back({Call::Color, k, color});
        markers.at(k).color = color;
    }

    const Marker &marker(int x, int y) const { return markers[universe::markerIndex(x, y)]; }

    std::vector<Call> calls;
    std::vector<Marker> markers;  // index k; element 0 unused
};
