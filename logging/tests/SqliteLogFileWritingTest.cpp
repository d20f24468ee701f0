/*
 * Checks what a log file accepts, refuses and stores when it is written. Each test makes its file
 * through the fixture's helpers, writes to it, then compares the returned flag, getLastError() and
 * what reads back. A data source has to be in the file before entries or properties name it, so
 * most tests add one first. Where the stored form matters, a query on the same path reads the raw
 * column and goes round the log's own decoding. Several tests let the writing log go out of scope
 * and open a second one, so that the comparison rests on the file. The two tests that run out of
 * room write in a child, which keeps the size limit away from the other tests.
 */
#include "core/CompressionFunctions.h"
#include "logging/tests/LogFileTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace LogFileTesting;
using Logging::Bookmark;
using Logging::DataEntry;
using Logging::DataSource;
using Logging::PropertyValue;
namespace fs = std::filesystem;

namespace {

// Both texts are compared whole with getLastError(), so rewording the messages means changing them
// here too.
const std::string entryWithoutSource = "Attempted to log data against a data source that did not exist in the file.";
const std::string propertyWithoutSource
    = "Attempted to add a data source property for a data source that did not exist in the file.";

// Puts entry id and title into one string, as in "2:z", so that a single comparison covers number,
// order and titles. Comments and payloads are left out and need checks of their own.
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
    // Source 9 was not added, so this fails and leaves a known error text. The refusals below are
    // measured against that text.
    ASSERT_FALSE(log->logData({0, 9, 0, bytesOf("ping"), 1}));
    ASSERT_EQ(log->getLastError(), entryWithoutSource);

    EXPECT_TRUE(log->addMetadata("vessel", std::string("Skarv")));
    EXPECT_FALSE(log->addMetadata("vessel", std::string("Terne")));
    // A new file already carries logVersion, so even the first attempt to add it is a duplicate.
    EXPECT_FALSE(log->addMetadata("logVersion", std::int32_t {5}));
    EXPECT_TRUE(log->addResource("chart", bytesOf("chart")));
    EXPECT_FALSE(log->addResource("chart", bytesOf("other chart")));
    EXPECT_TRUE(log->setThumbnail(bytesOf("image")));
    // The thumbnail is kept as the resource named "thumbnail": setThumbnail has taken the name,
    // and addResource refuses it like any other duplicate.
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
    // Equal type and name are no clash. The file picks the ids and writes them into the objects
    // passed, which is why the loop takes each source by reference.
    std::vector<DataSource> added(3, DataSource {-1, CN_LogDataSourceType_Sonar, "sonar"});
    for (DataSource& source : added) {
        ASSERT_TRUE(log->addDataSource(source));
    }
    EXPECT_EQ(added[0].dataSourceId, 1);
    EXPECT_EQ(added[1].dataSourceId, 2);
    EXPECT_EQ(added[2].dataSourceId, 3);

    // A source that cannot be written to, const here or a temporary below, is stored under the id
    // it carries. Here -1 is therefore an id of its own and not a request for the next free one.
    const DataSource kept {-1, CN_LogDataSourceType_Unknown, "Unknown"};
    EXPECT_TRUE(log->addDataSource(kept));
    EXPECT_EQ(kept.dataSourceId, -1);
    // Id 2 went to the second source of the loop above.
    EXPECT_FALSE(log->addDataSource(DataSource {2, CN_LogDataSourceType_Sonar, "again"}));
    EXPECT_EQ(log->getLastError(), "Unknown internal error");

    EXPECT_TRUE(log->addDataSourceProperty({-1, "origin", std::string("converted")}));
    EXPECT_TRUE(log->addDataSourceProperty({1, "serialNumber", std::int32_t {1234}}));
    EXPECT_FALSE(log->addDataSourceProperty({7, "serialNumber", std::int32_t {1}}));
    EXPECT_EQ(log->getLastError(), propertyWithoutSource);

    const std::vector<DataSource> stored = log->getDataSources();
    ASSERT_EQ(stored.size(), 4u);
    // The source with id -1 comes first although it was added last.
    EXPECT_EQ(stored[0].dataSourceId, -1);
    EXPECT_EQ(stored[0].name, "Unknown");
    EXPECT_EQ(stored[0].type, CN_LogDataSourceType_Unknown);
    EXPECT_EQ(log->getDataSourceProperty(-1, "origin"), PropertyValue(std::string("converted")));
    // The refused property of source 7 left nothing behind, so the two accepted ones remain.
    EXPECT_EQ(log->getAllDataSourceProperties().size(), 2u);
}

