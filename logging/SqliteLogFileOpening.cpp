// Opening, creating and closing an SqliteLogFile: what makes a database a log file, and the journal it is written with.
#include "database/DatabaseErrors.h"
#include "database/Helpers.h"
#include "database/Transaction.h"
#include "logging/DatabaseFiles.h"
#include "logging/JournalFolding.h"
#include "logging/LogFileErrors.h"
#include "logging/LogFileSchema.h"
#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFilePrivate.h"
#include "logging/SqliteLogFileTexts.h"

#include <fstream>
#include <iostream>
#include <sqlite3.h>

namespace CorvaneNerith::Logging {

using Database::getValueFromColumn;
using Database::SqliteDatabase;
using Database::SqliteQuery;
using StepResult = SqliteQuery::StepResult;
using BindMode = SqliteQuery::BindMode;

namespace {

constexpr std::uint32_t legacyMagicNumber = 0x11223344;

// Write-ahead journal the file may grow to before SQLite writes it back into the database: SQLite counts it in pages,
// so it is set from the page size to the 4 MB that SQLite's default gives 4 KB pages, whatever the page size.
constexpr std::int64_t writeAheadBytesBeforeCheckpoint = 4 * 1024 * 1024;

// How long a reader waits for a file that another connection holds locked for a moment: the writing back of a leftover
// journal (see foldInLeftoverJournal) by another program, or by a search of this one for such files.
constexpr int readerPatienceMs = 5000;

// Throws the exception that tells what a file is when SQLite does not take it for a database.
[[noreturn]] void throwForForeignFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char start[4] = {};
    file.read(reinterpret_cast<char*>(start), sizeof start);
    if (file.gcount() == sizeof start) {
        const std::uint32_t magic = static_cast<std::uint32_t>(start[0]) | static_cast<std::uint32_t>(start[1]) << 8
            | static_cast<std::uint32_t>(start[2]) << 16 | static_cast<std::uint32_t>(start[3]) << 24;
        if (magic == legacyMagicNumber) {
            throw LegacyLogFileError();
        }
    }
    throw NotALogFileError();
}

SqliteDatabase openDatabase(const std::filesystem::path& path, bool readOnly)
{
    if (!DatabaseFiles::isRegularFileOrAbsent(path)) {
        throw NotALogFileError();
    }
    try {
        return readOnly ? SqliteDatabase::openReadOnly(path.string())
                        : SqliteDatabase(path.string(), SqliteDatabase::OpenMode::ReadWriteCreate);
    } catch (const Database::FileIsNotDatabase&) {
        throwForForeignFile(path);
    }
}

// Codes of failures to get at the file, which say nothing about what the file is.
bool isAccessFailure(int code)
{
    using Texts::hasPrimaryCode;
    // A file shorter than its header says is damaged, not out of reach.
    return (hasPrimaryCode(code, SQLITE_IOERR) && code != SQLITE_IOERR_SHORT_READ) || hasPrimaryCode(code, SQLITE_PERM)
        || hasPrimaryCode(code, SQLITE_NOMEM) || hasPrimaryCode(code, SQLITE_READONLY)
        || hasPrimaryCode(code, SQLITE_CANTOPEN) || hasPrimaryCode(code, SQLITE_AUTH)
        || hasPrimaryCode(code, Texts::databaseBusy) || hasPrimaryCode(code, Texts::databaseLocked);
}

std::string textOf(const SqliteQuery& query, int column)
{
    return getValueFromColumn<std::string>(query, column).value_or(std::string());
}

std::int64_t integerOrZero(const std::optional<PropertyValue>& value)
{
    const std::int64_t* integer = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    return integer ? *integer : 0;
}

} // namespace

