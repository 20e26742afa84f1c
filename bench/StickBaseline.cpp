// The bit-sliced stick for the baseline x86-64 processor.
#define STICK_NAMESPACE baselineStick
#include "BitSlicedStick.h"
#include "Mode.h"

int baselineStickStep(const universe::Bits &grid, universe::Mode mode, universe::Bits &next)
{
    return baselineStick::bitSlicedStep(grid, mode == universe::Mode::Open, next);
}
