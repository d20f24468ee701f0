#include "database/SqliteDatabase.h"

#include <filesystem>
#include <fstream>
#include <sqlite3.h>

namespace CorvaneNerith::Database {

namespace {

// Every SQLite 3 database file begins with "SQLite format 3" and a NUL.
const std::string databaseHeaderStart = "SQLite format";

// An existing file must begin like a database whatever the mode: SQLite would otherwise adopt an empty file as a new
// database, or write into a foreign one.
// Returns false when the file cannot be read (in the usual case, because it does not exist).
bool checkExistingFile(const std::string& path)
{
    // Reading a FIFO or a device could wait for ever or never end: only regular files can be databases.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw FileIsNotDatabase();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        return false;
    }
    std::string start(databaseHeaderStart.size(), ' ');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (start != databaseHeaderStart) {
        throw FileIsNotDatabase();
    }
    return true;
}

} // namespace

class SqliteDatabase::SqliteDatabasePrivate
{
public:
    ~SqliteDatabasePrivate()
    {
        resetSimpleQueryError();
        closeDatabase();
    }

    void resetSimpleQueryError()
    {
        sqlite3_free(simpleQueryError);
        simpleQueryError = nullptr;
    }

    // SQLite refuses while statements of the connection are alive; the handle then stays open.
    bool closeDatabase()
    {
        if (sqlite3_close(connection) != SQLITE_OK) {
            return false;
        }
        connection = nullptr;
        return true;
    }

    sqlite3* connection = nullptr;
    char* simpleQueryError = nullptr;
};

SqliteDatabase::SqliteDatabase(const std::string& givenPath, OpenMode mode)
    : d(std::make_unique<SqliteDatabasePrivate>())
{
    const std::string path = literalPath(givenPath);
    if (!checkExistingFile(path) && mode != OpenMode::ReadWriteCreate) {
        throw DatabaseAccessError(DatabaseAccessError::cannotCreateMessage);
    }
    if (sqlite3_open_v2(path.c_str(), &d->connection, static_cast<int>(mode), nullptr) != SQLITE_OK) {
        throw DatabaseAccessError(DatabaseAccessError::cannotOpenMessage);
    }
}

SqliteDatabase::~SqliteDatabase() = default;

// SQLite reads a name that begins with "file:" as a URI when URIs are enabled, as they are in distributions' builds,
// and ":memory:" as no file at all; neither can begin with "./" or "/".
std::string SqliteDatabase::literalPath(const std::string& path)
{
    if (path.empty() || path.front() == '/') {
        return path;
    }
    return "./" + path;
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept = default;

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept = default;

bool SqliteDatabase::executeSimpleQuery(const std::string& sql)
{
    d->resetSimpleQueryError();
    return sqlite3_exec(d->connection, sql.c_str(), nullptr, nullptr, &d->simpleQueryError) == SQLITE_OK;
}

std::string SqliteDatabase::getLastError() const
{
    if (d->simpleQueryError) {
        std::string message = d->simpleQueryError;
        d->resetSimpleQueryError();
        return message;
    }
    return sqlite3_errmsg(d->connection);
}

int SqliteDatabase::getLastErrorCode() const
{
    return sqlite3_extended_errcode(d->connection);
}

std::int64_t SqliteDatabase::getLastInsertedRowId() const
{
    return sqlite3_last_insert_rowid(d->connection);
}

sqlite3* SqliteDatabase::getConnection() const
{
    return d->connection;
}

} // namespace CorvaneNerith::Database
