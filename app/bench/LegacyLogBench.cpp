// The older log format: converting a file into a log file and exporting a played range into the format, each beside
// a baseline that does the unavoidable part of the same work on the same payloads in the same run.
//
//   BM_ConvertLegacy_Uncompressed  20 MB of 100 KB ping results, stored raw; baseline: the same payloads inserted raw
//                                  into a new log file's database in one transaction, under one data source and with
//                                  foreign keys checked, as the library has its files.
//   BM_ConvertLegacy_Compressed    the same file at zlib's default level; baseline: compressing the same payloads.
//   BM_ConvertLegacy_1KB           20 000 items of 1 KB, stored raw (items/s); baseline as for Uncompressed.
//   BM_LegacyExport                2000 frames of 10 KB played back into the format; baseline: a slice of the same
//                                  range into a new log file.
#include "app/LegacyLog/LegacyLogFileConversion.h"
#include "app/LegacyLog/LegacyLogFileExport.h"
#include "app/LegacyLog/LegacyLogFormat.h"
#include "core/CompressionFunctions.h"
#include "core/testing/SonarLikeData.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/LogAlgorithms_p.h"
#include "logging/LogFilePlayer_p.h"
#include "logging/SqliteLogFile.h"
#include "talvex/testing/PingResultWriter.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const Testing::TemporaryFolder& benchFolder()
{
    static const Testing::TemporaryFolder instance("lumora-legacy-bench");
    return instance;
}

// A version-1 ping result of about size bytes whose samples look like a real ping's.
std::vector<std::byte> pingMessage(std::size_t size, std::uint32_t seed)
{
    Talvex::Testing::PingResultContent content;
    content.beams = 512;
    content.rangeLines = static_cast<std::uint16_t>(std::max<std::size_t>(1, (size - 122 - 1024) / 512));
    content.bearings.assign(512, 0);
    const std::vector<std::byte> samples = Testing::makeSonarLikePing(std::size_t {512} * content.rangeLines, seed);
    content.image.resize(samples.size());
    std::memcpy(content.image.data(), samples.data(), samples.size());
    return Talvex::Testing::writePingResult(Talvex::Testing::PingLayout::Version1, content);
}

// A few distinct payloads of the size, used in turn.
std::vector<std::vector<std::byte>> payloadsOfSize(std::size_t size)
{
    std::vector<std::vector<std::byte>> payloads;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        payloads.push_back(size >= 2048 ? pingMessage(size, seed) : Testing::makeSonarLikePing(size, seed));
    }
    return payloads;
}

struct LegacySource
{
    fs::path path;
    std::vector<std::vector<std::byte>> payloads;
    int itemCount;
    std::uint64_t payloadBytes;
};

// An older-format file of count items of the size, at 25 ms apart; made once per shape.
const LegacySource& legacySource(std::size_t itemSize, int count)
{
    static std::map<std::pair<std::size_t, int>, LegacySource> sources;
    const auto key = std::make_pair(itemSize, count);
    if (const auto found = sources.find(key); found != sources.end()) {
        return found->second;
    }
    LegacySource source {benchFolder().getPath() / ("source-" + std::to_string(itemSize) + ".legacy"),
        payloadsOfSize(itemSize), count, 0};
    std::ofstream out(source.path, std::ios::binary);
    const auto fileHeader = encodeFileHeader(1.7e9);
    out.write(reinterpret_cast<const char*>(fileHeader.data()), fileHeader.size());
    for (int i = 0; i < count; ++i) {
        const std::vector<std::byte>& payload = source.payloads[static_cast<std::size_t>(i) % source.payloads.size()];
        LegacyLogItemHeader header;
        // Small items are opaque records, large ones ping results.
        header.itemType = itemSize >= 2048 ? LegacySonarMessage : 7;
        header.time = 1.7e9 + 0.025 * i;
        header.payloadSize = static_cast<std::uint32_t>(payload.size());
        header.payloadSizeCopy = header.payloadSize;
        const auto itemHeader = encodeItemHeader(header);
        out.write(reinterpret_cast<const char*>(itemHeader.data()), itemHeader.size());
        out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
        source.payloadBytes += payload.size();
    }
    return sources.emplace(key, std::move(source)).first->second;
}

void removeLog(const fs::path& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(fs::path(path.string() + suffix));
    }
}

