// Recording and playback costs of SQLite log files, each against a baseline measured in the same program:
// - logData against plain SQLite inserts of the same rows in one transaction (no per-row commit, no journal choice);
// - readEntry and opening at 100 000 entries against the same at 1 000 entries;
// - opening a recording cold with 1000 bookmarks against the same recording without bookmarks;
// - logData of a sonar-like ping at the levels the application offers, as a share of a 40 Hz sonar's 25 ms.
#include "core/testing/Bytes.h"
#include "core/testing/SonarLikeData.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/SqliteLogFile.h"
#include "logging/bench/StoredRows.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Logging;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::byte>;

// The fastest ping rate a sonar offers.
constexpr double fastestPingRate = 40.0;

const Testing::TemporaryFolder& folder()
{
    static const Testing::TemporaryFolder instance("cn-log-bench");
    return instance;
}

std::unique_ptr<SqliteLogFile> newLogFile(const std::string& name, std::int8_t level, DataSource& source)
{
    const std::string path = folder().pathOf(name);
    fs::remove(path);
    auto log = std::make_unique<SqliteLogFile>(path, "UTC", "Bench", "1.0", level, 0);
    source = {-1, CN_LogDataSourceType_Sonar, "sonar"};
    log->addDataSource(source);
    return log;
}

void removeLogFile(std::unique_ptr<SqliteLogFile> log)
{
    const fs::path path = log->getFilePath();
    log.reset();
    fs::remove(path);
}

