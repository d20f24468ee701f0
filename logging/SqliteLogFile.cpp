#include "logging/SqliteLogFile.h"

#include "core/CompressionFunctions.h"
#include "database/DatabaseErrors.h"
#include "database/Helpers.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"
#include "logging/SqliteLogFile_p.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace CorvaneNerith::Logging {

using Database::getValueFromColumn;
using Database::SqliteDatabase;
using Database::SqliteQuery;
using StepResult = SqliteQuery::StepResult;
using BindMode = SqliteQuery::BindMode;
using Bytes = std::vector<std::byte>;

namespace {

const std::string noErrorText = "No error";
const std::string unknownErrorText = "Unknown internal error";
const std::string ioErrorText = "IO error while reading or writing to the file.";
const std::string filesystemFullText = "Filesystem full.";
const std::string damagedFileText = "The log file is damaged.";
const std::string entryWithoutSourceText
    = "Attempted to log data against a data source that did not exist in the file.";
const std::string propertyWithoutSourceText
    = "Attempted to add a data source property for a data source that did not exist in the file.";
const std::string notCompressibleText = "The bytes could not be compressed.";
const std::string noDataSourceIdLeftText = "No data source id is left: data source ids are 8-bit and end at 127.";

// SQLite's result codes that have a text of their own.
constexpr int foreignKeyViolation = 787;
constexpr int readError = 266;
constexpr int writeError = 778;
constexpr int databaseFull = 13;
constexpr int corruptDatabase = 11;
constexpr int notADatabase = 26;
constexpr int databaseBusy = 5;
constexpr int databaseLocked = 6;

constexpr std::int64_t currentLogVersion = 4;
constexpr std::int64_t largestDataSourceId = std::numeric_limits<std::int8_t>::max();
constexpr std::uint32_t legacyMagicNumber = 0x11223344;

const std::string bookmarksTableStatement = "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(entryId), "
                                            "title TEXT NOT NULL, comments TEXT, payload BLOB);";
const std::string bookmarksIndexStatement = "CREATE INDEX bookmarkIndex ON bookmarks(entryId);";

// Other programs read log files by these statements alone: names, types and constraints are the file format.
const std::string schemaStatements[] = {
    "CREATE TABLE dataSources(dataSourceId INTEGER PRIMARY KEY,dataSourceType INT NOT NULL,dataSourceName TEXT NOT "
    "NULL);",
    "CREATE TABLE dataSourceProperties(dataSourceId INT NOT NULL REFERENCES dataSources(dataSourceId),key TEXT NOT "
    "NULL,value NOT NULL);",
    "CREATE INDEX dataSourcePropertiesIndex ON dataSourceProperties(dataSourceId);",
    "CREATE TABLE data(entryId INTEGER PRIMARY KEY,timestamp INT NOT NULL,type INT NOT NULL,dataSourceId INT NOT NULL "
    "REFERENCES dataSources(dataSourceId),length INT NOT NULL,payload BLOB NOT NULL);",
    "CREATE INDEX dataDataSourceIndex ON data(dataSourceId);",
    "CREATE TABLE metadata(key TEXT NOT NULL, value NOT NULL);",
    "CREATE TABLE resources(name TEXT NOT NULL, payload NOT NULL);",
    bookmarksTableStatement,
    bookmarksIndexStatement,
};

const std::string logTableNames[]
    = {"dataSources", "dataSourceProperties", "data", "metadata", "resources", "bookmarks"};

// What the readers and writers use of each table; a database whose tables lack any of it is not a log file.
const std::string columnProbes[] = {
    "SELECT dataSourceId, dataSourceType, dataSourceName FROM dataSources;",
    "SELECT dataSourceId, key, value FROM dataSourceProperties;",
    "SELECT entryId, timestamp, type, dataSourceId, length, payload FROM data;",
    "SELECT key, value FROM metadata;",
    "SELECT name, payload FROM resources;",
    "SELECT entryId, title, comments FROM bookmarks;",
};
const std::string bookmarkPayloadProbe = "SELECT payload FROM bookmarks;";

// The columns a bookmarks table may carry over into a rebuilt one.
const std::string bookmarkColumns[] = {"entryId", "title", "comments", "payload"};

// The joins that let a filter select by the type of an entry's data source.
const std::string countFilteredEntries
    = "SELECT COUNT(*) FROM data INNER JOIN dataSources ON data.dataSourceId = dataSources.dataSourceId ";
const std::string selectFilteredEntryIds
    = "SELECT entryId FROM data INNER JOIN dataSources ON data.dataSourceId = dataSources.dataSourceId ";
const std::string selectFilteredEntries
    = "SELECT data.entryId, data.timestamp, data.type, data.dataSourceId, data.payload FROM data INNER JOIN "
      "dataSources ON data.dataSourceId = dataSources.dataSourceId ";

const std::string thumbnailName = "thumbnail";

bool hasPrimaryCode(int extendedCode, int primaryCode)
{
    return (extendedCode & 0xff) == primaryCode;
}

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

SqliteDatabase openDatabase(const std::filesystem::path& path)
{
    try {
        return SqliteDatabase(path.string(), SqliteDatabase::OpenMode::ReadWriteCreate);
    } catch (const Database::FileIsNotDatabase&) {
        throwForForeignFile(path);
    }
}

// Anything at all counts, also what cannot be examined: such paths are never created over or removed.
bool somethingExistsAt(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix)
{
    return std::filesystem::path(path.native() + suffix);
}

// The database and the files SQLite may keep beside it.
void removeDatabaseFiles(const std::filesystem::path& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::remove(withSuffix(path, suffix), ignored);
    }
}

// A hidden name beside path, in the same folder so that the finished file can be renamed into place.
std::filesystem::path unusedSiblingOf(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter {0};
    std::random_device randomDevice;
    for (;;) {
        const std::string name = "." + path.filename().string() + ".creating-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter++) + "-" + std::to_string(randomDevice() % 1000000);
        std::filesystem::path sibling = path.parent_path() / name;
        if (!somethingExistsAt(sibling) && !somethingExistsAt(withSuffix(sibling, "-journal"))) {
            return sibling;
        }
    }
}

