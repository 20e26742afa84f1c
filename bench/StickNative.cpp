// The bit-sliced stick for this very processor (-O3 -march=native).
#define STICK_NAMESPACE nativeStick
#include "BitSlicedStick.h"

int nativeStickStep(const universe::Bits &grid, int open, universe::Bits &next)
{
    return nativeStick::bitSlicedStep(grid, open, next);
}
