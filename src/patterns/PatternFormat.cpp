#include "PatternFormat.h"

#include <algorithm>
#include <cstdio>

namespace pattern {

namespace {

enum {
    Int16Min = -32768,
    Int16Max = 32767,
    SnippetLength = 24,   // how much of a bad field a message quotes
    LineLimit = 256,      // the longest '#' or "x y" line kept for parsing
};

// Far enough beyond 16 bits that no rounding brings a number back into range.
constexpr long long Saturation = 1000000000;

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Text files hold printable ASCII, tabs and line breaks; anything else below
// 0x80 only turns up in binary files. Bytes from 0x80 up are judged by where
// they stand (free text is allowed in comment lines).
bool isControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string quoted(std::string_view s)
{
    std::string out = "\"";
    out += s.substr(0, SnippetLength);
    if (s.size() > SnippetLength)
        out += "...";
    out += '"';
    return out;
}

// A whole number with an optional sign at the front of s, blanks before it
// skipped; it saturates rather than overflow. Leaves s after the number.
bool takeInteger(std::string_view &s, long long &value)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long v = 0;
    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') {
        v = std::min(v * 10 + (s[digits] - '0'), Saturation);
        ++digits;
    }
    if (digits == 0)
        return false;
    s.remove_prefix(digits);
    value = negative ? -v : v;
    return true;
}

// Two whole numbers separated by blanks, and nothing after them.
bool takePair(std::string_view s, long long &x, long long &y)
{
    if (!takeInteger(s, x) || s.empty() || !isBlank(s.front()) || !takeInteger(s, y))
        return false;
    return trimmed(s).empty();
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

Reader::Reader(int bound) : bound_(std::clamp(bound, 0, int(MaxBound))), centre_(bound_ / 2) {}

bool Reader::feed(const char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size && !failed() && !finished_; ++i)
        put(static_cast<unsigned char>(data[i]));
    return !failed();
}

bool Reader::finish()
{
    if (failed() || finished_)
        return !failed();
    switch (format_) {
    case Format::Unknown:
        if (!lineText_.empty())
            headerLineEnd();
        break;
    case Format::Own:
        ownLineEnd();
        if (!failed() && havePendingX_)
            failAtLine(pendingLine_, "an odd number of fields: the last number has no partner");
        break;
    case Format::Life105:
    case Format::Life106:
        oldLineEnd();
        break;
    }
    finished_ = true;
    return !failed();
}

std::vector<Cell> Reader::cells() const
{
    std::vector<Cell> out;
    if (failed())
        return out;  // a refused file hands out nothing, not the cells before its fault
    for (int x = 0; x <= bound_; ++x)
        for (int y = 0; y <= bound_; ++y)
            if (staged(x, y))
                out.push_back({x, y});
    return out;
}

bool Reader::staged(int x, int y) const
{
    if (x < 0 || x > bound_ || y < 0 || y > bound_)
        return false;
    return cells_.test(std::size_t(x) * (MaxBound + 1) + std::size_t(y));
}

void Reader::stage(int x, int y)
{
    if (x < 0 || x > bound_ || y < 0 || y > bound_)
        return;  // every caller has checked; this keeps the set safe regardless
    cells_.set(std::size_t(x) * (MaxBound + 1) + std::size_t(y));
}

void Reader::fail(const std::string &what) { failAtLine(line_, what); }

void Reader::failAtLine(int line, const std::string &what)
{
    if (!failed())
        error_ = "line " + std::to_string(line) + ": " + what;
}

void Reader::put(unsigned char c)
{
    const bool inComment = (format_ == Format::Life105 || format_ == Format::Life106) && lineIsHash_;
    if (isControl(c) || (c >= 0x80 && !inComment)) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", unsigned(c));
        fail(std::string("binary content (byte ") + byte + "), not a text pattern file");
        return;
    }
    if (c == '\n' && afterCr_) {  // the second half of CR LF
        afterCr_ = false;
        return;
    }
    afterCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
        lineBreak();
        return;
    }
    switch (format_) {
    case Format::Unknown:
        detect(c);
        break;
    case Format::Own:
        ownByte(c);
        break;
    case Format::Life105:
    case Format::Life106:
        oldByte(c);
        break;
    }
}

