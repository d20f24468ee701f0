/*
 * Checks which paths open as log files, what opening or creating one writes, and what has to stay
 * untouched. The tests put files in place as raw bytes, through SQL or through SqliteLogFile
 * itself, then open them and compare exceptions, bytes or table declarations. The schema list
 * serves both as the expected result and as the material for variants with a missing table or
 * other columns. A log must be closed before its file is compared as bytes, since an open one may
 * keep content in a write-ahead file beside it.
 */
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace LogFileTesting;
using Logging::Bookmark;
using Logging::DataSource;
using Logging::LegacyLogFileError;
using Logging::LogFileCreationError;
using Logging::NotALogFileError;
using Logging::PropertyValue;
namespace fs = std::filesystem;

namespace {

// Six tables and three indexes in order of creation, compared as text, so even spacing counts.
// Tests pick schema[3] (data) and schema[7] (bookmarks) by position; a statement inserted before
// them would shift both. The entries have no closing semicolon, so whoever runs them adds one.
const std::vector<std::string> schema = {
    "CREATE TABLE dataSources(dataSourceId INTEGER PRIMARY KEY,dataSourceType INT NOT NULL,dataSourceName TEXT NOT "
    "NULL)",
    "CREATE TABLE dataSourceProperties(dataSourceId INT NOT NULL REFERENCES dataSources(dataSourceId),key TEXT NOT "
    "NULL,value NOT NULL)",
    "CREATE INDEX dataSourcePropertiesIndex ON dataSourceProperties(dataSourceId)",
    "CREATE TABLE data(entryId INTEGER PRIMARY KEY,timestamp INT NOT NULL,type INT NOT NULL,dataSourceId INT NOT NULL "
    "REFERENCES dataSources(dataSourceId),length INT NOT NULL,payload BLOB NOT NULL)",
    "CREATE INDEX dataDataSourceIndex ON data(dataSourceId)",
    "CREATE TABLE metadata(key TEXT NOT NULL, value NOT NULL)",
    "CREATE TABLE resources(name TEXT NOT NULL, payload NOT NULL)",
    "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(entryId), title TEXT NOT NULL, comments TEXT, "
    "payload BLOB)",
    "CREATE INDEX bookmarkIndex ON bookmarks(entryId)",
};

std::vector<std::string> schemaOf(const std::string& path)
{
    Database::SqliteDatabase database(path, Database::SqliteDatabase::OpenMode::ReadOnly);
    // The row order of sqlite_master follows creation, which makes the result comparable with
    // schema. An index SQLite makes by itself would have NULL here instead of text, but schema
    // needs none: an INTEGER PRIMARY KEY is the rowid.
    Database::SqliteQuery query(database, "SELECT sql FROM sqlite_master ORDER BY rowid;");
    std::vector<std::string> statements;
    while (query.executeStep() == Database::SqliteQuery::StepResult::Row) {
        statements.push_back(std::get<std::string>(*query.getValueFromColumn(0)));
    }
    return statements;
}

std::string cut(const std::string& content, std::size_t size)
{
    return content.substr(0, size);
}

} // namespace

class SqliteLogFileOpeningTest : public LogFileTest
{
protected:
    // A log file with entries, bookmarks and a resource, closed, as its bytes.
    std::string completeLogFile()
    {
        {
            auto log = createLogWithEntries("complete.talvex", 6, 20);
            log->addBookmark({3, "three", "", {}});
            log->setThumbnail(patternBytes(3000, 1));
        }
        // Read after the block above has closed the log, so the bytes are complete. The file is
        // then removed because callers expect a folder that holds only what they put there.
        const std::string content = readFile(pathOf("complete.talvex"));
        fs::remove(pathOf("complete.talvex"));
        return content;
    }
};

