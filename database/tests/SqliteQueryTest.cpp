/*
 * Exercises prepared statements from preparation through binding and stepping to finalization, on
 * one table with a column for each storage type. Values go in through bindParameter and come back
 * through a separate select, so that what is compared is what SQLite stored. Errors of a step or a
 * preparation are read from the database object, not from the query. Statement lifetime is checked
 * by counting the statements SQLite still holds on the connection.
 */
#include "database/SqliteQuery.h"

#include "core/testing/TemporaryFolderTest.h"
#include "database/SqliteDatabase.h"

#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

using namespace CorvaneNerith::Database;
using StepResult = SqliteQuery::StepResult;
using BindMode = SqliteQuery::BindMode;
using Bytes = std::vector<std::byte>;

namespace {

Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(static_cast<std::byte>(v));
    }
    return bytes;
}

// Asks SQLite itself by walking the connection's list of unfinalized statements, so a leak shows
// even after its C++ object is gone.
int liveStatements(const SqliteDatabase& database)
{
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(database.getConnection(), nullptr); s != nullptr;
         s = sqlite3_next_stmt(database.getConnection(), s)) {
        ++count;
    }
    return count;
}

} // namespace

class SqliteQueryTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        database.emplace(pathOf("query.db"), SqliteDatabase::OpenMode::ReadWriteCreate);
        // UNIQUE(i) gives the failing-step test a constraint to break. Rows that leave i unset do
        // not collide, since SQLite treats NULLs as distinct there.
        ASSERT_TRUE(database->executeSimpleQuery(
            "CREATE TABLE v(id INTEGER PRIMARY KEY, i INTEGER, r REAL, t TEXT, b BLOB, UNIQUE(i))"));
    }

    void TearDown() override
    {
        database.reset();
        TemporaryFolderTest::TearDown();
    }

    // The stored value and SQLite's type name of one column of the row with this id.
    std::pair<std::optional<ColumnValue>, std::string> readBack(std::int64_t id, const std::string& column)
    {
        // The column name is joined into the SQL because a parameter can stand only for a value.
        // typeof tells apart results that look alike, such as a zero-length BLOB and NULL.
        SqliteQuery query(*database, "SELECT " + column + ", typeof(" + column + ") FROM v WHERE id = :id");
        EXPECT_TRUE(query.bindParameter(":id", id));
        EXPECT_EQ(query.executeStep(), StepResult::Row);
        auto value = query.getValueFromColumn(0);
        auto type = query.getValueFromColumn(1);
        // Without a row there is no type either; the empty string then fails the caller's
        // comparison instead of dereferencing nothing.
        return {value, type ? std::get<std::string>(*type) : ""};
    }

    std::optional<SqliteDatabase> database;
};

TEST_F(SqliteQueryTest, BindsAndReadsEveryType)
{
    struct Case
    {
        const char* column;
        std::function<bool(SqliteQuery&)> bind;
        std::optional<ColumnValue> expected;
        const char* storage;
    };
    // The length of 5 keeps the NUL inside the string; a plain literal would already end at "ab"
    // and prove nothing.
    const std::string withNul("ab\0cd", 5);
    const Case cases[] = {
        {"i", [](SqliteQuery& q) { return q.bindParameter(":value", std::int32_t {-7}); },
            ColumnValue(std::int64_t {-7}), "integer"},
        {"i", [](SqliteQuery& q) { return q.bindParameter(":value", std::int64_t {1} << 40); },
            ColumnValue(std::int64_t {1} << 40), "integer"},
        {"r", [](SqliteQuery& q) { return q.bindParameter(":value", 2.5); }, ColumnValue(2.5), "real"},
        {"t", [](SqliteQuery& q) { return q.bindParameter(":value", std::string("héllo"), BindMode::Copy); },
            ColumnValue(std::string("héllo")), "text"},
        // Texts end at their first NUL byte.
        {"t", [&](SqliteQuery& q) { return q.bindParameter(":value", withNul, BindMode::Copy); },
            ColumnValue(std::string("ab")), "text"},
        {"b",
            [](SqliteQuery& q) {
                // The array is a temporary that dies when the lambda returns, before the step, so
                // it must be copied. Its zero bytes show that a BLOB goes by its length and does
                // not end at a NUL.
                return q.bindParameter(":value", bytesOf({0, 1, 0, 255}), BindMode::Copy);
            },
            ColumnValue(bytesOf({0, 1, 0, 255})), "blob"},
        // An empty array is a zero-length BLOB, not NULL.
        {"b", [](SqliteQuery& q) { return q.bindParameter(":value", Bytes {}, BindMode::Copy); }, ColumnValue(Bytes {}),
            "blob"},
        {"b", [](SqliteQuery&) { return true; }, std::nullopt, "null"},
    };
    std::int64_t id = 0;
    for (const auto& c : cases) {
        ++id;
        SCOPED_TRACE(std::string(c.column) + " as " + c.storage);
        // Sets only the column under test. In the last case nothing is bound to :value, which
        // SQLite stores as NULL.
        SqliteQuery insert(*database, std::string("INSERT INTO v(id, ") + c.column + ") VALUES (:id, :value)");
        ASSERT_TRUE(insert.bindParameter(":id", id));
        ASSERT_TRUE(c.bind(insert));
        ASSERT_EQ(insert.executeStep(), StepResult::Done);
        EXPECT_EQ(database->getLastInsertedRowId(), id);
        const auto [value, storage] = readBack(id, c.column);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(storage, c.storage);
    }
}