void syncFolderOf(const std::filesystem::path& path)
{
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

[[noreturn]] void throwExists(const std::filesystem::path& path)
{
    throw LogFileCreationError("something already exists at \"" + path.string() + "\".");
}

// Renames a finished file to its path without ever replacing what may have appeared there meanwhile.
void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            throwExists(to);
        }
        // File systems that cannot refuse to replace get the same check, only not atomically.
        if (error != EINVAL && error != ENOSYS) {
            throw LogFileCreationError(std::strerror(error));
        }
        if (somethingExistsAt(to)) {
            throwExists(to);
        }
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            throw LogFileCreationError(std::strerror(errno));
        }
    }
    syncFolderOf(to);
}

Bytes decoded(Bytes stored, bool compressed)
{
    return compressed ? Compression::uncompress(stored) : std::move(stored);
}

std::int64_t integerOrZero(const std::optional<PropertyValue>& value)
{
    const std::int64_t* integer = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    return integer ? *integer : 0;
}

template <typename T> T columnOr(const SqliteQuery& query, int column, T defaultValue = T {})
{
    std::optional<T> value = getValueFromColumn<T>(query, column);
    return value ? std::move(*value) : std::move(defaultValue);
}

std::optional<PropertyValue> propertyValueOf(const SqliteQuery& query, int column)
{
    std::optional<Database::ColumnValue> value = query.getValueFromColumn(column);
    if (!value) {
        return std::nullopt;
    }
    return std::visit(Database::ReturnPropertyValueVisitor {}, *value);
}

} // namespace

class SqliteLogFile::SqliteLogFilePrivate
{
public:
    enum class Journal
    {
        // SQLite's rollback journal, for files that are read and only now and then changed.
        Rollback,
        // The write-ahead journal, for files being recorded.
        WriteAhead,
        // The write-ahead journal when this opening gives the database the log tables.
        WriteAheadWhenNew,
    };

    // Opens path and gives a database without tables the log tables, with newFileMetadata when given, in one
    // transaction: such a file has everything or nothing.
    SqliteLogFilePrivate(
        const std::filesystem::path& path, const std::vector<LogMetadataEntry>* newFileMetadata, Journal journal)
        : database(openDatabase(path))
        , filePath(path)
    {
        database.executeSimpleQuery("PRAGMA foreign_keys = on;");
        try {
            newFile = !checkForTables();
            if (newFile) {
                createTables(newFileMetadata);
            } else if (newFileMetadata) {
                throw LogFileCreationError("the database has tables already.");
            } else {
                for (const std::string& probe : columnProbes) {
                    requirePreparable(probe);
                }
                fixBookmarksTable();
                readEncoding();
                if (bookmarkPayloadsKept()) {
                    requirePreparable(bookmarkPayloadProbe);
                }
            }
        } catch (const Database::QueryPreparationError&) {
            // A file that another program holds locked is a log file all the same; anything else that keeps SQLite
            // from reading the structure (a damaged or truncated file) makes it none.
            const int code = database.getLastErrorCode();
            if (hasPrimaryCode(code, databaseBusy) || hasPrimaryCode(code, databaseLocked)) {
                throw;
            }
            throw NotALogFileError();
        }
        if (journal == Journal::WriteAhead || (journal == Journal::WriteAheadWhenNew && newFile)) {
            useWriteAheadJournal();
        }
    }

    // A closed file is one ordinary database file again, whatever journal it was written with. Another connection to
    // the file keeps it in write-ahead mode; its last close then ends it the same way.
    ~SqliteLogFilePrivate()
    {
        insert.reset();
        try {
            if (journalMode() == "wal") {
                database.executeSimpleQuery("PRAGMA journal_mode = DELETE;");
            }
        } catch (...) {
            // The file stays in write-ahead mode and SQLite still checkpoints it on close.
        }
    }

    // --- Opening

    // False for a database without any table, true for one with every log table; throws for anything else.
    bool checkForTables()
    {
        std::optional<std::int32_t> tableCount;
        SqliteQuery count(database, "SELECT COUNT(*) FROM sqlite_master WHERE type='table';");
        if (count.executeStep() == StepResult::Row) {
            tableCount = getValueFromColumn<std::int32_t>(count, 0);
        }
        if (!tableCount) {
            throw NotALogFileError();
        }
        if (*tableCount == 0) {
            // Only a sound database is given the log tables: one whose structure is damaged is not written into.
            if (!isSound()) {
                throw NotALogFileError();
            }
            return false;
        }

        SqliteQuery table(database, "SELECT name FROM sqlite_master WHERE type='table' AND name=:tableName;");
        int found = 0;
        for (const std::string& name : logTableNames) {
            table.resetQuery();
            table.bindParameter(":tableName", name, BindMode::Reference);
            if (table.executeStep() == StepResult::Row) {
                ++found;
            }
        }
        if (found != static_cast<int>(std::size(logTableNames))) {
            throw NotALogFileError();
        }
        return true;
    }

    // Reads every page, so it runs only before something is written into a file of unknown state.
    bool isSound()
    {
        SqliteQuery check(database, "PRAGMA quick_check;");
        return check.executeStep() == StepResult::Row && columnOr<std::string>(check, 0) == "ok";
    }

    // Six tables of the right names may still be someone else's, on which every reader would fail.
    void requirePreparable(const std::string& statement) { const SqliteQuery probe(database, statement); }

