// Time from starting the program to its first painted window, measured from outside: the program runs as its own
// process (under the display the benchmarks run with) and reports its first paint on its standard output. The
// baseline is a bare Qt program with one window, started the same way. Goal: at most twice the baseline, on a quiet
// machine and with the program sharing two cores with two busy processes.
#include "app/Application/FirstPaintReport.h"
#include "core/testing/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using CorvaneNerith::TalvexLumora::FirstPaintReport;

// Every run gets the same empty home, so that neither the user's settings nor another run's files play a part.
class ProgramRun
{
public:
    ProgramRun()
    {
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0
                && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) {
                environment.push_back(entry);
            }
        }
        ::chmod(home.getPath().c_str(), 0700);
        environment.push_back("HOME=" + home.getPath().string());
        environment.push_back("XDG_CONFIG_HOME=" + home.pathOf("config"));
        environment.push_back("XDG_RUNTIME_DIR=" + home.getPath().string());
        environment.push_back(std::string(FirstPaintReport::variable) + "=1");
    }

    // Seconds from the start of the process to its report; nothing when it ended without one.
    std::optional<double> secondsToFirstPaint(const char* program)
    {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) {
            return std::nullopt;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv {const_cast<char*>(program), nullptr};
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        const int spawned = ::posix_spawn(&child, program, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        std::optional<double> seconds;
        if (spawned == 0) {
            std::string received;
            char buffer[256];
            ssize_t length = 0;
            while (!seconds && (length = ::read(output[0], buffer, sizeof(buffer))) > 0) {
                received.append(buffer, static_cast<std::size_t>(length));
                if (received.find(FirstPaintReport::line) != std::string::npos) {
                    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                }
            }
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        ::close(output[0]);
        return seconds;
    }

private:
    CorvaneNerith::Testing::TemporaryFolder home {"lumora-bench"};
    std::vector<std::string> environment;
};

void runStartUp(benchmark::State& state, const char* program)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display (scripts/bench.sh starts one)");
        return;
    }
    ProgramRun run;
    for (auto _ : state) {
        const auto seconds = run.secondsToFirstPaint(program);
        if (!seconds) {
            state.SkipWithError("the program ended without painting");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}

void BM_StartUpToFirstPaint(benchmark::State& state)
{
    runStartUp(state, CN_LUMORA_PROGRAM);
}

void BM_StartUpToFirstPaint_Baseline(benchmark::State& state)
{
    runStartUp(state, CN_BARE_PROGRAM);
}

// Whole processes take a fraction of a second each: a fixed number of runs keeps the program short.
BENCHMARK(BM_StartUpToFirstPaint_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