// With Reference the buffers must stay alive and unchanged until the step has read them; here both
// outlive the statement.
TEST_F(SqliteQueryTest, ReferencedBuffersAreReadAtStep)
{
    const Bytes payload(100000, std::byte {0x5a});
    const std::string text = "kept alive by the caller";
    SqliteQuery insert(*database, "INSERT INTO v(id, t, b) VALUES (1, :t, :b)");
    ASSERT_TRUE(insert.bindParameter(":t", text, BindMode::Reference));
    ASSERT_TRUE(insert.bindParameter(":b", payload, BindMode::Reference));
    ASSERT_EQ(insert.executeStep(), StepResult::Done);
    EXPECT_EQ(readBack(1, "t").first, ColumnValue(text));
    EXPECT_EQ(readBack(1, "b").first, ColumnValue(payload));
}

TEST_F(SqliteQueryTest, UnknownParameterIsRefused)
{
    SqliteQuery insert(*database, "INSERT INTO v(i) VALUES (:i)");
    EXPECT_FALSE(insert.bindParameter(":missing", std::int32_t {1}));
    // The prefix belongs to the name: "i" does not find ":i". The next line shows that case counts
    // as well.
    EXPECT_FALSE(insert.bindParameter("i", std::int64_t {1}));
    EXPECT_FALSE(insert.bindParameter(":I", 1.0));
    EXPECT_FALSE(insert.bindParameter("", std::string("x"), BindMode::Copy));
    EXPECT_FALSE(insert.bindParameter(":missing", Bytes {}, BindMode::Copy));
    // The refused binds left the statement usable, and the correct name is still accepted.
    EXPECT_TRUE(insert.bindParameter(":i", std::int32_t {1}));
}

TEST_F(SqliteQueryTest, StepsThroughRowsAndStartsAgainAfterDone)
{
    ASSERT_TRUE(database->executeSimpleQuery("INSERT INTO v(i) VALUES (10), (20), (30)"));
    SqliteQuery select(*database, "SELECT i FROM v WHERE i >= :min ORDER BY i");
    ASSERT_TRUE(select.bindParameter(":min", std::int32_t {20}));
    // Before the first step there is no current row, so a read gives nullopt.
    EXPECT_EQ(select.getValueFromColumn(0), std::nullopt);

    // The second pass runs without a reset: a step after Done starts over with :min still bound,
    // and sees 20 and 30 again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<std::int64_t> seen;
        StepResult result;
        while ((result = select.executeStep()) == StepResult::Row) {
            seen.push_back(std::get<std::int64_t>(*select.getValueFromColumn(0)));
            // The query has one column, so both 1 and -1 are out of range, and neither disturbs
            // the current row.
            EXPECT_EQ(select.getValueFromColumn(1), std::nullopt);
            EXPECT_EQ(select.getValueFromColumn(-1), std::nullopt);
        }
        EXPECT_EQ(result, StepResult::Done);
        EXPECT_EQ(seen, (std::vector<std::int64_t> {20, 30}));
        EXPECT_EQ(select.getValueFromColumn(0), std::nullopt);
    }

    // A reset in the middle returns to the start with the bindings kept.
    ASSERT_EQ(select.executeStep(), StepResult::Row);
    EXPECT_TRUE(select.resetQuery());
    EXPECT_EQ(select.getValueFromColumn(0), std::nullopt);
    // Starting over gives 20 again; had the reset kept its place, this step would give 30.
    ASSERT_EQ(select.executeStep(), StepResult::Row);
    EXPECT_EQ(select.getValueFromColumn(0), ColumnValue(std::int64_t {20}));
}