// An existing file opened for reading is read as it lies: a recording left in write-ahead mode with its journal beside
// it (a full disk, a killed program) is read with its journal and stays so until something is written to it.
SqliteLogFile::SqliteLogFilePrivate::SqliteLogFilePrivate(const std::filesystem::path& path,
    const std::vector<LogMetadataEntry>* newFileMetadata, Journal journal, bool readOnly)
    : database(openDatabase(path, readOnly))
    , filePath(path)
    , writable(!readOnly)
    , lastError(Texts::noError)
{
    if (readOnly) {
        sqlite3_busy_timeout(database.getConnection(), readerPatienceMs);
    }
    database.executeSimpleQuery("PRAGMA foreign_keys = on;");
    if (journal == Journal::Bulk) {
        database.executeSimpleQuery("PRAGMA journal_mode = MEMORY;");
        database.executeSimpleQuery("PRAGMA synchronous = OFF;");
    }
    try {
        newFile = !checkForTables();
        if (newFile) {
            // Made a log file, a database without tables is written; one that cannot be is simply not a log file.
            if (!writable && !becomeWritable()) {
                throw NotALogFileError();
            }
            createTables(newFileMetadata);
        } else if (newFileMetadata) {
            throw LogFileCreationError("the database has tables already.");
        } else {
            for (const std::string& probe : LogFileSchema::columnProbes()) {
                requirePreparable(probe);
            }
            if (writable) {
                fixBookmarksTable();
            }
            readEncoding();
            if (bookmarkPayloadsKept()) {
                requirePreparable(LogFileSchema::bookmarkPayloadProbe);
            }
        }
    } catch (const Database::QueryPreparationError&) {
        throwUnreadable();
    }
    if (journal == Journal::WriteAhead || (journal == Journal::WriteAheadWhenNew && newFile)) {
        useWriteAheadJournal();
    }
}

// A closed file that was written is one ordinary database file again, whatever journal it was written with. Another
// connection to the file keeps it in write-ahead mode; its last close then ends it the same way.
SqliteLogFile::SqliteLogFilePrivate::~SqliteLogFilePrivate()
{
    insert.reset();
    readOne.reset();
    if (!writable) {
        return;
    }
    try {
        completeFile();
    } catch (...) {
        // The file stays in write-ahead mode; SQLite still tries to complete it on close, and complete() can later.
    }
}

// A file that another program holds locked, or that this one may not read, is not shown to be no log file; anything
// else that keeps SQLite from reading the structure (a damaged or truncated file) makes it none.
void SqliteLogFile::SqliteLogFilePrivate::throwUnreadable()
{
    const int code = database.getLastErrorCode();
    if (isAccessFailure(code)) {
        throw Database::DatabaseAccessError(
            Database::DatabaseAccessError::cannotOpenMessage, code, database.getLastSystemErrorCode());
    }
    throw NotALogFileError();
}

// The reading connection stays unless the file can be written and read through a new one (SQLite opens a file it may
// not write for reading only; a journal may not be possible beside it). A bookmarks table that refuses insertions is
// mended once the file is writable.
bool SqliteLogFile::SqliteLogFilePrivate::becomeWritable()
{
    if (writable) {
        return true;
    }
    try {
        SqliteDatabase reopened(filePath.string(), SqliteDatabase::OpenMode::ReadWrite);
        if (reopened.isReadOnly() || !reopened.canRead()) {
            lastError = Texts::unknownError;
            return false;
        }
        // Statements of the reading connection go before it.
        insert.reset();
        readOne.reset();
        database = std::move(reopened);
    } catch (const std::exception&) {
        lastError = Texts::unknownError;
        return false;
    }
    writable = true;
    database.executeSimpleQuery("PRAGMA foreign_keys = on;");
    if (!newFile) {
        try {
            fixBookmarksTable();
        } catch (const Database::QueryPreparationError&) {
            // Its writers then report the failure.
        }
    }
    return true;
}

// False for a database without any table, true for one with every log table; throws for anything else.
bool SqliteLogFile::SqliteLogFilePrivate::checkForTables()
{
    std::optional<std::int32_t> tableCount;
    SqliteQuery count(database, "SELECT COUNT(*) FROM sqlite_master WHERE type='table';");
    if (count.executeStep() == StepResult::Row) {
        tableCount = getValueFromColumn<std::int32_t>(count, 0);
    }
    if (!tableCount) {
        throwUnreadable();
    }
    if (*tableCount == 0) {
        // Only a sound database is given the log tables: one whose structure is damaged is not written into.
        if (!isSound()) {
            throw NotALogFileError();
        }
        return false;
    }

    SqliteQuery table(database, "SELECT name FROM sqlite_master WHERE type='table' AND name=:tableName;");
    std::size_t found = 0;
    for (const std::string& name : LogFileSchema::tableNames()) {
        table.resetQuery();
        table.bindParameter(":tableName", name, BindMode::Reference);
        if (table.executeStep() == StepResult::Row) {
            ++found;
        }
    }
    if (found != LogFileSchema::tableNames().size()) {
        throw NotALogFileError();
    }
    return true;
}

