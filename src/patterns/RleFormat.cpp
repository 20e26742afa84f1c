#include "RleFormat.h"

#include <algorithm>

namespace pattern {

namespace {

// "key =" at the front of s, blanks around both skipped.
bool takeKey(std::string_view &s, std::string_view key)
{
    skipBlanks(s);
    if (!startsWithNoCase(s, key))
        return false;
    s.remove_prefix(key.size());
    skipBlanks(s);
    if (s.empty() || s.front() != '=')
        return false;
    s.remove_prefix(1);
    skipBlanks(s);
    return true;
}

// Digits for a generation: a run of days passes 2^31, so the count is not
// cut at the saturation of cell counts; one beyond 18 digits is refused.
bool takeGeneration(std::string_view &s, long long &value)
{
    if (s.empty() || s.size() > 18)
        return false;
    value = 0;
    for (; !s.empty() && isDigit(s.front()); s.remove_prefix(1))
        value = value * 10 + (s.front() - '0');
    return s.empty();
}

bool takeChar(std::string_view &s, char c)
{
    skipBlanks(s);
    if (s.empty() || s.front() != c)
        return false;
    s.remove_prefix(1);
    return true;
}

std::string sizeText(long long width, long long height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " cells";
}

}  // namespace

void RleFormat::put(unsigned char c)
{
    if (part_ == Part::Runs) {
        runByte(c);
        return;
    }
    if (!lineStarted_) {
        if (isBlank(c))
            return;
        lineStarted_ = true;
        lineIsHash_ = c == '#';
    }
    lineText_.add(char(c));
}

namespace {

// What a byte does among the runs: the loop below takes digits, b and $
// without a branch, o with one, and hands the rest to runByte().
enum RunByte : unsigned char { Digit, Dead, RowEnd, Live, Other };

struct RunBytes {
    RunByte of[256];
    constexpr RunBytes() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = c >= '0' && c <= '9' ? Digit : c == 'b' ? Dead : c == '$' ? RowEnd : c == 'o' ? Live : Other;
    }
};
constexpr RunBytes runBytes;

}  // namespace

void RleFormat::putText(const unsigned char *text, std::size_t size)
{
    const unsigned char *p = text;
    const unsigned char *const end = text + size;
    const long long line = staging_.line();  // no line break among these bytes
    while (p != end && part_ == Part::Runs && !staging_.failed()) {
        // Runs on local copies, a count and its letter at a time; any other
        // byte, and a live run that leaves the box, go to runByte().
        long long x = x_;
        long long y = y_;
        bool counting = counting_;
        long long count = count_;
        while (p != end) {
            if (isDigit(*p)) {
                if (!counting)
                    countLine_ = line;
                counting = true;
                do
                    count = saturatedDigit(count, *p++);
                while (p != end && isDigit(*p));
                if (p == end)
                    break;
            }
            const RunByte kind = runBytes.of[*p];
            const long long n = counting ? count : 1;
            if (kind == Live) {
                if (y >= height_ || x + n > width_)
                    break;
                for (long long i = 0; i < n; ++i)
                    staging_.stage(int(left_ + x + i), int(top_ + y));
                x += n;
            } else if (kind == Other) {
                break;
            } else {
                const long long ahead = saturatedAdd(x, n);
                const long long down = saturatedAdd(y, n);
                x = kind == Dead ? ahead : 0;
                y = kind == Dead ? y : down;
            }
            counting = false;
            count = 0;
            ++p;
        }
        x_ = x;
        y_ = y;
        counting_ = counting;
        count_ = count;
        if (p != end)
            runByte(*p++);
    }
    for (; p != end && part_ == Part::Preamble && !staging_.failed(); ++p)
        put(*p);
}

void RleFormat::endLine()
{
    if (part_ != Part::Preamble || !lineStarted_)
        return;  // line breaks between runs, blank lines before the header
    if (lineText_.tooLong() && !lineIsHash_)
        staging_.fail("the line is longer than " + std::to_string(int(LineLimit)) + " characters");
    else
        preambleLine(trimmed(lineText_.text()));
    lastLine_ = staging_.line();
    lineStarted_ = lineIsHash_ = false;
    lineText_.clear();
}

void RleFormat::finish()
{
    if (part_ == Part::Preamble)
        staging_.failAtLine(std::max(lastLine_, 1LL), staging_.whole() + " ends before the header \"x = W, y = H\"");
    else if (part_ == Part::Runs && counting_)
        staging_.failAtLine(countLine_, "the count " + std::to_string(count_) + " is not followed by b, o or $");
}

void RleFormat::preambleLine(std::string_view line)
{
    if (!lineIsHash_)
        takeHeader(line);
    else if (startsWithNoCase(line, "#CXRLE"))
        takePosition(line);
    // "#N", "#C", "#O" and the rest name and describe the pattern.
}

