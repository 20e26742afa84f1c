// What a pattern becomes: the search through the generations of a busy
// universe, against the bare step on the same cells, and the figure it gives
// for a search of a million generations, against its budget of 10 s.
#include "Identify.h"
#include "Results.h"
#include "Soup.h"
#include "Universe.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

universe::Bits soupCells(universe::Mode mode)
{
    universe::Bits cells{};
    for (auto [x, y] : soup(SoupSeed))
        if (mode == universe::Mode::Cyclic || !universe::onFrame(x, y))
            cells.set(x, y, true);
    return cells;
}

// The soup repeats itself from generation 3307 (cyclic) and 1494 (open):
// searches that stop short of it go through every generation without a repeat.
void BM_Identify(benchmark::State &state)
{
    const universe::Mode mode = state.range(0) ? universe::Mode::Open : universe::Mode::Cyclic;
    const std::int64_t limit = mode == universe::Mode::Open ? 1400 : 3200;
    const universe::Bits cells = soupCells(mode);
    std::vector<double> search, bare;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const std::optional<universe::Identity> found = universe::identify(cells, mode, nullptr, limit);
        const double searchSeconds = secondsSince(start);
        if (!found || found->kind != universe::Identity::NoRepetition) {
            std::fprintf(stderr, "the soup repeats within %lld generations\n", static_cast<long long>(limit));
            std::abort();
        }

        start = std::chrono::steady_clock::now();
        universe::Bits a = cells, b;
        for (std::int64_t g = 0; g < limit; g += 2) {
            universe::nextGeneration(a, mode, b);
            universe::nextGeneration(b, mode, a);
        }
        benchmark::DoNotOptimize(a);
        const double bareSeconds = secondsSince(start);

        search.push_back(double(limit) / searchSeconds);
        bare.push_back(double(limit) / bareSeconds);
        state.SetIterationTime(searchSeconds);
    }
    const char *modeName = mode == universe::Mode::Open ? "open" : "cyclic";
    state.counters["gens_per_s"] = median(search);
    state.counters["bare_gens_per_s"] = median(bare);
    reportRow({std::string("i. identify, soup, ") + modeName + " (generations/s)", median(search), "bare step",
               median(bare), ">= 0.5"});
    reportRow({std::string("i. identify, soup, ") + modeName + ", 1,000,000 generations (s)", 1e6 / median(search),
               "budget (s)", 10, "<= 1"});
}

// A whole answer: the R-pentomino settles at generation 2095 with period 724;
// the search steps through those 2819 generations and then goes over the
// period once more from its start.
void BM_IdentifyRPentomino(benchmark::State &state)
{
    universe::Bits cells{};
    for (auto [x, y] : {std::pair{90, 89}, {91, 89}, {89, 90}, {90, 90}, {90, 91}})
        cells.set(x, y, true);
    std::vector<double> search, bare;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const std::optional<universe::Identity> found = universe::identify(cells, universe::Mode::Cyclic);
        search.push_back(secondsSince(start));
        if (!found || found->generation != 2095 || found->period != 724)
            std::abort();

        start = std::chrono::steady_clock::now();
        universe::Bits a = cells, b;
        for (int g = 0; g < 2095 + 724; ++g) {
            universe::nextGeneration(a, universe::Mode::Cyclic, b);
            a = b;
        }
        benchmark::DoNotOptimize(a);
        bare.push_back(secondsSince(start));
        state.SetIterationTime(search.back());
    }
    reportRow({"i. identify, R-pentomino, cyclic (ms)", median(search) * 1e3, "bare step, 2819 generations (ms)",
               median(bare) * 1e3, "<= 3"});
}

}  // namespace

BENCHMARK(BM_Identify)->ArgName("orlo")->Arg(0)->Arg(1)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdentifyRPentomino)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
