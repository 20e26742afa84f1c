#include "Life106Format.h"

namespace pattern {

void Life106Format::put(unsigned char c)
{
    if (!lineStarted_) {
        lineStarted_ = true;
        lineIsHash_ = c == '#';
    }
    lineText_.add(char(c));
}

void Life106Format::endLine()
{
    const std::string_view line = trimmed(lineText_.text());
    const bool comment = line.size() >= 2 && (line[1] == 'D' || line[1] == 'C' || line[1] == 'd' || line[1] == 'c');
    if (lineText_.tooLong() && !(lineIsHash_ && comment)) {
        staging_.fail("the line is longer than " + std::to_string(int(LineLimit)) + " characters");
    } else if (!line.empty() && line.front() != '#') {
        long long x = 0;
        long long y = 0;
        if (takePair(line, x, y))
            cells_.add(x, y);
        else
            staging_.fail(quoted(line) + " is not a cell (two whole numbers \"x y\")");
    }
    lineStarted_ = lineIsHash_ = false;
    lineText_.clear();
}

}  // namespace pattern