void appendEntries(benchmark::State& state, const Bytes& payload, std::int8_t level)
{
    DataSource sonar;
    auto log = newLogFile("append.talvex", level, sonar);
    const DataEntry entry {0, sonar.dataSourceId, 1, payload, 1700000000000};
    for (auto _ : state) {
        if (!log->logData(entry)) {
            state.SkipWithError(log->getLastError().c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
    state.counters["timesFastestPingRate"]
        = benchmark::Counter(static_cast<double>(state.iterations()) / fastestPingRate, benchmark::Counter::kIsRate);
    removeLogFile(std::move(log));
}

// Level 0: the cost of storing, not of compressing. Noise, so that nothing in the path can shortcut the bytes.
void BM_LogData(benchmark::State& state)
{
    appendEntries(state, Testing::randomBytes(static_cast<std::size_t>(state.range(0)), 7), 0);
}
BENCHMARK(BM_LogData)->Arg(64 * 1024)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LogData)->Arg(512 * 1024)->Iterations(400)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LogData_Baseline(benchmark::State& state)
{
    const Bytes payload = Testing::randomBytes(static_cast<std::size_t>(state.range(0)), 7);
    const std::string path = folder().pathOf("baseline.db");
    fs::remove(path);
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    sqlite3_exec(database,
        "CREATE TABLE dataSources(dataSourceId INTEGER PRIMARY KEY,dataSourceType INT NOT NULL,dataSourceName TEXT "
        "NOT NULL);"
        "CREATE TABLE data(entryId INTEGER PRIMARY KEY,timestamp INT NOT NULL,type INT NOT NULL,dataSourceId INT NOT "
        "NULL REFERENCES dataSources(dataSourceId),length INT NOT NULL,payload BLOB NOT NULL);"
        "CREATE INDEX dataDataSourceIndex ON data(dataSourceId);"
        "INSERT INTO dataSources VALUES (1, 0, 'sonar');",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database,
        "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES (?, 1, 1, ?, ?);", -1, &insert,
        nullptr);
    sqlite3_exec(database, "BEGIN;", nullptr, nullptr, nullptr);
    benchmark::IterationCount inserted = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(insert, 1, 1700000000000);
        sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(payload.size()));
        sqlite3_bind_blob64(insert, 3, payload.data(), payload.size(), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(database));
            break;
        }
        sqlite3_reset(insert);
        // The commit belongs to the cost of the rows: it is timed with the last one.
        if (++inserted == state.max_iterations) {
            sqlite3_exec(database, "COMMIT;", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_close(database);
    fs::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_LogData_Baseline)->Arg(64 * 1024)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LogData_Baseline)->Arg(512 * 1024)->Iterations(400)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A sonar-like ping at the application's compression choices; timesFastestPingRate below 1 would slow a 40 Hz sonar,
// since recording runs on the sonar's own thread.
void BM_LogDataSonarPing(benchmark::State& state)
{
    appendEntries(state, Testing::makeSonarLikePing(512 * 1024, 3), static_cast<std::int8_t>(state.range(0)));
}
BENCHMARK(BM_LogDataSonarPing)->Arg(-1)->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// Log files of a given number of 4 KB entries with a few bookmarks, made once per size and kept for the whole run.
const std::string& logFileWithEntries(int count)
{
    static std::map<int, std::string> files;
    auto found = files.find(count);
    if (found != files.end()) {
        return found->second;
    }
    const std::string path = folder().pathOf("entries" + std::to_string(count) + ".talvex");
    {
        SqliteLogFile log(path, "UTC", "Bench", "1.0", 0, 0);
        log.addDataSource(DataSource {1, CN_LogDataSourceType_Sonar, "sonar"});
    }
    std::vector<int> bookmarked;
    for (int i = 1; i <= 10; ++i) {
        bookmarked.push_back(i * count / 10);
    }
    Testing::storeRows(path, count, {Testing::randomBytes(4096, 7)}, bookmarked);
    return files.emplace(count, path).first->second;
}

void readRandomEntries(benchmark::State& state, int count)
{
    SqliteLogFile log {fs::path(logFileWithEntries(count))};
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> ids(1, count);
    std::vector<std::int32_t> order(4096);
    for (auto& id : order) {
        id = ids(random);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        std::optional<DataEntry> entry = log.readEntry(order[next++ % order.size()]);
        if (!entry) {
            state.SkipWithError("entry missing");
            break;
        }
        benchmark::DoNotOptimize(entry->payload.data());
    }
}

void BM_ReadEntryRandom(benchmark::State& state)
{
    readRandomEntries(state, 100000);
}
BENCHMARK(BM_ReadEntryRandom)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadEntryRandom_Baseline(benchmark::State& state)
{
    readRandomEntries(state, 1000);
}
BENCHMARK(BM_ReadEntryRandom_Baseline)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void openRepeatedly(benchmark::State& state, int count)
{
    const fs::path path = logFileWithEntries(count);
    for (auto _ : state) {
        SqliteLogFile log {path};
        benchmark::DoNotOptimize(&log);
    }
}

void BM_OpenLogFile(benchmark::State& state)
{
    openRepeatedly(state, 100000);
}
BENCHMARK(BM_OpenLogFile)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OpenLogFile_Baseline(benchmark::State& state)
{
    openRepeatedly(state, 1000);
}
BENCHMARK(BM_OpenLogFile_Baseline)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A 200 MB recording of 10 KB entries, with 1000 bookmarks spread over it or none, made once each. Opened cold (the
// file dropped from the page cache before each opening), as a user opens yesterday's recording: whatever opening
// reads per bookmark costs a random read of the disk.
const std::string& recordingWithBookmarks(int bookmarks)
{
    static std::map<int, std::string> files;
    if (const auto found = files.find(bookmarks); found != files.end()) {
        return found->second;
    }
    constexpr int entries = 20000;
    const std::string path = folder().pathOf("bookmarks" + std::to_string(bookmarks) + ".talvex");
    {
        SqliteLogFile log(path, "UTC", "Bench", "1.0", 0, 0);
        log.addDataSource(DataSource {1, CN_LogDataSourceType_Sonar, "sonar"});
    }
    std::vector<int> bookmarked;
    for (int i = 0; i < bookmarks; ++i) {
        bookmarked.push_back(1 + i * (entries / bookmarks));
    }
    Testing::storeRows(path, entries, {Testing::randomBytes(10 * 1024, 5)}, bookmarked);
    return files.emplace(bookmarks, path).first->second;
}

// Writes the file's pages out and drops them from the page cache, so that the next read goes to the disk.
bool dropFromPageCache(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool dropped = ::fdatasync(descriptor) == 0 && ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(descriptor);
    return dropped;
}

void openCold(benchmark::State& state, int bookmarks)
{
    const std::string& path = recordingWithBookmarks(bookmarks);
    for (auto _ : state) {
        if (!dropFromPageCache(path)) {
            state.SkipWithError("the file could not be dropped from the page cache");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        {
            SqliteLogFile log {fs::path(path)};
            benchmark::DoNotOptimize(&log);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_OpenLogFileCold_1000Bookmarks(benchmark::State& state)
{
    openCold(state, 1000);
}
BENCHMARK(BM_OpenLogFileCold_1000Bookmarks)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OpenLogFileCold_1000Bookmarks_Baseline(benchmark::State& state)
{
    openCold(state, 0);
}
BENCHMARK(BM_OpenLogFileCold_1000Bookmarks_Baseline)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
