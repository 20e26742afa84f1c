// Every rule other than B3/S23 against B3/S23 itself, on each path the
// processor runs, from the same soup in the same run: the step as the
// universe takes it, its changes recorded.
#include "Results.h"
#include "Rule.h"
#include "RuleKernels.h"
#include "RuleLookup.h"
#include "Soup.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int Generations = 1000;

// Microseconds a generation in the rule, from the soup on.
double microsecondsPerGeneration(const universe::LifeRule &rule)
{
    universe::Bits grids[2], changed;
    for (auto [x, y] : soup(SoupSeed))
        grids[0].set(x, y, true);
    int live = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int g = 0; g < Generations; ++g)
        live += universe::rules::nextGeneration(grids[g & 1], universe::Mode::Cyclic, rule, grids[~g & 1], &changed)
                    .live;
    benchmark::DoNotOptimize(live);
    return secondsSince(start) * 1e6 / Generations;
}

struct Measured {
    const char *name;
    const char *text;
    const char *target;
};
const Measured Rules[] = {
    {"HighLife", "B36/S23", ">= 0.5"},
    {"Seeds", "B2/S", ">= 0.5"},
    {"Day & Night", "B3678/S34678", ">= 0.5"},
    {"Just Friends", "B2-a/S12", ">= 0.2"},
    {"tlife", "B3/S2-i34q", ">= 0.2"},
    {"every count by letter", "B01e2cki3eanqr4-eanqrw5eanqr6cki7e8/S1c2ean3ckiyj4eanqrw5ckiyj6ean7c", ">= 0.2"},
};

const char *pathName(universe::rule::Path path)
{
    using universe::rule::Path;
    return path == Path::Portable ? "portable" : path == Path::Avx2 ? "AVX2" : "AVX-512";
}

// Each rule and B3/S23 by turns, fifteen rounds, the medians compared. On
// the AVX-512 path the isotropic rules are looked up in their table where
// the processor can; their rows with the bitwise kernels show what a
// processor with AVX-512 but without VBMI, GFNI or BITALG gets.
void BM_Rules(benchmark::State &state)
{
    using universe::rule::Path;
    using universe::rules::Lookup;
    const Path widest = universe::rule::current();
    struct Way {
        Path path;
        Lookup lookup;
        const char *name;
        const char *target;  // or the rule's own
    };
    const Way ways[] = {{Path::Portable, Lookup::None, "portable", nullptr},
                        {Path::Avx2, Lookup::None, "AVX2", nullptr},
                        {Path::Avx512, universe::rules::defaultLookup(),
                         universe::rules::canLookUp() ? "AVX-512, isotropic rules looked up" : "AVX-512", nullptr},
                        {Path::Avx512, Lookup::None, "AVX-512, bitwise only (without VBMI, GFNI, BITALG)", "-"}};
    for (auto _ : state) {
        for (const Way &way : ways) {
            if (!universe::rule::use(way.path) || !universe::rules::useLookup(way.lookup))
                continue;
            if (way.target && !universe::rules::canLookUp())
                continue;  // the row above was measured so
            for (const Measured &m : Rules) {
                const universe::LifeRule rule = *universe::LifeRule::parse(m.text);
                if (way.target && rule.isTotalistic())
                    continue;  // never looked up: its rows above
                std::vector<double> life, other;
                for (int round = 0; round < 15; ++round) {
                    life.push_back(microsecondsPerGeneration(universe::LifeRule::life()));
                    other.push_back(microsecondsPerGeneration(rule));
                }
                reportRow({std::string("k. ") + m.name + ", cyclic, " + way.name + " path (generations/s)",
                           1e6 / median(other), std::string("B3/S23, ") + pathName(way.path) + " path",
                           1e6 / median(life), way.target ? way.target : m.target});
            }
        }
        universe::rule::use(widest);
        universe::rules::useLookup(universe::rules::defaultLookup());
        state.SetIterationTime(1);
    }
}

}  // namespace

BENCHMARK(BM_Rules)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
