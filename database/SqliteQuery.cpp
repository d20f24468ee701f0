/*
 * Wraps one prepared statement: the constructor compiles it, bindParameter fills its parameters by
 * name, executeStep runs it row by row and getValueFromColumn copies values out of the current
 * row. The private object holds the statement together with the result of the last step, and that
 * state decides whether columns may be read. Values must be bound before the first step or after a
 * reset, since SQLite refuses to bind while a statement is under way.
 */
#include "database/SqliteQuery.h"

#include "database/SqliteDatabase.h"

#include <sqlite3.h>
#include <utility>

namespace CorvaneNerith::Database {

class SqliteQuery::SqliteQueryPrivate
{
public:
    // Finalizing null does nothing, so this also holds when preparation yielded no statement.
    ~SqliteQueryPrivate() { sqlite3_finalize(statement); }

    int parameterIndex(const std::string& parameterName) const
    {
        // Parameters count from 1. An unknown name gives 0, which the bind functions refuse as out
        // of range, so callers need no check of their own.
        return sqlite3_bind_parameter_index(statement, parameterName.c_str());
    }

    sqlite3_stmt* statement = nullptr;
    StepResult state = StepResult::Done;
};

namespace {

// Built in place: a temporary variant moved into the optional costs a move of the payload.
template <typename T, typename... Arguments> std::optional<ColumnValue> columnValue(Arguments&&... arguments)
{
    return std::optional<ColumnValue>(std::in_place, std::in_place_type<T>, std::forward<Arguments>(arguments)...);
}

sqlite3_destructor_type destructorFor(SqliteQuery::BindMode mode)
{
    return mode == SqliteQuery::BindMode::Copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
}

} // namespace

SqliteQuery::SqliteQuery(const SqliteDatabase& database, const std::string& sql)
    : d(std::make_unique<SqliteQueryPrivate>())
{
    // A text of only blanks or comments prepares to no statement, which could never be stepped.
    if (sqlite3_prepare_v2(database.getConnection(), sql.c_str(), -1, &d->statement, nullptr) != SQLITE_OK
        || d->statement == nullptr) {
        // d is already built here, so its destructor still runs although the constructor throws.
        throw QueryPreparationError();
    }
}

SqliteQuery::~SqliteQuery() = default;

SqliteQuery::SqliteQuery(SqliteQuery&& other) noexcept = default;

// The statement held so far is finalized. The source is left without d, so it may only be
// destroyed or assigned to.
SqliteQuery& SqliteQuery::operator=(SqliteQuery&& other) noexcept = default;

bool SqliteQuery::bindParameter(const std::string& parameterName, std::int32_t value)
{
    return sqlite3_bind_int(d->statement, d->parameterIndex(parameterName), value) == SQLITE_OK;
}

bool SqliteQuery::bindParameter(const std::string& parameterName, std::int64_t value)
{
    return sqlite3_bind_int64(d->statement, d->parameterIndex(parameterName), value) == SQLITE_OK;
}

bool SqliteQuery::bindParameter(const std::string& parameterName, double value)
{
    return sqlite3_bind_double(d->statement, d->parameterIndex(parameterName), value) == SQLITE_OK;
}

bool SqliteQuery::bindParameter(const std::string& parameterName, const std::string& value, BindMode mode)
{
    // Length -1 makes SQLite look for the end of the text itself. With Reference it keeps this
    // pointer into the caller's string.
    return sqlite3_bind_text(d->statement, d->parameterIndex(parameterName), value.c_str(), -1, destructorFor(mode))
        == SQLITE_OK;
}

bool SqliteQuery::bindParameter(const std::string& parameterName, const std::vector<std::byte>& value, BindMode mode)
{
    const int index = d->parameterIndex(parameterName);
    // An empty vector's data() may be null, which SQLite would bind as NULL.
    if (value.empty()) {
        return sqlite3_bind_zeroblob(d->statement, index, 0) == SQLITE_OK;
    }
    return sqlite3_bind_blob64(d->statement, index, value.data(), value.size(), destructorFor(mode)) == SQLITE_OK;
}

SqliteQuery::StepResult SqliteQuery::executeStep()
{
    switch (sqlite3_step(d->statement)) {
    case SQLITE_ROW:
        d->state = StepResult::Row;
        return StepResult::Row;
    case SQLITE_DONE:
        // Resetting at once ends the statement's hold on the database and lets parameters be bound
        // again without a call to resetQuery.
        resetQuery();
        return StepResult::Done;
    default:
        // No reset here: the caller can still read the error from the connection, but must call
        // resetQuery before binding again.
        d->state = StepResult::Error;
        return StepResult::Error;
    }
}

bool SqliteQuery::resetQuery()
{
    // Set whatever the reset returns, so that no column can be read from a row that is gone.
    d->state = StepResult::Done;
    return sqlite3_reset(d->statement) == SQLITE_OK;
}

std::optional<ColumnValue> SqliteQuery::getValueFromColumn(int column) const
{
    // SQLite leaves column reads undefined without a current row or with a bad index. With 3
    // columns, 0 to 2 pass.
    if (d->state != StepResult::Row || column < 0 || column >= sqlite3_column_count(d->statement)) {
        return std::nullopt;
    }
    sqlite3_stmt* statement = d->statement;
    // The type is asked before any value is fetched, because fetching may convert the value and
    // make the type meaningless.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return columnValue<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return columnValue<double>(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(statement, column);
        if (text == nullptr) {
            throw std::logic_error("SQLite could not supply the text of a column.");
        }
        return columnValue<std::string>(reinterpret_cast<const char*>(text));
    }
    case SQLITE_BLOB: {
        // The pointer is fetched before the size, the order SQLite advises, and stays valid only
        // until the next step or reset; hence the copy below.
        const auto* bytes = static_cast<const std::byte*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        if (size <= 0) {
            // A zero-length BLOB comes with a null pointer. It gives an empty array, which stays
            // distinct from the empty optional of NULL.
            return columnValue<std::vector<std::byte>>();
        }
        return columnValue<std::vector<std::byte>>(bytes, bytes + size);
    }
    default:
        return std::nullopt;
    }
}

} // namespace CorvaneNerith::Database
