/*
 * Exercises opening, moving and error reporting of SqliteDatabase on real files. The opening tests
 * separate three outcomes: a usable connection, FileIsNotDatabase for content or file kinds that
 * are not SQLite's, and DatabaseAccessError with a cause when the path cannot be reached. They
 * also check that a refused open neither creates nor changes a file. The remaining tests follow
 * one connection's error state through successive calls and use a second connection to see when
 * locks are released.
 */
#include "database/SqliteDatabase.h"

#include "core/testing/LongPaths.h"
#include "core/testing/TemporaryFolderTest.h"
#include "core/testing/UnprivilegedFileAccess.h"
#include "database/SqliteQuery.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <utility>

using namespace CorvaneNerith::Database;
using OpenMode = SqliteDatabase::OpenMode;

namespace {

// For tests whose outcome must not depend on the mode, above all that the creating mode does not
// take over a file already there.
const OpenMode allModes[] = {OpenMode::ReadOnly, OpenMode::ReadWrite, OpenMode::ReadWriteCreate};

std::string modeName(OpenMode mode)
{
    return "mode " + std::to_string(static_cast<int>(mode));
}

} // namespace

class SqliteDatabaseTest : public TemporaryFolderTest
{
protected:
    // A database file with one table and one row.
    std::string makeDatabase(const std::string& name)
    {
        // The connection closes when the function returns, so the caller gets a path that nothing
        // holds open or locked. The single row gets row id 1.
        SqliteDatabase database(pathOf(name), OpenMode::ReadWriteCreate);
        EXPECT_TRUE(database.executeSimpleQuery("CREATE TABLE t(x INTEGER); INSERT INTO t VALUES (42);"));
        return pathOf(name);
    }
};

TEST_F(SqliteDatabaseTest, MissingFileIsCreatedOnlyWithCreateMode)
{
    const std::string path = pathOf("new.talvex");
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
        SCOPED_TRACE(modeName(mode));
        try {
            SqliteDatabase database(path, mode);
            ADD_FAILURE() << "opened a missing file";
        } catch (const FileIsNotDatabase&) {
            ADD_FAILURE() << "missing file reported as foreign";
        } catch (const DatabaseAccessError& error) {
            EXPECT_STREQ(error.what(), "Database file does not exist and cannot be created in the specified mode.");
        }
        // Checked after each mode, because a file left by the first attempt would change what the
        // second one meets.
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    {
        SqliteDatabase database(path, OpenMode::ReadWriteCreate);
        EXPECT_TRUE(std::filesystem::exists(path));
        // SQLite itself writes no header into a new file until the first change, so creating a
        // table is what gives the file the content checked below.
        EXPECT_TRUE(database.executeSimpleQuery("CREATE TABLE t(x)"));
    }
    // The length is given explicitly because the header's sixteenth byte is a NUL, at which a
    // plain literal would end.
    EXPECT_EQ(readFile(path).substr(0, 16), std::string("SQLite format 3\0", 16));
    for (OpenMode mode : allModes) {
        SCOPED_TRACE(modeName(mode));
        EXPECT_NO_THROW(SqliteDatabase(path, mode));
    }
}

TEST_F(SqliteDatabaseTest, FileInAMissingFolderCannotBeOpened)
{
    try {
        // Even the creating mode makes only the file, not the folders above it. The message is the
        // general one, not the one for a missing file in a mode that cannot create.
        SqliteDatabase database(pathOf("missing/new.talvex"), OpenMode::ReadWriteCreate);
        ADD_FAILURE() << "opened a file in a missing folder";
    } catch (const DatabaseAccessError& error) {
        EXPECT_STREQ(error.what(), "Could not open database.");
    }
}

