#include "RowRegion.h"

#include <algorithm>

namespace {

bool higherOrLefter(const QRect &a, const QRect &b)
{
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
}

}  // namespace

// Sorted by rows, then from left to right: a count of each row's rectangles
// for many, a plain sort for a few, which would otherwise pay for every row.
bool RowRegion::sortIntoRows(const std::vector<QRect> &rects, int rows)
{
    for (const QRect &r : rects)
        if (r.top() < 0 || r.top() >= rows)
            return false;
    sorted_.assign(rects.begin(), rects.end());
    if (rects.size() < std::size_t(rows) / 4) {
        std::sort(sorted_.begin(), sorted_.end(), higherOrLefter);
        return true;
    }
    rowStart_.assign(std::size_t(rows) + 1, 0);
    for (const QRect &r : rects)
        ++rowStart_[std::size_t(r.top()) + 1];
    for (int y = 0; y < rows; ++y)
        rowStart_[std::size_t(y) + 1] += rowStart_[std::size_t(y)];
    next_.assign(rowStart_.begin(), rowStart_.end() - 1);
    for (const QRect &r : rects)
        sorted_[std::size_t(next_[std::size_t(r.top())]++)] = r;
    // A surface's squares come column by column, so a row is in order already.
    if (!std::is_sorted(sorted_.begin(), sorted_.end(), higherOrLefter))
        std::sort(sorted_.begin(), sorted_.end(), higherOrLefter);
    return true;
}

bool RowRegion::build(const std::vector<QRect> &rects, int rows, QRegion &region)
{
    if (!sortIntoRows(rects, rows))
        return false;
    bands_.clear();
    std::size_t band = 0;  // where the last band starts in `bands_`
    int previousBottom = -1;
    for (auto first = sorted_.begin(); first != sorted_.end();) {
        const int y = first->top();
        auto last = first;
        while (last != sorted_.end() && last->top() == y)
            ++last;
        const int height = first->height();
        if (y <= previousBottom)
            return false;
        const std::size_t start = bands_.size();
        for (auto r = first; r != last; ++r) {
            if (r->height() != height)
                return false;
            if (bands_.size() > start) {
                QRect &left = bands_.back();
                if (r->left() <= left.right())
                    return false;
                if (r->left() == left.right() + 1) {
                    left.setRight(r->right());
                    continue;
                }
            }
            bands_.push_back(*r);
        }
        // A band right below one with the same rectangles makes it taller.
        const bool lineUp = y == previousBottom + 1 && bands_.size() - start == start - band &&
                            std::equal(bands_.begin() + std::ptrdiff_t(start), bands_.end(),
                                       bands_.begin() + std::ptrdiff_t(band), [](const QRect &a, const QRect &b) {
                                           return a.left() == b.left() && a.right() == b.right();
                                       });
        if (lineUp) {
            bands_.resize(start);
            for (auto r = bands_.begin() + std::ptrdiff_t(band); r != bands_.end(); ++r)
                r->setBottom(y + height - 1);
        } else {
            band = start;
        }
        previousBottom = y + height - 1;
        first = last;
    }
    region = QRegion();
    region.setRects(bands_.data(), int(bands_.size()));
    return true;
}
