#include "logging/LogFilePlayer_p.h"
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace LogFileTesting;
using Logging::DataEntry;
using Logging::Playback::LogFilePlayer;

// The frames of files with many data sources: written straight into the tables, as any writer may leave them.
class LogFilePlayerSourcesTest : public LogFileTest
{
protected:
    // A log file whose sources have the ids first to last and the type that typeOfSource (SQL over the id i) gives,
    // and one entry on each of entrySources, in that order.
    std::string createFile(const std::string& name, int first, int last, const std::string& typeOfSource,
        const std::vector<int>& entrySources)
    {
        createLog(name, 0);
        const std::string path = pathOf(name);
        std::string sql = "BEGIN; WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first)
            + " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(last)
            + ") INSERT INTO dataSources SELECT i, " + typeOfSource + ", 'source ' || i FROM n;";
        for (const int source : entrySources) {
            sql += "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES (1000, 0, "
                + std::to_string(source) + ", 0, x'');";
        }
        execute(path, sql + "COMMIT;");
        return path;
    }
};

// A hostile file holds more sources than SQLite takes parameters in one statement (250 000 in the distribution's
// build); another holds ids that do not fit the 8 bits a source id is read into, and its sonar's id read so names a
// source of another kind; and a file may use every id there is. Each plays the entries of its sonar sources.
TEST_F(LogFilePlayerSourcesTest, FramesAreTheEntriesOfEverySonarSource)
{
    const std::string sonar = std::to_string(CN_LogDataSourceType_Sonar);
    const std::string unknown = std::to_string(CN_LogDataSourceType_Unknown);
    std::vector<int> everyId;
    std::vector<std::int32_t> entriesOfEvenIds;
    for (int id = -128; id <= 127; ++id) {
        everyId.push_back(id);
        if (id % 2 == 0) {
            entriesOfEvenIds.push_back(id + 129);
        }
    }
    struct Case
    {
        const char* name;
        int firstSource;
        int lastSource;
        std::string typeOfSource;
        std::vector<int> entrySources;
        std::size_t sonarSources;
        std::vector<std::int32_t> frameEntries;
    };
    const Case cases[] = {
        {"more sources than a statement takes parameters", 1, 250001, sonar, {1, 250001, 7}, 250001, {1, 2, 3}},
        {"an id beyond 8 bits", 1, 300, "CASE WHEN i = 300 THEN " + sonar + " ELSE " + unknown + " END",
            {44, 300, 44, 300}, 1, {2, 4}},
        {"every id in use", -128, 127, "CASE WHEN i % 2 = 0 THEN " + sonar + " ELSE " + unknown + " END", everyId, 128,
            entriesOfEvenIds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".talvex";
        createFile(name, c.firstSource, c.lastSource, c.typeOfSource, c.entrySources);
        std::vector<std::int32_t> played;
        LogFilePlayer player(
            std::make_unique<SqliteLogFile>(std::filesystem::path(pathOf(name))), {CN_LogDataSourceType_Sonar},
            [&](std::int32_t, DataEntry entry) { played.push_back(entry.entryId); }, false, 500);
        EXPECT_EQ(player.getDataSources().size(), c.sonarSources);
        ASSERT_EQ(player.getFrameCount(), static_cast<std::int32_t>(c.frameEntries.size()));
        for (std::int32_t frame = 0; frame < player.getFrameCount(); ++frame) {
            player.seek(frame, {});
        }
        EXPECT_EQ(played, c.frameEntries);
    }
}
