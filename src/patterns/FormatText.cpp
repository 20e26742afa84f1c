#include "FormatText.h"

namespace pattern {

std::string_view trimmed(std::string_view s)
{
    skipBlanks(s);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

void skipBlanks(std::string_view &s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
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

bool takeInteger(std::string_view &s, long long &value)
{
    skipBlanks(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long v = 0;
    if (!takeCount(s, v))
        return false;
    value = negative ? -v : v;
    return true;
}

bool takeCount(std::string_view &s, long long &value)
{
    if (s.empty() || !isDigit(s.front()))
        return false;
    long long v = 0;
    while (!s.empty() && isDigit(s.front())) {
        v = saturatedDigit(v, s.front());
        s.remove_prefix(1);
    }
    value = v;
    return true;
}

bool takePair(std::string_view s, long long &x, long long &y)
{
    if (!takeInteger(s, x) || s.empty() || !isBlank(s.front()) || !takeInteger(s, y))
        return false;
    return trimmed(s).empty();
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && startsWithNoCase(a, b);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii(s[i]) != lowerAscii(prefix[i]))
            return false;
    return true;
}

}  // namespace pattern
