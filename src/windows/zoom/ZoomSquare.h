#pragma once

#include <cstdint>
#include <functional>

// The zoom editor's square with no window: ZoomGrid, the 25 x 25 cells being
// edited, and CopyBuffer, the square that "Copia" stores and "Incolla" puts
// back. Cells are (i, j), i the column and j the row, 0 to 24.
//
// Every write of a cell is reported to the Painter right after it is made, so
// the window repaints that square from the cell's new value, square by square
// in the order the tools write them.
class ZoomSquare {
public:
    enum { Side = 25, Last = Side - 1 };

    // The four arrows, in the order of their pictures: 0 up, 1 down, 2 left, 3 right.
    enum class Shift { Up = 0, Down = 1, Left = 2, Right = 3 };

    class Painter {
    public:
        virtual ~Painter() = default;
        virtual void paintCell(int i, int j, bool live) = 0;
    };

    // Both grids start dead; nothing is reported until the first write.
    explicit ZoomSquare(Painter &painter);

    // The opening: every cell takes live(i, j). The buffer is kept.
    void fill(const std::function<bool(int i, int j)> &live);
    // A press on a square; a press outside the 25 x 25 cells does nothing.
    void toggle(int i, int j);

    void clear();
    void copy();  // writes no cell, so nothing is reported
    void paste();
    void invert();
    void flipH();      // mirror left-right
    void flipV();      // mirror top-bottom
    void transpose();  // mirror about the diagonal (0, 0) to (24, 24)
    void shift(Shift direction);

    bool cell(int i, int j) const { return ZoomGrid[i][j]; }
    std::int16_t buffer(int i, int j) const { return CopyBuffer[i][j]; }

private:
    void setCell(int i, int j, bool live);

    Painter &painter_;
    bool ZoomGrid[Side][Side] = {};
    std::int16_t CopyBuffer[Side][Side] = {};  // -1 live, 0 dead; kept for the whole run
};
