/*
 * Writes small log files and reads them back through SqliteLogFile, checking entries, filters,
 * compression, values from other writers and damaged pages. A file comes from createLog, or from
 * createBareLog with SQL that sets its keys by hand, and is then read through the class. Where the
 * stored form matters, queryValue fetches the raw column beside the decoded result, and execute
 * adds rows the class itself did not write. Several tests close the writing log before opening
 * another on the same path, so that what they check comes from the file.
 */
#include "core/CompressionFunctions.h"
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>

using namespace LogFileTesting;
using Logging::Bookmark;
using Logging::DataEntry;
using Logging::DataSource;
using Logging::EntryIndexFilter;
using Logging::PropertyValue;
namespace fs = std::filesystem;

namespace {

// Keeps the order of the entries, so comparing the result with a list of ids checks the sequence
// as well as the selection.
std::vector<std::int32_t> idsOf(const std::vector<DataEntry>& entries)
{
    std::vector<std::int32_t> ids;
    for (const DataEntry& entry : entries) {
        ids.push_back(entry.entryId);
    }
    return ids;
}

} // namespace

// Adds nothing to LogFileTest; it gives these tests their own suite and is the base for the
// fixture with five entries.
class SqliteLogFileReadingTest : public LogFileTest
{
};

TEST_F(SqliteLogFileReadingTest, EmptyFileHasNoBounds)
{
    auto log = createLog("empty.talvex", 0);
    EXPECT_EQ(log->getEntryCount(), 0);
    // The order matters here: the error text must be read before the first id is asked for,
    // because that lookup finds no entry, returns -1 and replaces "No error".
    EXPECT_EQ(log->getLastError(), "No error");
    EXPECT_EQ(log->getFirstEntryId(), -1);
    EXPECT_EQ(log->getLastError(), "Unknown internal error");
    EXPECT_EQ(log->getLastEntryId(), -1);
    EXPECT_FALSE(log->readEntry(1));
    EXPECT_TRUE(log->getEntryIndex({}).empty());
    EXPECT_TRUE(log->getDataSources().empty());
    EXPECT_TRUE(log->getBookmarks().empty());
    EXPECT_TRUE(log->getAllDataSourceProperties().empty());
    EXPECT_FALSE(log->getThumbnail());

    // No entries is a complete answer, not a failure.
    std::vector<DataEntry> entries;
    EXPECT_TRUE(log->tryReadEntries(-1, -1, {}, -1, entries));
    EXPECT_TRUE(entries.empty());
    // An open range starting beyond the last entry succeeds with nothing too, so callers must tell
    // failure by the return value and not by an empty list.
    EXPECT_TRUE(log->tryReadEntries(3, -1, {}, -1, entries));
    EXPECT_TRUE(entries.empty());
}

// Five entries: 1 to 3 from a sonar, 4 and 5 from a source of unknown kind; entry i has type i % 2.
class EntrySelectionTest : public SqliteLogFileReadingTest
{
protected:
    // Both sources go in with id -1, and addDataSource writes the assigned id back into its
    // argument. The entries logged below depend on that, and the tests count on 1 for the sonar
    // and 2 for the other source. A failed ASSERT here keeps the test body from running on a
    // half-filled file.
    void SetUp() override
    {
        SqliteLogFileReadingTest::SetUp();
        log = createLog("five.talvex", 6);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        DataSource other {-1, CN_LogDataSourceType_Unknown, "Unknown"};
        ASSERT_TRUE(log->addDataSource(sonar));
        ASSERT_TRUE(log->addDataSource(other));
        for (int i = 1; i <= 5; ++i) {
            ASSERT_TRUE(log->logData(entry(i <= 3 ? sonar.dataSourceId : other.dataSourceId, i)));
        }
    }

    // Stays open through the whole test, also while a statement run from outside adds a row to the
    // same file.
    std::unique_ptr<SqliteLogFile> log;
};