void RleFormat::takePosition(std::string_view line)
{
    // "Gen=N" says which generation the cells are; other fields say nothing
    // about them, and a generation that is no whole number is passed over.
    for (std::string_view rest = trimmed(line.substr(6)); !rest.empty();) {
        const auto blank = std::min(rest.find(' '), rest.find('\t'));
        std::string_view field = rest.substr(0, blank);
        rest = trimmed(rest.substr(std::min(blank, rest.size())));
        if (startsWithNoCase(field, "Gen=")) {
            field.remove_prefix(4);
            long long generation = 0;
            if (takeGeneration(field, generation) && field.empty())
                staging_.setGeneration(generation);
            continue;
        }
        if (!startsWithNoCase(field, "Pos="))
            continue;
        field.remove_prefix(4);
        long long x = 0;
        long long y = 0;
        if (!takeInteger(field, x) || !takeChar(field, ',') || !takeInteger(field, y) || !field.empty()) {
            staging_.fail(quoted(line) + " does not give the position as \"Pos=X,Y\", two whole numbers");
            return;
        }
        hasPosition_ = true;
        positionLine_ = staging_.line();
        positionX_ = x;
        positionY_ = y;
    }
}

void RleFormat::takeHeader(std::string_view line)
{
    std::string_view rest = line;
    long long width = 0;
    long long height = 0;
    if (!takeKey(rest, "x") || !takeCount(rest, width) || !takeChar(rest, ',') || !takeKey(rest, "y") ||
        !takeCount(rest, height)) {
        // A script's comment lines look like the '#' lines of RLE.
        if (const char *format = foreignFormatOf(line)) {
            staging_.failForeign(staging_.line(), format);
            return;
        }
        staging_.fail(quoted(line) + " is not the header \"x = W, y = H\" that comes before the cells");
        return;
    }
    if (!trimmed(rest).empty()) {
        if (!takeChar(rest, ',') || !takeKey(rest, "rule")) {
            staging_.fail(quoted(line) + " is not the header \"x = W, y = H\" that comes before the cells");
            return;
        }
        const std::string_view rule = trimmed(rest);
        char grid = 0;
        if (!conwaysRule(rule, &grid)) {
            staging_.fail(otherRule(rule));
            return;
        }
        staging_.setGrid(grid == 't' ? Grid::Torus : grid == 'p' ? Grid::Plane : Grid::Unknown);
    }
    const long long side = staging_.side();
    if (width > side || height > side) {
        staging_.failTooLarge(staging_.line(), width, height);
        return;
    }
    width_ = width;
    height_ = height;
    const long long atX = staging_.centre() + positionX_;
    const long long atY = staging_.centre() + positionY_;
    if (hasPosition_) {
        // Moving the pattern elsewhere would hide that it does not lie where its file says.
        if (atX < 0 || atY < 0 || atX + width > side || atY + height > side) {
            staging_.failAtLine(positionLine_, "the position " + std::to_string(positionX_) + "," +
                                                   std::to_string(positionY_) + " puts the " + sizeText(width, height) +
                                                   " outside the universe, which reaches from " +
                                                   std::to_string(-staging_.centre()) + " to " +
                                                   std::to_string(staging_.bound() - staging_.centre()) +
                                                   " around the centre");
            return;
        }
        left_ = atX;
        top_ = atY;
    } else {
        left_ = std::clamp(staging_.centre() - width / 2, 0LL, side - width);
        top_ = std::clamp(staging_.centre() - height / 2, 0LL, side - height);
    }
    part_ = Part::Runs;
}

void RleFormat::runByte(unsigned char c)
{
    if (isBlank(c))
        return;
    if (isDigit(c)) {
        if (!counting_)
            countLine_ = staging_.line();
        counting_ = true;
        count_ = saturatedDigit(count_, c);
        return;
    }
    const long long count = counting_ ? count_ : 1;
    if (c == 'b' || c == 'o' || c == '$' || c == '!') {
        if (c == '!' && counting_) {
            staging_.fail("the count " + std::to_string(count_) + " is not followed by b, o or $");
            return;
        }
        counting_ = false;
        count_ = 0;
    }
    switch (c) {
    case 'b':
        x_ = saturatedAdd(x_, count);
        break;
    case 'o':
        liveRun(count);
        break;
    case '$':
        y_ = saturatedAdd(y_, count);
        x_ = 0;
        break;
    case '!':
        part_ = Part::Done;
        break;
    default:
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.')
            staging_.fail(std::string("the cell '") + char(c) +
                          "' is neither b (dead) nor o (live): not a pattern of this rule");
        else
            staging_.fail(std::string("'") + char(c) + "' is not part of a run (a count, then b, o or $; ! at the end)");
        break;
    }
}

void RleFormat::liveRun(long long count)
{
    // Dead cells and row ends past the box change nothing; a live one would
    // land outside the place the header made for the pattern.
    if (y_ >= height_ || x_ + count > width_) {
        const long long column = y_ >= height_ ? x_ : std::max(x_, width_);
        staging_.fail("a live cell at row " + std::to_string(y_ + 1) + ", column " + std::to_string(column + 1) +
                      " lies outside the " + sizeText(width_, height_) + " the header gives");
        return;
    }
    for (long long i = 0; i < count; ++i)
        staging_.stage(int(left_ + x_ + i), int(top_ + y_));
    x_ += count;
}

}  // namespace pattern