void Reader::lineBreak()
{
    switch (format_) {
    case Format::Unknown:
        if (lineText_.empty())
            format_ = Format::Own;  // a blank first line: only the own format allows it
        else
            headerLineEnd();
        if (format_ == Format::Own)
            ownLineEnd();
        break;
    case Format::Own:
        ownLineEnd();
        break;
    case Format::Life105:
    case Format::Life106:
        oldLineEnd();
        break;
    }
    ++line_;
}

// --- The first line ---------------------------------------------------------

void Reader::detect(unsigned char c)
{
    if (lineText_.empty() && c != '#') {
        format_ = Format::Own;
        ownByte(c);
        return;
    }
    if (lineText_.size() < LineLimit)
        lineText_ += char(c);
}

void Reader::headerLineEnd()
{
    const std::string_view header = trimmed(lineText_);
    if (equalsNoCase(header, "#Life 1.05"))
        format_ = Format::Life105;
    else if (equalsNoCase(header, "#Life 1.06"))
        format_ = Format::Life106;
    else
        fail("unknown format " + quoted(header) +
             "; readable are records \"x,y\" and files beginning \"#Life 1.05\" or \"#Life 1.06\"");
    lineText_.clear();
}

// --- The program's own format -------------------------------------------------

void Reader::ownByte(unsigned char c)
{
    if (c == ',') {
        ownFieldEnd(true);
        return;
    }
    if (isBlank(c)) {
        if (field_ == FieldState::Start)
            return;  // blanks before a number
        if (field_ == FieldState::Number)
            field_ = FieldState::After;
        if (fieldText_.size() <= SnippetLength)
            fieldText_ += char(c);
        return;
    }
    if (fieldText_.size() <= SnippetLength)
        fieldText_ += char(c);
    if (field_ == FieldState::Start)
        field_ = FieldState::Number;
    else if (field_ == FieldState::After)
        field_ = FieldState::Bad;  // a blank inside the field, as in "5 7"
    if (field_ == FieldState::Bad)
        return;

    if (c == '+' || c == '-') {
        if (signSeen_ || pointSeen_ || digits_ > 0)
            field_ = FieldState::Bad;
        signSeen_ = true;
        negative_ = c == '-';
    } else if (c == '.') {
        if (pointSeen_)
            field_ = FieldState::Bad;
        pointSeen_ = true;
    } else if (c >= '0' && c <= '9') {
        const int d = c - '0';
        if (!pointSeen_)
            whole_ = std::min(whole_ * 10 + d, Saturation);
        else if (firstFraction_ < 0)
            firstFraction_ = d;
        else if (d != 0)
            restFraction_ = true;
        ++digits_;
    } else {
        field_ = FieldState::Bad;
    }
}

void Reader::ownFieldEnd(bool byComma)
{
    const FieldState state = field_;
    const std::string text(trimmed(fieldText_));
    const bool afterComma = fieldAfterComma_;

    field_ = FieldState::Start;
    fieldAfterComma_ = byComma;
    fieldText_.clear();
    const bool negative = negative_;
    const bool hasDigits = digits_ > 0;
    long long value = whole_;
    // To the nearest whole number, a half to the even neighbour.
    if (firstFraction_ > 5 || (firstFraction_ == 5 && (restFraction_ || (value & 1))))
        ++value;
    negative_ = signSeen_ = pointSeen_ = restFraction_ = false;
    digits_ = 0;
    whole_ = 0;
    firstFraction_ = -1;

    if (state == FieldState::Start) {
        if (byComma || afterComma)
            fail("a field is empty");
        return;  // a blank line
    }
    if (state == FieldState::Bad || !hasDigits) {
        fail(quoted(text) + " is not a number");
        return;
    }
    if (negative)
        value = -value;
    if (value < Int16Min || value > Int16Max) {
        fail(text + " is outside the 16-bit range (-32768 to 32767)");
        return;
    }
    if (value < 0) {
        fail(text + " is below 0");
        return;
    }
    if (value > bound_) {
        fail(text + " is above " + std::to_string(bound_));
        return;
    }
    if (!havePendingX_) {
        havePendingX_ = true;
        pendingX_ = int(value);
        pendingLine_ = line_;
    } else {
        havePendingX_ = false;
        stage(pendingX_, int(value));
    }
}

