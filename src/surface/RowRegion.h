#pragma once

#include <QRect>
#include <QRegion>
#include <vector>

// Rectangles that lie in rows, as the squares of a grid do, made into a region
// in one pass, in the form QRegion::setRects takes: rows of rectangles of one
// height, sorted, touching ones joined, and a row joined to the one above when
// their rectangles line up. Qt's own unions of a thousand rectangles cost far
// more.
class RowRegion {
public:
    // The region of `rects`, which lie in the rows 0 to rows - 1; false when
    // they overlap, or rectangles of one row differ in height, or rows overlap.
    bool build(const std::vector<QRect> &rects, int rows, QRegion &region);

private:
    bool sortIntoRows(const std::vector<QRect> &rects, int rows);

    // Room kept from one region to the next.
    std::vector<int> rowStart_, next_;
    std::vector<QRect> sorted_, bands_;
};
