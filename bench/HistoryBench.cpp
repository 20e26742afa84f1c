// The undo history over a long session: 100,000 steps of every kind on the
// engine, the history's bytes and the process's resident memory after 1,000,
// 10,000 and 100,000 of them, and what recording and undoing cost per step
// beside one generation of a soup; the same when every step changes every
// word of the universe; and what one step of each kind keeps.
#include "ChangesTaken.h"
#include "Results.h"
#include "Soup.h"
#include "History.h"
#include "Universe.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// The process's resident memory, after handing back to the system what the
// heap holds free, so that growth from here is what is in use.
double residentKiB()
{
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1024;
}

void load(universe::Universe &u, unsigned seed)
{
    u.ClearInterior();
    for (auto [x, y] : soup(seed))
        u.CopiaEspanso(true, x, y);
}

// Step s of the session: mostly toggles, as a user draws; now and then a
// square written back from the zoom window, a "Step", a run, a change of
// mode, a "Clear" and a load.
void sessionStep(universe::Universe &u, std::mt19937 &random, int s)
{
    switch (s % 100) {
    case 10: case 30: case 50: case 70:
        for (int x = 0; x < 25; ++x)
            for (int y = 0; y < 25; ++y)
                u.CopiaEspanso(random() % 3 == 0, (s + x) % 181, (3 * s + y) % 181);
        break;
    case 20: case 40: case 60: case 80:
        u.CountCells();
        u.NextGeneration();
        break;
    case 90:
        u.CountCells();
        for (int g = 0; g < 50; ++g)
            u.NextGeneration();
        break;
    case 95:
        u.SetBorderMode(u.Orlo() == universe::Mode::Open ? universe::Mode::Cyclic : universe::Mode::Open);
        break;
    case 98:
        u.ClearInterior();
        break;
    case 99:
        load(u, unsigned(s));
        break;
    default:
        u.toggleCell(int(random() % 181), int(random() % 181));
    }
}

// A generation with every change taken and visited, as a picture kept
// marker by marker would.
double microsecondsPerGeneration()
{
    universe::Universe u;
    u.InitUniverse();
    load(u, SoupSeed);
    u.CountCells();
    u.takeChanges();
    ChangeSum changes;
    const auto start = std::chrono::steady_clock::now();
    for (int g = 0; g < 1000; ++g) {
        u.NextGeneration();
        takeEveryChange(u, changes);
    }
    benchmark::DoNotOptimize(changes.sum);
    return secondsSince(start) * 1e6 / 1000;
}

void BM_HistorySession(benchmark::State &state)
{
    constexpr int Steps = 100000;
    const int checkpoints[] = {1000, 10000, 100000};
    double kib[3] = {}, rss[3] = {}, recordSeconds = 0, undoSeconds = 0, redoSeconds = 0;
    std::size_t undone = 0;
    for (auto _ : state) {
        universe::Universe u;
        u.InitUniverse();
        load(u, SoupSeed);
        u.CountCells();
        std::mt19937 random(1);

        const double rssBefore = residentKiB();
        universe::History history;
        recordSeconds = 0;
        for (int s = 1, c = 0; s <= Steps; ++s) {
            const universe::Universe::State before = u.state();
            const auto start = std::chrono::steady_clock::now();
            history.record(before);
            recordSeconds += secondsSince(start);
            sessionStep(u, random, s);
            if (s == checkpoints[c]) {
                kib[c] = double(history.bytes()) / 1024;
                rss[c] = residentKiB() - rssBefore;
                ++c;
            }
        }

        undone = history.undoSteps();
        auto start = std::chrono::steady_clock::now();
        while (history.undo(u)) {
        }
        undoSeconds = secondsSince(start);
        start = std::chrono::steady_clock::now();
        while (history.redo(u)) {
        }
        redoSeconds = secondsSince(start);
        benchmark::DoNotOptimize(u.liveCount());
    }
    const double generation = microsecondsPerGeneration();
    const double cap = double(universe::History::DefaultMaxBytes) / 1024;
    state.counters["kib_1k"] = kib[0];
    state.counters["kib_10k"] = kib[1];
    state.counters["kib_100k"] = kib[2];
    state.counters["rss_kib_100k"] = rss[2];

    reportRow({"e. history after 1k steps (KiB)", kib[0], "the byte cap (KiB)", cap, "<= 1"});
    reportRow({"e. history after 10k steps (KiB)", kib[1], "the byte cap (KiB)", cap, "<= 1"});
    reportRow({"e. history after 100k steps (KiB)", kib[2], "after 10k steps (KiB)", kib[1], "~ 1 (flat)"});
    reportRow({"e. resident growth, 1k steps (KiB)", rss[0], "the byte cap (KiB)", cap, "<= 1"});
    reportRow({"e. resident growth, 10k steps (KiB)", rss[1], "the byte cap (KiB)", cap, "<= 1"});
    reportRow({"e. resident growth, 100k steps (KiB)", rss[2], "after 10k steps (KiB)", rss[1], "~ 1 (flat)"});
    reportRow({"e. record, per step (us)", recordSeconds * 1e6 / Steps, "one generation, soup (us)", generation,
               "<= 0.25"});
    reportRow({"e. undo with restore, per step (us)", undoSeconds * 1e6 / double(undone),
               "one generation, soup (us)", generation, "<= 1"});
    reportRow({"e. redo with restore, per step (us)", redoSeconds * 1e6 / double(undone),
               "one generation, soup (us)", generation, "<= 1"});
}