    void createTables(const std::vector<LogMetadataEntry>* metadata)
    {
        if (!database.executeSimpleQuery("BEGIN IMMEDIATE;")) {
            throw LogFileCreationError(database.getLastError());
        }
        std::string failure;
        for (const std::string& statement : schemaStatements) {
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
        if (failure.empty() && !database.executeSimpleQuery("COMMIT;")) {
            failure = database.getLastError();
        }
        if (!failure.empty()) {
            const int code = database.getLastErrorCode();
            database.executeSimpleQuery("ROLLBACK;");
            if (hasPrimaryCode(code, corruptDatabase) || hasPrimaryCode(code, notADatabase)) {
                throw NotALogFileError();
            }
            throw LogFileCreationError(failure);
        }
    }

    // A bookmarks table whose foreign key does not match its parent refuses every insertion; it is rebuilt with its
    // rows, unless the file is damaged. Any other failure of the check (a damaged page, a locked file) leaves it alone.
    void fixBookmarksTable()
    {
        if (database.executeSimpleQuery("PRAGMA foreign_key_check(bookmarks);")) {
            return;
        }
        if (database.getLastError().find("foreign key mismatch") == std::string::npos || !isSound()) {
            return;
        }
        rebuildBookmarksTable();
    }

    void rebuildBookmarksTable()
    {
        std::string columns;
        {
            SqliteQuery info(database, "PRAGMA table_info(bookmarks);");
            while (info.executeStep() == StepResult::Row) {
                const std::string name = columnOr<std::string>(info, 1);
                if (std::find(std::begin(bookmarkColumns), std::end(bookmarkColumns), name)
                    != std::end(bookmarkColumns)) {
                    columns += (columns.empty() ? "" : ", ") + name;
                }
            }
        }
        if (columns.empty()) {
            return;
        }
        // Rows that name missing entries are kept, as they are in a table that is not rebuilt.
        database.executeSimpleQuery("PRAGMA foreign_keys = off;");
        const std::string statements[] = {
            "BEGIN IMMEDIATE;",
            "CREATE TEMP TABLE keptBookmarks AS SELECT " + columns + " FROM bookmarks;",
            "DROP TABLE bookmarks;",
            bookmarksTableStatement,
            bookmarksIndexStatement,
            "INSERT INTO bookmarks (" + columns + ") SELECT " + columns + " FROM temp.keptBookmarks;",
            "DROP TABLE temp.keptBookmarks;",
            "COMMIT;",
        };
        for (const std::string& statement : statements) {
            if (!database.executeSimpleQuery(statement)) {
                database.executeSimpleQuery("ROLLBACK;");
                break;
            }
        }
        database.executeSimpleQuery("PRAGMA foreign_keys = on;");
    }

    // How the file encodes what it stores. A file whose metadata cannot be read cannot be decoded either.
    void readEncoding()
    {
        bool failed = false;
        const std::optional<PropertyValue> level = metadataValue("compressionLevel", failed);
        const std::optional<PropertyValue> version = metadataValue("logVersion", failed);
        if (failed) {
            throw NotALogFileError();
        }
        setCompressionLevel(integerOrZero(level));
        logVersion = integerOrZero(version);
    }

    // Any level other than 0 means stored blobs; one that zlib does not know makes blobs without compression, which
    // every reader of the file decodes all the same.
    void setCompressionLevel(std::int64_t level)
    {
        compressing = level != 0;
        zlibLevel = level >= -1 && level <= 9 ? static_cast<Compression::CompressionLevel>(level)
                                              : Compression::CompressionLevel::NoCompression;
    }

    // Commits append to a separate journal file and never rewrite the database in place, so a program killed during
    // a commit loses at most that commit; "normal" syncing leaves only a power cut able to lose the last commits.
    // File systems without the shared memory it needs keep the rollback journal with full syncing.
    void useWriteAheadJournal()
    {
        SqliteQuery mode(database, "PRAGMA journal_mode = WAL;");
        if (mode.executeStep() == StepResult::Row && columnOr<std::string>(mode, 0) == "wal") {
            database.executeSimpleQuery("PRAGMA synchronous = NORMAL;");
        }
    }

    std::string journalMode()
    {
        SqliteQuery mode(database, "PRAGMA journal_mode;");
        return mode.executeStep() == StepResult::Row ? columnOr<std::string>(mode, 0) : std::string();
    }

    // --- Errors

    void processErrorCode(int code)
    {
        if (code == readError || code == writeError) {
            lastError = ioErrorText;
        } else if (code == databaseFull) {
            lastError = filesystemFullText;
        } else if (hasPrimaryCode(code, corruptDatabase) || hasPrimaryCode(code, notADatabase)) {
            lastError = damagedFileText;
        } else {
            lastError = unknownErrorText;
        }
    }

    void processLastErrorCode() { processErrorCode(database.getLastErrorCode()); }

    // After a failed insertion that names a parent row.
    void processForeignKeyError(const std::string& text)
    {
        if (database.getLastErrorCode() == foreignKeyViolation) {
            lastError = text;
        } else {
            processLastErrorCode();
        }
    }

    bool stepDone(SqliteQuery& query)
    {
        if (query.executeStep() == StepResult::Done) {
            return true;
        }
        processLastErrorCode();
        return false;
    }

    // --- Encoding

    // Points stored at the form in which data goes into the file: data itself, or its blob kept in blob. False, with
    // the text set, when data does not compress; empty data is empty in both forms.
    bool encode(const Bytes& data, bool compressed, Bytes& blob, const Bytes*& stored)
    {
        stored = &data;
        if (!compressed || data.empty()) {
            return true;
        }
        blob = Compression::compress(data, zlibLevel);
        if (blob.empty()) {
            lastError = notCompressibleText;
            return false;
        }
        stored = &blob;
        return true;
    }

    bool resourcesCompressed() const { return logVersion > 2 && compressing; }
    bool bookmarkPayloadsKept() const { return logVersion > 3; }
    bool bookmarkPayloadsCompressed() const { return bookmarkPayloadsKept() && compressing; }

    // --- Reading

    // Steps through every row, handing each to read. False, with the text set, when a step fails.
    template <typename ReadRow> bool forEachRow(SqliteQuery& query, ReadRow&& read)
    {
        for (;;) {
            switch (query.executeStep()) {
            case StepResult::Row:
                read(query);
                break;
            case StepResult::Done:
                return true;
            case StepResult::Error:
                processLastErrorCode();
                return false;
            }
        }
    }

    // Steps to the first row; false when there is none. A failing step also sets failed and the text.
    bool firstRow(SqliteQuery& query, bool& failed)
    {
        const StepResult result = query.executeStep();
        if (result == StepResult::Error) {
            failed = true;
            processLastErrorCode();
        }
        return result == StepResult::Row;
    }

    // A count of rows; empty when it cannot be read.
    std::optional<std::int64_t> readCount(SqliteQuery& query, bool& failed)
    {
        return firstRow(query, failed) ? getValueFromColumn<std::int64_t>(query, 0) : std::nullopt;
    }

    // The smallest or largest entry id; -1, with the text set, when there is none (also in an empty file).
    std::int32_t entryIdBound(const char* sql, bool& failed)
    {
        SqliteQuery query(database, sql);
        const std::optional<std::int32_t> id
            = firstRow(query, failed) ? getValueFromColumn<std::int32_t>(query, 0) : std::nullopt;
        if (!id) {
            if (!failed) {
                processLastErrorCode();
            }
            return -1;
        }
        return *id;
    }

    std::optional<PropertyValue> metadataValue(const std::string& key, bool& failed)
    {
        SqliteQuery query(database, "SELECT value FROM metadata WHERE key = :key;");
        query.bindParameter(":key", key, BindMode::Reference);
        return firstRow(query, failed) ? propertyValueOf(query, 0) : std::nullopt;
    }

    std::optional<Bytes> resource(const std::string& name)
    {
        SqliteQuery query(database, "SELECT payload FROM resources WHERE name = :name;");
        query.bindParameter(":name", name, BindMode::Reference);
        const StepResult result = query.executeStep();
        if (result != StepResult::Row) {
            if (result == StepResult::Error) {
                processLastErrorCode();
            }
            return std::nullopt;
        }
        return decoded(columnOr<Bytes>(query, 0), resourcesCompressed());
    }

    bool dataSources(std::vector<DataSource>& sources)
    {
        sources.clear();
        SqliteQuery query(database, "SELECT dataSourceId, dataSourceType, dataSourceName FROM dataSources;");
        return forEachRow(query, [&](const SqliteQuery& row) {
            sources.push_back({static_cast<std::int8_t>(columnOr<std::int32_t>(row, 0)),
                static_cast<CN_LogDataSourceType>(columnOr<std::int32_t>(row, 1)), columnOr<std::string>(row, 2)});
        });
    }

    bool allDataSourceProperties(std::vector<DataSourceProperty>& properties)
    {
        properties.clear();
        bool failed = false;
        std::optional<std::int64_t> count;
        {
            SqliteQuery query(database, "SELECT COUNT(*) FROM dataSourceProperties;");
            count = readCount(query, failed);
        }
        if (!count || *count <= 0) {
            return !failed;
        }
        properties.reserve(static_cast<std::size_t>(*count));
        SqliteQuery query(database, "SELECT dataSourceId, key, value FROM dataSourceProperties;");
        return forEachRow(query, [&](const SqliteQuery& row) {
            std::optional<PropertyValue> value = propertyValueOf(row, 2);
            properties.push_back({static_cast<std::int8_t>(columnOr<std::int32_t>(row, 0)),
                columnOr<std::string>(row, 1), value ? std::move(*value) : PropertyValue {}});
        });
    }

    bool entryIndex(const EntryIndexFilter& filter, std::vector<std::int32_t>& entryIds)
    {
        entryIds.clear();
        const std::string where = filter.toWhereClause();
        bool failed = false;
        std::optional<std::int64_t> count;
        {
            SqliteQuery query(database, countFilteredEntries + where + ";");
            filter.bindParameters(query);
            count = readCount(query, failed);
        }
        if (!count || *count <= 0) {
            return !failed;
        }
        entryIds.reserve(static_cast<std::size_t>(*count));
        SqliteQuery query(database, selectFilteredEntryIds + where + " ORDER BY entryId;");
        filter.bindParameters(query);
        return forEachRow(query, [&](const SqliteQuery& row) { entryIds.push_back(columnOr<std::int32_t>(row, 0)); });
    }

    bool entries(std::int32_t first, std::int32_t last, const EntryIndexFilter& filter, std::int32_t limit,
        std::vector<DataEntry>& result)
    {
        result.clear();
        bool failed = false;
        const bool openRange = first == -1 || last == -1;
        if (first == -1) {
            first = entryIdBound("SELECT MIN(entryId) FROM data;", failed);
        }
        if (last == -1) {
            last = entryIdBound("SELECT MAX(entryId) FROM data;", failed);
        }
        if (openRange && (first == -1 || last == -1)) {
            return !failed;
        }

        const std::string where = filter.toWhereClause();
        const std::string range = (where.empty() ? std::string("WHERE") : where + " AND")
            + " (data.entryId BETWEEN :minimumEntryId AND :maximumEntryId)";
        const std::string limitClause = limit != -1 ? "LIMIT :limit" : "";
        const auto bind = [&](SqliteQuery& query) {
            query.bindParameter(":minimumEntryId", first);
            query.bindParameter(":maximumEntryId", last);
            query.bindParameter(":limit", limit);
            filter.bindParameters(query);
        };

        std::optional<std::int64_t> count;
        {
            SqliteQuery query(database, countFilteredEntries + range + " " + limitClause + ";");
            bind(query);
            count = readCount(query, failed);
        }
        if (!count || *count <= 0) {
            return !failed;
        }
        result.reserve(static_cast<std::size_t>(limit >= 0 ? std::min<std::int64_t>(*count, limit) : *count));
        SqliteQuery query(database, selectFilteredEntries + range + " ORDER BY entryId " + limitClause + ";");
        bind(query);
        return forEachRow(query, [&](const SqliteQuery& row) { result.push_back(entryFromRow(row, compressing)); });
    }

    bool allMetadata(std::vector<LogMetadataEntry>& metadata)
    {
        metadata.clear();
        SqliteQuery query(database, "SELECT key, value FROM metadata;");
        return forEachRow(query, [&](const SqliteQuery& row) {
            if (std::optional<PropertyValue> value = propertyValueOf(row, 1)) {
                metadata.push_back({columnOr<std::string>(row, 0), std::move(*value)});
            }
        });
    }

    bool allResources(std::vector<LogResourceEntry>& resources)
    {
        resources.clear();
        SqliteQuery query(database, "SELECT name, payload FROM resources;");
        return forEachRow(query, [&](const SqliteQuery& row) {
            resources.push_back(
                {columnOr<std::string>(row, 0), decoded(columnOr<Bytes>(row, 1), resourcesCompressed())});
        });
    }

    bool bookmarks(std::vector<Bookmark>& result)
    {
        result.clear();
        const bool withPayloads = bookmarkPayloadsKept();
        SqliteQuery query(database,
            withPayloads ? "SELECT entryId, title, comments, payload FROM bookmarks;"
                         : "SELECT entryId, title, comments FROM bookmarks;");
        return forEachRow(query, [&](const SqliteQuery& row) {
            Bookmark& bookmark = result.emplace_back();
            bookmark.entryId = columnOr<std::int32_t>(row, 0);
            bookmark.title = columnOr<std::string>(row, 1);
            bookmark.comment = columnOr<std::string>(row, 2);
            if (withPayloads) {
                bookmark.payload = decoded(columnOr<Bytes>(row, 3), bookmarkPayloadsCompressed());
            }
        });
    }

    // --- Writing

    bool insertMetadata(const std::string& key, const PropertyValue& value)
    {
        SqliteQuery query(database, "INSERT INTO metadata (key, value) VALUES (:key, :value);");
        query.bindParameter(":key", key, BindMode::Reference);
        const std::string valueParameter = ":value";
        std::visit(Database::BindParameterVisitor {query, valueParameter}, value);
        return stepDone(query);
    }

    // True when a row matches; a failing check counts as a match, with the text set, so that nothing is written.
    bool anyRow(SqliteQuery& query)
    {
        const StepResult result = query.executeStep();
        if (result == StepResult::Error) {
            processLastErrorCode();
        }
        return result != StepResult::Done;
    }

    static DataEntry entryFromRow(const SqliteQuery& row, bool compressed)
    {
        DataEntry entry;
        entry.entryId = columnOr<std::int32_t>(row, 0);
        entry.timestamp = columnOr<std::int64_t>(row, 1);
        entry.type = columnOr<std::int32_t>(row, 2);
        entry.dataSourceId = static_cast<std::int8_t>(columnOr<std::int32_t>(row, 3));
        entry.payload = decoded(columnOr<Bytes>(row, 4), compressed);
        return entry;
    }

    bool entryBatch(
        std::int32_t first, std::int32_t last, std::int32_t limit, bool asStored, std::vector<DataEntry>& result)
    {
        result.clear();
        SqliteQuery query(database,
            "SELECT entryId, timestamp, type, dataSourceId, payload FROM data WHERE entryId BETWEEN :first AND :last "
            "ORDER BY entryId LIMIT :limit;");
        query.bindParameter(":first", first);
        query.bindParameter(":last", last);
        query.bindParameter(":limit", limit);
        return forEachRow(
            query, [&](const SqliteQuery& row) { result.push_back(entryFromRow(row, compressing && !asStored)); });
    }

    // Appends one entry, whose payload is encoded unless asStored. The statement is prepared once and kept, since
    // appending is what a recording does for every ping.
    bool insertEntry(const DataEntry& entry, bool asStored)
    {
        if (!insert) {
            insert.emplace(database,
                "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES "
                "(:timestamp, :type, :dataSourceId, :length, :payload);");
        }
        Bytes blob;
        const Bytes* stored = nullptr;
        if (!encode(entry.payload, compressing && !asStored, blob, stored)) {
            return false;
        }
        insert->bindParameter(":timestamp", entry.timestamp);
        insert->bindParameter(":type", entry.type);
        insert->bindParameter(":dataSourceId", static_cast<std::int32_t>(entry.dataSourceId));
        insert->bindParameter(":length", static_cast<std::int64_t>(stored->size()));
        insert->bindParameter(":payload", *stored, BindMode::Reference);
        const bool inserted = insert->executeStep() == StepResult::Done;
        if (!inserted) {
            processForeignKeyError(entryWithoutSourceText);
        }
        // Every parameter is bound again before the next step: the payload's bytes end here.
        insert->resetQuery();
        return inserted;
    }

    bool insertEntries(const std::vector<DataEntry>& entries, bool asStored)
    {
        if (!database.executeSimpleQuery("BEGIN IMMEDIATE;")) {
            processLastErrorCode();
            return false;
        }
        bool stored = true;
        for (const DataEntry& entry : entries) {
            if (!insertEntry(entry, asStored)) {
                stored = false;
                break;
            }
        }
        if (stored && !database.executeSimpleQuery("COMMIT;")) {
            processLastErrorCode();
            stored = false;
        }
        if (!stored) {
            database.executeSimpleQuery("ROLLBACK;");
        }
        return stored;
    }

    // Statements that change bookmarks bind the payload only where the file keeps payloads.
    bool bindBookmark(SqliteQuery& query, const Bookmark& bookmark, Bytes& blob)
    {
        query.bindParameter(":entryId", bookmark.entryId);
        query.bindParameter(":title", bookmark.title, BindMode::Reference);
        query.bindParameter(":comments", bookmark.comment, BindMode::Reference);
        if (bookmarkPayloadsKept()) {
            const Bytes* stored = nullptr;
            if (!encode(bookmark.payload, bookmarkPayloadsCompressed(), blob, stored)) {
                return false;
            }
            query.bindParameter(":payload", *stored, BindMode::Reference);
        }
        return true;
    }

    // Declared first: the statements of an operation are finalized before the connection closes.
    SqliteDatabase database;
    // The entry insertion, once an entry has been appended.
    std::optional<SqliteQuery> insert;
    std::filesystem::path filePath;
    bool newFile = false;
    // Whether payloads are stored as blobs, and the level that makes them.
    bool compressing = false;
    Compression::CompressionLevel zlibLevel = Compression::CompressionLevel::NoCompression;
    std::int64_t logVersion = 0;
    std::string lastError = noErrorText;
    // Recursive: some operations call others through the interface.
    mutable std::recursive_mutex mutex;
};

using Lock = std::lock_guard<std::recursive_mutex>;

SqliteLogFile::SqliteLogFile(const std::filesystem::path& path)
{
    const bool existed = somethingExistsAt(path);
    try {
        d = std::make_unique<SqliteLogFilePrivate>(path, nullptr, SqliteLogFilePrivate::Journal::WriteAheadWhenNew);
    } catch (const LogFileCreationError&) {
        // An existing database without tables that cannot take them (a read-only one) is simply not a log file.
        if (existed) {
            throw NotALogFileError();
        }
        removeDatabaseFiles(path);
        throw;
    } catch (...) {
        // SQLite has made an empty file where there was none.
        if (!existed) {
            removeDatabaseFiles(path);
        }
        throw;
    }
}

SqliteLogFile::SqliteLogFile(const std::string& path, const std::string& currentTimeZone,
    const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel,
    std::int64_t creationTimeMs)
{
    const std::filesystem::path filePath(path);
    if (somethingExistsAt(filePath)) {
        throwExists(filePath);
    }
    // Made complete under another name first: a program killed meanwhile leaves no file at path that would not
    // open, and nothing without the metadata that says how to decode it.
    const std::filesystem::path unfinished = unusedSiblingOf(filePath);
    try {
        const std::vector<LogMetadataEntry> metadata = {
            {"createdDateTime", std::int64_t {creationTimeMs}},
            {"applicationName", applicationName},
            {"applicationVersion", applicationVersion},
            {"currentTimeZone", currentTimeZone},
            {"logVersion", static_cast<std::int32_t>(currentLogVersion)},
            {"compressionLevel", std::int32_t {compressionLevel}},
        };
        {
            const SqliteLogFilePrivate created(unfinished, &metadata, SqliteLogFilePrivate::Journal::Rollback);
        }
        moveIntoPlace(unfinished, filePath);
    } catch (...) {
        removeDatabaseFiles(unfinished);
        throw;
    }
    try {
        d = std::make_unique<SqliteLogFilePrivate>(filePath, nullptr, SqliteLogFilePrivate::Journal::WriteAhead);
    } catch (...) {
        removeDatabaseFiles(filePath);
        throw;
    }
}

SqliteLogFile::~SqliteLogFile() = default;

SqliteLogFile::SqliteLogFile(SqliteLogFile&& other) noexcept = default;

SqliteLogFile& SqliteLogFile::operator=(SqliteLogFile&& other) noexcept = default;

bool SqliteLogFile::isResourceCompressionSupported() const
{
    return d->logVersion > 2;
}

bool SqliteLogFile::isBookmarkPayloadsSupported() const
{
    return d->bookmarkPayloadsKept();
}

std::filesystem::path SqliteLogFile::getFilePath() const
{
    return d->filePath;
}

std::vector<DataSource> SqliteLogFile::getDataSources() const
{
    std::vector<DataSource> sources;
    tryGetDataSources(sources);
    return sources;
}

bool SqliteLogFile::tryGetDataSources(std::vector<DataSource>& dataSources) const
{
    const Lock lock(d->mutex);
    return d->dataSources(dataSources);
}

std::optional<PropertyValue> SqliteLogFile::getDataSourceProperty(std::int32_t dataSourceId, std::string key) const
{
    const Lock lock(d->mutex);
    SqliteQuery query(d->database, "SELECT value FROM dataSourceProperties WHERE dataSourceId = :id AND key = :key;");
    query.bindParameter(":id", dataSourceId);
    query.bindParameter(":key", key, BindMode::Reference);
    bool failed = false;
    return d->firstRow(query, failed) ? propertyValueOf(query, 0) : std::nullopt;
}

std::vector<DataSourceProperty> SqliteLogFile::getAllDataSourceProperties() const
{
    std::vector<DataSourceProperty> properties;
    tryGetAllDataSourceProperties(properties);
    return properties;
}

bool SqliteLogFile::tryGetAllDataSourceProperties(std::vector<DataSourceProperty>& properties) const
{
    const Lock lock(d->mutex);
    return d->allDataSourceProperties(properties);
}

std::vector<std::int32_t> SqliteLogFile::getEntryIndex(const EntryIndexFilter& filter) const
{
    std::vector<std::int32_t> entryIds;
    tryGetEntryIndex(filter, entryIds);
    return entryIds;
}

bool SqliteLogFile::tryGetEntryIndex(const EntryIndexFilter& filter, std::vector<std::int32_t>& entryIds) const
{
    const Lock lock(d->mutex);
    return d->entryIndex(filter, entryIds);
}

std::int32_t SqliteLogFile::getFirstEntryId() const
{
    const Lock lock(d->mutex);
    bool failed = false;
    return d->entryIdBound("SELECT MIN(entryId) FROM data;", failed);
}

std::int32_t SqliteLogFile::getLastEntryId() const
{
    const Lock lock(d->mutex);
    bool failed = false;
    return d->entryIdBound("SELECT MAX(entryId) FROM data;", failed);
}

std::int32_t SqliteLogFile::getEntryCount() const
{
    const Lock lock(d->mutex);
    SqliteQuery query(d->database, "SELECT COUNT(*) FROM data;");
    bool failed = false;
    std::optional<std::int64_t> count = d->readCount(query, failed);
    if (!count) {
        if (!failed) {
            d->processLastErrorCode();
        }
        return -1;
    }
    return static_cast<std::int32_t>(*count);
}

std::optional<DataEntry> SqliteLogFile::readEntry(std::int32_t entryId) const
{
    const Lock lock(d->mutex);
    SqliteQuery query(d->database, "SELECT timestamp, type, dataSourceId, payload FROM data WHERE entryId = :entryId;");
    query.bindParameter(":entryId", entryId);
    const StepResult result = query.executeStep();
    if (result != StepResult::Row) {
        if (result == StepResult::Error) {
            d->processLastErrorCode();
        }
        return std::nullopt;
    }
    DataEntry entry;
    entry.entryId = entryId;
    entry.timestamp = columnOr<std::int64_t>(query, 0);
    entry.type = columnOr<std::int32_t>(query, 1);
    entry.dataSourceId = static_cast<std::int8_t>(columnOr<std::int32_t>(query, 2));
    entry.payload = decoded(columnOr<Bytes>(query, 3), d->compressing);
    return entry;
}

std::optional<PropertyValue> SqliteLogFile::getMetadataValue(const std::string& key) const
{
    const Lock lock(d->mutex);
    bool failed = false;
    return d->metadataValue(key, failed);
}

std::vector<LogMetadataEntry> SqliteLogFile::getAllMetadata() const
{
    std::vector<LogMetadataEntry> metadata;
    tryGetAllMetadata(metadata);
    return metadata;
}

bool SqliteLogFile::tryGetAllMetadata(std::vector<LogMetadataEntry>& metadata) const
{
    const Lock lock(d->mutex);
    return d->allMetadata(metadata);
}

std::optional<std::vector<std::byte>> SqliteLogFile::getResource(const std::string& name) const
{
    const Lock lock(d->mutex);
    return d->resource(name);
}

std::vector<LogResourceEntry> SqliteLogFile::getAllResources() const
{
    std::vector<LogResourceEntry> resources;
    tryGetAllResources(resources);
    return resources;
}

bool SqliteLogFile::tryGetAllResources(std::vector<LogResourceEntry>& resources) const
{
    const Lock lock(d->mutex);
    return d->allResources(resources);
}

std::optional<std::vector<std::byte>> SqliteLogFile::getThumbnail() const
{
    return getResource(thumbnailName);
}

std::vector<Bookmark> SqliteLogFile::getBookmarks() const
{
    std::vector<Bookmark> bookmarks;
    tryGetBookmarks(bookmarks);
    return bookmarks;
}

bool SqliteLogFile::tryGetBookmarks(std::vector<Bookmark>& bookmarks) const
{
    const Lock lock(d->mutex);
    return d->bookmarks(bookmarks);
}

std::vector<DataEntry> SqliteLogFile::readEntries(
    std::int32_t firstEntryId, std::int32_t lastEntryId, const EntryIndexFilter& filter, std::int32_t limit) const
{
    std::vector<DataEntry> entries;
    tryReadEntries(firstEntryId, lastEntryId, filter, limit, entries);
    return entries;
}

bool SqliteLogFile::tryReadEntries(std::int32_t firstEntryId, std::int32_t lastEntryId, const EntryIndexFilter& filter,
    std::int32_t limit, std::vector<DataEntry>& entries) const
{
    const Lock lock(d->mutex);
    return d->entries(firstEntryId, lastEntryId, filter, limit, entries);
}

bool SqliteLogFile::addDataSource(DataSource& source)
{
    const Lock lock(d->mutex);
    {
        // SQLite numbers a new row one above the largest id present.
        SqliteQuery largest(d->database, "SELECT MAX(dataSourceId) FROM dataSources;");
        bool failed = false;
        const std::optional<std::int64_t> largestId
            = d->firstRow(largest, failed) ? getValueFromColumn<std::int64_t>(largest, 0) : std::nullopt;
        if (failed) {
            return false;
        }
        if (largestId && *largestId >= largestDataSourceId) {
            d->lastError = noDataSourceIdLeftText;
            return false;
        }
    }
    SqliteQuery query(d->database,
        "INSERT INTO dataSources (dataSourceType, dataSourceName) VALUES (:dataSourceType, :dataSourceName);");
    query.bindParameter(":dataSourceType", static_cast<std::int32_t>(source.type));
    query.bindParameter(":dataSourceName", source.name, BindMode::Reference);
    if (!d->stepDone(query)) {
        return false;
    }
    source.dataSourceId = static_cast<std::int8_t>(d->database.getLastInsertedRowId());
    return true;
}

bool SqliteLogFile::addDataSource(const DataSource& source)
{
    const Lock lock(d->mutex);
    SqliteQuery query(d->database,
        "INSERT INTO dataSources (dataSourceId, dataSourceType, dataSourceName) VALUES "
        "(:dataSourceId, :dataSourceType, :dataSourceName);");
    query.bindParameter(":dataSourceId", static_cast<std::int32_t>(source.dataSourceId));
    query.bindParameter(":dataSourceType", static_cast<std::int32_t>(source.type));
    query.bindParameter(":dataSourceName", source.name, BindMode::Reference);
    return d->stepDone(query);
}

bool SqliteLogFile::addDataSourceProperty(const DataSourceProperty& property)
{
    const Lock lock(d->mutex);
    SqliteQuery query(d->database,
        "INSERT INTO dataSourceProperties (dataSourceId, key, value) VALUES (:dataSourceId, :key, :value);");
    query.bindParameter(":dataSourceId", static_cast<std::int32_t>(property.dataSourceId));
    query.bindParameter(":key", property.key, BindMode::Reference);
    const std::string valueParameter = ":value";
    std::visit(Database::BindParameterVisitor {query, valueParameter}, property.value);
    if (query.executeStep() == StepResult::Done) {
        return true;
    }
    d->processForeignKeyError(propertyWithoutSourceText);
    return false;
}

bool SqliteLogFile::logData(const DataEntry& entry)
{
    const Lock lock(d->mutex);
    return d->insertEntry(entry, false);
}

bool SqliteLogFile::addMetadata(const std::string& key, PropertyValue value)
{
    const Lock lock(d->mutex);
    SqliteQuery existing(d->database, "SELECT * FROM metadata WHERE key = :key;");
    existing.bindParameter(":key", key, BindMode::Reference);
    if (d->anyRow(existing)) {
        return false;
    }
    return d->insertMetadata(key, value);
}

bool SqliteLogFile::addResource(const std::string& name, const std::vector<std::byte>& data)
{
    const Lock lock(d->mutex);
    SqliteQuery existing(d->database, "SELECT * FROM resources WHERE name = :name;");
    existing.bindParameter(":name", name, BindMode::Reference);
    if (d->anyRow(existing)) {
        return false;
    }
    Bytes blob;
    const Bytes* stored = nullptr;
    if (!d->encode(data, d->resourcesCompressed(), blob, stored)) {
        return false;
    }
    SqliteQuery query(d->database, "INSERT INTO resources (name, payload) VALUES (:name, :payload);");
    query.bindParameter(":name", name, BindMode::Reference);
    query.bindParameter(":payload", *stored, BindMode::Reference);
    return d->stepDone(query);
}

bool SqliteLogFile::setThumbnail(const std::vector<std::byte>& image)
{
    const Lock lock(d->mutex);
    std::optional<std::int64_t> count;
    {
        SqliteQuery query(d->database, "SELECT COUNT(*) FROM resources WHERE name = 'thumbnail';");
        bool failed = false;
        count = d->readCount(query, failed);
        if (!count) {
            if (!failed) {
                d->processLastErrorCode();
            }
            return false;
        }
    }
    if (*count == 0) {
        return addResource(thumbnailName, image);
    }
    Bytes blob;
    const Bytes* stored = nullptr;
    if (!d->encode(image, d->resourcesCompressed(), blob, stored)) {
        return false;
    }
    SqliteQuery query(d->database, "UPDATE resources SET payload = :payload WHERE name = 'thumbnail';");
    query.bindParameter(":payload", *stored, BindMode::Reference);
    return d->stepDone(query);
}

bool SqliteLogFile::addBookmark(const Bookmark& bookmark)
{
    const Lock lock(d->mutex);
    SqliteQuery query(d->database,
        d->bookmarkPayloadsKept()
            ? "INSERT INTO bookmarks (entryId, title, comments, payload) VALUES (:entryId, :title, :comments, "
              ":payload);"
            : "INSERT INTO bookmarks (entryId, title, comments) VALUES (:entryId, :title, :comments);");
    Bytes blob;
    return d->bindBookmark(query, bookmark, blob) && d->stepDone(query);
}

bool SqliteLogFile::updateBookmark(const Bookmark& bookmark)
{
    const Lock lock(d->mutex);
    SqliteQuery query(d->database,
        d->bookmarkPayloadsKept()
            ? "UPDATE bookmarks SET title = :title, comments = :comments, payload = :payload WHERE entryId = :entryId;"
            : "UPDATE bookmarks SET title = :title, comments = :comments WHERE entryId = :entryId;");
    Bytes blob;
    return d->bindBookmark(query, bookmark, blob) && d->stepDone(query);
}

bool SqliteLogFile::removeBookmark(const Bookmark& bookmark)
{
    const Lock lock(d->mutex);
    SqliteQuery query(d->database, "DELETE FROM bookmarks WHERE entryId = :entryId;");
    query.bindParameter(":entryId", bookmark.entryId);
    return d->stepDone(query);
}

std::string SqliteLogFile::getLastError() const
{
    const Lock lock(d->mutex);
    return d->lastError;
}

bool SqliteLogFileAccess::storesPayloadsAlike(const SqliteLogFile& first, const SqliteLogFile& second)
{
    bool firstCompressing = false;
    bool secondCompressing = false;
    Compression::CompressionLevel firstLevel {};
    Compression::CompressionLevel secondLevel {};
    {
        const Lock lock(first.d->mutex);
        firstCompressing = first.d->compressing;
        firstLevel = first.d->zlibLevel;
    }
    {
        const Lock lock(second.d->mutex);
        secondCompressing = second.d->compressing;
        secondLevel = second.d->zlibLevel;
    }
    return firstCompressing == secondCompressing && (!firstCompressing || firstLevel == secondLevel);
}

bool SqliteLogFileAccess::readEntryBatch(const SqliteLogFile& file, std::int32_t firstEntryId, std::int32_t lastEntryId,
    std::int32_t limit, bool asStored, std::vector<DataEntry>& entries)
{
    const Lock lock(file.d->mutex);
    return file.d->entryBatch(firstEntryId, lastEntryId, limit, asStored, entries);
}

bool SqliteLogFileAccess::logEntries(SqliteLogFile& file, const std::vector<DataEntry>& entries, bool asStored)
{
    const Lock lock(file.d->mutex);
    return file.d->insertEntries(entries, asStored);
}

SqliteLogFileAccess::BulkAppend::~BulkAppend()
{
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

bool SqliteLogFileAccess::beginBulkAppend(SqliteLogFile& file, BulkAppend& bulk)
{
    const Lock lock(file.d->mutex);
    SqliteLogFile::SqliteLogFilePrivate& d = *file.d;
    const auto read = [&](const std::string& pragma, std::string& value) {
        SqliteQuery query(d.database, "PRAGMA " + pragma + ";");
        if (query.executeStep() != StepResult::Row) {
            return false;
        }
        const std::optional<std::int64_t> number = getValueFromColumn<std::int64_t>(query, 0);
        value = number ? std::to_string(*number) : columnOr<std::string>(query, 0);
        return !value.empty();
    };
    if (!read("journal_mode", bulk.journalMode) || !read("synchronous", bulk.synchronous)
        || !d.database.executeSimpleQuery("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF;")) {
        d.processLastErrorCode();
        return false;
    }
    bulk.descriptor = ::open(d.filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (bulk.descriptor < 0) {
        d.lastError = ioErrorText;
        return false;
    }
    return true;
}

void SqliteLogFileAccess::startWriteback(const BulkAppend& bulk)
{
    ::sync_file_range(bulk.descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool SqliteLogFileAccess::endBulkAppend(SqliteLogFile& file, const BulkAppend& bulk)
{
    const Lock lock(file.d->mutex);
    SqliteLogFile::SqliteLogFilePrivate& d = *file.d;
    const std::string modes[] = {"delete", "truncate", "persist", "memory", "wal", "off"};
    const std::string levels[] = {"0", "1", "2", "3"};
    if (std::find(std::begin(modes), std::end(modes), bulk.journalMode) == std::end(modes)
        || std::find(std::begin(levels), std::end(levels), bulk.synchronous) == std::end(levels)) {
        d.lastError = unknownErrorText;
        return false;
    }
    if (!d.database.executeSimpleQuery(
            "PRAGMA journal_mode = " + bulk.journalMode + "; PRAGMA synchronous = " + bulk.synchronous + ";")) {
        d.processLastErrorCode();
        return false;
    }
    if (::fsync(bulk.descriptor) != 0) {
        d.lastError = ioErrorText;
        return false;
    }
    return true;
}

void SqliteLogFileAccess::removeDatabaseFiles(const std::filesystem::path& path)
{
    Logging::removeDatabaseFiles(path);
}

} // namespace CorvaneNerith::Logging