TEST_F(SqliteLogFileOpeningTest, ForeignFilesAreRefusedUntouched)
{
    const std::string log = completeLogFile();
    // The explicit length 4 ends the literal after the magic bytes; 44 filler bytes make 48 in
    // all. The cases below show that the magic alone decides: its first four bytes are enough, and
    // the reversed order does not count.
    const std::string legacyHeader = std::string("\x44\x33\x22\x11", 4) + std::string(44, '\x01');
    // A database without tables whose header counts two pages that nothing uses: damaged, not empty.
    execute(pathOf("no-tables"), "PRAGMA user_version = 3;");
    std::string damagedEmpty = readFile(pathOf("no-tables")) + std::string(2 * 4096, '\0');
    // Bytes 28 to 31 of an SQLite header hold the page count, highest byte first. A 3 in the last
    // one matches the file's size: one real page and two of zeros.
    damagedEmpty[31] = 3;
    // One whose header asks for a newer writer: SQLite opens it read-only, so it cannot take the log tables.
    std::string unwritableEmpty = readFile(pathOf("no-tables"));
    // Byte 18 is the write version, for which SQLite knows 1 and 2. Byte 19, the read version, is
    // left alone, so the file can still be read.
    unwritableEmpty[18] = 3;
    // The loop below expects an empty folder after each case, so the template has to go first.
    fs::remove(pathOf("no-tables"));
    struct Case
    {
        std::string name;
        std::string content;
        bool legacy;
    };
    // The PNG header needs its length of 16 because it contains zero bytes. An empty file is
    // refused although SQLite would take it for an empty database. The cut logs keep a valid
    // header but lack pages: 100 bytes are the header alone, 2048 half a page, 12288 three pages.
    const Case cases[] = {
        {"text.txt", "Survey notes, harbour entrance.\n", false},
        {"image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
        {"empty.talvex", "", false},
        {"short.talvex", "abc", false},
        {"legacy.talvex", legacyHeader, true},
        {"magic-only.talvex", legacyHeader.substr(0, 4), true},
        {"magic-reversed.talvex", "\x11\x22\x33\x44", false},
        {"header-only.talvex", cut(log, 100), false},
        {"half-page.talvex", cut(log, 2048), false},
        {"three-pages.talvex", cut(log, 3 * 4096), false},
        {"damaged-empty.talvex", damagedEmpty, false},
        {"unwritable-empty.talvex", unwritableEmpty, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile(c.name, c.content);
        if (c.legacy) {
            EXPECT_THROW(SqliteLogFile {fs::path(path)}, LegacyLogFileError);
        } else {
            EXPECT_THROW(SqliteLogFile {fs::path(path)}, NotALogFileError);
        }
        EXPECT_EQ(readFile(path), c.content);
        fs::remove(path);
        // With the case's own file removed, anything still here would be a journal or another side
        // file left by the attempt to open it.
        EXPECT_TRUE(filesInFolder().empty());
    }
}

// Reading a FIFO waits for a writer for ever: what is no regular file is refused before anything reads it.
TEST_F(SqliteLogFileOpeningTest, WhatIsNoRegularFileIsNoLogFile)
{
    const std::string fifo = pathOf("recording.talvex");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(pathOf("folder.talvex"));
    fs::create_symlink(fifo, pathOf("link.talvex"));
    // The link leads to the FIFO, so reading through it would wait just the same. /dev/null lies
    // outside the folder and is therefore absent from the list below.
    for (const std::string& path : {fifo, pathOf("folder.talvex"), pathOf("link.talvex"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(SqliteLogFile {fs::path(path)}, NotALogFileError);
    }
    EXPECT_EQ(filesInFolder(), (std::vector<std::string> {"folder.talvex", "link.talvex", "recording.talvex"}));
}

// A relative path that SQLite would read as a URI names a file of exactly that name.
TEST_F(SqliteLogFileOpeningTest, PathsThatLookLikeUrisAreFileNames)
{
    const fs::path previous = fs::current_path();
    // The names have to be relative: an absolute path starts with a slash and could not be taken
    // for a URI. The working folder belongs to the whole process, so it is put back before the
    // test ends.
    fs::current_path(folder);
    for (const std::string name : {"file:old.talvex", "file:x?mode=memory"}) {
        SCOPED_TRACE(name);
        {
            SqliteLogFile created(name, "UTC", "Recorder", "2.3.0", 0, 1);
            EXPECT_EQ(created.getFilePath(), fs::path(name));
        }
        SqliteLogFile opened {fs::path(name)};
        EXPECT_EQ(Logging::getMetadataValue<std::string>(opened, "applicationName", ""), "Recorder");
    }
    fs::current_path(previous);
    // Read as URIs, the first name would make a file called old.talvex and the second a database
    // in memory with no file at all.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string> {"file:old.talvex", "file:x?mode=memory"}));
}

// Catching std::runtime_error also requires both exception types to derive from it. FAIL() leaves
// the test at once, so an opening that succeeds cannot pass unnoticed.
TEST_F(SqliteLogFileOpeningTest, ExceptionsCarryTheirTexts)
{
    const std::string legacy = writeFile("legacy.talvex", std::string("\x44\x33\x22\x11", 4) + "rest");
    const std::string text = writeFile("text.talvex", "text");
    try {
        // The braces matter: with parentheses around fs::path(legacy) this would declare a
        // function called file and open nothing.
        SqliteLogFile file {fs::path(legacy)};
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Tried to open a legacy log file.");
    }
    try {
        SqliteLogFile file {fs::path(text)};
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "This file is not in a supported log file format.");
    }
}

// Only a database without tables, or one with all six log tables and the columns its version uses, is a log file.
TEST_F(SqliteLogFileOpeningTest, DatabasesAreLogFilesByTheirTables)
{
    std::string sixTables;
    std::string otherColumns;
    std::string bookmarksWithoutPayload;
    for (const std::string& statement : schema) {
        sixTables += statement + ";";
        // The replacement table lacks columns such as timestamp but keeps dataSourceId, without
        // which the index in schema[4] could not be made. The shortened bookmarks table below
        // keeps entryId for schema[8] in the same way.
        otherColumns
            += (statement == schema[3] ? "CREATE TABLE data(entryId INTEGER PRIMARY KEY, dataSourceId INT, bytes BLOB)"
                                       : statement)
            + ";";
        bookmarksWithoutPayload
            += (statement == schema[7] ? "CREATE TABLE bookmarks(entryId INT, title TEXT, comments TEXT)" : statement)
            + ";";
    }
    struct Case
    {
        std::string name;
        std::string statements;
        bool isLogFile;
    };
    // A table too many is accepted, one too few is not, and a view does not stand in for a table.
    // The last two files differ only in logVersion: version 3 may lack the bookmarks payload
    // column, version 4 may not.
    const Case cases[] = {
        {"six.talvex", sixTables, true},
        {"seven.talvex", sixTables + "CREATE TABLE notes(text TEXT);", true},
        {"five.talvex", sixTables + "DROP TABLE resources;", false},
        {"other.talvex", "CREATE TABLE survey(depth REAL);", false},
        {"views.talvex", "CREATE TABLE data(x);CREATE VIEW dataSources AS SELECT 1;", false},
        {"other-columns.talvex", otherColumns, false},
        {"version3.talvex", bookmarksWithoutPayload + "INSERT INTO metadata VALUES ('logVersion', 3);", true},
        {"version4.talvex", bookmarksWithoutPayload + "INSERT INTO metadata VALUES ('logVersion', 4);", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = pathOf(c.name);
        execute(path, c.statements);
        const std::string before = readFile(path);
        if (c.isLogFile) {
            SqliteLogFile log {fs::path(path)};
            EXPECT_EQ(log.getEntryCount(), 0);
        } else {
            EXPECT_THROW(SqliteLogFile {fs::path(path)}, NotALogFileError);
            // Only refused files are compared, for a refusal must not write anything.
            EXPECT_EQ(readFile(path), before);
        }
    }
}

TEST_F(SqliteLogFileOpeningTest, DatabaseWithoutTablesBecomesAnUndecoratedLogFile)
{
    const std::string missing = pathOf("missing.talvex");
    const std::string empty = pathOf("empty.talvex");
    // Setting user_version makes SQLite write a header page, so this file is a real database that
    // has no tables, unlike one of zero bytes.
    execute(empty, "PRAGMA user_version = 7;");
    for (const std::string& path : {missing, empty}) {
        SCOPED_TRACE(path);
        {
            SqliteLogFile log {fs::path(path)};
            EXPECT_EQ(log.getFilePath(), fs::path(path));
            EXPECT_EQ(log.getLastError(), "No error");
            // The tables are made but no metadata is written. Without a logVersion the file does
            // not count as supporting compressed resources or bookmark payloads, although its
            // bookmarks table has the payload column.
            EXPECT_TRUE(log.getAllMetadata().empty());
            EXPECT_FALSE(log.isResourceCompressionSupported());
            EXPECT_FALSE(log.isBookmarkPayloadsSupported());

            // Level 0: payloads are stored as they are.
            DataSource source {-1, CN_LogDataSourceType_Sonar, "sonar"};
            ASSERT_TRUE(log.addDataSource(source));
            ASSERT_TRUE(log.logData({0, source.dataSourceId, 0, patternBytes(500, 1), 1}));
        }
        EXPECT_EQ(schemaOf(path), schema);
        EXPECT_EQ(queryValue(path, "SELECT payload FROM data;"), Database::ColumnValue(patternBytes(500, 1)));
    }
}

// A path whose folder is missing is an access error, both when opening and when creating, and not
// a verdict on the file's format. The folders along the path are not made either.
TEST_F(SqliteLogFileOpeningTest, UnreachableFolderIsAnAccessError)
{
    EXPECT_THROW(SqliteLogFile {fs::path(pathOf("no/such/folder/log.talvex"))}, Database::DatabaseAccessError);
    EXPECT_THROW(createLog("no/such/folder/log.talvex", 0), Database::DatabaseAccessError);
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(SqliteLogFileOpeningTest, CreatedFileCarriesItsMetadataInOrder)
{
    // reset() closes the log at once, so schemaOf reads a finished file.
    createLog("new.talvex", -1).reset();
    const std::string path = pathOf("new.talvex");
    EXPECT_EQ(schemaOf(path), schema);

    SqliteLogFile log {fs::path(path)};
    const std::vector<LogMetadataEntry> metadata = log.getAllMetadata();
    // Time, names and zone are the values createLog uses, so a change there has to be repeated
    // here. The -1 passed as level is stored as it is.
    const std::vector<std::pair<std::string, PropertyValue>> expected = {
        {"createdDateTime", std::int64_t {1700000000000}},
        {"applicationName", std::string("Recorder")},
        {"applicationVersion", std::string("2.3.0")},
        {"currentTimeZone", std::string("Europe/Oslo")},
        {"logVersion", std::int64_t {4}},
        {"compressionLevel", std::int64_t {-1}},
    };
    // Stops the test when the sizes differ, since the loop would otherwise read past the end of
    // metadata.
    ASSERT_EQ(metadata.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(metadata[i].key, expected[i].first);
        EXPECT_EQ(metadata[i].value, expected[i].second);
    }
    // The value column is declared without a type, so SQLite keeps whatever kind was bound. This
    // tells the integer -1 from the text '-1', which a converting reader might hide.
    EXPECT_EQ(queryValue(path, "SELECT typeof(value) FROM metadata WHERE key = 'compressionLevel';"),
        Database::ColumnValue(std::string("integer")));
    EXPECT_TRUE(log.isResourceCompressionSupported());
    EXPECT_TRUE(log.isBookmarkPayloadsSupported());
}

// Whatever is at the path belongs to someone else.
TEST_F(SqliteLogFileOpeningTest, CreatingRefusesAnExistingPath)
{
    createLog("existing.talvex", 0).reset();
    writeFile("notes.txt", "notes");
    fs::create_directory(folder / "folder.talvex");
    // An existence check that follows links would find nothing here, yet the name is taken.
    // Creation has to look at the link itself.
    fs::create_symlink(folder / "nowhere", folder / "dangling.talvex");
    const std::vector<std::string> before = filesInFolder();
    for (const std::string name : {"existing.talvex", "notes.txt", "folder.talvex", "dangling.talvex"}) {
        SCOPED_TRACE(name);
        // The folder and the dangling link have no content to read, so they are covered by the
        // comparison of names at the end.
        const std::string content = fs::is_regular_file(pathOf(name)) ? readFile(pathOf(name)) : "";
        EXPECT_THROW(createLog(name, 0), LogFileCreationError);
        if (fs::is_regular_file(pathOf(name))) {
            EXPECT_EQ(readFile(pathOf(name)), content);
        }
    }
    EXPECT_EQ(filesInFolder(), before);
}

// Recording runs in write-ahead mode; a closed file is one ordinary database file with a rollback journal.
TEST_F(SqliteLogFileOpeningTest, JournalFollowsWhatTheFileIsUsedFor)
{
    const std::string path = pathOf("journal.talvex");
    {
        auto log = createLogWithEntries("journal.talvex", 0, 3);
        EXPECT_EQ(
            filesInFolder(), (std::vector<std::string> {"journal.talvex", "journal.talvex-shm", "journal.talvex-wal"}));
        // The header says 2 for write-ahead mode and 1 for a rollback journal.
        EXPECT_EQ(journalVersionInHeader(path), 2);
    }
    // Closing has moved the write-ahead content into the main file and removed both side files, so
    // this one file can be copied or moved alone.
    EXPECT_EQ(filesInFolder(), std::vector<std::string> {"journal.talvex"});
    EXPECT_EQ(journalVersionInHeader(path), 1);
    {
        SqliteLogFile log {fs::path(path)};
        EXPECT_TRUE(log.addBookmark({2, "two", "", {}}));
        // Opening an existing file does not switch it to write-ahead mode. The bookmark went
        // through a rollback journal, which is gone once the change is committed.
        EXPECT_EQ(filesInFolder(), std::vector<std::string> {"journal.talvex"});
    }
    EXPECT_EQ(journalVersionInHeader(path), 1);
    SqliteLogFile log {fs::path(path)};
    EXPECT_EQ(log.getEntryCount(), 3);
    EXPECT_EQ(log.getBookmarks().size(), 1u);
}

TEST_F(SqliteLogFileOpeningTest, MovedFileKeepsWorkingAndAssignmentClosesTheTarget)
{
    auto first = createLogWithEntries("first.talvex", 0, 2);
    auto second = createLogWithEntries("second.talvex", 0, 1);
    SqliteLogFile moved(std::move(*first));
    // Destroys the emptied source object. It must not close the database that moved now holds, or
    // the count below would fail.
    first.reset();
    EXPECT_EQ(moved.getEntryCount(), 2);

    moved = std::move(*second);
    EXPECT_EQ(moved.getEntryCount(), 1);
    // The assignment has to close first.talvex before taking over the other log. Its write-ahead
    // file is gone and its header is back at 1 while moved still has second.talvex open.
    EXPECT_FALSE(fs::exists(pathOf("first.talvex-wal")));
    EXPECT_EQ(journalVersionInHeader(pathOf("first.talvex")), 1);
}

class BookmarksRepairTest : public SqliteLogFileOpeningTest
{
protected:
    // Entry 1 exists; the bookmarks table is replaced with bookmarksTable and given the rows of inserts.
    std::string logWithBookmarksTable(const std::string& bookmarksTable, const std::string& inserts)
    {
        const std::string path = createBareLog("repair.talvex", {});
        // SQLite does not enforce foreign keys unless a connection asks for it, which lets inserts
        // contain rows for missing entries. The data source precedes the entry that names it, and
        // dropping bookmarks takes bookmarkIndex with it.
        execute(path,
            "INSERT INTO dataSources VALUES (1, 0, 'sonar');"
            "INSERT INTO data VALUES (1, 1000, 0, 1, 1, x'2a');"
            "DROP TABLE bookmarks;"
                + bookmarksTable + inserts);
        return path;
    }
};

// A foreign key that names no unique column of its parent makes every insertion fail: the table is rebuilt,
// keeping its rows, also those that name missing entries.
TEST_F(BookmarksRepairTest, MismatchedForeignKeyIsRebuiltWithItsRows)
{
    const std::string path = logWithBookmarksTable(
        "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(number), title TEXT NOT NULL, comments TEXT);",
        "INSERT INTO bookmarks VALUES (1, 'first', 'kept'), (9, 'orphan', 'kept too');");
    {
        SqliteLogFile log {fs::path(path)};
        const std::vector<Bookmark> bookmarks = log.getBookmarks();
        ASSERT_EQ(bookmarks.size(), 2u);
        EXPECT_EQ(bookmarks[0].title, "first");
        EXPECT_EQ(bookmarks[0].comment, "kept");
        EXPECT_EQ(bookmarks[1].entryId, 9);
        EXPECT_TRUE(log.addBookmark({1, "added", "", {}})) << log.getLastError();
        // Entry 5 does not exist, so the rebuilt foreign key refuses it. The rule holds for new
        // rows only: the old row for entry 9 was kept.
        EXPECT_FALSE(log.addBookmark({5, "no entry", "", {}}));
    }
    // The full match shows that the rebuild also brings back the payload column and bookmarkIndex,
    // which the prepared file lacked.
    EXPECT_EQ(schemaOf(path), schema);
}

TEST_F(BookmarksRepairTest, SoundTableIsKeptWithRowsThatNameMissingEntries)
{
    // An orphaned row breaks the data, not the declaration, so it is no reason to rebuild or to
    // drop the row.
    const std::string path = logWithBookmarksTable(
        schema[7] + ";", "INSERT INTO bookmarks VALUES (1, 'first', '', NULL), (9, 'orphan', '', NULL);");
    SqliteLogFile log {fs::path(path)};
    EXPECT_EQ(log.getBookmarks().size(), 2u);
}

// Whether a foreign key matches its parent is read from the declarations, by SQLite's rule: the parent's columns it
// names must be its primary key or carry a unique index. Only a mismatch rebuilds the table.
TEST_F(BookmarksRepairTest, MismatchIsToldFromTheDeclarations)
{
    struct Case
    {
        const char* name;
        std::string dataTable;
        std::string bookmarksTable;
        bool rebuilt;
    };
    const std::string bookmarkColumns = "title TEXT NOT NULL, comments TEXT, payload BLOB);";
    const std::string dataColumns = "timestamp INT NOT NULL,type INT NOT NULL,dataSourceId INT NOT NULL,length INT NOT "
                                    "NULL,payload BLOB NOT NULL";
    // A reference without a column means the parent's primary key, and column names match whatever
    // their case. "number" does not exist in data, while timestamp exists but is not unique; both
    // are mismatches, as is a parent table that is missing.
    const Case cases[] = {
        {"the file format's own", "", schema[7] + ";", false},
        {"the primary key implied", "",
            "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data, " + bookmarkColumns, false},
        {"a column of another name", "",
            "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(number), " + bookmarkColumns, true},
        {"a column that is not unique", "",
            "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(timestamp), " + bookmarkColumns, true},
        {"a unique column of the parent", "CREATE TABLE data(entryId INT UNIQUE, " + dataColumns + ");",
            schema[7] + ";", false},
        {"a parent column in another case", "",
            "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(ENTRYID), " + bookmarkColumns, false},
        {"a missing parent", "",
            "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES entries(entryId), " + bookmarkColumns, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = createBareLog("declared" + std::to_string(n++) + ".talvex", {});
        // An empty dataTable keeps the table createBareLog made. A replacement must come before
        // the entry is inserted, or the entry would be lost with the old table.
        const std::string replaceData = c.dataTable.empty() ? "" : "DROP TABLE data;" + c.dataTable;
        execute(path,
            "INSERT INTO dataSources VALUES (1, 0, 'sonar');" + replaceData
                + "INSERT INTO data VALUES (1, 1000, 0, 1, 1, x'2a');"
                  "DROP TABLE bookmarks;"
                + c.bookmarksTable + "INSERT INTO bookmarks (entryId, title) VALUES (1, 'kept');");
        // The declaration is taken before SqliteLogFile opens the file, because opening is what
        // triggers the rebuild.
        const std::string declared
            = std::get<std::string>(*queryValue(path, "SELECT sql FROM sqlite_master WHERE name = 'bookmarks';"));
        {
            SqliteLogFile log {fs::path(path)};
            EXPECT_TRUE(log.addBookmark({1, "added", "", {}})) << log.getLastError();
            // One row put in by SQL and one added through the log: a rebuild must neither lose nor
            // double the first.
            EXPECT_EQ(log.getBookmarks().size(), 2u);
        }
        const std::string after
            = std::get<std::string>(*queryValue(path, "SELECT sql FROM sqlite_master WHERE name = 'bookmarks';"));
        // For a mismatch the rebuilt table has another foreign key and thus another text; an
        // untouched table keeps its declaration to the letter.
        EXPECT_EQ(after != declared, c.rebuilt);
    }
}

// Nothing is written into a file whose pages are damaged, not even a repair.
TEST_F(BookmarksRepairTest, MismatchInADamagedFileIsLeftAlone)
{
    std::string manyEntries;
    // 2999 entries of 60 random bytes are about 180 kB, more than 40 pages of 4096 bytes, so the
    // data table has many leaf pages to choose from.
    for (int i = 2; i <= 3000; ++i) {
        manyEntries += "INSERT INTO data VALUES (" + std::to_string(i) + ", 1000, 0, 1, 1, randomblob(60));";
    }
    const std::string path = logWithBookmarksTable(
        "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(number), title TEXT NOT NULL, comments TEXT);",
        "INSERT INTO bookmarks VALUES (1, 'first', 'kept');" + manyEntries);
    // OFFSET 2 takes the third leaf, which leaves the table's root and the first entries readable.
    // The damage is therefore not met by merely looking at the start of the table.
    const auto leaf = std::get<std::int64_t>(*queryValue(
        path, "SELECT pageno FROM dbstat WHERE name = 'data' AND pagetype = 'leaf' ORDER BY path LIMIT 1 OFFSET 2;"));
    std::string content = readFile(path);
    // The first byte of a table page tells its kind, and 0 is none that SQLite knows.
    content[pageOffset(path, leaf)] = '\x00';
    writeFile("repair.talvex", content);

    {
        SqliteLogFile log {fs::path(path)};
        // The bookmarks lie on other pages and can still be read, although their foreign key is
        // the mismatched one that a sound file would have had rebuilt.
        EXPECT_EQ(log.getBookmarks().size(), 1u);
    }
    EXPECT_EQ(readFile(path), content);
}

// A check that fails for another reason says nothing about the table: it stays as it is.
TEST_F(BookmarksRepairTest, DamagedTableIsLeftAlone)
{
    const std::string path = logWithBookmarksTable(schema[7] + ";", "INSERT INTO bookmarks VALUES (1, 'b', '', NULL);");
    // With a single short row the root page is the whole bookmarks table, so damaging it makes
    // every read of the table fail.
    const auto rootPage
        = std::get<std::int64_t>(*queryValue(path, "SELECT rootpage FROM sqlite_master WHERE name = 'bookmarks';"));
    std::string content = readFile(path);
    content[pageOffset(path, rootPage)] = '\x00';
    writeFile("repair.talvex", content);

    {
        SqliteLogFile log {fs::path(path)};
        std::vector<Bookmark> bookmarks;
        // The file still opens; the damage shows up only when the bookmarks are read, as a false
        // return and a text in getLastError().
        EXPECT_FALSE(log.tryGetBookmarks(bookmarks));
        EXPECT_EQ(log.getLastError(), "The log file is damaged.");
    }
    EXPECT_EQ(readFile(path), content);
}

// The file size limit stands in for a full disk: writing stops part-way through the new file.
TEST_F(SqliteLogFileOpeningTest, FailedCreationLeavesNothingBehind)
{
    const std::string message = runInChild([this] {
        // The limit holds for a whole process, hence the child. Three pages are 12288 bytes, while
        // six tables and three indexes need a page each besides the first one, ten in all, so
        // creation cannot finish.
        limitFileSize(3 * 4096);
        createLog("limited.talvex", 0);
        return std::string("created");
    });
    EXPECT_EQ(message, "exception: Could not create the log file: disk I/O error");
    // Looked at from the parent once the child has reported: neither the log nor its unfinished
    // file under another name may remain.
    EXPECT_TRUE(filesInFolder().empty());
}
