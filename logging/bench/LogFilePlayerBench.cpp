// Playback timing of the log file player, each against a baseline measured in the same program:
// - 400 frames recorded 25 ms apart, played at speed 1: the mean interval, the 99th percentile of each interval's
//   error and the drift over the whole run, against a bare thread sleeping until the same 25 ms ticks;
// - stop() in the middle of a 500 ms wait between frames, against waking and joining a bare thread that waits on a
//   condition variable.
// The timing errors swing with the load of the cores they run on: compare a case only with its _Baseline from the same
// run, and run both quiet and with busy processes on the same cores.
#include "core/testing/SonarLikeData.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/LogFilePlayer_p.h"
#include "logging/SqliteLogFile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneNerith::Logging;
using Playback::LogFilePlayer;
namespace fs = std::filesystem;

using namespace CorvaneNerith;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int frameCount = 400;
constexpr std::int64_t frameSpacingMs = 25;

const Testing::TemporaryFolder& playbackFolder()
{
    static const Testing::TemporaryFolder instance("cn-player-bench");
    return instance;
}

// A recording as the application makes one: compressed pings of a sonar, with the given time stamps.
fs::path recording(const std::string& name, const std::vector<std::int64_t>& timestamps)
{
    const fs::path path = playbackFolder().getPath() / name;
    if (fs::exists(path)) {
        return path;
    }
    SqliteLogFile log(path.string(), "UTC", "Bench", "1.0", -1, 0);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
    log.addDataSource(sonar);
    for (std::size_t i = 0; i < timestamps.size(); ++i) {
        log.logData({0, sonar.dataSourceId, 1, Testing::makeSonarLikePing(64 * 1024, static_cast<std::uint32_t>(i)),
            timestamps[i]});
    }
    return path;
}

std::vector<std::int64_t> evenlySpaced(int count, std::int64_t spacing)
{
    std::vector<std::int64_t> timestamps;
    for (int i = 0; i < count; ++i) {
        timestamps.push_back(1700000000000 + spacing * i);
    }
    return timestamps;
}

double millisecondsBetween(Clock::time_point earlier, Clock::time_point later)
{
    return std::chrono::duration<double, std::milli>(later - earlier).count();
}

// Mean interval, 99th percentile of the intervals' errors and drift of the last tick, all in milliseconds.
void reportTiming(benchmark::State& state, const std::vector<Clock::time_point>& ticks)
{
    std::vector<double> errors;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        errors.push_back(std::abs(millisecondsBetween(ticks[i - 1], ticks[i]) - frameSpacingMs));
    }
    std::sort(errors.begin(), errors.end());
    const double span = millisecondsBetween(ticks.front(), ticks.back());
    const double intervals = static_cast<double>(ticks.size() - 1);
    state.counters["meanIntervalMs"] = span / intervals;
    state.counters["p99ErrorMs"] = errors[static_cast<std::size_t>(0.99 * static_cast<double>(errors.size() - 1))];
    state.counters["driftMs"] = span - intervals * frameSpacingMs;
}

// Frames 1 to 399 after a seek to frame 0, as the application plays a file it has just opened.
void BM_PlayerTiming_400x25ms(benchmark::State& state)
{
    const fs::path path = recording("even.talvex", evenlySpaced(frameCount, frameSpacingMs));
    for (auto _ : state) {
        std::vector<Clock::time_point> ticks;
        ticks.reserve(frameCount);
        std::mutex mutex;
        std::condition_variable done;
        LogFilePlayer player(
            std::make_unique<SqliteLogFile>(path), {CN_LogDataSourceType_Sonar},
            [&](std::int32_t, DataEntry entry) {
                const Clock::time_point now = Clock::now();
                benchmark::DoNotOptimize(entry.payload.data());
                const std::lock_guard<std::mutex> lock(mutex);
                ticks.push_back(now);
                // Only the last frame wakes the waiting thread: a wake-up on every frame would be work of this
                // harness, on the same cores, that the sleep-loop baseline does not have.
                if (ticks.size() == frameCount - 1) {
                    done.notify_all();
                }
            },
            false, 500);
        player.seek(0, [](std::int32_t, DataEntry) {});
        player.play();
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return ticks.size() == frameCount - 1; });
        lock.unlock();
        player.stop();
        reportTiming(state, ticks);
    }
}
BENCHMARK(BM_PlayerTiming_400x25ms)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PlayerTiming_400x25ms_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Clock::time_point> ticks;
        ticks.reserve(frameCount);
        std::thread sleeper([&] {
            const Clock::time_point start = Clock::now();
            for (int i = 1; i < frameCount; ++i) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(frameSpacingMs * i));
                ticks.push_back(Clock::now());
            }
        });
        sleeper.join();
        reportTiming(state, ticks);
    }
}
BENCHMARK(BM_PlayerTiming_400x25ms_Baseline)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Each iteration plays into the 500 ms wait for the first frame and times stop() alone.
void BM_PlayerStopDuringWait(benchmark::State& state)
{
    const fs::path path = recording("sparse.talvex", evenlySpaced(3, 10000));
    double longest = 0;
    for (auto _ : state) {
        LogFilePlayer player(
            std::make_unique<SqliteLogFile>(path), {CN_LogDataSourceType_Sonar}, [](std::int32_t, DataEntry) {}, false,
            500);
        player.play();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::time_point start = Clock::now();
        player.stop();
        const double elapsed = millisecondsBetween(start, Clock::now());
        longest = std::max(longest, elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    state.counters["longestStopMs"] = longest;
}
BENCHMARK(BM_PlayerStopDuringWait)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PlayerStopDuringWait_Baseline(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable wake;
        bool running = true;
        std::thread waiter([&] {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait_until(lock, Clock::now() + std::chrono::milliseconds(500), [&] { return !running; });
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::time_point start = Clock::now();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            running = false;
        }
        wake.notify_all();
        waiter.join();
        const double elapsed = millisecondsBetween(start, Clock::now());
        longest = std::max(longest, elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    state.counters["longestStopMs"] = longest;
}
BENCHMARK(BM_PlayerStopDuringWait_Baseline)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
