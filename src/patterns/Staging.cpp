#include "FormatReader.h"

#include <algorithm>

namespace pattern {

Staging::Staging(int bound, Source source) : bound_(std::clamp(bound, 0, int(MaxBound))), source_(source) {}

std::string Staging::universeSize() const { return std::to_string(side()) + " x " + std::to_string(side()); }

void Staging::failAtLine(long long line, const std::string &what)
{
    if (!failed())
        error_ = "line " + std::to_string(line) + ": " + what;
}

void Staging::failForeign(long long line, const std::string &format)
{
    if (source_ == Source::File)
        failAtLine(line, "this is " + format + " file, which this program does not read; it reads records \"x,y\", "
                         "Life 1.05 and Life 1.06 files, RLE and plaintext patterns, and each of them compressed "
                         "with gzip");
    else
        failAtLine(line, "the clipboard holds " + format + ", which this program does not read; it reads records "
                         "\"x,y\", Life 1.05 and Life 1.06 patterns, RLE and plaintext patterns");
}

void Staging::failTooLarge(long long line, long long width, long long height)
{
    failAtLine(line, "the pattern is " + std::to_string(width) + " x " + std::to_string(height) +
                         " cells, larger than the universe of " + universeSize());
}

}  // namespace pattern