// The worst case for the byte cap: every step changes every word of the
// universe, each state random. The cap binds long before the step bound.
void BM_HistoryWholeUniverseSteps(benchmark::State &state)
{
    constexpr int Steps = 100000;
    const int checkpoints[] = {1000, 10000, 100000};
    double kib[3] = {}, rss[3] = {}, kept[3] = {};
    for (auto _ : state) {
        std::mt19937_64 random(2);
        universe::Universe::State current;
        const double rssBefore = residentKiB();
        universe::History history;
        for (int s = 1, c = 0; s <= Steps; ++s) {
            history.record(current);
            for (auto &words : current.cells.w)
                for (int x = 0; x <= universe::Last; ++x)
                    words[x] = random();
            for (int x = 0; x <= universe::Last; ++x)
                current.cells.w[universe::Words - 1][x] &= (std::uint64_t(1) << (universe::Last - 127)) - 1;
            current.generations = s;
            if (s == checkpoints[c]) {
                kib[c] = double(history.bytes()) / 1024;
                rss[c] = residentKiB() - rssBefore;
                kept[c] = double(history.undoSteps());
                ++c;
            }
        }
        benchmark::DoNotOptimize(current);
    }
    const double cap = double(universe::History::DefaultMaxBytes) / 1024;
    state.counters["steps_kept"] = kept[2];
    reportRow({"e'. every word changed, 1k steps (KiB)", kib[0], "the byte cap (KiB)", cap, "<= 1"});
    reportRow({"e'. every word changed, 100k steps (KiB)", kib[2], "the byte cap (KiB)", cap, "<= 1"});
    reportRow({"e'. every word changed, resident growth, 10k (KiB)", rss[1], "the byte cap (KiB)", cap, "<= 1"});
    reportRow({"e'. every word changed, resident growth, 100k (KiB)", rss[2], "after 10k steps (KiB)", rss[1],
               "~ 1 (flat)"});
    reportRow({"e'. every word changed, steps kept after 100k", kept[2], "steps promised", 1000, ">= 1"});
}

// What one step of each kind keeps, in a universe holding a soup: the bytes
// of its entry once a later step has been recorded, beside a whole state.
void BM_HistoryStepBytes(benchmark::State &state)
{
    using U = universe::Universe;
    const struct {
        const char *name;
        std::function<void(U &)> change;
    } kinds[] = {
        {"toggle", [](U &u) { u.toggleCell(90, 90); }},
        {"square written back", [](U &u) {
             for (int x = 60; x < 85; ++x)
                 for (int y = 60; y < 85; ++y)
                     u.CopiaEspanso((x + y) % 2 == 0, x, y);
         }},
        {"Step", [](U &u) { u.NextGeneration(); }},
        {"to open", [](U &u) { u.SetBorderMode(universe::Mode::Open); }},
        {"Clear", [](U &u) { u.ClearInterior(); }},
        {"load", [](U &u) { load(u, 99); }},
    };
    std::vector<double> bytes(std::size(kinds));
    double whole = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(kinds); ++i) {
            U u;
            u.InitUniverse();
            load(u, SoupSeed);
            u.CountCells();
            const U::State before = u.state();
            kinds[i].change(u);
            universe::History alone, after, both;
            alone.record(before);
            after.record(u.state());
            both.record(before);
            both.record(u.state());
            bytes[i] = double(both.bytes() - after.bytes());
            whole = double(alone.bytes());
        }
    }
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "e. one step kept, %s, soup (bytes)", kinds[i].name);
        reportRow({name, bytes[i], "a whole soup (bytes)", whole, "(for scale)"});
    }
}

}  // namespace

BENCHMARK(BM_HistorySession)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryWholeUniverseSteps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryStepBytes)->Iterations(1)->Unit(benchmark::kMillisecond);
