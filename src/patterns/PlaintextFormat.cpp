/*
 * Reads a picture of cells byte by byte and stages the live ones only at the end, because centring
 * needs the final width and height. put() gathers the current line in a bitset anchored at 0,0,
 * endLine() counts it as a row or a pending empty one, and finish() moves the picture to the
 * centre. Once a cell passes the universe, the rest is only counted.
 */
#include "PlaintextFormat.h"

#include "FormatText.h"

#include <algorithm>

namespace pattern {

void PlaintextFormat::put(unsigned char c)
{
    // Blanks are no cells, wherever they stand: pictures copied from an
    // indented block, or with a space between cells, read as they look.
    if (isBlank(c))
        return;
    if (!lineStarted_) {
        lineStarted_ = true;
        comment_ = c == '!';
    }
    if (comment_)
        return;
    if (tooLargeLine_ != 0) {
        measure(c);
        return;
    }
    if (c != '.' && c != 'O' && c != '*') {
        staging_.fail(std::string("the cell '") + char(c) +
                      "' is neither '.' (dead) nor 'O' or '*' (live): not a pattern of this rule");
        return;
    }
    const long long x = column_;
    // Pending empty lines count once another cell follows: after 2 rows and 1 empty line, this
    // cell has y = 3.
    const long long y = rows_ + emptyRows_;
    if (x >= staging_.side() || y >= staging_.side()) {
        tooLargeLine_ = staging_.line();
        measure(c);
        return;
    }
    if (c != '.')
        live_.set(std::size_t(x) * (MaxBound + 1) + std::size_t(y));
    ++column_;
}

void PlaintextFormat::measure(unsigned char) { column_ = saturatedAdd(column_, 1); }

void PlaintextFormat::endLine()
{
    if (!comment_) {
        if (column_ > 0) {
            rows_ = saturatedAdd(saturatedAdd(rows_, emptyRows_), 1);
            emptyRows_ = 0;
            width_ = std::max(width_, column_);
        } else if (rows_ > 0) {
            emptyRows_ = saturatedAdd(emptyRows_, 1);
        }
    }
    lineStarted_ = comment_ = false;
    column_ = 0;
}

void PlaintextFormat::finish()
{
    if (tooLargeLine_ != 0) {
        staging_.failTooLarge(tooLargeLine_, width_, rows_);
        return;
    }
    // Width 4 at centre 50 starts at 48. The return above ensures that the size fits, so the upper
    // bound of the clamp is not below 0.
    const long long left = std::clamp(staging_.centre() - width_ / 2, 0LL, staging_.side() - width_);
    const long long top = std::clamp(staging_.centre() - rows_ / 2, 0LL, staging_.side() - rows_);
    for (long long x = 0; x < width_; ++x)
        for (long long y = 0; y < rows_; ++y)
            if (live_.test(std::size_t(x) * (MaxBound + 1) + std::size_t(y)))
                staging_.stage(int(left + x), int(top + y));
}

}  // namespace pattern