TEST_F(EntrySelectionTest, ReadEntriesByRangeFilterAndLimit)
{
    struct Case
    {
        const char* name;
        std::int32_t first;
        std::int32_t last;
        EntryIndexFilter filter;
        std::int32_t limit;
        std::vector<std::int32_t> expected;
    };
    // A bound of -1 leaves that end open and a limit of -1 means no limit, while a limit of 0
    // selects nothing. The filter lists hold entry types, source ids and source types; an empty
    // list does not restrict, and lists combined must all match. For example, types {0, 0} with
    // sources {1, 1} take entries 1 to 3 of the sonar, of which only 2 has an even id and so type
    // 0.
    const Case cases[] = {
        {"everything", -1, -1, {}, -1, {1, 2, 3, 4, 5}},
        {"type 1 within 2 to 4", 2, 4, {{1}, {}, {}}, -1, {3}},
        {"type 0 within 2 to 4", 2, 4, {{0}, {}, {}}, -1, {2, 4}},
        {"limit 0", 1, 100, {}, 0, {}},
        {"limit 2", 1, 100, {}, 2, {1, 2}},
        {"from 3 to the end", 3, -1, {}, -1, {3, 4, 5}},
        {"from the start to 2", -1, 2, {}, -1, {1, 2}},
        {"reversed range", 4, 2, {}, -1, {}},
        {"beyond the end", 6, 9, {}, -1, {}},
        {"sonar sources", -1, -1, {{}, {}, {CN_LogDataSourceType_Sonar}}, -1, {1, 2, 3}},
        {"source 2, type 1", -1, -1, {{1}, {2}, {}}, -1, {5}},
        {"duplicates change nothing", -1, -1, {{0, 0}, {1, 1}, {}}, -1, {2}},
        {"no such source", -1, -1, {{}, {9}, {}}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DataEntry> entries;
        EXPECT_TRUE(log->tryReadEntries(c.first, c.last, c.filter, c.limit, entries));
        EXPECT_EQ(idsOf(entries), c.expected);
        EXPECT_EQ(idsOf(log->readEntries(c.first, c.last, c.filter, c.limit)), c.expected);
        // The ids alone would not show mixed-up columns, so the entry is built again from its id,
        // with source 1 up to id 3 and source 2 above, as SetUp logged it.
        for (const DataEntry& read : entries) {
            const DataEntry expected = entry(read.entryId <= 3 ? 1 : 2, read.entryId);
            EXPECT_EQ(read.payload, expected.payload);
            EXPECT_EQ(read.type, expected.type);
            EXPECT_EQ(read.timestamp, expected.timestamp);
            EXPECT_EQ(read.dataSourceId, expected.dataSourceId);
        }
    }
}

TEST_F(EntrySelectionTest, EntryIndexFollowsTheFilter)
{
    struct Case
    {
        const char* name;
        EntryIndexFilter filter;
        std::vector<std::int32_t> expected;
    };
    // The values within one list are alternatives, and repeating them must not repeat entries.
    // Type 0 of source 2 with both source types leaves 4: source 2 has entries 4 and 5, whose
    // types are 0 and 1.
    const Case cases[] = {
        {"everything", {}, {1, 2, 3, 4, 5}},
        {"type 0", {{0}, {}, {}}, {2, 4}},
        {"source 1", {{}, {1}, {}}, {1, 2, 3}},
        {"unknown sources", {{}, {}, {CN_LogDataSourceType_Unknown}}, {4, 5}},
        {"both source types", {{}, {}, {CN_LogDataSourceType_Unknown, CN_LogDataSourceType_Sonar}}, {1, 2, 3, 4, 5}},
        {"type 1 of sonar sources", {{1}, {}, {CN_LogDataSourceType_Sonar}}, {1, 3}},
        {"source 1 of sonar sources", {{}, {1}, {CN_LogDataSourceType_Sonar}}, {1, 2, 3}},
        {"source 2 of sonar sources", {{}, {2}, {CN_LogDataSourceType_Sonar}}, {}},
        {"type 0 of source 2 of both types",
            {{0, 0}, {2, 2}, {CN_LogDataSourceType_Sonar, CN_LogDataSourceType_Unknown, CN_LogDataSourceType_Sonar}},
            {4}},
        {"no such source", {{}, {7}, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(log->getEntryIndex(c.filter), c.expected);
    }
    // Bounds and count are checked while the file holds just the five entries, before the stray
    // row below is inserted.
    EXPECT_EQ(log->getFirstEntryId(), 1);
    EXPECT_EQ(log->getLastEntryId(), 5);
    EXPECT_EQ(log->getEntryCount(), 5);

    // An entry of a source the file lacks, as another writer may leave one, is selected by no filter.
    execute(pathOf("five.talvex"),
        "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES (1006, 0, 9, 0, x'');");
    // Source 9 has no row in dataSources, so its entry must stay out even when no filter is given,
    // and also when both source types in use are listed.
    EXPECT_EQ(log->getEntryIndex({}), (std::vector<std::int32_t> {1, 2, 3, 4, 5}));
    EXPECT_EQ(log->getEntryIndex({{}, {}, {CN_LogDataSourceType_Unknown, CN_LogDataSourceType_Sonar}}),
        (std::vector<std::int32_t> {1, 2, 3, 4, 5}));
}

// Whatever the level, a reader gets back the bytes that were logged; the file holds the blob when it compresses.
TEST_F(SqliteLogFileReadingTest, PayloadsReadBackAsLoggedAtEveryLevel)
{
    // A long, an empty, a one-byte and a medium payload; their positions give the entry ids 1 to 4
    // used when reading back.
    const std::vector<Bytes> payloads = {patternBytes(70000, 3), {}, bytesOf("x"), patternBytes(600, 9)};
    for (const int level : {-1, 0, 1, 6, 9}) {
        SCOPED_TRACE(level);
        // The name is shifted by one, so level -1 goes to level0.talvex and level 9 to
        // level10.talvex.
        const std::string name = "level" + std::to_string(level + 1) + ".talvex";
        {
            auto log = createLog(name, static_cast<std::int8_t>(level));
            DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
            ASSERT_TRUE(log->addDataSource(sonar));
            for (const Bytes& payload : payloads) {
                ASSERT_TRUE(log->logData({0, sonar.dataSourceId, 1, payload, 5}));
            }
        }
        // Opened anew after the writer is closed, so the level needed for decoding has to come
        // from the file.
        SqliteLogFile log {fs::path(pathOf(name))};
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            const auto read = log.readEntry(static_cast<std::int32_t>(i + 1));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->payload, payloads[i]);
            EXPECT_EQ(read->entryId, static_cast<std::int32_t>(i + 1));

            const std::string row = " FROM data WHERE entryId = " + std::to_string(i + 1) + ";";
            const auto stored = std::get<Bytes>(*queryValue(pathOf(name), "SELECT payload" + row));
            // The length column counts the bytes as stored, which for a compressed payload is the
            // size of the blob and not of what was logged.
            EXPECT_EQ(queryValue(pathOf(name), "SELECT length" + row),
                Database::ColumnValue(static_cast<std::int64_t>(stored.size())));
            // An empty payload is stored empty at every level. Anything else is compressed unless
            // the level is 0, even the single byte "x", and level -1 compresses too.
            if (level == 0 || payloads[i].empty()) {
                EXPECT_EQ(stored, payloads[i]);
            } else {
                EXPECT_EQ(Compression::uncompress(stored), payloads[i]);
            }
        }
    }
}

// Older files: resources compressed from version 3 on, bookmark payloads kept from version 4 on; a file without the
// two keys is version 0 at level 0 and decodes nothing.
TEST_F(SqliteLogFileReadingTest, LogVersionDecidesWhatIsDecoded)
{
    const Bytes chart = patternBytes(5000, 4);
    // Compressed at another level than the 6 in the metadata: decoding must not depend on the
    // level a blob was made with.
    const Bytes blob = Compression::compress(chart, Compression::CompressionLevel::BestCompression);
    struct Case
    {
        const char* name;
        std::vector<std::string> metadata;
        bool resourceCompressed;
        bool bookmarkPayloadKept;
    };
    // The level counts only as a number. With the text '6' the file behaves as level 0, so its
    // resource stays raw although version 4 would compress it, while the bookmark payload, which
    // depends on the version alone, is still kept.
    const Case cases[] = {
        {"v4.talvex", {"INSERT INTO metadata VALUES ('logVersion', 4), ('compressionLevel', 6);"}, true, true},
        {"v3.talvex", {"INSERT INTO metadata VALUES ('logVersion', 3), ('compressionLevel', 6);"}, true, false},
        {"v2.talvex", {"INSERT INTO metadata VALUES ('logVersion', 2), ('compressionLevel', 6);"}, false, false},
        {"text-level.talvex", {"INSERT INTO metadata VALUES ('logVersion', 4), ('compressionLevel', '6');"}, false,
            true},
        {"bare.talvex", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = createBareLog(c.name, c.metadata);
        {
            // Writing into an existing file follows that file's own version and level too, so
            // nothing is stored in a form its version does not have.
            SqliteLogFile log {fs::path(path)};
            DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
            ASSERT_TRUE(log.addDataSource(sonar));
            ASSERT_TRUE(log.logData({0, sonar.dataSourceId, 0, chart, 1}));
            ASSERT_TRUE(log.addResource("chart", chart));
            ASSERT_TRUE(log.addBookmark({1, "mark", "note", chart}));
        }
        EXPECT_EQ(std::get<Bytes>(*queryValue(path, "SELECT payload FROM resources;")),
            c.resourceCompressed ? Compression::compress(chart, Compression::CompressionLevel(6)) : chart);
        // The bookmark itself is stored in every case; before version 4 its payload column just
        // yields no value, and the payload reads back empty below.
        const auto bookmarkPayload = queryValue(path, "SELECT payload FROM bookmarks;");
        EXPECT_EQ(bookmarkPayload.has_value(), c.bookmarkPayloadKept);

        SqliteLogFile log {fs::path(path)};
        EXPECT_EQ(log.getResource("chart"), chart);
        EXPECT_EQ(log.getAllResources().at(0).data, chart);
        const std::vector<Bookmark> bookmarks = log.getBookmarks();
        ASSERT_EQ(bookmarks.size(), 1u);
        EXPECT_EQ(bookmarks[0].payload, c.bookmarkPayloadKept ? chart : Bytes {});
        EXPECT_EQ(bookmarks[0].comment, "note");

        // A blob written by another program reads raw where the file keeps bytes raw.
        execute(
            path, "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES (2, 0, 1, 0, x'" + [&] {
                // An SQLite blob literal takes two hex digits per byte, the high half first: 200
                // gives 200 >> 4 = 12 and 200 & 15 = 8, so "c8".
                std::string hex;
                for (std::byte b : blob) {
                    static const char digits[] = "0123456789abcdef";
                    hex += digits[std::to_integer<int>(b) >> 4];
                    hex += digits[std::to_integer<int>(b) & 15];
                }
                return hex;
            }() + "');");
        // Entries depend on the level and not on version 3 as resources do, so v2.talvex has
        // compressed entries beside a raw resource.
        const bool entriesCompressed
            = std::string(c.name) != "bare.talvex" && std::string(c.name) != "text-level.talvex";
        // Entry 2 is the row just inserted. Its length column says 0, yet the payload must come
        // back whole, so reading goes by the blob itself.
        EXPECT_EQ(log.readEntry(2)->payload, entriesCompressed ? chart : blob);
    }
}

TEST_F(SqliteLogFileReadingTest, ValuesOfOtherWritersReadAsTheirClosestKind)
{
    const std::string path = createBareLog("foreign.talvex",
        {"INSERT INTO dataSources VALUES (1, 0, 'sonar'), (2, 5, 'odd');"
         "INSERT INTO dataSourceProperties VALUES (1, 'blob', x'0102'), (1, 'real', 2.5), (1, 'int', 7);"
         "INSERT INTO metadata VALUES ('blob', x'01'), ('real', 0.5);"
         "INSERT INTO bookmarks VALUES (1, 'no comment', NULL, NULL);"});
    SqliteLogFile log {fs::path(path)};
    // A blob is no kind a property can hold and reads as the 32-bit integer 0, while a stored
    // integer reads as a 64-bit one. The property still counts among the three below.
    EXPECT_EQ(log.getDataSourceProperty(1, "blob"), PropertyValue(std::int32_t {0}));
    EXPECT_EQ(log.getDataSourceProperty(1, "real"), PropertyValue(2.5));
    EXPECT_EQ(log.getDataSourceProperty(1, "int"), PropertyValue(std::int64_t {7}));
    // Source 2 exists but has no such property, which gives no value instead of a default.
    EXPECT_FALSE(log.getDataSourceProperty(2, "int"));
    EXPECT_EQ(log.getMetadataValue("blob"), PropertyValue(std::int32_t {0}));
    EXPECT_EQ(log.getAllDataSourceProperties().size(), 3u);

    const std::vector<DataSource> sources = log.getDataSources();
    ASSERT_EQ(sources.size(), 2u);
    // A type number from another writer is kept as it is and not mapped to the unknown kind.
    EXPECT_EQ(sources[1].type, static_cast<CN_LogDataSourceType>(5));
    EXPECT_EQ(sources[1].name, "odd");
    // A NULL comment reads as an empty string.
    EXPECT_EQ(log.getBookmarks().at(0).comment, "");
}

// A damaged page is reported by the reader that meets it; what lies elsewhere still reads.
TEST_F(SqliteLogFileReadingTest, DamagedPagesAreReportedNotHidden)
{
    const std::string path = pathOf("damaged.talvex");
    {
        auto log = createLog("damaged.talvex", 0);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        ASSERT_TRUE(log->addDataSource(sonar));
        // Level 0 keeps the 60 bytes as they are, and 4000 entries fill many leaf pages. The
        // fourth leaf in key order is damaged, so the first entries lie before it and stay
        // readable.
        for (int i = 1; i <= 4000; ++i) {
            ASSERT_TRUE(log->logData({0, sonar.dataSourceId, 0, patternBytes(60, static_cast<std::uint32_t>(i)), i}));
        }
    }
    // A page of the entries and one of the index of entries by source, through which the entries of sources of a
    // type are found.
    const auto leaf = std::get<std::int64_t>(*queryValue(
        path, "SELECT pageno FROM dbstat WHERE name = 'data' AND pagetype = 'leaf' ORDER BY path LIMIT 1 OFFSET 3;"));
    const auto indexLeaf = std::get<std::int64_t>(
        *queryValue(path, "SELECT pageno FROM dbstat WHERE name = 'dataDataSourceIndex' AND pagetype = 'leaf';"));
    std::string content = readFile(path);
    // The first byte of an SQLite b-tree page tells its kind, and 0 is no valid kind, so SQLite
    // reports corruption when it reaches the page. The writing log must be closed by now, since
    // the whole file is replaced.
    content[pageOffset(path, leaf)] = '\x00';
    content[pageOffset(path, indexLeaf)] = '\x00';
    writeFile("damaged.talvex", content);

    // Opening succeeds, as the damage lies in pages that are met only when entries are read.
    SqliteLogFile log {fs::path(path)};
    std::vector<DataEntry> entries;
    EXPECT_FALSE(log.tryReadEntries(-1, -1, {}, -1, entries));
    EXPECT_EQ(log.getLastError(), "The log file is damaged.");
    // The plain call returns nothing at all instead of the entries before the damage, so only the
    // try variant shows that reading failed.
    EXPECT_TRUE(log.readEntries(-1, -1, {}, -1).empty());

    // The same vector is passed again after the failed call and must hold exactly the 20 entries
    // of this range.
    EXPECT_TRUE(log.tryReadEntries(1, 20, {}, -1, entries));
    ASSERT_EQ(entries.size(), 20u);
    for (const DataEntry& read : entries) {
        EXPECT_EQ(read.payload, patternBytes(60, static_cast<std::uint32_t>(read.entryId)));
    }

    std::vector<std::int32_t> index;
    // Selecting by source type goes through the damaged index and fails, while the sources and
    // entry 1, found without it, still read from the same open log.
    EXPECT_FALSE(log.tryGetEntryIndex({{}, {}, {CN_LogDataSourceType_Sonar}}, index));
    EXPECT_EQ(log.getDataSources().size(), 1u);
    EXPECT_TRUE(log.readEntry(1));
}
