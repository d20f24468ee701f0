#include "core/CompressionFunctions.h"
#include "logging/tests/LogFileTesting.h"

#include <gtest/gtest.h>

using namespace LogFileTesting;
using Logging::Bookmark;
using Logging::DataEntry;
using Logging::DataSource;
using Logging::PropertyValue;
namespace fs = std::filesystem;

namespace {

const std::string entryWithoutSource = "Attempted to log data against a data source that did not exist in the file.";
const std::string propertyWithoutSource
    = "Attempted to add a data source property for a data source that did not exist in the file.";

std::vector<std::string> titlesOf(const std::vector<Bookmark>& bookmarks)
{
    std::vector<std::string> titles;
    for (const Bookmark& bookmark : bookmarks) {
        titles.push_back(std::to_string(bookmark.entryId) + ":" + bookmark.title);
    }
    return titles;
}

} // namespace

class SqliteLogFileWritingTest : public LogFileTest
{
};

// A refusal by rule changes neither the stored value nor the text of the last failure.
TEST_F(SqliteLogFileWritingTest, MetadataAndResourcesAreNeverReplaced)
{
    auto log = createLog("refusals.talvex", 6);
    ASSERT_FALSE(log->logData({0, 9, 0, bytesOf("ping"), 1}));
    ASSERT_EQ(log->getLastError(), entryWithoutSource);

    EXPECT_TRUE(log->addMetadata("vessel", std::string("Skarv")));
    EXPECT_FALSE(log->addMetadata("vessel", std::string("Terne")));
    EXPECT_FALSE(log->addMetadata("logVersion", std::int32_t {5}));
    EXPECT_TRUE(log->addResource("chart", bytesOf("chart")));
    EXPECT_FALSE(log->addResource("chart", bytesOf("other chart")));
    EXPECT_TRUE(log->setThumbnail(bytesOf("image")));
    EXPECT_FALSE(log->addResource("thumbnail", bytesOf("other image")));

    EXPECT_EQ(log->getLastError(), entryWithoutSource);
    EXPECT_EQ(log->getMetadataValue("vessel"), PropertyValue(std::string("Skarv")));
    EXPECT_EQ(log->getMetadataValue("logVersion"), PropertyValue(std::int64_t {4}));
    EXPECT_EQ(log->getResource("chart"), bytesOf("chart"));
    EXPECT_EQ(log->getThumbnail(), bytesOf("image"));
}

TEST_F(SqliteLogFileWritingTest, DataSourcesAndTheirProperties)
{
    auto log = createLog("sources.talvex", 0);
    std::vector<DataSource> added(3, DataSource {-1, CN_LogDataSourceType_Sonar, "sonar"});
    for (DataSource& source : added) {
        ASSERT_TRUE(log->addDataSource(source));
    }
    EXPECT_EQ(added[0].dataSourceId, 1);
    EXPECT_EQ(added[1].dataSourceId, 2);
    EXPECT_EQ(added[2].dataSourceId, 3);

    const DataSource kept {-1, CN_LogDataSourceType_Unknown, "Unknown"};
    EXPECT_TRUE(log->addDataSource(kept));
    EXPECT_EQ(kept.dataSourceId, -1);
    EXPECT_FALSE(log->addDataSource(DataSource {2, CN_LogDataSourceType_Sonar, "again"}));
    EXPECT_EQ(log->getLastError(), "Unknown internal error");

    EXPECT_TRUE(log->addDataSourceProperty({-1, "origin", std::string("converted")}));
    EXPECT_TRUE(log->addDataSourceProperty({1, "serialNumber", std::int32_t {1234}}));
    EXPECT_FALSE(log->addDataSourceProperty({7, "serialNumber", std::int32_t {1}}));
    EXPECT_EQ(log->getLastError(), propertyWithoutSource);

    const std::vector<DataSource> stored = log->getDataSources();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].dataSourceId, -1);
    EXPECT_EQ(stored[0].name, "Unknown");
    EXPECT_EQ(stored[0].type, CN_LogDataSourceType_Unknown);
    EXPECT_EQ(log->getDataSourceProperty(-1, "origin"), PropertyValue(std::string("converted")));
    EXPECT_EQ(log->getAllDataSourceProperties().size(), 2u);
}

