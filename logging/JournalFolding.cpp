#include "logging/JournalFolding.h"

#include "database/SqliteDatabase.h"
#include "logging/DatabaseFiles.h"
#include "logging/LogFileSchema.h"

#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace CorvaneNerith::Logging::JournalFolding {

namespace {

namespace fs = std::filesystem;
using Result = SqliteLogFile::LeftoverJournal;

// SQLite's own connection, without the database layer: that layer reads a file's first bytes through a descriptor of
// its own, and closing any descriptor of a file ends every lock this process holds on it (POSIX locks belong to the
// process), also those of a connection of this process that is writing the file. Here only SQLite opens the file.
class Connection
{
public:
    ~Connection() { sqlite3_close(handle); }

    sqlite3* handle = nullptr;
};

class Statement
{
public:
    Statement(sqlite3* connection, const std::string& sql)
    {
        sqlite3_prepare_v2(connection, sql.c_str(), -1, &handle, nullptr);
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True with a row; false once done or on failure (the connection's code tells which).
    bool step() { return handle != nullptr && sqlite3_step(handle) == SQLITE_ROW; }

    sqlite3_stmt* handle = nullptr;
};

bool isPresent(const fs::path& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0;
}

bool isPlainFile(const fs::path& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Folding in writes the file and removes the journal from the folder.
bool mayWrite(const fs::path& path)
{
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0
        && ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

Result resultOfFailure(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Result::InUse;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Result::NotALogFile;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return Result::NotWritable;
    default:
        return Result::Failed;
    }
}

// The database file's own first bytes, read through SQLite's descriptor of it (see Connection): a foreign file with a
// journal put beside it would otherwise take the journal's pages.
bool beginsLikeADatabase(sqlite3* connection)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr
        || file->pMethods == nullptr) {
        return false;
    }
    static const char start[] = "SQLite format 3";
    char header[sizeof start] = {};
    return file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK
        && std::memcmp(header, start, sizeof start) == 0;
}

// Whether the connection has a rollback journal open. After a first read in exclusive locking mode that is so only
// where the read played back a journal that a writer which ended in the middle of a change left: SQLite keeps it,
// emptied, until the connection closes, and then removes it. The journal of a writer still at work, which holds the
// file's reserved lock, is never opened here.
bool hasPlayedBackRollbackJournal(sqlite3* connection)
{
    sqlite3_file* journal = nullptr;
    return sqlite3_file_control(connection, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK
        && journal != nullptr && journal->pMethods != nullptr;
}

std::string countLogTablesQuery()
{
    std::string names;
    for (const std::string& name : LogFileSchema::tableNames()) {
        names += (names.empty() ? "'" : ",'") + name + "'";
    }
    return "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN (" + names + ");";
}

} // namespace

Result foldIn(const fs::path& path)
{
    const fs::path writeAheadJournal = DatabaseFiles::withSuffix(path, "-wal");
    const fs::path rollbackJournal = DatabaseFiles::withSuffix(path, "-journal");
    // A writer killed while it switched the file into or out of write-ahead mode leaves a rollback journal instead,
    // which a reader that may not write cannot open the file beside.
    const bool writeAhead = isPresent(writeAheadJournal);
    if (!writeAhead && !isPresent(rollbackJournal)) {
        return Result::None;
    }
    if (!isPlainFile(path)) {
        return Result::NotALogFile;
    }
    if (!mayWrite(path)) {
        return Result::NotWritable;
    }
    Connection connection;
    const std::string name = Database::SqliteDatabase::literalPath(path.string());
    if (sqlite3_open_v2(name.c_str(), &connection.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr)
        != SQLITE_OK) {
        return resultOfFailure(sqlite3_extended_errcode(connection.handle));
    }
    sqlite3_extended_result_codes(connection.handle, 1);
    // The last connection to close writes the journal back into the file by itself: only the folding below may.
    sqlite3_db_config(connection.handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Read-only media, or a file SQLite may only read.
    if (sqlite3_db_readonly(connection.handle, "main") != 0) {
        return Result::NotWritable;
    }
    // In exclusive locking mode the first read of a file with a journal beside it takes the file's exclusive lock and
    // keeps it until the connection closes, or fails at once. Every connection that has the journal open holds a
    // shared lock on the file for as long as it is open, in this process or another: a recording still being made,
    // or a file someone reads, is never touched.
    if (sqlite3_exec(connection.handle, "PRAGMA locking_mode = EXCLUSIVE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Result::Failed;
    }
    {
        Statement count(connection.handle, countLogTablesQuery());
        if (!count.step()) {
            return resultOfFailure(sqlite3_extended_errcode(connection.handle));
        }
        if (sqlite3_column_int64(count.handle, 0) != static_cast<sqlite3_int64>(LogFileSchema::tableNames().size())) {
            return Result::NotALogFile;
        }
    }
    if (!beginsLikeADatabase(connection.handle)) {
        return Result::NotALogFile;
    }
    // The read above undid what a rollback journal held; the journal goes when the connection closes, before this
    // returns. One this connection has not played back is a writer's at work. (With a write-ahead journal, the
    // journal the connection has open is that one.)
    if (isPresent(rollbackJournal) && (writeAhead || !hasPlayedBackRollbackJournal(connection.handle))) {
        return Result::InUse;
    }
    if (!writeAhead) {
        return Result::Folded;
    }
    // Writes every committed page of the journal into the file, syncs it and removes the journal.
    {
        Statement leave(connection.handle, "PRAGMA journal_mode = DELETE;");
        if (!leave.step()) {
            return resultOfFailure(sqlite3_extended_errcode(connection.handle));
        }
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(leave.handle, 0));
        if (mode == nullptr || std::strcmp(mode, "delete") != 0) {
            return Result::Failed;
        }
    }
    // The journal's index belongs to nobody now; still under the lock, so no reader of this process or another can
    // have opened it meanwhile.
    std::error_code ignored;
    fs::remove(DatabaseFiles::withSuffix(path, "-shm"), ignored);
    return Result::Folded;
}

} // namespace CorvaneNerith::Logging::JournalFolding