TEST_F(SqliteQueryTest, FailedStepIsReportedThroughTheDatabase)
{
    ASSERT_TRUE(database->executeSimpleQuery("INSERT INTO v(i) VALUES (1)"));
    SqliteQuery insert(*database, "INSERT INTO v(i) VALUES (:i)");
    // The same value as the row already stored, so the step must break UNIQUE(i).
    ASSERT_TRUE(insert.bindParameter(":i", std::int32_t {1}));
    EXPECT_EQ(insert.executeStep(), StepResult::Error);
    EXPECT_EQ(database->getLastErrorCode(), SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_EQ(insert.getValueFromColumn(0), std::nullopt);
    // The reset repeats the step's error; the statement is usable again afterwards.
    EXPECT_FALSE(insert.resetQuery());
    ASSERT_TRUE(insert.bindParameter(":i", std::int32_t {2}));
    EXPECT_EQ(insert.executeStep(), StepResult::Done);
}

TEST_F(SqliteQueryTest, PreparationErrors)
{
    // For the empty string and the bare comment SQLite reports success but gives no statement, so
    // the constructor has to treat a null statement as a failure too.
    for (const std::string sql : {"SELEC 1", "SELECT * FROM missing", "", "  -- only a comment", "SELECT 'unclosed"}) {
        SCOPED_TRACE(sql);
        try {
            SqliteQuery query(*database, sql);
            ADD_FAILURE() << "prepared";
        } catch (const QueryPreparationError& error) {
            EXPECT_STREQ(error.what(), "Query could not be prepared.");
        }
    }
    EXPECT_THROW(SqliteQuery(*database, "SELECT * FROM missing"), QueryPreparationError);
    // The exception's text is the same for each failure; the reason stays with the database until
    // a later call replaces it.
    EXPECT_EQ(database->getLastError(), "no such table: missing");
    // A constructor that throws runs no destructor, so this confirms that no failed attempt left a
    // statement behind.
    EXPECT_EQ(liveStatements(*database), 0);
}

TEST_F(SqliteQueryTest, OnlyTheFirstStatementIsPrepared)
{
    // The text after the first semicolon is neither run nor reported as an error, so several
    // statements need executeSimpleQuery.
    SqliteQuery query(*database, "INSERT INTO v(i) VALUES (1); INSERT INTO v(i) VALUES (2);");
    EXPECT_EQ(query.executeStep(), StepResult::Done);
    SqliteQuery count(*database, "SELECT count(*) FROM v");
    ASSERT_EQ(count.executeStep(), StepResult::Row);
    EXPECT_EQ(count.getValueFromColumn(0), ColumnValue(std::int64_t {1}));
}

TEST_F(SqliteQueryTest, MovesFinalizeExactlyOnce)
{
    {
        SqliteQuery first(*database, "SELECT 1");
        SqliteQuery second(*database, "SELECT 2");
        EXPECT_EQ(liveStatements(*database), 2);

        SqliteQuery moved(std::move(first));
        // Still two: the move handed the statement over without preparing a new one, and left
        // first without any.
        EXPECT_EQ(liveStatements(*database), 2);
        // The target's own statement is finalized before it takes over.
        second = std::move(moved);
        EXPECT_EQ(liveStatements(*database), 1);
        ASSERT_EQ(second.executeStep(), StepResult::Row);
        // The value 1 shows that the surviving statement is the one that began in first, carried
        // through two moves.
        EXPECT_EQ(second.getValueFromColumn(0), ColumnValue(std::int64_t {1}));
    }
    // Three objects were destroyed but only one still owned a statement; the two moved-from ones
    // must not finalize it again.
    EXPECT_EQ(liveStatements(*database), 0);
}
