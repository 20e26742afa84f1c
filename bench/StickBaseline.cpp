// The bit-sliced stick for the baseline x86-64 processor.
#define STICK_NAMESPACE baselineStick
#include "BitSlicedStick.h"

int baselineStickStep(const universe::Bits &grid, int open, universe::Bits &next)
{
    return baselineStick::bitSlicedStep(grid, open, next);
}
