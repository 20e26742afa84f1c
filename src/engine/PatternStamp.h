#pragma once

#include "Universe.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

// Building with patterns on the universe's cells, with no window: a pattern
// cut to its box (a stamp) that can be flipped and turned, placed in one of
// three modes, and the edits of a rectangle of cells (clear, clear around,
// flip, turn, random fill). Each edit returns the new cells and leaves the
// old ones as they were, so the window can keep them for undo first.
//
// Where cells land beyond an edge, the cyclic universe wraps them to the other
// side; the open one drops them, and the cells of its frame stay dead.

namespace universe {

struct CellPoint {
    int x;
    int y;
    friend bool operator==(const CellPoint &, const CellPoint &) = default;
};

// Cells left..left + width - 1 by top..top + height - 1. On the cyclic
// universe a rectangle may wrap: its right or bottom side beyond the last
// cell goes on from the first, so (179, 90, 3, 3) holds the columns 179,
// 180 and 0. On the open universe it lies inside.
struct CellRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width - 1; }
    int bottom() const { return top + height - 1; }
    bool wraps() const { return right() > Last || bottom() > Last; }
    // For a cell of the universe, wrapping or not.
    bool contains(int x, int y) const
    {
        return ((x - left) % Side + Side) % Side < width && ((y - top) % Side + Side) % Side < height;
    }
    // The rectangle whose opposite corners are the two cells.
    static CellRect spanning(CellPoint a, CellPoint b);
    friend bool operator==(const CellRect &, const CellRect &) = default;
};
// The rectangle as the universe of the given mode holds it: the cyclic one
// wraps it, its corner inside; the open one keeps the part inside.
CellRect heldBy(const CellRect &rect, Mode mode);

// A pattern as its box and the live cells in it, (0, 0) being the box's top-left.
class Stamp {
public:
    Stamp() = default;
    Stamp(int width, int height, std::vector<CellPoint> live);
    // The box of the cells given, anywhere: they move so that it starts at (0, 0).
    static Stamp fromCells(const std::vector<CellPoint> &cells);
    // The cells of a rectangle of the universe, its whole size the box.
    static Stamp cut(const Bits &cells, Mode mode, const CellRect &rect);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return live_.empty(); }
    // By row, then column.
    const std::vector<CellPoint> &live() const { return live_; }

    void flipLeftRight();
    void flipTopBottom();
    // A quarter turn: the cell (i, j) goes to (height - 1 - j, i) clockwise,
    // to (j, width - 1 - i) anticlockwise, and the box turns with it.
    void turnClockwise();
    void turnAnticlockwise();

    friend bool operator==(const Stamp &, const Stamp &) = default;

private:
    void sortCells();

    int width_ = 0;
    int height_ = 0;
    std::vector<CellPoint> live_;
};

// How a placed stamp meets the cells under it: Or sets its live cells, Copy
// makes its whole box exactly the stamp (dead cells too), Xor toggles its
// live cells.
enum class PasteMode { Or, Copy, Xor };
PasteMode nextMode(PasteMode mode);  // Or, Copy, Xor, Or again
std::string_view modeName(PasteMode mode);  // "or", "copy", "xor"

// The cell (x, y) lands on in the universe of the given mode; none when it
// falls on the open universe's frame or beyond it.
std::optional<CellPoint> landing(int x, int y, Mode mode);

// The cells with the stamp placed, its top-left on (left, top).
Bits placed(const Bits &cells, Mode mode, const Stamp &stamp, int left, int top, PasteMode paste);

// Edits of a rectangle inside the universe.
enum class Turn { FlipLeftRight, FlipTopBottom, Clockwise, Anticlockwise };
Bits cleared(const Bits &cells, Mode mode, const CellRect &rect);
Bits clearedAround(const Bits &cells, Mode mode, const CellRect &rect);

// The cells of a rectangle taken up to be flipped and turned in place, the
// cells they were taken from kept: each turn puts them down again on those,
// with the rectangle cleared, so that the turned rectangle replaces what lies
// under it, what the turn uncovers is clear, and a turn and its opposite give
// the universe back, however many turns lie between. A turn is about the
// rectangle's centre.
class TurningCells {
public:
    TurningCells(const Bits &cells, Mode mode, const CellRect &rect);
    void turn(Turn turn);
    // The universe with the cells turned so far.
    Bits cells() const;
    // Where they lie: on the cyclic universe the whole rectangle, wrapping
    // where it crosses an edge; on the open one the part inside it.
    CellRect rect() const;
    Mode mode() const { return mode_; }

private:
    Bits under_;  // the cells they were taken from, the rectangle cleared
    Mode mode_;
    Stamp stamp_;
    CellRect at_;  // the turned rectangle, as far as it reaches
};
// One turn of the cells of `rect`, which becomes the turned rectangle.
Bits turned(const Bits &cells, Mode mode, CellRect &rect, Turn turn);
// Every cell of the rectangle live or dead at random, live with a chance of
// one half, one bit of `random` per cell.
Bits filledAtRandom(const Bits &cells, Mode mode, const CellRect &rect, std::mt19937_64 &random);
// The smallest rectangle that holds every live cell, one that wraps on the
// cyclic universe where that is smaller; none when all are dead.
std::optional<CellRect> liveBox(const Bits &cells, Mode mode);

}  // namespace universe