// The id is 8 bits: a source that would get id 128 is refused and not stored.
TEST_F(SqliteLogFileWritingTest, DataSourceIdsEndAt127)
{
    auto log = createLog("many.talvex", 0);
    ASSERT_TRUE(log->addDataSource(DataSource {125, CN_LogDataSourceType_Sonar, "high"}));
    DataSource next {-1, CN_LogDataSourceType_Sonar, "next"};
    ASSERT_TRUE(log->addDataSource(next));
    EXPECT_EQ(next.dataSourceId, 126);
    ASSERT_TRUE(log->addDataSource(next));
    EXPECT_EQ(next.dataSourceId, 127);

    DataSource refused {-1, CN_LogDataSourceType_Sonar, "refused"};
    EXPECT_FALSE(log->addDataSource(refused));
    EXPECT_EQ(refused.dataSourceId, -1);
    EXPECT_EQ(log->getLastError(), "No data source id is left: data source ids are 8-bit and end at 127.");
    EXPECT_EQ(log->getDataSources().size(), 3u);
}

TEST_F(SqliteLogFileWritingTest, EntriesAreNumberedByTheFile)
{
    auto log = createLog("numbered.talvex", 0);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(log->addDataSource(sonar));
    EXPECT_TRUE(log->logData({17, sonar.dataSourceId, 1, bytesOf("first"), 100}));
    EXPECT_TRUE(log->logData({17, sonar.dataSourceId, 0, bytesOf("second"), 200}));
    EXPECT_FALSE(log->logData({0, 5, 0, bytesOf("stray"), 300}));
    EXPECT_EQ(log->getLastError(), entryWithoutSource);

    EXPECT_EQ(log->getEntryIndex({}), (std::vector<std::int32_t> {1, 2}));
    const auto second = log->readEntry(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->payload, bytesOf("second"));
    EXPECT_EQ(second->timestamp, 200);
    EXPECT_FALSE(log->readEntry(17));
}

// A stored level that zlib does not know still means blobs: they are made without compression and decode as usual.
TEST_F(SqliteLogFileWritingTest, UnknownStoredLevelStillStoresDecodableBlobs)
{
    const Bytes payload = patternBytes(20000, 7);
    for (const std::string level : {"42", "300", "256", "-2", "4294967296"}) {
        SCOPED_TRACE(level);
        const std::string name = "level" + level + ".talvex";
        const std::string path = createBareLog(
            name, {"INSERT INTO metadata VALUES ('logVersion', 4), ('compressionLevel', " + level + ");"});
        {
            SqliteLogFile log {fs::path(path)};
            DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
            ASSERT_TRUE(log.addDataSource(sonar));
            ASSERT_TRUE(log.logData({0, sonar.dataSourceId, 0, payload, 1})) << log.getLastError();
            ASSERT_TRUE(log.addResource("chart", payload));
            ASSERT_TRUE(log.addBookmark({1, "mark", "", payload}));
        }
        for (const std::string column : {"payload FROM data", "payload FROM resources", "payload FROM bookmarks"}) {
            const auto stored = std::get<Bytes>(*queryValue(path, "SELECT " + column + ";"));
            EXPECT_EQ(Compression::uncompress(stored), payload) << column;
        }
        SqliteLogFile log {fs::path(path)};
        EXPECT_EQ(log.readEntry(1)->payload, payload);
        EXPECT_EQ(log.getResource("chart"), payload);
        EXPECT_EQ(log.getBookmarks().at(0).payload, payload);
    }
}

