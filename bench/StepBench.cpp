// The generation step alone: the engine's NextGeneration, reporting every
// change to a sink, against the textbook step on the same universe.
#include "Results.h"
#include "Soup.h"
#include "Universe.h"

#include <benchmark/benchmark.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr int Generations = 1000;

// Takes every change as the window would, at the cost of one virtual call.
struct CountingSink : universe::MarkerSink {
    std::uint64_t sum = 0;
    void createMarker(int k, int, int, universe::Rgb) override { sum += k; }
    void setMarkerVisible(int k, bool visible) override { sum += std::uint64_t(k) << visible; }
    void setMarkerColor(int k, universe::Rgb) override { sum += k; }
};

// One byte per cell, the eight neighbours by modulo indexing, the whole next
// generation written into a second grid that is then swapped in.
class TextbookStep {
public:
    TextbookStep(universe::MarkerSink &sink, int orlo, const CellList &cells) : sink_(sink), orlo_(orlo)
    {
        for (auto [x, y] : cells)
            if (orlo == 0 || !universe::onFrame(x, y))
                grid_[x * 181 + y] = 1;
        for (std::uint8_t cell : a_)
            live_ += cell;
    }

    void step()
    {
        for (int x = orlo_; x <= 180 - orlo_; ++x) {
            const int xl = (x + 180) % 181, xr = (x + 1) % 181;
            for (int y = orlo_; y <= 180 - orlo_; ++y) {
                const int yu = (y + 180) % 181, yd = (y + 1) % 181;
                const int n = grid_[xl * 181 + yu] + grid_[xl * 181 + y] + grid_[xl * 181 + yd] +
                              grid_[x * 181 + yu] + grid_[x * 181 + yd] + grid_[xr * 181 + yu] +
                              grid_[xr * 181 + y] + grid_[xr * 181 + yd];
                const std::uint8_t alive = grid_[x * 181 + y];
                const std::uint8_t next = n == 3 || (alive && n == 2);
                next_[x * 181 + y] = next;
                if (next != alive) {
                    sink_.setMarkerVisible(x * 181 + y + 1, next);
                    live_ += next ? 1 : -1;
                }
            }
        }
        std::swap(grid_, next_);
        ++generations_;
        if (live_ == 0)
            stop_ = true;
    }

    int live() const { return live_; }

private:
    universe::MarkerSink &sink_;
    int orlo_;
    std::array<std::uint8_t, 181 * 181> a_{}, b_{};
    std::uint8_t *grid_ = a_.data(), *next_ = b_.data();
    int live_ = 0, generations_ = 0;
    bool stop_ = false;
};

void BM_Step(benchmark::State &state)
{
    const int orlo = int(state.range(0));
    const CellList cells = soup(SoupSeed);
    std::vector<double> fast, plain;
    CountingSink fastSink, plainSink;
    for (auto _ : state) {
        universe::Universe u(fastSink);
        u.InitUniverse();
        if (orlo)
            u.SetBorderMode(orlo);
        for (auto [x, y] : cells)
            u.CopiaEspanso(true, x, y);
        u.CountCells();
        TextbookStep textbook(plainSink, orlo, cells);

        auto start = std::chrono::steady_clock::now();
        for (int g = 0; g < Generations; ++g)
            u.NextGeneration();
        const double fastSeconds = secondsSince(start);

        start = std::chrono::steady_clock::now();
        for (int g = 0; g < Generations; ++g)
            textbook.step();
        const double plainSeconds = secondsSince(start);

        if (u.liveCount() != textbook.live()) {
            std::fprintf(stderr, "the two steps disagree: %d and %d live\n", u.liveCount(), textbook.live());
            std::abort();
        }
        benchmark::DoNotOptimize(fastSink.sum);
        benchmark::DoNotOptimize(plainSink.sum);
        fast.push_back(Generations / fastSeconds);
        plain.push_back(Generations / plainSeconds);
        state.SetIterationTime(fastSeconds);
    }
    state.counters["gens_per_s"] = median(fast);
    state.counters["textbook_gens_per_s"] = median(plain);
    reportRow({orlo ? "a. step, open (generations/s)" : "a. step, cyclic (generations/s)", median(fast),
               "textbook step", median(plain), ">= 15"});
}

}  // namespace

BENCHMARK(BM_Step)->ArgName("orlo")->Arg(0)->Arg(1)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
