// Start-up: from starting the process to the main window painted once, and the
// process's peak memory, against a bare Qt program with one empty window of
// the same size (and, for scale, the same window with one button caption).
// They run offscreen, turn about.
#include "Launch.h"
#include "Results.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

Startup launch(const char *program, const char *argument = nullptr)
{
    std::vector<std::string> env = environmentWithout({"QT_QPA_PLATFORM", "ONDREL_SHOWN_FD"});
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return ::launch(program, argument, env);
}

void BM_Startup(benchmark::State &state)
{
    std::vector<double> times, bareTimes, captionTimes, memory, bareMemory, captionMemory;
    bool ondrelFirst = true;
    for (auto _ : state) {
        Startup ondrel, bare, caption;
        if (ondrelFirst) {
            ondrel = launch(ONDREL_STARTUP_PROBE);
            bare = launch(BARE_STARTUP_PROBE);
            caption = launch(BARE_STARTUP_PROBE, "--caption");
        } else {
            caption = launch(BARE_STARTUP_PROBE, "--caption");
            bare = launch(BARE_STARTUP_PROBE);
            ondrel = launch(ONDREL_STARTUP_PROBE);
        }
        ondrelFirst = !ondrelFirst;
        times.push_back(ondrel.seconds * 1000);
        bareTimes.push_back(bare.seconds * 1000);
        captionTimes.push_back(caption.seconds * 1000);
        memory.push_back(ondrel.megabytes);
        bareMemory.push_back(bare.megabytes);
        captionMemory.push_back(caption.megabytes);
        state.SetIterationTime(ondrel.seconds);
    }
    state.counters["ms"] = median(times);
    state.counters["bare_ms"] = median(bareTimes);
    state.counters["peak_MB"] = median(memory);
    state.counters["bare_peak_MB"] = median(bareMemory);
    reportRow({"d. start-up to first paint (ms)", median(times), "bare Qt window (ms)", median(bareTimes),
               "<= 1.25"});
    reportRow({"d. peak memory (MB)", median(memory), "bare Qt window (MB)", median(bareMemory), "<= 1.25"});
    // The same window with one button caption: it pays the font system's
    // start-up, which the empty window never reaches before its first paint.
    reportRow({"d'. start-up to first paint (ms)", median(times), "bare window, one caption (ms)",
               median(captionTimes), "(for scale)"});
    reportRow({"d'. peak memory (MB)", median(memory), "bare window, one caption (MB)", median(captionMemory),
               "(for scale)"});
}

}  // namespace

BENCHMARK(BM_Startup)->Iterations(12)->UseManualTime()->Unit(benchmark::kMillisecond);
