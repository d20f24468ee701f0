/*
 * Exercises the helpers that carry a PropertyValue into a bound parameter and a ColumnValue back
 * out, against a real database file. The fixture's store and load form the round trip: one binds
 * through BindParameterVisitor and steps an insert, the other selects by key and converts through
 * ReturnPropertyValueVisitor. Other tests use the visitors directly to look at copying, failed
 * binds and BLOBs. The typed readers getValueFromColumn and requireType are checked for what they
 * narrow and what they refuse.
 */
#include "database/Helpers.h"

#include "core/testing/TemporaryFolderTest.h"
#include "database/SqliteDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using namespace CorvaneNerith::Database;
using StepResult = SqliteQuery::StepResult;
using Bytes = std::vector<std::byte>;

class HelpersTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        database.emplace(pathOf("helpers.db"), SqliteDatabase::OpenMode::ReadWriteCreate);
        // The value column has no declared type, so SQLite keeps each value in the type it was
        // bound with; a TEXT column would turn 0.125 into text.
        ASSERT_TRUE(database->executeSimpleQuery("CREATE TABLE p(key TEXT, value)"));
    }

    // Closes the connection before the base class tears down, the reverse of the order in SetUp.
    void TearDown() override
    {
        database.reset();
        TemporaryFolderTest::TearDown();
    }

    // Returns nothing because the ASSERT macros need a void function. A failure here leaves only
    // this helper, and the calling test goes on.
    void store(const std::string& key, const PropertyValue& value)
    {
        SqliteQuery insert(*database, "INSERT INTO p VALUES (:key, :value)");
        ASSERT_TRUE(insert.bindParameter(":key", key, SqliteQuery::BindMode::Copy));
        std::visit(BindParameterVisitor {insert, ":value"}, value);
        ASSERT_EQ(insert.executeStep(), StepResult::Done);
    }

    // Gives nullopt both when no row has the key and when the row holds NULL, so a caller that
    // must tell these apart has to check the insert itself.
    std::optional<PropertyValue> load(const std::string& key)
    {
        SqliteQuery select(*database, "SELECT value FROM p WHERE key = :key");
        EXPECT_TRUE(select.bindParameter(":key", key, SqliteQuery::BindMode::Copy));
        if (select.executeStep() != StepResult::Row) {
            return std::nullopt;
        }
        const std::optional<ColumnValue> column = select.getValueFromColumn(0);
        if (!column) {
            return std::nullopt;
        }
        return std::visit(ReturnPropertyValueVisitor {}, *column);
    }

    std::optional<SqliteDatabase> database;
};

TEST_F(HelpersTest, PropertyValuesRoundTripThroughTheVisitors)
{
    struct Case
    {
        PropertyValue stored;
        PropertyValue loaded;
    };
    // Integers come back as the 64-bit alternative, whatever width they were stored with.
    const Case cases[] = {
        {std::int32_t {-5}, std::int64_t {-5}},
        {std::int64_t {1} << 50, std::int64_t {1} << 50},
        {0.125, 0.125},
        {std::string("Talvex 1.2"), std::string("Talvex 1.2")},
        {std::string(), std::string()},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string key = "k" + std::to_string(n++);
        SCOPED_TRACE(key);
        // The key is new for each case (k0, k1, ...), so load cannot find the row of an earlier
        // one.
        store(key, c.stored);
        EXPECT_EQ(load(key), std::optional<PropertyValue>(c.loaded));
    }
}

TEST_F(HelpersTest, VisitorCopiesTextOfAConstValue)
{
    SqliteQuery insert(*database, "INSERT INTO p VALUES ('k', :value)");
    {
        // Const, yet gone before the step: SQLite must have taken its own copy.
        const PropertyValue value = std::string(64, 'x');
        std::visit(BindParameterVisitor {insert, ":value"}, value);
    }
    // Fills fresh strings of the same length, which are likely to reuse the memory the value gave
    // up; a pointer kept by the statement would then store y instead of x.
    std::vector<std::string> overwrite(16, std::string(64, 'y'));
    ASSERT_EQ(insert.executeStep(), StepResult::Done);
    EXPECT_EQ(load("k"), std::optional<PropertyValue>(std::string(64, 'x')));
}

TEST_F(HelpersTest, FailedVisitorBindLeavesNull)
{
    SqliteQuery insert(*database, "INSERT INTO p VALUES ('k', :value)");
    // The statement has no parameter of this name, so nothing is bound to :value, and SQLite
    // treats an unbound parameter as NULL.
    std::visit(BindParameterVisitor {insert, ":other"}, PropertyValue(1.5));
    ASSERT_EQ(insert.executeStep(), StepResult::Done);
    // The step above returned Done, so the row exists and nullopt here means a stored NULL.
    EXPECT_EQ(load("k"), std::nullopt);
}

