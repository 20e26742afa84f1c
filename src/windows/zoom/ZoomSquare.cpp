#include "ZoomSquare.h"

ZoomSquare::ZoomSquare(Painter &painter) : painter_(painter) {}

void ZoomSquare::setCell(int i, int j, bool live)
{
    ZoomGrid[i][j] = live;
    painter_.paintCell(i, j, live);
}

void ZoomSquare::fill(const std::function<bool(int i, int j)> &live)
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, live(i, j));
}

void ZoomSquare::toggle(int i, int j)
{
    if (i < 0 || i >= Side || j < 0 || j >= Side)
        return;
    setCell(i, j, !ZoomGrid[i][j]);
}

void ZoomSquare::clear()
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, false);
}

void ZoomSquare::copy()
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            CopyBuffer[i][j] = ZoomGrid[i][j] ? -1 : 0;
}

// The whole square, cell for cell: dead cells of the buffer overwrite live ones.
void ZoomSquare::paste()
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, CopyBuffer[i][j] != 0);
}

void ZoomSquare::invert()
{
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, !ZoomGrid[i][j]);
}

// The flips and the transposition work from a copy in CopyBuffer, which
// therefore holds the square as it was before them: "Incolla" undoes them.
void ZoomSquare::flipH()
{
    copy();
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, CopyBuffer[Last - i][j] != 0);
}

void ZoomSquare::flipV()
{
    copy();
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, CopyBuffer[i][Last - j] != 0);
}

void ZoomSquare::transpose()
{
    copy();
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j)
            setCell(i, j, CopyBuffer[j][i] != 0);
}

// A shift by one cell within the square: the line pushed over the edge is lost
// and the one coming in is dead. Each inner loop runs away from the edge the
// cells move towards, so it reads a cell before overwriting it.
void ZoomSquare::shift(Shift direction)
{
    switch (direction) {
    case Shift::Up:
        for (int i = 0; i <= Last; ++i) {
            for (int j = 0; j < Last; ++j)
                setCell(i, j, ZoomGrid[i][j + 1]);
            setCell(i, Last, false);
        }
        break;
    case Shift::Down:
        for (int i = 0; i <= Last; ++i) {
            for (int j = Last; j >= 1; --j)
                setCell(i, j, ZoomGrid[i][j - 1]);
            setCell(i, 0, false);
        }
        break;
    case Shift::Left:
        for (int j = 0; j <= Last; ++j) {
            for (int i = 0; i < Last; ++i)
                setCell(i, j, ZoomGrid[i + 1][j]);
            setCell(Last, j, false);
        }
        break;
    case Shift::Right:
        for (int j = 0; j <= Last; ++j) {
            for (int i = Last; i >= 1; --i)
                setCell(i, j, ZoomGrid[i - 1][j]);
            setCell(0, j, false);
        }
        break;
    }
}
