#include "logging/LogFileFiller.h"

#include "database/DatabaseErrors.h"
#include "database/SqliteDatabase.h"
#include "database/Transaction.h"
#include "logging/DatabaseFiles.h"
#include "logging/LogFileErrors.h"
#include "logging/LogFileSchema.h"
#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFileAccess.h"
#include "logging/SqliteLogFileTexts.h"
#include "logging/UnfinishedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

namespace CorvaneNerith::Logging {

namespace {

// Appended bytes after which the disk is asked to start writing what it has been given.
constexpr std::size_t writebackBytes = 8 << 20;

// The system's reason behind the connection's last failure where it gave one, else fallback, else SQLite's text of
// the failure.
std::string reasonOf(Database::SqliteDatabase& database, const std::string& fallback)
{
    const int code = database.getLastErrorCode();
    if (Texts::hasPrimaryCode(code, SQLITE_FULL)) {
        return std::strerror(ENOSPC);
    }
    if (Texts::hasPrimaryCode(code, SQLITE_IOERR) || Texts::hasPrimaryCode(code, SQLITE_CANTOPEN)) {
        // The database file keeps the error of its last failed read or write (a file-size limit, a quota, a failing
        // disk); the connection only that of some failures.
        int error = 0;
        if (sqlite3_file_control(database.getConnection(), "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK
            || error == 0) {
            error = sqlite3_system_errno(database.getConnection());
        }
        if (error != 0) {
            return std::strerror(error);
        }
    }
    if (code != SQLITE_OK && (fallback.empty() || fallback == Texts::noError)) {
        return sqlite3_errstr(code);
    }
    return fallback;
}

// Why a new file could not be made at path: the folder's own reason where it refuses new files (permission denied, a
// read-only file system, no such folder), else what the creation said.
std::string creationFailure(const std::filesystem::path& path, const std::exception& failure)
{
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    // With the effective file-system identity, which is what the creation itself met.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return std::strerror(errno);
    }
    // The creation's own message, without the prefix that LogFileCreationError adds again.
    const std::string message = Database::describeError(failure);
    const LogFileCreationError prefixed("");
    const std::string prefix = prefixed.what();
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

} // namespace

class LogFileFiller::LogFileFillerPrivate
{
public:
    LogFileFillerPrivate(UnfinishedFile unfinished, std::unique_ptr<SqliteLogFile> file)
        : unfinished(std::move(unfinished))
        , file(std::move(file))
    {
    }

    bool fail(const std::string& reason)
    {
        failure = reason;
        return false;
    }

    // After an operation of the file failed: its reason, as the system gave it where it did.
    bool failFromFile() { return fail(reasonOf(SqliteLogFileAccess::databaseOf(*file), file->getLastError())); }

    bool append(const std::vector<DataEntry>& entries, bool asStored)
    {
        if (!file) {
            return fail("The log file has been completed already.");
        }
        if (!SqliteLogFileAccess::appendEntries(*file, entries, asStored)) {
            return failFromFile();
        }
        for (const DataEntry& entry : entries) {
            unwrittenBytes += entry.payload.size();
        }
        if (unwrittenBytes >= writebackBytes) {
            unwrittenBytes = 0;
            unfinished.startWriteback();
        }
        return true;
    }

    // Declared in this order so that the transaction ends before the file closes, and the file closes before the
    // unfinished file is removed.
    UnfinishedFile unfinished;
    std::unique_ptr<SqliteLogFile> file;
    std::unique_ptr<Database::Transaction> transaction;
    std::string failure;
    std::size_t unwrittenBytes = 0;
    bool completed = false;
};

LogFileFiller::LogFileFiller(const std::filesystem::path& destination, const std::string& currentTimeZone,
    const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel,
    std::int64_t creationTimeMs)
{
    const std::vector<LogMetadataEntry> metadata = LogFileSchema::newFileMetadata(
        creationTimeMs, applicationName, applicationVersion, currentTimeZone, compressionLevel);
    for (;;) {
        const std::filesystem::path name = UnfinishedFile::prepareNameFor(destination);
        std::unique_ptr<SqliteLogFile> file;
        std::optional<UnfinishedFile> unfinished;
        try {
            file = SqliteLogFileAccess::createForFilling(name, metadata);
            unfinished = UnfinishedFile::claim(destination, name);
        } catch (const std::exception& failure) {
            file.reset();
            DatabaseFiles::removeDatabaseFiles(name);
            throw LogFileCreationError(creationFailure(name, failure));
        }
        if (unfinished) {
            d = std::make_unique<LogFileFillerPrivate>(std::move(*unfinished), std::move(file));
            break;
        }
    }
    Database::SqliteDatabase& database = SqliteLogFileAccess::databaseOf(*d->file);
    d->transaction = std::make_unique<Database::Transaction>(database);
    if (!d->transaction->isActive()) {
        throw LogFileCreationError(reasonOf(database, database.getLastError()));
    }
}

LogFileFiller::~LogFileFiller() = default;

LogFileFiller::LogFileFiller(LogFileFiller&& other) noexcept = default;

LogFileFiller& LogFileFiller::operator=(LogFileFiller&& other) noexcept = default;

SqliteLogFile& LogFileFiller::getFile()
{
    return *d->file;
}

bool LogFileFiller::append(const std::vector<DataEntry>& entries)
{
    return d->append(entries, false);
}

bool LogFileFiller::appendEncoded(const std::vector<DataEntry>& entries, std::int8_t compressionLevel)
{
    if (d->file && !SqliteLogFileAccess::storesPayloadsAs(*d->file, compressionLevel)) {
        return d->fail(Texts::encodedForAnotherLevel);
    }
    return d->append(entries, true);
}

bool LogFileFiller::complete()
{
    if (d->completed) {
        return true;
    }
    if (!d->file) {
        return d->fail("The log file has been completed already.");
    }
    // A transaction that ended early was ended by a failure (SQLite rolls back on some by itself).
    if (!d->transaction->isActive()) {
        return d->failure.empty() ? d->failFromFile() : false;
    }
    if (!d->transaction->commit()) {
        return d->failFromFile();
    }
    d->transaction.reset();
    // Closed first: the file is then exactly what is on disk, with no journal beside it.
    d->file.reset();
    if (!d->unfinished.sync()) {
        return d->fail(std::strerror(errno));
    }
    d->completed = true;
    return true;
}

const std::filesystem::path& LogFileFiller::getUnfinishedPath() const
{
    return d->unfinished.getPath();
}

void LogFileFiller::release()
{
    d->unfinished.release();
}

std::unique_ptr<SqliteLogFile> LogFileFiller::place()
{
    if (!complete()) {
        return nullptr;
    }
    const std::filesystem::path destination = d->unfinished.getDestination();
    try {
        d->unfinished.moveIntoPlace();
    } catch (const std::exception& failure) {
        d->fail(failure.what());
        return nullptr;
    }
    try {
        auto placed = std::make_unique<SqliteLogFile>(destination);
        SqliteLogFileAccess::writeAhead(*placed);
        return placed;
    } catch (const std::exception& failure) {
        // Renamed there without replacing anything, so it is the filler's own to remove.
        DatabaseFiles::removeDatabaseFiles(destination);
        d->fail(Database::describeError(failure));
        return nullptr;
    }
}

std::string LogFileFiller::getLastError() const
{
    if (!d->failure.empty()) {
        return d->failure;
    }
    if (d->file) {
        return reasonOf(SqliteLogFileAccess::databaseOf(*d->file), d->file->getLastError());
    }
    return Texts::noError;
}

} // namespace CorvaneNerith::Logging