TEST_F(SqliteDatabaseTest, ForeignFilesAreRefusedAndLeftUntouched)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    // Contents holding NUL bytes are built with explicit lengths, or they would be cut at the
    // first one. The cases include files shorter than the 16-byte header, such as "SQLite forma"
    // with 12 bytes, and one that differs from the header only in the case of its letters.
    const Case cases[] = {
        {"empty", ""},
        {"ten bytes", "0123456789"},
        {"header cut short", "SQLite forma"},
        {"text", "time,range\n1,20.5\n2,21.0\n"},
        {"older log format", std::string("\x44\x33\x22\x11\x01\x00\x00\x00", 8) + std::string(40, '\0')},
        {"foreign binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(200, '\x7f')},
        {"lower-case header", "sqlite format 3" + std::string(100, '\0')},
    };
    for (const auto& c : cases) {
        for (OpenMode mode : allModes) {
            SCOPED_TRACE(std::string(c.name) + ", " + modeName(mode));
            // Writes the content anew for each mode, so that one mode's open cannot influence the
            // next.
            const std::string path = writeFile("foreign", c.content);
            EXPECT_THROW(SqliteDatabase(path, mode), FileIsNotDatabase);
            // Matters most for the empty file: SQLite on its own accepts a zero-length file as a
            // new database and would write into it.
            EXPECT_EQ(readFile(path), c.content);
            // A journal or WAL file beside the foreign one would mean that SQLite had begun
            // working on it.
            EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
            EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        }
    }
    // Caught as the general kind too, as callers that do not tell the two apart do.
    EXPECT_THROW(SqliteDatabase(writeFile("text", "hello"), OpenMode::ReadWriteCreate), DatabaseAccessError);
    try {
        SqliteDatabase database(writeFile("text", "hello"), OpenMode::ReadWrite);
    } catch (const FileIsNotDatabase& error) {
        EXPECT_STREQ(error.what(), "File is not an SQLite database.");
    }
}

// Reading a FIFO would wait for a writer for ever; a folder or a device is no database either.
TEST_F(SqliteDatabaseTest, WhatIsNoRegularFileIsRefusedWithoutReadingIt)
{
    const std::string fifo = pathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(pathOf("folder"));
    for (const std::string& path : {fifo, pathOf("folder"), std::string("/dev/null")}) {
        for (OpenMode mode : allModes) {
            SCOPED_TRACE(path + ", " + modeName(mode));
            EXPECT_THROW(SqliteDatabase(path, mode), FileIsNotDatabase);
        }
    }
}

