/*
 * Checks, against a real SQLite file, that work done in a Transaction lasts only after commit()
 * and disappears when the object goes out of scope without one. The fixture keeps one connection
 * for the work under test, while storedRows() opens a second one, so the row counts reflect what
 * reached the file and not what is still pending. The second test covers nesting, a lock held by
 * another connection and a statement that fails midway.
 */
#include "database/Transaction.h"

#include "core/testing/TemporaryFolderTest.h"
#include "database/Helpers.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"

#include <sqlite3.h>
#include <stdexcept>

using namespace CorvaneNerith::Database;
using OpenMode = SqliteDatabase::OpenMode;

class TransactionTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        database = std::make_unique<SqliteDatabase>(pathOf("db"), OpenMode::ReadWriteCreate);
        // UNIQUE gives the second test a statement that fails on demand: inserting 5 twice.
        ASSERT_TRUE(database->executeSimpleQuery("CREATE TABLE t(x INTEGER UNIQUE);"));
    }

    void TearDown() override
    {
        // The connection is closed before the base class tears down the folder its file lives in.
        database.reset();
        TemporaryFolderTest::TearDown();
    }

    // What another connection sees.
    std::int64_t storedRows()
    {
        SqliteDatabase other(pathOf("db"), OpenMode::ReadOnly);
        SqliteQuery count(other, "SELECT COUNT(*) FROM t");
        count.executeStep();
        // -1 cannot be a row count, so a query that gives no value fails the comparison instead of
        // passing as an empty table.
        return getValueFromColumn<std::int64_t>(count, 0).value_or(-1);
    }

    // SQLite switches autocommit off between BEGIN and the end of the transaction, so 0 means that
    // one is open.
    bool insideTransaction() const { return sqlite3_get_autocommit(database->getConnection()) == 0; }

    std::unique_ptr<SqliteDatabase> database;
};

TEST_F(TransactionTest, CommittedWorkStaysAndEverythingElseIsRolledBack)
{
    {
        Transaction transaction(*database);
        ASSERT_TRUE(transaction.isActive());
        EXPECT_TRUE(database->executeSimpleQuery("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
        EXPECT_TRUE(transaction.commit());
        EXPECT_FALSE(transaction.isActive());
        EXPECT_FALSE(transaction.commit());
    }
    EXPECT_EQ(storedRows(), 2);

    // Left without a commit, by a return or by an exception.
    {
        Transaction transaction(*database, Transaction::Kind::Deferred);
        EXPECT_TRUE(database->executeSimpleQuery("INSERT INTO t VALUES (3);"));
    }
    EXPECT_FALSE(insideTransaction());
    try {
        Transaction transaction(*database);
        EXPECT_TRUE(database->executeSimpleQuery("INSERT INTO t VALUES (4);"));
        throw std::runtime_error("failed on the way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(insideTransaction());
    // Still the two rows of the first block: 3 and 4 were rolled back.
    EXPECT_EQ(storedRows(), 2);
}

TEST_F(TransactionTest, FailuresLeaveTheDatabaseAsItWasAndTheirErrorReadable)
{
    // A transaction cannot begin inside another: the outer one is not disturbed by the inner one's end.
    {
        Transaction outer(*database);
        EXPECT_TRUE(database->executeSimpleQuery("INSERT INTO t VALUES (5);"));
        {
            Transaction inner(*database);
            EXPECT_FALSE(inner.isActive());
            // Read before the next call on this connection, which could replace the message.
            EXPECT_EQ(database->getLastError(), "cannot start a transaction within a transaction");
            EXPECT_FALSE(inner.commit());
        }
        EXPECT_TRUE(outer.isActive());
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(storedRows(), 1);

    // Another writer holds the lock: an immediate transaction does not begin, and says why.
    SqliteDatabase other(pathOf("db"), OpenMode::ReadWrite);
    ASSERT_TRUE(other.executeSimpleQuery("BEGIN IMMEDIATE;"));
    {
        Transaction blocked(*database);
        EXPECT_FALSE(blocked.isActive());
        EXPECT_EQ(database->getLastErrorCode(), SQLITE_BUSY);
    }
    // Frees the write lock, without which the next transaction could not begin.
    ASSERT_TRUE(other.executeSimpleQuery("ROLLBACK;"));

    // A failed statement inside leaves the transaction to its owner, who rolls everything back.
    {
        Transaction transaction(*database);
        EXPECT_TRUE(database->executeSimpleQuery("INSERT INTO t VALUES (6);"));
        // 5 was committed by the outer transaction above. SQLite undoes just this statement, so 6
        // stays pending until the scope ends.
        EXPECT_FALSE(database->executeSimpleQuery("INSERT INTO t VALUES (5);"));
        EXPECT_EQ(database->getLastErrorCode(), SQLITE_CONSTRAINT_UNIQUE);
        EXPECT_TRUE(transaction.isActive());
    }
    EXPECT_EQ(storedRows(), 1);
}
