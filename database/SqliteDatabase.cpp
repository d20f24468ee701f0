#include "database/SqliteDatabase.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace CorvaneNerith::Database {

namespace {

// Every SQLite 3 database file begins with "SQLite format 3" and a NUL.
const std::string databaseHeaderStart = "SQLite format";
// Bytes 18 and 19 of the header, the versions a writer and a reader need, are 2 for a database in write-ahead mode.
constexpr std::size_t headerBytesRead = 20;
constexpr std::size_t journalVersionsAt = 18;
constexpr char writeAheadVersion = 2;

// The first bytes of an existing file, which must begin like a database whatever the mode: SQLite would otherwise
// adopt an empty file as a new database, or write into a foreign one. Positions beyond the end of the file are
// blanks.
// Empty when nothing exists at path (the file, or a folder on the way, is missing). A file that exists but cannot be
// read (no permission, a folder that may not be entered) throws DatabaseAccessError with the system's reason.
std::optional<std::string> readHeader(const std::string& path)
{
    // Reading a FIFO or a device could wait for ever or never end: only regular files can be databases.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw FileIsNotDatabase();
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int openError = errno;
        if (openError == ENOENT || openError == ENOTDIR) {
            return std::nullopt;
        }
        throw DatabaseAccessError(DatabaseAccessError::cannotOpenMessage, SQLITE_CANTOPEN, openError);
    }
    std::string header(headerBytesRead, ' ');
    std::size_t read = 0;
    while (read < header.size()) {
        const ssize_t count = ::read(descriptor, header.data() + read, header.size() - read);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        read += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    if (header.compare(0, databaseHeaderStart.size(), databaseHeaderStart) != 0) {
        throw FileIsNotDatabase();
    }
    return header;
}

bool isInWriteAheadMode(const std::string& header)
{
    return header[journalVersionsAt] == writeAheadVersion && header[journalVersionsAt + 1] == writeAheadVersion;
}

// Why no new file can be made at path: the system's error number for writing into its folder, 0 when that is allowed.
int folderWriteError(const std::string& path)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The URI of the file at path that SQLite reads as never changing: without locks and without its journals.
std::string immutableUri(const std::string& path)
{
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    std::string uri = "file://";
    for (const char character : absolute) {
        const auto byte = static_cast<unsigned char>(character);
        if (std::isalnum(byte) || character == '/' || character == '.' || character == '-' || character == '_') {
            uri += character;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

// The most that SQLite adds to a database's full path for the files it keeps beside it ("-journal").
constexpr std::size_t besideFileSuffixRoom = 8;

// Whether SQLite's file layer refuses path for its length. It takes full paths (made absolute, symbolic links
// followed) of at most its own maximum, 512 bytes for the usual layer, less room for the name of a journal beside the
// file: far less than the system takes.
bool isTooLongForFileLayer(const std::string& path, const char* fileLayer)
{
    sqlite3_vfs* layer = sqlite3_vfs_find(fileLayer);
    if (layer == nullptr || layer->xFullPathname == nullptr || layer->mxPathname <= 0) {
        return false;
    }
    // Room for the longest path the system takes, so that the layer makes the full path whatever its length; one it
    // cannot make says nothing about the length.
    std::vector<char> fullPath(2 * PATH_MAX, '\0');
    const int made = layer->xFullPathname(layer, path.c_str(), static_cast<int>(fullPath.size()), fullPath.data());
    if ((made & 0xff) != SQLITE_OK) {
        return false;
    }
    return std::strlen(fullPath.data()) + besideFileSuffixRoom > static_cast<std::size_t>(layer->mxPathname);
}

// SQLite could not make or open the shared index of a write-ahead journal, which a reader needs.
bool lacksSharedIndex(int code)
{
    return (code & 0xff) == SQLITE_CANTOPEN || ((code & 0xff) == SQLITE_READONLY && code != SQLITE_READONLY_ROLLBACK);
}

// SQLite's lock-free file layer, with which a connection in exclusive locking mode keeps the shared index of a
// write-ahead journal in its own memory.
const char* const lockFreeFileLayer = "unix-none";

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

    // Throws DatabaseAccessError, with why when SQLite or the system said, when SQLite cannot open name, the file
    // path or its URI. A path too long for SQLite fails without a word of the system's. When the file was to be made,
    // SQLite's own error number is that of its last attempt, to open for reading what does not exist: the folder says
    // why.
    void open(const std::string& name, int flags, const char* fileLayer, const std::string& path, bool creating)
    {
        if (sqlite3_open_v2(name.c_str(), &connection, flags, fileLayer) == SQLITE_OK) {
            return;
        }
        const int code = sqlite3_extended_errcode(connection);
        int systemError = sqlite3_system_errno(connection);
        if (isTooLongForFileLayer(path, fileLayer)) {
            systemError = ENAMETOOLONG;
        } else if (creating) {
            if (const int folderError = folderWriteError(path)) {
                systemError = folderError;
            }
        }
        throw DatabaseAccessError(DatabaseAccessError::cannotOpenMessage, code, systemError);
    }

    // Reading the schema opens what a reader of the file needs beside it.
    bool canRead() const
    {
        return sqlite3_exec(connection, "SELECT 1 FROM sqlite_master LIMIT 1;", nullptr, nullptr, nullptr) == SQLITE_OK;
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

SqliteDatabase::SqliteDatabase()
    : d(std::make_unique<SqliteDatabasePrivate>())
{
}

SqliteDatabase::SqliteDatabase(const std::string& givenPath, OpenMode mode)
    : SqliteDatabase()
{
    const std::string path = literalPath(givenPath);
    const bool exists = readHeader(path).has_value();
    if (!exists && mode != OpenMode::ReadWriteCreate) {
        throw DatabaseAccessError(DatabaseAccessError::cannotCreateMessage);
    }
    d->open(path, static_cast<int>(mode), nullptr, path, !exists);
}

SqliteDatabase SqliteDatabase::openReadOnly(const std::string& givenPath)
{
    const std::string path = literalPath(givenPath);
    const std::optional<std::string> header = readHeader(path);
    if (!header) {
        throw DatabaseAccessError(DatabaseAccessError::cannotCreateMessage);
    }
    const int readOnly = static_cast<int>(OpenMode::ReadOnly);
    SqliteDatabase database;
    std::error_code error;
    if (!isInWriteAheadMode(*header)) {
        database.d->open(path, readOnly, nullptr, path, false);
    } else if (!std::filesystem::exists(path + "-wal", error)) {
        database.d->open(immutableUri(path), readOnly | SQLITE_OPEN_URI, nullptr, path, false);
    } else {
        database.d->open(path, readOnly, nullptr, path, false);
        if (!database.d->canRead() && lacksSharedIndex(database.getLastErrorCode())
            && sqlite3_vfs_find(lockFreeFileLayer) != nullptr) {
            database.d = std::make_unique<SqliteDatabasePrivate>();
            database.d->open(path, readOnly, lockFreeFileLayer, path, false);
            // Before the first read, so that the index is never looked for beside the file.
            database.executeSimpleQuery("PRAGMA locking_mode = EXCLUSIVE;");
        }
    }
    // The last connection to close writes the journal back into the file unless told not to; a reader never may.
    sqlite3_db_config(database.d->connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return database;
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

int SqliteDatabase::getLastSystemErrorCode() const
{
    return sqlite3_system_errno(d->connection);
}

std::int64_t SqliteDatabase::getLastInsertedRowId() const
{
    return sqlite3_last_insert_rowid(d->connection);
}

bool SqliteDatabase::isReadOnly() const
{
    return sqlite3_db_readonly(d->connection, "main") != 0;
}

bool SqliteDatabase::canRead()
{
    return d->canRead();
}

sqlite3* SqliteDatabase::getConnection() const
{
    return d->connection;
}

} // namespace CorvaneNerith::Database
