// Time from starting the program to its first painted window, measured from outside: the program runs as its own
// process (under the display the benchmarks run with) and reports its first paint on its standard output. The
// baseline is a bare Qt program with one window, started the same way. Goal: at most twice the baseline, on a quiet
// machine and with the program sharing two cores with two busy processes. Beside a log folder of many recordings, some
// left beside their write-ahead journal, the program starts as fast as beside the same folder without journals.
#include "app/Application/FirstPaintReport.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/SqliteLogFile.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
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

    // The default log folder.
    std::filesystem::path getDocumentsFolder() const { return home.getPath() / "Documents"; }

private:
    CorvaneNerith::Testing::TemporaryFolder home {"lumora-bench"};
    std::vector<std::string> environment;
};

void runStartUp(benchmark::State& state, const char* program, const std::function<void(ProgramRun&)>& prepare = {})
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display (scripts/bench.sh starts one)");
        return;
    }
    ProgramRun run;
    for (auto _ : state) {
        if (prepare) {
            prepare(run);
        }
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

// The log folder of a long survey: surveyFiles recordings, leftoverFiles of them (when asked) as a killed recorder leaves
// them, beside their write-ahead journal, which the program writes back at start-up. Remade before every run, since
// each run completes them.
constexpr int surveyFiles = 300;
constexpr int leftoverFiles = 30;

class SurveyFolder
{
public:
    SurveyFolder()
    {
        namespace Logging = CorvaneNerith::Logging;
        const auto record = [](const std::string& path) {
            auto log = std::make_unique<Logging::SqliteLogFile>(path, "UTC", "Bench", "1.0", 0, 0);
            Logging::DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
            log->addDataSource(sonar);
            for (int i = 1; i <= 40; ++i) {
                log->logData({0, sonar.dataSourceId, 0, std::vector<std::byte>(20000, std::byte {1}), i});
            }
            return log;
        };
        record(templates.pathOf("whole.talvex"));
        // Killed with the file open: its entries stay in the journal.
        const pid_t child = ::fork();
        if (child == 0) {
            const auto log = record(templates.pathOf("killed.talvex"));
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
    }

    void fill(const std::filesystem::path& folder, bool withLeftovers) const
    {
        namespace fs = std::filesystem;
        fs::create_directories(folder);
        for (int i = 0; i < surveyFiles; ++i) {
            const fs::path file = folder / ("survey-" + std::to_string(i) + ".talvex");
            const bool leftover = withLeftovers && i < leftoverFiles;
            fs::copy_file(templates.pathOf(leftover ? "killed.talvex" : "whole.talvex"), file,
                fs::copy_options::overwrite_existing);
            if (leftover) {
                fs::copy_file(templates.pathOf("killed.talvex-wal"), file.string() + "-wal",
                    fs::copy_options::overwrite_existing);
            }
        }
    }

private:
    CorvaneNerith::Testing::TemporaryFolder templates {"lumora-bench-survey"};
};

// The program starting beside a log folder of many recordings, some of them left beside their journal: the first
// paint must not wait for their completion. Goal: as fast as beside the same folder without journals.
void BM_StartUpBesideLeftoverRecordings(benchmark::State& state)
{
    const SurveyFolder survey;
    runStartUp(state, CN_LUMORA_PROGRAM, [&](ProgramRun& run) { survey.fill(run.getDocumentsFolder(), true); });
}

void BM_StartUpBesideLeftoverRecordings_Baseline(benchmark::State& state)
{
    const SurveyFolder survey;
    runStartUp(state, CN_LUMORA_PROGRAM, [&](ProgramRun& run) { survey.fill(run.getDocumentsFolder(), false); });
}

// Whole processes take a fraction of a second each: a fixed number of runs keeps the program short.
BENCHMARK(BM_StartUpToFirstPaint_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUpBesideLeftoverRecordings_Baseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_StartUpBesideLeftoverRecordings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
