// The bit-sliced stick for this very processor (-O3 -march=native).
#define STICK_NAMESPACE nativeStick
#include "BitSlicedStick.h"
#include "Mode.h"

int nativeStickStep(const universe::Bits &grid, universe::Mode mode, universe::Bits &next)
{
    return nativeStick::bitSlicedStep(grid, mode == universe::Mode::Open, next);
}