// The id is 8 bits: a source that would get id 128 is refused and not stored.
TEST_F(SqliteLogFileWritingTest, DataSourceIdsEndAt127)
{
    auto log = createLog("many.talvex", 0);
    // Starting at 125 brings the limit within three steps, since the next id is one above the
    // highest stored: 126, then 127.
    ASSERT_TRUE(log->addDataSource(DataSource {125, CN_LogDataSourceType_Sonar, "high"}));
    DataSource next {-1, CN_LogDataSourceType_Sonar, "next"};
    ASSERT_TRUE(log->addDataSource(next));
    EXPECT_EQ(next.dataSourceId, 126);
    // The object still carries 126 from the call before. A source that can be written to gets a
    // new id whatever it holds.
    ASSERT_TRUE(log->addDataSource(next));
    EXPECT_EQ(next.dataSourceId, 127);

    DataSource refused {-1, CN_LogDataSourceType_Sonar, "refused"};
    EXPECT_FALSE(log->addDataSource(refused));
    // A refused source keeps the id it came with, so the caller does not see a number that is not
    // in the file.
    EXPECT_EQ(refused.dataSourceId, -1);
    EXPECT_EQ(log->getLastError(), "No data source id is left: data source ids are 8-bit and end at 127.");
    EXPECT_EQ(log->getDataSources().size(), 3u);
}