// Reads every page, so it runs only before something is written into a file of unknown state.
bool SqliteLogFile::SqliteLogFilePrivate::isSound()
{
    SqliteQuery check(database, "PRAGMA quick_check;");
    return check.executeStep() == StepResult::Row && textOf(check, 0) == "ok";
}

// Six tables of the right names may still be someone else's, on which every reader would fail.
void SqliteLogFile::SqliteLogFilePrivate::requirePreparable(const std::string& statement)
{
    const SqliteQuery probe(database, statement);
}

void SqliteLogFile::SqliteLogFilePrivate::createTables(const std::vector<LogMetadataEntry>* metadata)
{
    // Takes effect only on a database that holds nothing yet, which is the only kind given the tables.
    database.executeSimpleQuery("PRAGMA page_size = " + std::to_string(LogFileSchema::newFilePageSize) + ";");
    std::string failure;
    {
        Database::Transaction transaction(database);
        if (!transaction.isActive()) {
            throw LogFileCreationError(database.getLastError());
        }
        for (const std::string& statement : LogFileSchema::statements()) {
            if (!database.executeSimpleQuery(statement)) {
                failure = database.getLastError();
                break;
            }
        }
        if (failure.empty() && metadata) {
            for (const LogMetadataEntry& entry : *metadata) {
                if (!insertMetadata(entry.key, entry.value)) {
                    failure = database.getLastError();
                    break;
                }
            }
        }
        if (failure.empty() && !transaction.commit()) {
            failure = database.getLastError();
        }
        if (failure.empty()) {
            return;
        }
        const int code = database.getLastErrorCode();
        if (Texts::hasPrimaryCode(code, Texts::corruptDatabase) || Texts::hasPrimaryCode(code, Texts::notADatabase)) {
            throw NotALogFileError();
        }
    }
    throw LogFileCreationError(failure);
}

// A bookmarks table whose foreign key does not match its parent refuses every insertion; it is rebuilt with its rows,
// unless the file is damaged.
void SqliteLogFile::SqliteLogFilePrivate::fixBookmarksTable()
{
    // The usual case, a file this library made, costs one look at the declarations.
    if (LogFileSchema::isDeclaredAsMade(database, {"bookmarks", "data"})) {
        return;
    }
    if (LogFileSchema::hasMismatchedForeignKey(database, "bookmarks") && isSound()) {
        LogFileSchema::rebuildBookmarksTable(database);
    }
}

// How the file encodes what it stores. A file whose metadata cannot be read cannot be decoded either.
void SqliteLogFile::SqliteLogFilePrivate::readEncoding()
{
    bool failed = false;
    const std::optional<PropertyValue> level = metadataValue("compressionLevel", failed);
    const std::optional<PropertyValue> version = metadataValue("logVersion", failed);
    if (failed) {
        throwUnreadable();
    }
    setCompressionLevel(integerOrZero(level));
    logVersion = integerOrZero(version);
}

// Commits append to a separate journal file and never rewrite the database in place, so a program killed during a
// commit loses at most that commit; "normal" syncing leaves only a power cut able to lose the last commits.
// File systems without the shared memory it needs keep the rollback journal with full syncing.
void SqliteLogFile::SqliteLogFilePrivate::useWriteAheadJournal()
{
    if (!becomeWritable()) {
        return;
    }
    SqliteQuery mode(database, "PRAGMA journal_mode = WAL;");
    if (mode.executeStep() != StepResult::Row || textOf(mode, 0) != "wal") {
        return;
    }
    database.executeSimpleQuery("PRAGMA synchronous = NORMAL;");
    SqliteQuery pageSize(database, "PRAGMA page_size;");
    if (pageSize.executeStep() == StepResult::Row) {
        const std::int64_t bytes = getValueFromColumn<std::int64_t>(pageSize, 0).value_or(0);
        if (bytes > 0) {
            database.executeSimpleQuery("PRAGMA wal_autocheckpoint = "
                + std::to_string(std::max<std::int64_t>(1, writeAheadBytesBeforeCheckpoint / bytes)) + ";");
        }
    }
}