// SQLite reads "file:…" as a URI and ":memory:" as no file; every path handed to it is meant as a file name.
TEST_F(SqliteDatabaseTest, PathsAreTakenLiterally)
{
    struct Case
    {
        std::string given;
        std::string literal;
    };
    // A relative path gets "./" in front, after which it starts with neither "file:" nor
    // ":memory:". An absolute path already starts with a slash and stays as it is, and so does the
    // empty one.
    const Case cases[] = {
        {"file:old.talvex", "./file:old.talvex"},
        {"file:x?mode=memory", "./file:x?mode=memory"},
        {":memory:", "./:memory:"},
        {"logs/run.talvex", "./logs/run.talvex"},
        {"/tmp/file:run.talvex", "/tmp/file:run.talvex"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SqliteDatabase::literalPath(c.given), c.literal) << c.given;
    }

    // From the folder itself, each name makes a file of exactly that name, and "old.talvex" is never written.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The names must be relative to be open to misreading, so the test moves into the folder. The
    // working directory belongs to the whole process and is restored below.
    std::filesystem::current_path(folder);
    for (const std::string name : {"file:old.talvex", "file:x?mode=memory", ":memory:"}) {
        SCOPED_TRACE(name);
        {
            SqliteDatabase database(name, OpenMode::ReadWriteCreate);
            EXPECT_TRUE(database.executeSimpleQuery("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
        }
        // Reads through the absolute path, independently of SQLite, so the bytes prove that a file
        // of exactly this name was written.
        EXPECT_EQ(readFile(pathOf(name)).substr(0, 15), "SQLite format 3");
        SqliteDatabase reopened(name, OpenMode::ReadOnly);
        SqliteQuery query(reopened, "SELECT x FROM t");
        // A row seen through a second connection came from the file; a database in memory would
        // have been private to the first.
        EXPECT_EQ(query.executeStep(), SqliteQuery::StepResult::Row);
    }
    std::filesystem::current_path(previous);
    // This is the file SQLite would have made of "file:old.talvex" read as a URI.
    EXPECT_FALSE(std::filesystem::exists(pathOf("old.talvex")));
    EXPECT_FALSE(std::filesystem::exists(pathOf("x")));
}

TEST_F(SqliteDatabaseTest, ReadOnlyConnectionRefusesWrites)
{
    const std::string path = makeDatabase("db");
    SqliteDatabase database(path, OpenMode::ReadOnly);
    // The open succeeds and the write fails: executeSimpleQuery returns false and leaves the
    // reason with the database instead of throwing.
    EXPECT_FALSE(database.executeSimpleQuery("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(database.getLastErrorCode(), SQLITE_READONLY);
    EXPECT_EQ(database.getLastError(), "attempt to write a readonly database");
}

TEST_F(SqliteDatabaseTest, SimpleQueryErrorIsHandedOutOnce)
{
    SqliteDatabase database(makeDatabase("db"), OpenMode::ReadWrite);
    EXPECT_TRUE(database.executeSimpleQuery("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
    // Row id 1 is the row from makeDatabase; the two inserts, run from one string, get 2 and 3.
    EXPECT_EQ(database.getLastInsertedRowId(), 3);

    EXPECT_FALSE(database.executeSimpleQuery("INSERT INTO missing VALUES (1)"));
    // This call hands out the stored message, so the later getLastError asks the connection
    // instead.
    EXPECT_EQ(database.getLastError(), "no such table: missing");
    EXPECT_EQ(database.getLastErrorCode(), SQLITE_ERROR);
    // Then the connection's own message of its most recent call.
    EXPECT_NO_THROW(SqliteQuery(database, "SELECT x FROM t"));
    // SQLite's own text for "no error": preparing the query succeeded and replaced the
    // connection's error state.
    EXPECT_EQ(database.getLastError(), "not an error");

    // A later successful simple query drops a message not yet handed out.
    EXPECT_FALSE(database.executeSimpleQuery("garbage"));
    // No getLastError stands between the failure and this call, so the old message is still
    // waiting and has to be dropped here.
    EXPECT_TRUE(database.executeSimpleQuery("SELECT 1"));
    EXPECT_EQ(database.getLastError(), "not an error");
}

TEST_F(SqliteDatabaseTest, ExtendedErrorCodes)
{
    SqliteDatabase database(makeDatabase("db"), OpenMode::ReadWrite);
    ASSERT_TRUE(database.executeSimpleQuery("PRAGMA foreign_keys = ON;"
                                            "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                                            "CREATE TABLE child(parent INTEGER REFERENCES parent(id));"));
    EXPECT_FALSE(database.executeSimpleQuery("INSERT INTO child VALUES (5)"));
    // The extended code is 787, that is 19 + 3 * 256, where 19 is the plain SQLITE_CONSTRAINT.
    // Callers that compare with plain codes must mask the low byte: 787 & 0xff = 19.
    EXPECT_EQ(database.getLastErrorCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
}

TEST_F(SqliteDatabaseTest, MoveAssignmentClosesTheTargetsConnection)
{
    const std::string path = makeDatabase("db");
    SqliteDatabase holder(path, OpenMode::ReadWrite);
    // IMMEDIATE takes the write lock without writing anything, so the other connection is blocked
    // by the open transaction alone.
    ASSERT_TRUE(holder.executeSimpleQuery("BEGIN IMMEDIATE"));

    SqliteDatabase other(path, OpenMode::ReadWrite);
    EXPECT_FALSE(other.executeSimpleQuery("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(other.getLastErrorCode(), SQLITE_BUSY);

    // Closing the held connection rolls its transaction back and releases the lock.
    holder = SqliteDatabase(makeDatabase("second"), OpenMode::ReadWrite);
    // The same statement that was busy above now succeeds, which shows that the assignment closed
    // the old connection and did not merely drop the handle.
    EXPECT_TRUE(other.executeSimpleQuery("INSERT INTO t VALUES (1)"));

    SqliteDatabase moved(std::move(holder));
    // The connection that moved on is the one to the second file, whose single row comes from
    // makeDatabase.
    SqliteQuery query(moved, "SELECT x FROM t");
    EXPECT_EQ(query.executeStep(), SqliteQuery::StepResult::Row);
    // holder is moved-from: destroying it does nothing.
}

// Why a file could not be opened goes with the error: the system's words where it said something, SQLite's otherwise.
TEST_F(SqliteDatabaseTest, AccessErrorsSayWhy)
{
    using CorvaneNerith::Testing::UnprivilegedFileAccess;
    UnprivilegedFileAccess::allowReading(folder);
    // Made before its permissions are taken away; later the file exists and is a valid database,
    // so only access can fail.
    const std::string unreadable = makeDatabase("unreadable.db");
    UnprivilegedFileAccess::allowNothing(unreadable);
    std::filesystem::create_directory(pathOf("read-only"));
    UnprivilegedFileAccess::allowReadingOnly(pathOf("read-only"));
    struct Case
    {
        const char* name;
        // Deferred into a function so that the open runs inside the loop, under the restricted
        // access set up there.
        std::function<void()> open;
        int systemError;
        std::string described;
    };
    const Case cases[] = {
        {"unreadable file", [&] { SqliteDatabase(unreadable, OpenMode::ReadWrite); }, EACCES,
            "Could not open database. Permission denied."},
        {"unreadable file, for reading", [&] { SqliteDatabase::openReadOnly(unreadable); }, EACCES,
            "Could not open database. Permission denied."},
        {"new file in a folder that may not be written",
            [&] { SqliteDatabase(pathOf("read-only/new.db"), OpenMode::ReadWriteCreate); }, EACCES,
            "Could not open database. Permission denied."},
        {"new file in a missing folder", [&] { SqliteDatabase(pathOf("missing/new.db"), OpenMode::ReadWriteCreate); },
            ENOENT, "Could not open database. No such file or directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Permission bits do not stop a process running as root, so each open happens while this
        // object lives. It goes at the end of the iteration, before the next case.
        const UnprivilegedFileAccess operatorAccess;
        try {
            c.open();
            ADD_FAILURE() << "opened";
        } catch (const DatabaseAccessError& error) {
            EXPECT_STREQ(error.what(), "Could not open database.");
            // The number is kept apart from the message: what() stays the same for each case, and
            // only describe() joins the two.
            EXPECT_EQ(error.getSystemError(), c.systemError);
            EXPECT_EQ(error.describe(), c.described);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(pathOf("read-only/new.db")));
    UnprivilegedFileAccess::allowReading(pathOf("read-only"));
}

// SQLite takes full paths of at most 512 bytes less room for "-journal": 504, far below the system's 4095. A longer
// path is refused as too long, also where the system itself refuses a name in it, in each mode.
TEST_F(SqliteDatabaseTest, PathsTooLongForSqliteSayWhy)
{
    const std::size_t longest = static_cast<std::size_t>(sqlite3_vfs_find(nullptr)->mxPathname) - 8;
    // The lengths below build on this limit, so the test stops here if the default VFS has another
    // one.
    ASSERT_EQ(longest, 504u);
    const std::string original = makeDatabase("original.db");
    // SQLite cannot create a database at a path it refuses, so a valid one is made under a short
    // name and copied there by the file system.
    const auto copyTo = [&](const std::filesystem::path& path) {
        std::filesystem::copy_file(original, path);
        return path.string();
    };
    // Exactly 504 bytes, the last length that must work; the overlong paths are one byte longer,
    // so the pair pins the limit from both sides.
    const std::string longestPath = CorvaneNerith::Testing::makePathOfLength(folder / "a", longest, ".db").string();
    const std::string overlong = CorvaneNerith::Testing::makePathOfLength(folder / "b", longest + 1, ".db").string();
    const std::string existingOverlong
        = copyTo(CorvaneNerith::Testing::makePathOfLength(folder / "c", longest + 1, ".db"));
    // The single name has 256 + 3 = 259 characters, more than the 255 bytes common file systems
    // take, so here the system refuses it by itself.
    const std::string overlongName = pathOf(std::string(256, 'n') + ".db");

    {
        SqliteDatabase created(longestPath, OpenMode::ReadWriteCreate);
        EXPECT_TRUE(created.executeSimpleQuery("CREATE TABLE t(x);"));
    }
    // The longest path must work for an existing file too, in the reading and the writing mode as
    // well as in the creating one above.
    EXPECT_NO_THROW(SqliteDatabase::openReadOnly(longestPath));
    EXPECT_NO_THROW(SqliteDatabase(longestPath, OpenMode::ReadWrite));

    struct Case
    {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"new file", [&] { SqliteDatabase(overlong, OpenMode::ReadWriteCreate); }},
        {"existing file", [&] { SqliteDatabase(existingOverlong, OpenMode::ReadWrite); }},
        {"existing file, for reading", [&] { SqliteDatabase::openReadOnly(existingOverlong); }},
        {"a name longer than the system takes", [&] { SqliteDatabase(overlongName, OpenMode::ReadWriteCreate); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.open();
            ADD_FAILURE() << "opened";
        } catch (const DatabaseAccessError& error) {
            EXPECT_STREQ(error.what(), "Could not open database.");
            // ENAMETOOLONG is expected even where the system would have accepted the path and only
            // SQLite's limit was passed.
            EXPECT_EQ(error.getSystemError(), ENAMETOOLONG);
            EXPECT_EQ(error.describe(), "Could not open database. The path is too long.");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(overlong));
    // The refused file still equals the database it was copied from, so the failed opens wrote
    // nothing into it.
    EXPECT_EQ(readFile(existingOverlong), readFile(original));
}
