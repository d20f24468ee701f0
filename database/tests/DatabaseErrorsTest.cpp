/*
 * Checks how a SQLite result code and a system error number become the words a user reads, first
 * as a bare cause and then as a whole sentence built from an exception.
 */
#include "database/DatabaseErrors.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

using namespace CorvaneNerith::Database;

TEST(FailureCauseTest, SystemErrorFirstThenSqliteCode)
{
    struct Case
    {
        int resultCode;
        int systemError;
        std::string cause;
    };
    // SQLITE_IOERR_WRITE stands here twice: with ENOSPC the system's reason wins, with 0 the
    // code's own text is used.
    const Case cases[] = {
        {SQLITE_CANTOPEN, EACCES, "Permission denied"},
        {SQLITE_CANTOPEN, EROFS, "Read-only file system"},
        {SQLITE_CANTOPEN, ENAMETOOLONG, "The path is too long"},
        {SQLITE_IOERR_WRITE, ENOSPC, "No space left on device"},
        // SQLite keeps no error number for a full disk.
        {SQLITE_FULL, 0, "No space left on device"},
        {SQLITE_READONLY_DIRECTORY, 0, "The folder cannot be written"},
        {SQLITE_READONLY_ROLLBACK, 0,
            "An interrupted change to the file must first be undone (its -journal file lies beside it)"},
        {SQLITE_IOERR_WRITE, 0, "Disk I/O error"},
        {SQLITE_OK, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describeFailureCause(c.resultCode, c.systemError), c.cause) << c.resultCode << " " << c.systemError;
    }
    // With neither code given, the message stays alone, with no empty cause after it.
    EXPECT_EQ(DatabaseAccessError("Could not open database.").describe(), "Could not open database.");
}

// Reports of any failure tell why a database could not be opened where that is known.
TEST(FailureCauseTest, ErrorsAreDescribedWithTheirCause)
{
    // The cause is appended after a space and closed with a full stop.
    EXPECT_EQ(describeError(DatabaseAccessError("Could not open database.", SQLITE_CANTOPEN, ENAMETOOLONG)),
        "Could not open database. The path is too long.");
    EXPECT_EQ(describeError(FileIsNotDatabase()), "File is not an SQLite database.");
    // An exception from outside the database classes gives its what() unchanged.
    EXPECT_EQ(describeError(std::runtime_error("Disk went away.")), "Disk went away.");
}
