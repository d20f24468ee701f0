// Cloning a 200 MB recording, against copying the same file with std::filesystem::copy_file and syncing the copy, at
// two compression levels (source and clone alike): the time to a complete file on disk, and the rise of the process's
// peak resident memory while cloning, which must stay a small share of the file (entries are copied batch by batch).
#include "core/CompressionFunctions.h"
#include "core/testing/ResidentMemory.h"
#include "core/testing/SonarLikeData.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/LogAlgorithms_p.h"
#include "logging/SqliteLogFile.h"
#include "logging/bench/StoredRows.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Logging;
using CorvaneNerith::Testing::resetPeakResidentSize;
using CorvaneNerith::Testing::statusKilobytes;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t sourceBytes = 200ull * 1024 * 1024;

const Testing::TemporaryFolder& cloneFolder()
{
    static const Testing::TemporaryFolder instance("cn-clone-bench");
    return instance;
}

// A ping of 100 KB, compressible as real pings are.
std::vector<std::byte> ping(std::uint32_t seed)
{
    return Testing::makeSonarLikePing(100 * 1024, seed);
}

// A recording of about 200 MB at the level, made once per level. The stored rows are written straight into the file
// in one transaction: making the source is not what is measured.
const fs::path& sourceAtLevel(std::int8_t level)
{
    static std::map<std::int8_t, fs::path> sources;
    if (const auto found = sources.find(level); found != sources.end()) {
        return found->second;
    }
    const fs::path path = cloneFolder().getPath() / ("source" + std::to_string(level) + ".talvex");
    {
        SqliteLogFile log(path.string(), "UTC", "Recorder", "2.2.0", level, 0);
        log.addDataSource(DataSource {1, CN_LogDataSourceType_Sonar, "sonar"});
        log.addDataSourceProperty({1, "serialNumber", std::int32_t {1234}});
        log.setThumbnail(ping(0));
    }
    std::vector<std::vector<std::byte>> stored;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        stored.push_back(level == 0
                ? ping(seed)
                : Compression::compress(ping(seed), Compression::CompressionLevel::DefaultCompression));
    }
    int entries = 0;
    std::vector<int> bookmarked;
    for (std::uint64_t written = 0; written < sourceBytes; ++entries) {
        if (entries % 400 == 0) {
            bookmarked.push_back(entries + 1);
        }
        written += stored[static_cast<std::size_t>(entries) % stored.size()].size();
    }
    Testing::storeRows(path, entries, stored, bookmarked);
    return sources.emplace(level, path).first->second;
}

// Times copy (which leaves a complete file at destination) and tracks the rise of the peak resident memory.
template <typename Copy> void measureCopies(benchmark::State& state, std::int8_t level, Copy&& copy)
{
    const fs::path& source = sourceAtLevel(level);
    const fs::path destination = cloneFolder().getPath() / "copy.talvex";
    std::int64_t largestRise = 0;
    for (auto _ : state) {
        fs::remove(destination);
        resetPeakResidentSize();
        const std::int64_t before = statusKilobytes("VmRSS");
        const Clock::time_point start = Clock::now();
        if (!copy(source, destination)) {
            state.SkipWithError("the copy failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        largestRise = std::max(largestRise, statusKilobytes("VmHWM") - before);
    }
    fs::remove(destination);
    const double fileBytes = static_cast<double>(fs::file_size(source));
    state.counters["fileMB"] = fileBytes / (1024 * 1024);
    state.counters["peakRssRiseMB"] = static_cast<double>(largestRise) / 1024;
    state.counters["peakRssRiseShareOfFile"] = static_cast<double>(largestRise) * 1024 / fileBytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
}

// Opening the source, cloning and closing the clone: a complete file on disk.
void BM_Clone200MB(benchmark::State& state)
{
    const auto level = static_cast<std::int8_t>(state.range(0));
    measureCopies(state, level, [&](const fs::path& source, const fs::path& destination) {
        const SqliteLogFile opened(source);
        return Algorithms::clone(opened, destination.string(), "Lumora", "2.3.0", level) != nullptr;
    });
}
BENCHMARK(BM_Clone200MB)->Arg(-1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// What a clone promises, done the plainest way: a copy of the file's bytes that is on disk when it is reported.
void BM_Clone200MB_Baseline(benchmark::State& state)
{
    const auto level = static_cast<std::int8_t>(state.range(0));
    measureCopies(state, level, [](const fs::path& source, const fs::path& destination) {
        if (!fs::copy_file(source, destination)) {
            return false;
        }
        const int descriptor = ::open(destination.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return synced;
    });
}
BENCHMARK(BM_Clone200MB_Baseline)->Arg(-1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
