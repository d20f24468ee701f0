// Recording a sonar that pings 40 times a second with 512 x 1000 samples that compress as real pings do, compressed and
// raw, beside the same sonar connected without recording (the baseline). Goals: each recording keeps at least 0.95 of
// the baseline's pings per second, and the sonar's channel thread spends at most 1 ms handing a ping to the recording
// at the 99th percentile (counter tcp_thread_block_p99_ms). A recording that lost, reordered or repeated a ping, or
// left one unwritten at its stop, is reported as an error. When the machine is too busy for the file's compression
// level, pings are compressed faster: stored_to_raw (the stored payload bytes over the pings' own bytes) and
// faster_level_fraction (the entries stored at zlib's fastest level) tell what that cost in file size. Needs loopback
// networking of its own (netns-run); the figures depend on how busy the two cores are.
#include "app/Controller/MainController.h"
#include "app/SonarLog/SonarEntries.h"
#include "app/testing/RecordingAccess.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/SqliteLogFile.h"
#include "talvex/testing/SimulatedSonar.h"
#include "talvex/testing/SonarScene.h"
#include "talvex/testing/TimingAccess.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sched.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::Talvex::Testing::SimulatedSonar;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t beams = 512;
constexpr std::uint16_t rangeLines = 1000;
constexpr int pingRate40Hz = 2;

enum class Recording
{
    None,
    Uncompressed,
    Compressed,
};

// Runs the event loop until the condition holds or the limit passes.
template <typename Condition> bool runUntil(Condition condition, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The processors this process may run on (fewer than the machine has under taskset or a container's limit).
int countUsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0.0;
    }
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
    return values[rank];
}

// Why the recording is not every accepted ping once, in order, as the sonar sent it; nothing when it is.
std::optional<std::string> checkRecording(const std::string& path, std::int32_t accepted, std::uint32_t answered)
{
    if (path.empty()) {
        return "no recording was written";
    }
    const auto entries = Testing::readAllEntries(path);
    if (static_cast<std::int32_t>(entries.size()) != accepted) {
        return "the stop left " + std::to_string(accepted - static_cast<std::int32_t>(entries.size()))
            + " accepted pings unwritten";
    }
    std::optional<std::uint32_t> number;
    for (const auto& entry : entries) {
        const auto reading = SonarEntries::readEntry(entry);
        if (!reading.image) {
            return "entry " + std::to_string(entry.entryId) + " holds no image";
        }
        const auto& samples = reading.image->getData();
        if (!number) {
            for (std::uint32_t candidate = 0; candidate <= answered && !number; ++candidate) {
                if (samples == CorvaneNerith::Talvex::Testing::makeSonarScene(beams, rangeLines, candidate)) {
                    number = candidate;
                }
            }
            if (!number) {
                return "the first entry is no ping the sonar sent";
            }
        } else if (samples != CorvaneNerith::Talvex::Testing::makeSonarScene(beams, rangeLines, ++*number)) {
            return "entry " + std::to_string(entry.entryId) + " is not the ping after the one before: lost, "
                + "reordered or repeated";
        }
    }
    return std::nullopt;
}

// How the file stores its pings: stored_to_raw and faster_level_fraction.
void countStorage(benchmark::State& state, const std::string& path, bool compressed)
{
    const CorvaneNerith::Logging::SqliteLogFile file {std::filesystem::path(path)};
    const auto first = file.readEntry(1);
    const double entries = std::stod(Testing::querySql(path, "SELECT COUNT(*) FROM data;"));
    if (!first || entries == 0.0) {
        return;
    }
    state.counters["stored_to_raw"] = std::stod(Testing::querySql(path, "SELECT SUM(length(payload)) FROM data;"))
        / (entries * first->payload.size());
    if (!compressed) {
        return;
    }
    // The second byte of the zlib stream (after the 4-byte length) tells the level it was made at: 0x01 for level 1.
    state.counters["faster_level_fraction"]
        = std::stod(Testing::querySql(
              path, "SELECT COUNT(*) FROM data WHERE length(payload) > 5 AND hex(substr(payload, 6, 1)) = '01';"))
        / entries;
}

