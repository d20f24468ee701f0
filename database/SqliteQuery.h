#pragma once

#include "database/DatabaseErrors.h"
#include "database/DatabaseExport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace CorvaneNerith::Database {

class SqliteDatabase;

// What a result column holds; the order of the alternatives is part of the interface.
using ColumnValue = std::variant<std::int64_t, double, std::string, std::vector<std::byte>>;

// One prepared statement with named parameters (":name"). Made on a database that must outlive it.
class CN_DATABASE_EXPORT SqliteQuery
{
public:
    enum class StepResult : int
    {
        Row = 0, // a row is available
        Done = 1, // no more rows; the statement has been reset
        Error = 2, // the database's getLastError and getLastErrorCode say why
    };

    enum class BindMode : int
    {
        // SQLite takes its own copy of the text or bytes.
        Copy = 0,
        // SQLite reads the caller's buffer, which must stay alive and unchanged until the statement has been stepped
        // for the last time or reset and rebound. Any value other than 0 means this.
        Reference = 1,
    };

    // Prepares the first statement of sql; throws QueryPreparationError when SQLite refuses it or it holds none.
    SqliteQuery(const SqliteDatabase& database, const std::string& sql);
    ~SqliteQuery();

    SqliteQuery(SqliteQuery&& other) noexcept;
    SqliteQuery& operator=(SqliteQuery&& other) noexcept;
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    // parameterName includes its prefix (":timestamp"). False when SQLite refuses, also for a name the statement does
    // not contain.
    bool bindParameter(const std::string& parameterName, std::int32_t value);
    bool bindParameter(const std::string& parameterName, std::int64_t value);
    bool bindParameter(const std::string& parameterName, double value);
    // Bound up to the first NUL byte.
    bool bindParameter(const std::string& parameterName, const std::string& value, BindMode mode);
    // An empty array binds a zero-length BLOB, not NULL.
    bool bindParameter(const std::string& parameterName, const std::vector<std::byte>& value, BindMode mode);

    // After Done the next step runs the statement again from the start with the same bindings.
    StepResult executeStep();
    // Keeps the bindings; false repeats the error of a failed last step.
    bool resetQuery();

    // Empty unless a row is available and the column exists; NULL gives empty, a text is cut at its first NUL byte.
    // Throws std::logic_error when SQLite cannot supply a text (out of memory).
    std::optional<ColumnValue> getValueFromColumn(int column) const;

private:
    class SqliteQueryPrivate;
    std::unique_ptr<SqliteQueryPrivate> d;
};

} // namespace CorvaneNerith::Database