std::string SqliteLogFile::SqliteLogFilePrivate::journalMode()
{
    SqliteQuery mode(database, "PRAGMA journal_mode;");
    return mode.executeStep() == StepResult::Row ? textOf(mode, 0) : std::string();
}

// Leaving write-ahead mode writes the journal back into the database and removes it. After a write error (a full
// disk) the first attempt can fail where a second succeeds; when both fail, the journal holds entries that the file
// lacks, and a user who copies the file alone loses them. Another connection keeping the file in write-ahead mode
// is no failure: the last one to close completes it.
bool SqliteLogFile::SqliteLogFilePrivate::completeFile()
{
    if (journalMode() != "wal") {
        return true;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        SqliteQuery leave(database, "PRAGMA journal_mode = DELETE;");
        if (leave.executeStep() == StepResult::Row) {
            return true;
        }
        const int code = database.getLastErrorCode();
        if (Texts::hasPrimaryCode(code, Texts::databaseBusy) || Texts::hasPrimaryCode(code, Texts::databaseLocked)) {
            return true;
        }
    }
    lastError = Texts::notCompleted;
    std::cerr << filePath.string() << ": " << Texts::notCompleted << std::endl;
    return false;
}

SqliteLogFile::LeftoverJournal SqliteLogFile::foldInLeftoverJournal(const std::filesystem::path& path)
{
    return JournalFolding::foldIn(path);
}

SqliteLogFile::SqliteLogFile(const std::filesystem::path& path)
{
    const bool existed = DatabaseFiles::somethingExistsAt(path);
    if (existed) {
        // Otherwise read as it lies, with the journal.
        foldInLeftoverJournal(path);
    }
    try {
        d = std::make_unique<SqliteLogFilePrivate>(
            path, nullptr, SqliteLogFilePrivate::Journal::WriteAheadWhenNew, /*readOnly=*/existed);
    } catch (const LogFileCreationError&) {
        // An existing database without tables that cannot take them (a read-only one) is simply not a log file.
        if (existed) {
            throw NotALogFileError();
        }
        DatabaseFiles::removeDatabaseFiles(path);
        throw;
    } catch (...) {
        // SQLite has made an empty file where there was none.
        if (!existed) {
            DatabaseFiles::removeDatabaseFiles(path);
        }
        throw;
    }
}

SqliteLogFile::SqliteLogFile(const std::string& path, const std::string& currentTimeZone,
    const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel,
    std::int64_t creationTimeMs)
{
    const std::filesystem::path filePath(path);
    if (DatabaseFiles::somethingExistsAt(filePath)) {
        DatabaseFiles::throwExists(filePath);
    }
    // Made complete under another name first: a program killed meanwhile leaves no file at path that would not
    // open, and nothing without the metadata that says how to decode it.
    const std::filesystem::path unfinished = DatabaseFiles::unusedSiblingOf(filePath);
    try {
        const std::vector<LogMetadataEntry> metadata = LogFileSchema::newFileMetadata(
            creationTimeMs, applicationName, applicationVersion, currentTimeZone, compressionLevel);
        {
            const SqliteLogFilePrivate created(unfinished, &metadata, SqliteLogFilePrivate::Journal::Rollback);
        }
        DatabaseFiles::moveIntoPlace(unfinished, filePath);
    } catch (...) {
        DatabaseFiles::removeDatabaseFiles(unfinished);
        throw;
    }
    try {
        d = std::make_unique<SqliteLogFilePrivate>(filePath, nullptr, SqliteLogFilePrivate::Journal::WriteAhead);
    } catch (...) {
        DatabaseFiles::removeDatabaseFiles(filePath);
        throw;
    }
}

SqliteLogFile::~SqliteLogFile() = default;

SqliteLogFile::SqliteLogFile(SqliteLogFile&& other) noexcept = default;

SqliteLogFile& SqliteLogFile::operator=(SqliteLogFile&& other) noexcept = default;

bool SqliteLogFile::complete()
{
    const SqliteLogFileLock lock(d->mutex);
    return d->becomeWritable() && d->completeFile();
}

} // namespace CorvaneNerith::Logging
