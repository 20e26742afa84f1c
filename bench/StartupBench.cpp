// Start-up: from starting the process to the main window painted once, and the
// process's peak memory, against a bare Qt program with one empty window of
// the same size (and, for scale, the same window with one button caption).
// They run offscreen, turn about.
#include "Results.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Startup {
    double seconds;
    double megabytes;
};

Startup launch(const char *program, const char *argument = nullptr)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("pipe");
        std::abort();
    }
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "ONDREL_SHOWN_FD=" + std::to_string(fds[1])};
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("ONDREL_SHOWN_FD=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program), const_cast<char *>(argument), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
        std::perror(program);
        std::abort();
    }
    ::close(fds[1]);
    char first = 0;
    const bool shown = ::read(fds[0], &first, 1) == 1;
    const double seconds = secondsSince(start);
    std::string message(1, first);
    char buffer[64];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    long kilobytes = 0;
    if (!shown || std::sscanf(message.c_str(), "shown %ld", &kilobytes) != 1 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not show its window\n", program);
        std::abort();
    }
    return {seconds, kilobytes / 1024.0};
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