void runRecording(benchmark::State& state, Recording recording)
{
    const CorvaneNerith::Testing::TemporaryFolder folder("lumora-bench");
    SimulatedSonar::Identity identity;
    identity.serialNumber = 35001;
    SimulatedSonar sonar(identity);
    sonar.setPingResultVersion(2);
    sonar.setImageSize(beams, rangeLines);
    sonar.setPingPattern(SimulatedSonar::PingPattern::Scene);
    sonar.setPacing(true);
    sonar.startBroadcasting(50ms);

    CorvaneNerith::Talvex::Status::StatusSocketThread::Timing timing;
    timing.tickInterval = 100ms;
    timing.silenceLimit = 1s;
    auto controller
        = std::make_unique<MainController>(CorvaneNerith::Talvex::Testing::TimingAccess::makeConnectionManager(timing));
    bool listed = false;
    QObject::connect(controller.get(), &MainController::newVisibleSonarsList, controller.get(),
        [&](const VisibleSonarMap& list) { listed = listed || list.count(identity.serialNumber) > 0; });
    std::atomic<int> images {0};
    QObject::connect(
        controller.get(), &MainController::newImage, controller.get(), [&] { ++images; }, Qt::DirectConnection);
    // Every ping the recording accepted, and how long the channel thread took to hand it over.
    std::mutex blocksMutex;
    std::vector<double> blocksMs;
    std::int32_t accepted = 0;
    Testing::RecordingAccess::observeWrites(*controller, [&](std::chrono::nanoseconds took) {
        const std::lock_guard<std::mutex> lock(blocksMutex);
        blocksMs.push_back(std::chrono::duration<double, std::milli>(took).count());
        ++accepted;
    });

    controller->startListening();
    if (!runUntil([&] { return listed; }, 10s)) {
        state.SkipWithError("the simulated sonar was never listed");
        return;
    }
    controller->connectToSonar(identity.serialNumber);
    controller->setPingRate(pingRate40Hz);
    if (recording != Recording::None) {
        controller->setLogLocation(folder.getPath().string());
        controller->setLogCompression(recording == Recording::Compressed);
        controller->startLogging();
    }
    // The first pings go at the default rate and fill the pipeline: measured from a steady state on.
    const int warm = images.load();
    runUntil([&] { return images.load() >= warm + 40; }, 10s);
    {
        const std::lock_guard<std::mutex> lock(blocksMutex);
        blocksMs.clear();
    }

    int pings = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const int before = images.load();
        const auto start = Clock::now();
        runUntil([] { return false; }, 3s);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        pings += images.load() - before;
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }

    if (recording != Recording::None) {
        controller->stopLogging();
    }
    controller.reset();

    state.counters["pings_per_second"] = seconds > 0.0 ? pings / seconds : 0.0;
    {
        const std::lock_guard<std::mutex> lock(blocksMutex);
        state.counters["tcp_thread_block_p99_ms"] = percentile(blocksMs, 0.99);
        state.counters["tcp_thread_block_max_ms"] = percentile(blocksMs, 1.0);
    }
    state.counters["cores"] = countUsableCores();
    if (recording != Recording::None) {
        const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
        const auto problem = checkRecording(path, accepted, sonar.getAnswerCount());
        if (problem) {
            state.SkipWithError(problem->c_str());
            return;
        }
        countStorage(state, path, recording == Recording::Compressed);
    }
}

void BM_Recording_40Hz_512x1000_Baseline(benchmark::State& state)
{
    runRecording(state, Recording::None);
}

void BM_Recording_40Hz_512x1000_Uncompressed(benchmark::State& state)
{
    runRecording(state, Recording::Uncompressed);
}

void BM_Recording_40Hz_512x1000_Compressed(benchmark::State& state)
{
    runRecording(state, Recording::Compressed);
}

BENCHMARK(BM_Recording_40Hz_512x1000_Baseline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recording_40Hz_512x1000_Uncompressed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recording_40Hz_512x1000_Compressed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
