#include "FormatText.h"

namespace pattern {

namespace {

// "23" or, with its letter, "S23": the neighbour counts as a set of bits.
bool neighbourCounts(std::string_view s, char letter, unsigned &counts)
{
    if (letter != 0) {
        if (s.empty() || lowerAscii(s.front()) != letter)
            return false;
        s.remove_prefix(1);
    }
    counts = 0;
    for (char c : s) {
        if (c < '0' || c > '8')
            return false;
        counts |= 1u << (c - '0');
    }
    return true;
}

// ":T181,181" (torus) or ":P179,179" (plane): the grid the file was drawn
// on. The universe keeps the mode the user chose, so only the form counts.
// ":T181,181" (torus) or ":P179,179" (plane): the grid the file was drawn on.
bool boundedGrid(std::string_view s, universe::Mode &mode)
{
    if (s.empty() || (lowerAscii(s.front()) != 't' && lowerAscii(s.front()) != 'p'))
        return false;
    mode = lowerAscii(s.front()) == 't' ? universe::Mode::Cyclic : universe::Mode::Open;
    s.remove_prefix(1);
    long long size = 0;
    if (!takeCount(s, size))
        return false;
    if (!s.empty() && s.front() == ',') {
        s.remove_prefix(1);
        if (!takeCount(s, size))
            return false;
    }
    return s.empty();
}

}  // namespace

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

bool conwaysRule(std::string_view rule, std::optional<universe::Mode> *mode)
{
    if (const auto colon = rule.find(':'); colon != std::string_view::npos) {
        universe::Mode declared{};
        if (!boundedGrid(rule.substr(colon + 1), declared))
            return false;
        if (mode)
            *mode = declared;
        rule = rule.substr(0, colon);
    }
    const auto slash = rule.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view first = rule.substr(0, slash);
    const std::string_view second = rule.substr(slash + 1);
    unsigned birth = 0;
    unsigned survival = 0;
    const bool spelled = (neighbourCounts(first, 'b', birth) && neighbourCounts(second, 's', survival)) ||
                         (neighbourCounts(first, 's', survival) && neighbourCounts(second, 'b', birth)) ||
                         (neighbourCounts(first, 0, survival) && neighbourCounts(second, 0, birth));
    return spelled && birth == 1u << 3 && survival == ((1u << 2) | (1u << 3));
}

std::string otherRule(std::string_view rule)
{
    return "the rule " + quoted(rule) + " is not B3/S23: not a pattern of this rule";
}

const char *foreignFormatOf(std::string_view line)
{
    const auto startsWith = [&](std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; };
    const auto mentions = [&](std::string_view word) {
        for (std::size_t at = 0; at + word.size() <= line.size(); ++at)
            if (startsWithNoCase(line.substr(at), word))
                return true;
        return false;
    };
    skipBlanks(line);
    if (startsWith("[M2]"))
        return "a macrocell";
    if (startsWithNoCase(line, "#MCell"))
        return "an MCell";
    if (startsWith("#!"))
        return mentions("python") ? "a Python script" : mentions("lua") ? "a Lua script" : "a script";
    // The statements scripts for Life programs begin with.
    for (std::string_view lua : {"--", "local ", "require", "function "})
        if (startsWith(lua))
            return "a Lua script";
    for (std::string_view python : {"import ", "from ", "def ", "\"\"\"", "'''"})
        if (startsWith(python))
            return "a Python script";
    return nullptr;
}

}  // namespace pattern