TEST_F(SqliteLogFileWritingTest, ThumbnailIsAddedThenReplaced)
{
    for (const std::int8_t level : {0, 6}) {
        SCOPED_TRACE(static_cast<int>(level));
        const std::string name = "thumbnail" + std::to_string(level) + ".talvex";
        {
            auto log = createLog(name, level);
            EXPECT_FALSE(log->getThumbnail());
            EXPECT_TRUE(log->setThumbnail(patternBytes(4000, 1)));
            EXPECT_TRUE(log->setThumbnail(patternBytes(3000, 2)));
            EXPECT_EQ(log->getThumbnail(), patternBytes(3000, 2));
        }
        SqliteLogFile log {fs::path(pathOf(name))};
        EXPECT_EQ(log.getThumbnail(), patternBytes(3000, 2));
        EXPECT_EQ(log.getAllResources().size(), 1u);
        const auto stored = std::get<Bytes>(*queryValue(pathOf(name), "SELECT payload FROM resources;"));
        EXPECT_EQ(level == 0 ? stored : Compression::uncompress(stored), patternBytes(3000, 2));
    }
}

// Updating and removing act on every bookmark of the entry id, whatever else the given bookmark carries.
TEST_F(SqliteLogFileWritingTest, BookmarksAreChangedByTheirEntry)
{
    auto log = createLogWithEntries("bookmarks.talvex", 6, 4);
    const Bytes payload = patternBytes(2000, 5);
    EXPECT_TRUE(log->addBookmark({2, "a", "", payload}));
    EXPECT_TRUE(log->addBookmark({2, "b", "", {}}));
    EXPECT_TRUE(log->addBookmark({3, "c", "", {}}));
    EXPECT_FALSE(log->addBookmark({9, "nowhere", "", {}}));
    EXPECT_EQ(log->getLastError(), "Unknown internal error");

    const auto stored = std::get<Bytes>(*queryValue(pathOf("bookmarks.talvex"), "SELECT payload FROM bookmarks;"));
    EXPECT_EQ(Compression::uncompress(stored), payload);
    EXPECT_EQ(log->getBookmarks().at(0).payload, payload);

    EXPECT_TRUE(log->updateBookmark({2, "z", "changed", bytesOf("new")}));
    std::vector<Bookmark> bookmarks = log->getBookmarks();
    EXPECT_EQ(titlesOf(bookmarks), (std::vector<std::string> {"2:z", "2:z", "3:c"}));
    EXPECT_EQ(bookmarks[1].comment, "changed");
    EXPECT_EQ(bookmarks[1].payload, bytesOf("new"));

    EXPECT_TRUE(log->updateBookmark({4, "none", "", {}}));
    EXPECT_TRUE(log->removeBookmark({4, "", "", {}}));
    EXPECT_TRUE(log->removeBookmark({2, "not its title", "", {}}));
    EXPECT_EQ(titlesOf(log->getBookmarks()), std::vector<std::string> {"3:c"});
}

// The file size limit stands in for a full disk: the write fails plainly and what was stored before stays.
TEST_F(SqliteLogFileWritingTest, FailedWriteKeepsTheFileIntact)
{
    const std::string path = pathOf("full.talvex");
    const std::string result = runInChild([&] {
        auto log = createLogWithEntries("full.talvex", 0, 5);
        limitFileSize(fs::file_size(path) + fs::file_size(path + "-wal") + 16 * 1024);
        const bool stored = log->logData({0, 1, 0, patternBytes(512 * 1024, 1), 6});
        return (stored ? std::string("stored: ") : std::string("refused: ")) + log->getLastError();
    });
    EXPECT_EQ(result, "refused: IO error while reading or writing to the file.");

    EXPECT_EQ(std::get<std::string>(*queryValue(path, "PRAGMA integrity_check;")), "ok");
    SqliteLogFile log {fs::path(path)};
    ASSERT_EQ(log.getEntryCount(), 5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(log.readEntry(i)->payload, entry(1, i).payload);
    }
}
