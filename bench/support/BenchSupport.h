// Helpers the benchmark programs share: a reporter that keeps each run's
// time for the ratios printed after the run, and a restart of the program on
// an Xvfb server of its own.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace pictova::bench {

// Prints as the console reporter does and keeps the real time per iteration
// of each benchmark, under its full name (with its arguments).
class TimesReporter : public benchmark::ConsoleReporter {
public:
    // skipFailed: leave out runs that ended with an error.
    explicit TimesReporter(bool skipFailed = false) : skipFailed_(skipFailed) {}

    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !(skipFailed_ && r.error_occurred))
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }

    // The time of the first benchmark whose name starts with prefix; 0 when none ran.
    double find(const std::string& prefix) const {
        for (const auto& [name, t] : times)
            if (name.rfind(prefix, 0) == 0) return t;
        return 0;
    }

private:
    bool skipFailed_;
};

// Set in the program's environment once it runs on its own Xvfb server.
constexpr char kInsideXvfb[] = "PICTOVA_BENCH_XVFB";

inline bool insideXvfb() { return getenv(kInsideXvfb) != nullptr; }

// Starts this program again on a fresh 2560 x 1440 Xvfb server; returns only
// when that could not be done.
inline int runOnXvfb(int argc, char** argv) {
    setenv(kInsideXvfb, "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 2560x1440x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
}

// Points HOME, the config folder and the runtime folder at a new private
// folder, so that a run never touches the user's library or settings.
// Answers the folder, or an empty string when it could not be made.
inline std::string usePrivateHome() {
    char base[] = "/tmp/pictova-bench-XXXXXX";
    if (!mkdtemp(base)) return {};
    const std::string home(base);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    return home;
}

}  // namespace pictova::bench