TEST_F(SqliteLogFileWritingTest, EntriesAreNumberedByTheFile)
{
    auto log = createLog("numbered.talvex", 0);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(log->addDataSource(sonar));
    // Both entries claim id 17, which is ignored: they become 1 and 2. Were it kept, the second
    // would collide with the first.
    EXPECT_TRUE(log->logData({17, sonar.dataSourceId, 1, bytesOf("first"), 100}));
    EXPECT_TRUE(log->logData({17, sonar.dataSourceId, 0, bytesOf("second"), 200}));
    EXPECT_FALSE(log->logData({0, 5, 0, bytesOf("stray"), 300}));
    EXPECT_EQ(log->getLastError(), entryWithoutSource);

    // An empty filter lists the entries of the whole file. The stray one is absent.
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
    // 42 and -2 fit in 8 bits but lie outside zlib's range of -1 to 9. The large values catch
    // narrowing: 256 cut to 8 bits and 4294967296 cut to 32 bits would both become 0, the level
    // that stores payloads as they are, and uncompressing them below would fail.
    for (const std::string level : {"42", "300", "256", "-2", "4294967296"}) {
        SCOPED_TRACE(level);
        const std::string name = "level" + level + ".talvex";
        const std::string path = createBareLog(
            name, {"INSERT INTO metadata VALUES ('logVersion', 4), ('compressionLevel', " + level + ");"});
        {
            // The block closes this log before the queries and the second log read the file.
            SqliteLogFile log {fs::path(path)};
            DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
            ASSERT_TRUE(log.addDataSource(sonar));
            ASSERT_TRUE(log.logData({0, sonar.dataSourceId, 0, payload, 1})) << log.getLastError();
            ASSERT_TRUE(log.addResource("chart", payload));
            // The bookmark names entry 1, so it has to follow logData.
            ASSERT_TRUE(log.addBookmark({1, "mark", "", payload}));
        }
        for (const std::string column : {"payload FROM data", "payload FROM resources", "payload FROM bookmarks"}) {
            // Each table holds one row here, so the first value is the blob just written.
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
        // An int8_t would be printed as a character, hence the cast.
        SCOPED_TRACE(static_cast<int>(level));
        const std::string name = "thumbnail" + std::to_string(level) + ".talvex";
        {
            auto log = createLog(name, level);
            EXPECT_FALSE(log->getThumbnail());
            EXPECT_TRUE(log->setThumbnail(patternBytes(4000, 1)));
            // The second image is shorter than the first, so bytes left over from the old one
            // would show.
            EXPECT_TRUE(log->setThumbnail(patternBytes(3000, 2)));
            EXPECT_EQ(log->getThumbnail(), patternBytes(3000, 2));
        }
        SqliteLogFile log {fs::path(pathOf(name))};
        EXPECT_EQ(log.getThumbnail(), patternBytes(3000, 2));
        // Replacing overwrites the row instead of adding another.
        EXPECT_EQ(log.getAllResources().size(), 1u);
        const auto stored = std::get<Bytes>(*queryValue(pathOf(name), "SELECT payload FROM resources;"));
        // At level 0 the column holds the image itself, at level 6 a compressed blob.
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
    // The file has entries 1 to 4. A bookmark on an entry that is not there is refused.
    EXPECT_FALSE(log->addBookmark({9, "nowhere", "", {}}));
    EXPECT_EQ(log->getLastError(), "Unknown internal error");

    // The query has no condition and takes the first row, bookmark "a", the one given a payload.
    const auto stored = std::get<Bytes>(*queryValue(pathOf("bookmarks.talvex"), "SELECT payload FROM bookmarks;"));
    EXPECT_EQ(Compression::uncompress(stored), payload);
    EXPECT_EQ(log->getBookmarks().at(0).payload, payload);

    EXPECT_TRUE(log->updateBookmark({2, "z", "changed", bytesOf("new")}));
    std::vector<Bookmark> bookmarks = log->getBookmarks();
    EXPECT_EQ(titlesOf(bookmarks), (std::vector<std::string> {"2:z", "2:z", "3:c"}));
    EXPECT_EQ(bookmarks[1].comment, "changed");
    EXPECT_EQ(bookmarks[1].payload, bytesOf("new"));

    // Entry 4 has no bookmarks. Changing or removing none of them still counts as success.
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
        // At level 0 the payload is not compressed, so its 512 KiB have to fit as they are. The
        // allowance is 16 KiB above the present size of the file and its journal together.
        limitFileSize(fs::file_size(path) + fs::file_size(path + "-wal") + 16 * 1024);
        const bool stored = log->logData({0, 1, 0, patternBytes(512 * 1024, 1), 6});
        // The outcome travels back as text and is checked in the parent, because a failed
        // expectation in a forked child would not be counted there.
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

// A recording whose disk fills keeps its last entries in the write-ahead journal, which closing writes back into the
// file. When that fails too, the file alone lacks them: the caller and the debug output are told to keep the journal.
// Once there is room, opening the file writes them into one.
TEST_F(SqliteLogFileWritingTest, FileThatCannotBeCompletedSaysSoAndIsCompletedLater)
{
    const std::string path = pathOf("full.talvex");
    const std::string debugOutput = pathOf("debug.txt");
    const std::string result = runInChild([&] {
        // The child's standard error goes to a file, which the parent can search once the child
        // has ended.
        const int debug = ::open(debugOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(debug, STDERR_FILENO);
        auto log = createLogWithEntries("full.talvex", 0, 0);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        log->addDataSource(sonar);
        for (int i = 1; i <= 5; ++i) {
            log->logData({0, sonar.dataSourceId, 0, patternBytes(200 * 1024, i), i});
        }
        // The journal holds the entries and is larger than the file: neither may grow any more.
        limitFileSize(fs::file_size(path));
        const bool stored = log->logData({0, 1, 0, patternBytes(512 * 1024, 6), 6});
        const std::string appended = stored ? "stored" : "refused: " + log->getLastError();
        // Completing explicitly gives a result and an error text to return, which destroying the
        // log could not.
        const bool completed = log->complete();
        return appended + "\n" + (completed ? "completed" : "not completed: " + log->getLastError());
    });
    const std::string notCompleted = "The log file could not be completed: keep the -wal file beside it.";
    EXPECT_EQ(result, "refused: IO error while reading or writing to the file.\nnot completed: " + notCompleted);
    EXPECT_NE(readFile(debugOutput).find(path + ": " + notCompleted + "\n"), std::string::npos)
        << readFile(debugOutput);
    // Without the journal the entries would be lost, and the steps below would have nothing to
    // recover.
    ASSERT_TRUE(fs::exists(path + "-wal"));

    {
        SqliteLogFile log {fs::path(path)};
        EXPECT_EQ(log.getEntryCount(), 5);
        EXPECT_EQ(log.getLastError(), "No error");
        EXPECT_FALSE(fs::exists(path + "-wal"));
        EXPECT_TRUE(log.complete()) << log.getLastError();
        // Only the main file is copied. If the copy shows five entries, none of them still
        // depended on a journal.
        fs::copy_file(path, pathOf("alone.talvex"));
    }
    SqliteLogFile alone {fs::path(pathOf("alone.talvex"))};
    ASSERT_EQ(alone.getEntryCount(), 5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(alone.readEntry(i)->payload, patternBytes(200 * 1024, i));
    }
}

// Recorders compress on worker threads and append what they made: the same bytes as logData stores, at every level.
TEST_F(SqliteLogFileWritingTest, EncodedPayloadsAreStoredAsLogDataStoresThem)
{
    const Bytes payloads[] = {patternBytes(70 * 1024, 1), Bytes {}, patternBytes(10, 2)};
    // Numbers the files by position in the list of levels: 0, 1, 2 and 3 stand for levels 0, -1, 1
    // and 6.
    int n = 0;
    for (const std::int8_t level : {0, -1, 1, 6}) {
        SCOPED_TRACE(static_cast<int>(level));
        const std::string name = std::to_string(n++);
        auto logged = createLogWithEntries("logged" + name + ".talvex", level, 0);
        auto encoded = createLogWithEntries("encoded" + name + ".talvex", level, 0);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        ASSERT_TRUE(logged->addDataSource(sonar));
        ASSERT_TRUE(encoded->addDataSource(sonar));
        EXPECT_EQ(encoded->getCompressionLevel(), level);
        for (const Bytes& payload : payloads) {
            ASSERT_TRUE(logged->logData({0, sonar.dataSourceId, 1, payload, 7}));
            // Encoding needs no log object, just the payload and the level, so it can run away
            // from the thread that appends.
            const std::optional<Bytes> stored = SqliteLogFile::encodePayload(payload, encoded->getCompressionLevel());
            ASSERT_TRUE(stored);
            ASSERT_TRUE(encoded->logEncodedData({0, sonar.dataSourceId, 1, *stored, 7}, level));
        }
        // Joins the rows into one string with blob and length column, so one comparison covers all
        // three entries. logEncodedData receives only encoded bytes and must still arrive at the
        // same length.
        const std::string stored = "SELECT group_concat(hex(payload) || ':' || length, ',') FROM data;";
        EXPECT_EQ(queryValue(pathOf("encoded" + name + ".talvex"), stored),
            queryValue(pathOf("logged" + name + ".talvex"), stored));
        EXPECT_EQ(encoded->readEntry(1)->payload, payloads[0]);

        // A payload made for another level would be stored in a form the file cannot read back.
        const std::int8_t otherLevel = level == 0 ? 6 : 0;
        // The other level is 6 for an uncompressed file and 0 for the rest, so the two forms
        // always differ.
        EXPECT_FALSE(encoded->logEncodedData(
            {0, sonar.dataSourceId, 1, *SqliteLogFile::encodePayload(payloads[0], otherLevel), 7}, otherLevel));
        EXPECT_EQ(
            encoded->getLastError(), "The payload was encoded for another compression level than the log file's.");
        EXPECT_EQ(encoded->getEntryCount(), 3);
        // The right level does not excuse a missing source: the same rule and text apply as for
        // logData.
        EXPECT_FALSE(encoded->logEncodedData({0, 9, 1, *SqliteLogFile::encodePayload(payloads[0], level), 7}, level));
        EXPECT_EQ(encoded->getLastError(), entryWithoutSource);

        // Blobs made at another zlib level read back alike: a recorder that falls behind compresses faster.
        for (const int zlibLevel : {0, 1, 9}) {
            const auto faster = SqliteLogFile::encodePayloadAtZlibLevel(payloads[0], level, zlibLevel);
            ASSERT_TRUE(faster);
            // The file's level decides the form, the zlib level only the effort. At file level 0
            // the payload stays as it is even with 9. At the others, even zlib level 0 wraps it in
            // a zlib stream, so the bytes differ.
            EXPECT_EQ(*faster == payloads[0], level == 0);
            ASSERT_TRUE(encoded->logEncodedData({0, sonar.dataSourceId, 1, *faster, 7}, level));
            EXPECT_EQ(encoded->readEntry(encoded->getLastEntryId())->payload, payloads[0]);
        }
    }
    // The fourth file was made with level 6, and opening it by path alone has to bring that level
    // back.
    const SqliteLogFile opened {fs::path(pathOf("encoded3.talvex"))};
    EXPECT_EQ(opened.getCompressionLevel(), 6);
}