// Times each call of work (given the iteration's file to convert) from a fresh copy of the source.
template <typename Work> void measureConversions(benchmark::State& state, const LegacySource& source, Work&& work)
{
    const fs::path target = benchFolder().getPath() / "survey.talvex";
    for (auto _ : state) {
        removeLog(target);
        fs::remove(target.string() + ".old");
        fs::copy_file(source.path, target);
        const Clock::time_point start = Clock::now();
        if (!work(target)) {
            state.SkipWithError("the work failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    removeLog(target);
    fs::remove(target.string() + ".old");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.payloadBytes));
    state.SetItemsProcessed(state.iterations() * source.itemCount);
}

bool convert(const fs::path& target, std::int8_t level)
{
    Logging::LogConfig config {"Talvex Lumora", "2.3.0", "UTC", level};
    return convertLegacyLog(target.string(), config) != nullptr;
}

// What conversion cannot do without: a new log file with the payloads inserted raw, in one transaction.
bool insertRaw(const fs::path& target, const LegacySource& source)
{
    const fs::path database = target.string() + "-raw";
    removeLog(database);
    {
        Logging::SqliteLogFile created(database.string(), "UTC", "Talvex Lumora", "1.0.0", 0, 0);
    }
    sqlite3* handle = nullptr;
    sqlite3_open(database.c_str(), &handle);
    // As the library has its files: every entry checked against its data source.
    bool stored = sqlite3_exec(handle, "PRAGMA foreign_keys = on;", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(handle,
               "INSERT INTO dataSources (dataSourceId, dataSourceType, dataSourceName) VALUES (1, 0, 'sonar');",
               nullptr, nullptr, nullptr)
            == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle,
        "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES (?, 0, 1, ?, ?);", -1, &insert,
        nullptr);
    stored = stored && sqlite3_exec(handle, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 0; i < source.itemCount; ++i) {
        const std::vector<std::byte>& payload = source.payloads[static_cast<std::size_t>(i) % source.payloads.size()];
        sqlite3_bind_int64(insert, 1, 1700000000000 + 25 * i);
        sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(payload.size()));
        sqlite3_bind_blob64(insert, 3, payload.data(), payload.size(), SQLITE_STATIC);
        stored = stored && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    stored = stored && sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_finalize(insert);
    sqlite3_close(handle);
    removeLog(database);
    return stored;
}

void BM_ConvertLegacy_Uncompressed(benchmark::State& state)
{
    measureConversions(state, legacySource(100 * 1024, 200), [](const fs::path& target) { return convert(target, 0); });
}
BENCHMARK(BM_ConvertLegacy_Uncompressed)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_ConvertLegacy_Uncompressed_Baseline(benchmark::State& state)
{
    const LegacySource& source = legacySource(100 * 1024, 200);
    measureConversions(state, source, [&](const fs::path& target) { return insertRaw(target, source); });
}
BENCHMARK(BM_ConvertLegacy_Uncompressed_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_ConvertLegacy_Compressed(benchmark::State& state)
{
    measureConversions(
        state, legacySource(100 * 1024, 200), [](const fs::path& target) { return convert(target, -1); });
}
BENCHMARK(BM_ConvertLegacy_Compressed)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_ConvertLegacy_Compressed_Baseline(benchmark::State& state)
{
    const LegacySource& source = legacySource(100 * 1024, 200);
    measureConversions(state, source, [&](const fs::path&) {
        std::size_t compressed = 0;
        for (int i = 0; i < source.itemCount; ++i) {
            compressed += Compression::compress(source.payloads[static_cast<std::size_t>(i) % source.payloads.size()],
                Compression::CompressionLevel::DefaultCompression)
                              .size();
        }
        benchmark::DoNotOptimize(compressed);
        return compressed > 0;
    });
}
BENCHMARK(BM_ConvertLegacy_Compressed_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_ConvertLegacy_1KB(benchmark::State& state)
{
    measureConversions(state, legacySource(1024, 20000), [](const fs::path& target) { return convert(target, 0); });
}
BENCHMARK(BM_ConvertLegacy_1KB)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_ConvertLegacy_1KB_Baseline(benchmark::State& state)
{
    const LegacySource& source = legacySource(1024, 20000);
    measureConversions(state, source, [&](const fs::path& target) { return insertRaw(target, source); });
}
BENCHMARK(BM_ConvertLegacy_1KB_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

constexpr int exportFrames = 2000;

// A recording of 2000 frames of 10 KB, stored raw; made once.
const fs::path& recording()
{
    static const fs::path path = [] {
        const fs::path made = benchFolder().getPath() / "recording.talvex";
        Logging::SqliteLogFile file(made.string(), "UTC", "Talvex Lumora", "2.3.0", 0, 1700000000000);
        Logging::DataSource source;
        source.type = CN_LogDataSourceType_Sonar;
        source.name = "Talvex Bench";
        file.addDataSource(source);
        const auto payloads = payloadsOfSize(10 * 1024);
        for (int i = 0; i < exportFrames; ++i) {
            Logging::DataEntry entry;
            entry.dataSourceId = source.dataSourceId;
            entry.timestamp = 1700000000000 + 25 * i;
            entry.payload = payloads[static_cast<std::size_t>(i) % payloads.size()];
            file.logData(entry);
        }
        return made;
    }();
    return path;
}

template <typename Work> void measureExports(benchmark::State& state, Work&& work)
{
    Logging::Playback::LogFilePlayer player(std::make_unique<Logging::SqliteLogFile>(recording()),
        {CN_LogDataSourceType_Sonar}, Logging::Playback::LogFilePlayer::FrameCallback(), false, 500);
    for (auto _ : state) {
        for (const char* name : {"recording_legacy.talvex", "recording_exported.talvex"}) {
            removeLog(benchFolder().getPath() / name);
        }
        const Clock::time_point start = Clock::now();
        if (!work(player)) {
            state.SkipWithError("the export failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * exportFrames);
}

void BM_LegacyExport(benchmark::State& state)
{
    measureExports(
        state, [](Logging::Playback::LogFilePlayer& player) { return exportToLegacyLog(player, 0, exportFrames - 1); });
}
BENCHMARK(BM_LegacyExport)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_LegacyExport_Baseline(benchmark::State& state)
{
    measureExports(state, [](Logging::Playback::LogFilePlayer& player) {
        return Logging::Algorithms::slice(
                   player.getUnderlyingLogFile(), 1, exportFrames, "", "Talvex Lumora", "2.3.0", 0)
            != nullptr;
    });
}
BENCHMARK(BM_LegacyExport_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

} // namespace
