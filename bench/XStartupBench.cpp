// Start-up on a real X server (Xvfb), with a session bus and without one: from
// starting the process to the main window painted once, against the bare Qt
// window under the same conditions, turn about.
//
// Without a bus the home folder is one where dbus-launch cannot write the bus
// down (~/.dbus is a plain file, as after a root-owned one): with dbus-x11
// installed, a Qt program there waits three seconds for an autolaunched bus
// that dbus-launch then kills. The bare window still does; the program must
// not, and must start as fast as it does with a bus.
#include "Launch.h"
#include "Results.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool onPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A server for the probes (Xvfb, dbus-daemon), told to write one line on its
// standard output when it is ready; stopped with the benchmark.
class Server {
public:
    explicit Server(std::vector<std::string> args)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        char c;
        while (pid_ && ::read(fds[0], &c, 1) == 1 && c != '\n')
            line_ += c;
        ::close(fds[0]);
    }
    ~Server()
    {
        if (pid_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    const std::string &line() const { return line_; }  // empty when it did not start

private:
    pid_t pid_ = 0;
    std::string line_;
};

void BM_StartupOnX(benchmark::State &state)
{
    if (!onPath("Xvfb") || !onPath("dbus-daemon")) {
        state.SkipWithError("Xvfb or dbus-daemon is not installed (scripts/setup --bench installs them)");
        return;
    }
    char pattern[] = "/tmp/ondrel-xstartup-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string runtime = folder + "/run", home = folder + "/home";
    std::filesystem::create_directories(home);
    ::mkdir(runtime.c_str(), 0700);
    std::ofstream(home + "/.dbus") << "\n";
    {
        Server x({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        const std::string address = "unix:path=" + folder + "/bus";
        Server bus({"dbus-daemon", "--session", "--nofork", "--address=" + address, "--print-address=1"});
        if (x.line().empty() || bus.line().empty()) {
            state.SkipWithError("Xvfb or the bus did not start");
        } else {
            std::vector<std::string> noBus = environmentWithout(
                {"DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "HOME",
                 "ONDREL_SHOWN_FD", "QT_SCALE_FACTOR", "XAUTHORITY"});
            for (const std::string &entry : {"DISPLAY=:" + x.line(), std::string("QT_QPA_PLATFORM=xcb"),
                                             "XDG_RUNTIME_DIR=" + runtime, "HOME=" + home})
                noBus.push_back(entry);
            std::vector<std::string> withBus = noBus;
            withBus.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);

            std::vector<double> ondrelBus, bareBus, ondrelNoBus, bareNoBus;
            bool ondrelFirst = true;
            for (auto _ : state) {
                const auto run = [&](const char *program, const std::vector<std::string> &env,
                                     std::vector<double> &times) {
                    times.push_back(launch(program, nullptr, env).seconds * 1000);
                };
                if (ondrelFirst) {
                    run(ONDREL_STARTUP_PROBE, withBus, ondrelBus);
                    run(BARE_STARTUP_PROBE, withBus, bareBus);
                    run(ONDREL_STARTUP_PROBE, noBus, ondrelNoBus);
                    run(BARE_STARTUP_PROBE, noBus, bareNoBus);
                } else {
                    run(BARE_STARTUP_PROBE, noBus, bareNoBus);
                    run(ONDREL_STARTUP_PROBE, noBus, ondrelNoBus);
                    run(BARE_STARTUP_PROBE, withBus, bareBus);
                    run(ONDREL_STARTUP_PROBE, withBus, ondrelBus);
                }
                ondrelFirst = !ondrelFirst;
                state.SetIterationTime(ondrelNoBus.back() / 1000);
            }
            state.counters["bus_ms"] = median(ondrelBus);
            state.counters["no_bus_ms"] = median(ondrelNoBus);
            state.counters["bare_no_bus_ms"] = median(bareNoBus);
            const bool dbusLaunch = onPath("dbus-launch") || ::access("/usr/bin/dbus-launch", X_OK) == 0;
            reportRow({"h. Xvfb start-up, with a session bus (ms)", median(ondrelBus),
                       "bare Qt window, same bus (ms)", median(bareBus), "<= 1.25"});
            reportRow({"h'. Xvfb start-up, no session bus (ms)", median(ondrelNoBus), "bare Qt window, no bus (ms)",
                       median(bareNoBus),
                       dbusLaunch ? "(the bare one waits for dbus-launch)" : "(no dbus-launch installed)"});
            reportRow({"h''. Xvfb start-up, no bus against a bus (ms)", median(ondrelNoBus),
                       "the program with a session bus (ms)", median(ondrelBus), "<= 1.25"});
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

BENCHMARK(BM_StartupOnX)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
