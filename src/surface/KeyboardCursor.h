#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <Qt>

class QPainter;

// The keyboard's way onto a grid of cells: the cell it is on, moved by the
// arrow keys (ten cells at a time with Shift) and held at the grid's edges,
// and the outline that shows it. Cell (x, y) covers `cellSize` pixels from
// (x * pitch.width, y * pitch.height) of the drawing area; cells may share
// their border pixels, as the zoom window's squares do.
class KeyboardCursor {
public:
    struct Grid {
        QSize cells;
        QSize pitch;
        QSize cellSize;
    };
    enum { ShiftStep = 10 };

    KeyboardCursor(const Grid &grid, QPoint start);

    QPoint cell() const { return cell_; }
    void moveTo(QPoint cell);
    void reset() { moveTo(start_); }

    // Moves for an arrow key, alone or with Shift; false, and no move, for any
    // other key or modifier, which the caller passes on.
    bool move(int key, Qt::KeyboardModifiers modifiers);

    // The middle of the cell, where a press stands for it.
    QPointF centre() const;
    // The pixels the outline covers: the cell grown by one pixel on each side,
    // so that the cell itself stays in view inside it.
    QRect outline() const;
    // Draws the outline, `origin` being where the drawing area starts: one
    // pixel wide, yellow and black by turns, so that half its pixels stand out
    // on any colour a cell can have (blue, red, the light background).
    void paint(QPainter &painter, QPoint origin) const;

private:
    Grid grid_;
    QPoint start_;
    QPoint cell_;
};

// Whether the last press the program received, anywhere, was a key rather than
// a mouse button. Focus that comes with a window (one opening, or the main
// window coming back) shows a cursor only to a keyboard user; a mouse user
// never sees one. Watching starts with the first call.
bool keyboardInUse();
