#pragma once

#include "Bits.h"
#include "LifeRule.h"
#include "Mode.h"
#include "Rule.h"

// The step of any two-state rule on the Moore neighbourhood: B3/S23 by its
// own path (Rule.h), every other rule by the kernels here, on the path that
// rule::current() names.
namespace universe::rules {

// The next generation of `grid` into `next` in the cyclic universe or the open
// one, whose frame stays dead whatever the rule (B0 included); the padding
// stays 0. When `changed` is given, every cell that changes is added to it.
rule::Generation nextGeneration(const Bits &grid, Mode mode, const LifeRule &rule, Bits &next, Bits *changed);

// The rules the AVX-512 path looks up in their table (RuleLookup.h) instead
// of computing them with the bitwise kernels: none, the isotropic ones (the
// default where the processor can look up), or every rule but B3/S23, for
// the tests and the bench. Choosing a lookup the processor cannot make is
// refused (false).
enum class Lookup { None, Isotropic, Every };
Lookup lookup();
Lookup defaultLookup();
bool useLookup(Lookup lookup);

}  // namespace universe::rules
