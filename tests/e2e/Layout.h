#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The program's layout as layout.table gives it, in pixels of a window's client
// area at scale 1. A name the table lacks, or one with the wrong count of
// numbers, stops the test with a message naming it.
namespace layout {

int number(const char *name);
QPoint point(const char *name);
QSize size(const char *name);
QRect rect(const char *name);

// The picture of universe cell (x, y) on the main window; the last column and
// row are cut by the picture's edge.
QRect cell(int x, int y);
// The middle of the cell's picture, where a click on it lands.
QPoint cellCentre(int x, int y);
// Zoom square (i, j) with its border lines, which it shares with its neighbours.
QRect square(int i, int j);
QPoint squareCentre(int i, int j);

}  // namespace layout
