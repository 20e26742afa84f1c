#pragma once

#include "Results.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// One start of a probe program (FirstPaint.h): the time from starting it to
// its first paint, and its peak memory.
struct Startup {
    double seconds;
    double megabytes;
};

// This process's environment without the named variables, for a probe's own.
inline std::vector<std::string> environmentWithout(std::initializer_list<const char *> names)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        for (const char *name : names)
            dropped = dropped || entry.rfind(std::string(name) + "=", 0) == 0;
        if (!dropped)
            env.push_back(entry);
    }
    return env;
}

// Starts the probe with exactly this environment and waits for its first paint.
inline Startup launch(const char *program, const char *argument, std::vector<std::string> env)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("pipe");
        std::abort();
    }
    env.push_back("ONDREL_SHOWN_FD=" + std::to_string(fds[1]));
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
