#include "OwnFormat.h"

#include "FormatText.h"

namespace pattern {

namespace {

enum { Int16Min = -32768, Int16Max = 32767 };

}  // namespace

void OwnFormat::put(unsigned char c)
{
    if (c == ',') {
        fieldEnd(true);
        return;
    }
    if (isBlank(c)) {
        if (field_ == Field::Start)
            return;  // blanks before a number
        if (field_ == Field::Number)
            field_ = Field::After;
        if (fieldText_.size() <= SnippetLength)
            fieldText_ += char(c);
        return;
    }
    if (fieldText_.size() <= SnippetLength)
        fieldText_ += char(c);
    if (field_ == Field::Start)
        field_ = Field::Number;
    else if (field_ == Field::After)
        field_ = Field::Bad;  // a blank inside the field, as in "5 7"
    if (field_ == Field::Bad)
        return;

    if (c == '+' || c == '-') {
        if (signSeen_ || pointSeen_ || digits_ > 0)
            field_ = Field::Bad;
        signSeen_ = true;
        negative_ = c == '-';
    } else if (c == '.') {
        if (pointSeen_)
            field_ = Field::Bad;
        pointSeen_ = true;
    } else if (isDigit(c)) {
        const int d = c - '0';
        if (!pointSeen_)
            whole_ = saturatedDigit(whole_, c);
        else if (firstFraction_ < 0)
            firstFraction_ = d;
        else if (d != 0)
            restFraction_ = true;
        ++digits_;
    } else {
        field_ = Field::Bad;
    }
}

// Records as the program writes them, "x,y" and a line break, with both
// numbers in the universe; anything else is left to put(). While a longest
// record's bytes are left, one ends within them or is none, and the first
// loop reads the digits with no test for the end of the bytes; the last few
// records take the second.
std::size_t OwnFormat::takeLines(const unsigned char *text, std::size_t size)
{
    if (field_ != Field::Start || fieldAfterComma_ || havePendingX_)
        return 0;
    enum { LongestRecord = 9 };  // "999,999" and CR LF; the first loop reads no further
    const unsigned char *at = text;
    const unsigned char *const end = text + size;
    const unsigned bound = unsigned(staging_.bound());
    long long lines = 0;
    // Up to three digits, at most the bound.
    const auto number = [bound](const unsigned char *&p, unsigned &value) {
        value = unsigned(*p) - '0';
        if (value > 9)
            return false;
        unsigned digit = unsigned(*++p) - '0';
        if (digit <= 9) {
            value = value * 10 + digit;
            digit = unsigned(*++p) - '0';
            if (digit <= 9) {
                value = value * 10 + digit;
                ++p;  // a fourth digit is no comma or line break either
            }
        }
        return value <= bound;
    };
    while (end - at >= LongestRecord) {
        const unsigned char *p = at;
        unsigned x = 0;
        unsigned y = 0;
        if (!number(p, x) || *p++ != ',' || !number(p, y))
            break;
        if (*p == '\n')
            ++p;
        else if (*p == '\r')
            p += p[1] == '\n' ? 2 : 1;
        else
            break;
        staging_.stage(int(x), int(y));
        ++lines;
        at = p;
    }
    // The same, with the end in sight.
    const auto numberBeforeEnd = [&](const unsigned char *&p, unsigned &value) {
        if (p == end || !isDigit(*p))
            return false;
        value = unsigned(*p++ - '0');
        for (int more = 0; more < 2 && p != end && isDigit(*p); ++more)
            value = value * 10 + unsigned(*p++ - '0');
        return (p == end || !isDigit(*p)) && value <= bound;
    };
    for (;;) {
        const unsigned char *p = at;
        unsigned x = 0;
        unsigned y = 0;
        if (!numberBeforeEnd(p, x) || p == end || *p++ != ',' || !numberBeforeEnd(p, y) || p == end)
            break;
        if (*p == '\n') {
            ++p;
        } else if (*p == '\r') {
            if (p + 1 == end)
                break;  // CR LF or CR alone: the next chunk tells
            p += p[1] == '\n' ? 2 : 1;
        } else {
            break;
        }
        staging_.stage(int(x), int(y));
        ++lines;
        at = p;
    }
    staging_.nextLines(lines);
    return std::size_t(at - text);
}

void OwnFormat::finish()
{
    if (havePendingX_)
        staging_.failAtLine(pendingLine_, "an odd number of fields: the last number has no partner");
}

void OwnFormat::fieldEnd(bool byComma)
{
    const Field state = field_;
    const std::string text(trimmed(fieldText_));
    const bool afterComma = fieldAfterComma_;

    field_ = Field::Start;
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

    if (state == Field::Start) {
        if (byComma || afterComma)
            staging_.fail("a field is empty");
        return;  // a blank line
    }
    if (state == Field::Bad || !hasDigits) {
        staging_.fail(quoted(text) + " is not a number");
        return;
    }
    if (negative)
        value = -value;
    if (value < Int16Min || value > Int16Max) {
        staging_.fail(text + " is outside the 16-bit range (-32768 to 32767)");
        return;
    }
    if (value < 0) {
        staging_.fail(text + " is below 0");
        return;
    }
    if (value > staging_.bound()) {
        staging_.fail(text + " is above " + std::to_string(staging_.bound()));
        return;
    }
    if (!havePendingX_) {
        havePendingX_ = true;
        pendingX_ = int(value);
        pendingLine_ = staging_.line();
    } else {
        havePendingX_ = false;
        staging_.stage(pendingX_, int(value));
    }
}

}  // namespace pattern
