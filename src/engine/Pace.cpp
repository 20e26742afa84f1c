#include "Pace.h"

#include <iterator>

namespace universe {

namespace {

// Fast forward first, then the unlimited pace, then the set paces.
constexpr int Paces[] = {0, 0, 1000, 300, 100, 30, 10, 3, 1};
constexpr int Slowest = int(std::size(Paces)) - 1;

}  // namespace

bool Pace::slower()
{
    if (index_ == Slowest)
        return false;
    ++index_;
    return true;
}

bool Pace::faster()
{
    if (index_ == 0)
        return false;
    --index_;
    return true;
}

int Pace::generationsPerSecond() const
{
    return Paces[index_];
}

}  // namespace universe
