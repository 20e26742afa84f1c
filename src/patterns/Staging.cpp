#include "FormatReader.h"

#include <algorithm>

namespace pattern {

Staging::Staging(int bound) : bound_(std::clamp(bound, 0, int(MaxBound))) {}

std::string Staging::universeSize() const { return std::to_string(side()) + " x " + std::to_string(side()); }

void Staging::failAtLine(long long line, const std::string &what)
{
    if (!failed())
        error_ = "line " + std::to_string(line) + ": " + what;
}

void Staging::stage(int x, int y)
{
    if (x < 0 || x > bound_ || y < 0 || y > bound_)
        return;  // every reader has checked; this keeps the set safe regardless
    cells_.set(std::size_t(x) * (MaxBound + 1) + std::size_t(y));
}

bool Staging::staged(int x, int y) const
{
    if (x < 0 || x > bound_ || y < 0 || y > bound_)
        return false;
    return cells_.test(std::size_t(x) * (MaxBound + 1) + std::size_t(y));
}

void Staging::stageAroundCentre(long long dx, long long dy, long long line)
{
    const long long x = centre() + dx;
    const long long y = centre() + dy;
    if (x < 0 || x > bound_ || y < 0 || y > bound_) {
        failAtLine(line, "the cell " + std::to_string(dx) + " " + std::to_string(dy) +
                             " lies outside the universe, which reaches from " + std::to_string(-centre()) +
                             " to " + std::to_string(bound_ - centre()) + " around the centre");
        return;
    }
    stage(int(x), int(y));
}

}  // namespace pattern
