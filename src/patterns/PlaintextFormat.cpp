#include "PlaintextFormat.h"

#include "FormatText.h"

#include <algorithm>

namespace pattern {

void PlaintextFormat::put(unsigned char c)
{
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
    if (isBlank(c)) {
        blankSeen_ = true;
        return;
    }
    if (c != '.' && c != 'O' && c != '*') {
        staging_.fail(std::string("the cell '") + char(c) +
                      "' is neither '.' (dead) nor 'O' or '*' (live): not a pattern of this rule");
        return;
    }
    if (blankSeen_) {
        staging_.fail("a blank among the cells of a row (only '.' dead and 'O' or '*' live)");
        return;
    }
    const long long x = column_;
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

void PlaintextFormat::measure(unsigned char c)
{
    if (isBlank(c)) {
        blanks_ = saturatedAdd(blanks_, 1);
        return;
    }
    column_ = saturatedAdd(saturatedAdd(column_, blanks_), 1);
    blanks_ = 0;
}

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
    lineStarted_ = comment_ = blankSeen_ = false;
    column_ = blanks_ = 0;
}

void PlaintextFormat::finish()
{
    if (tooLargeLine_ != 0) {
        staging_.failAtLine(tooLargeLine_, "the pattern is " + std::to_string(width_) + " x " +
                                               std::to_string(rows_) + " cells, larger than the universe of " +
                                               staging_.universeSize());
        return;
    }
    const long long left = std::clamp(staging_.centre() - width_ / 2, 0LL, staging_.side() - width_);
    const long long top = std::clamp(staging_.centre() - rows_ / 2, 0LL, staging_.side() - rows_);
    for (long long x = 0; x < width_; ++x)
        for (long long y = 0; y < rows_; ++y)
            if (live_.test(std::size_t(x) * (MaxBound + 1) + std::size_t(y)))
                staging_.stage(int(left + x), int(top + y));
}

}  // namespace pattern