void Reader::ownLineEnd() { ownFieldEnd(false); }

// --- Life 1.05 and 1.06 -----------------------------------------------------

void Reader::oldByte(unsigned char c)
{
    if (!lineStarted_) {
        if (isBlank(c) && format_ == Format::Life105)
            return;  // blanks before a row or a '#' line
        lineStarted_ = true;
        lineIsHash_ = c == '#';
        rowLine_ = format_ == Format::Life105 && !lineIsHash_;
        if (rowLine_ && !blockOpen_) {
            fail("a row of cells comes before the first \"#P\" line");
            return;
        }
    }
    if (!rowLine_) {
        if (lineText_.size() < LineLimit)
            lineText_ += char(c);
        else
            lineTooLong_ = true;
        return;
    }
    if (isBlank(c)) {
        rowTrailing_ = true;
        return;
    }
    if ((c != '.' && c != '*') || rowTrailing_) {
        fail(std::string("'") + char(c) + "' in a row of cells (only '.' dead and '*' live)");
        return;
    }
    if (c == '*')
        stageRelative(blockX_ + rowX_, blockY_, line_);
    ++rowX_;
}

void Reader::oldLineEnd()
{
    if (rowLine_) {
        ++blockY_;  // the next row of the block
    } else if (lineStarted_) {
        const std::string_view line = trimmed(lineText_);
        const bool comment = line.size() >= 2 && (line[1] == 'D' || line[1] == 'C' || line[1] == 'd' || line[1] == 'c');
        if (lineTooLong_ && !(lineIsHash_ && comment))
            fail("the line is longer than " + std::to_string(int(LineLimit)) + " characters");
        else if (format_ == Format::Life105)
            life105Line(line);
        else
            life106Line(line);
    }
    lineStarted_ = rowLine_ = rowTrailing_ = lineIsHash_ = lineTooLong_ = false;
    rowX_ = 0;
    lineText_.clear();
}

void Reader::life105Line(std::string_view line)
{
    // Only '#' lines arrive here; rows are taken byte by byte.
    const char key = line.size() >= 2 ? line[1] : ' ';
    std::string_view rest = trimmed(line.substr(std::min<std::size_t>(2, line.size())));
    if (key == 'R' || key == 'r') {
        if (!(rest == "23/3" || equalsNoCase(rest, "S23/B3") || equalsNoCase(rest, "B3/S23")))
            fail("the rule " + quoted(rest) + " is not the usual one (23/3), the only rule this program runs");
    } else if (key == 'P' || key == 'p') {
        long long x = 0;
        long long y = 0;
        if (!rest.empty()) {
            if (!takePair(rest, x, y)) {
                fail(quoted(line) + " does not give the block's corner as two whole numbers");
                return;
            }
        }
        blockOpen_ = true;
        blockX_ = x;
        blockY_ = y;
    }
    // "#D" and "#C" describe the pattern, "#N" names the usual rule; other
    // '#' lines carry nothing the universe can hold.
}

void Reader::life106Line(std::string_view line)
{
    if (line.empty() || line.front() == '#')
        return;
    long long x = 0;
    long long y = 0;
    if (!takePair(line, x, y)) {
        fail(quoted(line) + " is not a cell (two whole numbers \"x y\")");
        return;
    }
    stageRelative(x, y, line_);
}

void Reader::stageRelative(long long dx, long long dy, int line)
{
    const long long x = centre_ + dx;
    const long long y = centre_ + dy;
    if (x < 0 || x > bound_ || y < 0 || y > bound_) {
        failAtLine(line, "the cell " + std::to_string(dx) + " " + std::to_string(dy) +
                             " lies outside the universe, which reaches from " + std::to_string(-centre_) +
                             " to " + std::to_string(bound_ - centre_) + " around the centre");
        return;
    }
    stage(int(x), int(y));
}

// --- Writing ------------------------------------------------------------------

void appendRecord(std::string &out, int x, int y)
{
    out += std::to_string(x);
    out += ',';
    out += std::to_string(y);
    out += "\r\n";
}

}  // namespace pattern