TEST_F(HelpersTest, BlobColumnBecomesZeroProperty)
{
    // Comparing variants compares the alternative too: the result must be the 32-bit zero, not the
    // 64-bit one that integer columns give.
    EXPECT_EQ(
        std::visit(ReturnPropertyValueVisitor {}, ColumnValue(Bytes {std::byte {1}})), PropertyValue(std::int32_t {0}));
}

TEST_F(HelpersTest, TypedColumnReads)
{
    // 4294967297 is 2^32 + 1, which does not fit 32 bits and leaves 1 in the low ones.
    ASSERT_TRUE(database->executeSimpleQuery(
        "INSERT INTO p VALUES ('big', 4294967297), ('neg', -1), ('text', 'abc'), ('blob', x'0102'), ('real', 1.5),"
        "('null', NULL)"));
    SqliteQuery select(*database, "SELECT value FROM p WHERE key = :key");
    // Puts the shared statement on the row with this key. The reset must come first, since SQLite
    // refuses to bind while a statement stands on a row.
    auto row = [&](const std::string& key) {
        select.resetQuery();
        EXPECT_TRUE(select.bindParameter(":key", key, SqliteQuery::BindMode::Copy));
        EXPECT_EQ(select.executeStep(), StepResult::Row);
    };

    row("big");
    // A read as int keeps the low 32 bits instead of failing: 2^32 + 1 becomes 1.
    EXPECT_EQ(getValueFromColumn<int>(select, 0), 1);
    EXPECT_EQ(getValueFromColumn<std::int64_t>(select, 0), 4294967297);
    // A type mismatch gives nullopt; the number is not turned into text as SQLite's own column
    // functions would do.
    EXPECT_EQ(getValueFromColumn<std::string>(select, 0), std::nullopt);
    // The query selects a single column, so index 1 lies past the end.
    EXPECT_EQ(getValueFromColumn<int>(select, 1), std::nullopt);

    row("neg");
    EXPECT_EQ(getValueFromColumn<int>(select, 0), -1);

    row("text");
    EXPECT_EQ(getValueFromColumn<int>(select, 0), std::nullopt);
    EXPECT_EQ(getValueFromColumn<std::string>(select, 0), "abc");
    EXPECT_EQ(getValueFromColumn<Bytes>(select, 0), std::nullopt);

    row("blob");
    EXPECT_EQ(getValueFromColumn<Bytes>(select, 0), (Bytes {std::byte {1}, std::byte {2}}));
    EXPECT_EQ(getValueFromColumn<std::string>(select, 0), std::nullopt);

    row("real");
    // A real is not cut down to an integer either: 1.5 gives nullopt, not 1.
    EXPECT_EQ(getValueFromColumn<std::int64_t>(select, 0), std::nullopt);

    row("null");
    EXPECT_EQ(getValueFromColumn<std::int64_t>(select, 0), std::nullopt);

    // No row: nothing to read.
    select.resetQuery();
    EXPECT_EQ(getValueFromColumn<std::int64_t>(select, 0), std::nullopt);
}

TEST(RequireTypeTest, AcceptsOnlyTheWantedAlternative)
{
    EXPECT_EQ(requireType<int>(PropertyValue(std::int64_t {7})), 7);
    // Narrowing follows the typed column read: the low 32 bits of 2^32 + 1 are 1.
    EXPECT_EQ(requireType<int>(PropertyValue(std::int64_t {4294967297})), 1);
    // What a database read gives is the 64-bit alternative; the 32-bit one is not accepted as int.
    EXPECT_EQ(requireType<int>(PropertyValue(std::int32_t {7})), std::nullopt);
    EXPECT_EQ(requireType<int>(PropertyValue(std::string("7"))), std::nullopt);
    // An absent value passes through as absent, so the result of a lookup can be handed in
    // unchecked.
    EXPECT_EQ(requireType<int>(std::nullopt), std::nullopt);

    EXPECT_EQ(requireType<std::string>(PropertyValue(std::string("abc"))), "abc");
    EXPECT_EQ(requireType<std::string>(PropertyValue(2.5)), std::nullopt);
    EXPECT_EQ(requireType<std::string>(std::nullopt), std::nullopt);
    EXPECT_EQ(requireType<double>(PropertyValue(2.5)), 2.5);
    EXPECT_EQ(requireType<std::int64_t>(PropertyValue(std::int64_t {-3})), -3);
}
