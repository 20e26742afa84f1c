#pragma once

#include "Bits.h"
#include "LifeRule.h"
#include "Rule.h"

// Any two-state rule by a lookup of every cell's neighbourhood in the rule's
// table of 512 next states, 64 cells an instruction: a column's 64 rows of
// its nine cells are turned into a byte a cell (VBMI and GFNI), and each
// byte is looked up (VBMI's two-table permute, then BITALG's bit shuffle).
// Its time is the same for every rule, so that it serves the rules whose
// letters make the bitwise kernels long: the isotropic ones.
namespace universe::rules {

// The processor has what the lookup takes: AVX-512 F, BW, VBMI, GFNI and BITALG.
bool canLookUp();

// The next generation of `grid` into `next`, as rules::nextGeneration gives
// it; only where canLookUp().
rule::Generation lookUpGeneration(const Bits &grid, bool open, const LifeRule &rule, Bits &next, Bits *changed);

}  // namespace universe::rules
