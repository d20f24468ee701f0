// Opening a log file for playback (the file and the player over its sonar sources, as the application opens one) when
// the file declares a great many data sources, against the same file with one source:
// - BM_OpenPlayerManySources/<sources>: 100 pings of one sonar in a file that declares that many sonar sources, as a
//   hostile file may; _Baseline: the same pings in a file with their one source.
// And the player's frame list of a long recording of one sonar, against the least any such list costs:
// - BM_FrameList_200000Entries: opening the player over 200 000 pings; _Baseline: opening the file and reading every
//   entry id in order straight through SQLite.
#include "core/testing/TemporaryFolder.h"
#include "logging/LogFilePlayer_p.h"
#include "logging/SqliteLogFile.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Logging;
using Playback::LogFilePlayer;
namespace fs = std::filesystem;

namespace {

const Testing::TemporaryFolder& benchFolder()
{
    static const Testing::TemporaryFolder instance("cn-sources-bench");
    return instance;
}

void execute(const std::string& path, const std::string& sql)
{
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(database);
}

// A log file with sources sonar sources (ids 1 to sources) and entries pings of source 1, 25 ms apart, each with a
// payload of 100 bytes; made once per run, straight through SQLite.
fs::path recording(int sources, int entries)
{
    const fs::path path
        = benchFolder().getPath() / ("s" + std::to_string(sources) + "e" + std::to_string(entries) + ".talvex");
    if (fs::exists(path)) {
        return path;
    }
    {
        SqliteLogFile log(path.string(), "UTC", "Bench", "1.0", 0, 0);
    }
    execute(path.string(),
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(sources)
            + ") INSERT INTO dataSources SELECT i, 0, 'Talvex R14e' FROM n; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
              "SELECT i + 1 FROM n WHERE i < "
            + std::to_string(entries)
            + ") INSERT INTO data (timestamp, type, dataSourceId, length, payload) SELECT 1700000000000 + 25 * i, 0, "
              "1, 100, randomblob(100) FROM n; COMMIT;");
    return path;
}

void openPlayer(benchmark::State& state, const fs::path& path)
{
    std::int32_t frames = 0;
    for (auto _ : state) {
        LogFilePlayer player(
            std::make_unique<SqliteLogFile>(path), {CN_LogDataSourceType_Sonar}, [](std::int32_t, DataEntry) {}, false,
            500);
        frames = player.getFrameCount();
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = frames;
}

void BM_OpenPlayerManySources(benchmark::State& state)
{
    openPlayer(state, recording(static_cast<int>(state.range(0)), 100));
}
BENCHMARK(BM_OpenPlayerManySources)->Arg(250001)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPlayerManySources_Baseline(benchmark::State& state)
{
    openPlayer(state, recording(1, 100));
}
BENCHMARK(BM_OpenPlayerManySources_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameList_200000Entries(benchmark::State& state)
{
    openPlayer(state, recording(1, 200000));
}
BENCHMARK(BM_FrameList_200000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameList_200000Entries_Baseline(benchmark::State& state)
{
    const fs::path path = recording(1, 200000);
    std::size_t frames = 0;
    for (auto _ : state) {
        const SqliteLogFile file(path);
        sqlite3* database = nullptr;
        sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(database, "SELECT entryId FROM data ORDER BY entryId;", -1, &select, nullptr);
        std::vector<std::int32_t> ids;
        while (sqlite3_step(select) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int(select, 0));
        }
        sqlite3_finalize(select);
        sqlite3_close(database);
        frames = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_FrameList_200000Entries_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
