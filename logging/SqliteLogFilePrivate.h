#pragma once

#include "core/CompressionFunctions.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"
#include "logging/LogRecords.h"
#include "logging/SqliteLogFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneNerith::Logging {

// The state of an open SqliteLogFile and what its operations share. Opening and closing are in
// SqliteLogFileOpening.cpp, errors and encodings in SqliteLogFile.cpp, reading and writing in their own files.
// Every member function expects the caller to hold mutex.
class SqliteLogFile::SqliteLogFilePrivate
{
public:
    using Bytes = std::vector<std::byte>;

    enum class Journal
    {
        // SQLite's rollback journal, for files that are read and only now and then changed.
        Rollback,
        // The write-ahead journal, for files being recorded.
        WriteAhead,
        // The write-ahead journal when this opening gives the database the log tables.
        WriteAheadWhenNew,
        // The journal in memory and no waiting for the disk, from the start: for a new file filled under a hidden
        // name, which is worth nothing until it is whole and synced, and removed when the filling fails.
        Bulk,
    };

    // Opens path and gives a database without tables the log tables, with newFileMetadata when given, in one
    // transaction: such a file has everything or nothing. A file opened readOnly is read without a byte of it ever
    // changing, until the first write reopens it for writing (see becomeWritable); pass it for existing files only.
    SqliteLogFilePrivate(const std::filesystem::path& path, const std::vector<LogMetadataEntry>* newFileMetadata,
        Journal journal, bool readOnly = false);
    // Completes the file (see completeFile).
    ~SqliteLogFilePrivate();

    SqliteLogFilePrivate(const SqliteLogFilePrivate&) = delete;
    SqliteLogFilePrivate& operator=(const SqliteLogFilePrivate&) = delete;

    // --- Opening and closing

    bool checkForTables();
    // Throws what a failed read while opening says of the file: DatabaseAccessError, with why, when the file could
    // not be read (no permission, an unreadable place, a lock), else NotALogFileError.
    [[noreturn]] void throwUnreadable();
    // Every writer calls this first: a file opened for reading is opened again for writing. False, with the text set,
    // when that fails; true at once when the file is writable already.
    bool becomeWritable();
    bool isSound();
    void requirePreparable(const std::string& statement);
    void createTables(const std::vector<LogMetadataEntry>* metadata);
    void fixBookmarksTable();
    void readEncoding();
    void useWriteAheadJournal();
    std::string journalMode();
    // Makes the database file hold everything, without the write-ahead journal beside it. False, with the text set
    // and a line on the debug output, when that fails twice.
    bool completeFile();

    // --- Errors

    void processErrorCode(int code);
    void processLastErrorCode();
    // After a failed insertion that names a parent row.
    void processForeignKeyError(const std::string& text);
    bool stepDone(Database::SqliteQuery& query);

    // --- Encoding

    void setCompressionLevel(std::int64_t level);
    // Whether payloads encoded at level are stored as this file stores its own.
    bool storesPayloadsAs(std::int8_t level) const;
    // Points stored at the form in which data goes into the file: data itself, or its blob kept in blob. False, with
    // the text set, when data does not compress; empty data is empty in both forms.
    bool encode(const Bytes& data, bool compressed, Bytes& blob, const Bytes*& stored);
    // The bytes of a stored form. A blob that does not decode reads as empty, as an empty payload does; it is counted,
    // and the text, naming the stored thing by describe(), tells the two apart.
    template <typename Describe> Bytes decode(Bytes stored, bool compressed, Describe&& describe)
    {
        if (!compressed || stored.empty()) {
            return stored;
        }
        Bytes data = Compression::uncompress(stored);
        if (data.empty()) {
            noteUndecodable(describe());
        }
        return data;
    }
    void noteUndecodable(const std::string& what);
    bool resourcesCompressed() const { return logVersion > 2 && compressing; }
    bool bookmarkPayloadsKept() const { return logVersion > 3; }
    bool bookmarkPayloadsCompressed() const { return bookmarkPayloadsKept() && compressing; }

    // --- Reading

    // Steps through every row, handing each to read. False, with the text set, when a step fails.
    template <typename ReadRow> bool forEachRow(Database::SqliteQuery& query, ReadRow&& read)
    {
        for (;;) {
            switch (query.executeStep()) {
            case Database::SqliteQuery::StepResult::Row:
                read(query);
                break;
            case Database::SqliteQuery::StepResult::Done:
                return true;
            case Database::SqliteQuery::StepResult::Error:
                processLastErrorCode();
                return false;
            }
        }
    }

    bool firstRow(Database::SqliteQuery& query, bool& failed);
    std::optional<std::int64_t> readCount(Database::SqliteQuery& query, bool& failed);
    std::int32_t entryIdBound(const char* sql, bool& failed);
    std::optional<PropertyValue> metadataValue(const std::string& key, bool& failed);
    std::optional<Bytes> resource(const std::string& name);
    std::optional<DataEntry> entry(std::int32_t entryId);
    bool dataSources(std::vector<DataSource>& sources);
    bool allDataSourceProperties(std::vector<DataSourceProperty>& properties);
    bool entryIndex(const EntryIndexFilter& filter, std::vector<std::int32_t>& entryIds);
    bool entries(std::int32_t first, std::int32_t last, const EntryIndexFilter& filter, std::int32_t limit,
        std::vector<DataEntry>& result);
    bool allMetadata(std::vector<LogMetadataEntry>& metadata);
    bool allResources(std::vector<LogResourceEntry>& resources);
    bool bookmarks(std::vector<Bookmark>& result);
    // Hands the bookmarks to take one by one in the order bookmarks() lists them, those of entryId only when given,
    // with their payloads only when withPayloads and the file keeps them.
    bool forEachBookmark(
        std::optional<std::int32_t> entryId, bool withPayloads, const std::function<void(Bookmark&& bookmark)>& take);
    // The entries from first to last, at most limit, decoded unless asStored; never counts the range first.
    bool entryBatch(
        std::int32_t first, std::int32_t last, std::int32_t limit, bool asStored, std::vector<DataEntry>& result);
    // An entry of a row of entryId, timestamp, type, dataSourceId and payload.
    DataEntry entryFromRow(const Database::SqliteQuery& row, bool compressed);

    // --- Writing

    bool insertMetadata(const std::string& key, const PropertyValue& value);
    // True when a row matches; a failing check counts as a match, with the text set, so that nothing is written.
    bool anyRow(Database::SqliteQuery& query);
    // Appends one entry, whose payload is encoded unless asStored.
    bool insertEntry(const DataEntry& entry, bool asStored);
    // Appends the entries in their order, in whatever transaction is open; stops at the first that fails.
    bool insertEntries(const std::vector<DataEntry>& entries, bool asStored);
    // Statements that change bookmarks bind the payload only where the file keeps payloads.
    bool bindBookmark(Database::SqliteQuery& query, const Bookmark& bookmark, Bytes& blob);

    // Declared first: the statements of an operation are finalized before the connection closes.
    Database::SqliteDatabase database;
    // The statements of every ping, recorded or played: prepared once, when first used.
    std::optional<Database::SqliteQuery> insert;
    std::optional<Database::SqliteQuery> readOne;
    std::filesystem::path filePath;
    // Whether database may write: only then is anything written, also when the file is closed.
    bool writable = true;
    bool newFile = false;
    // The level as the file states it, whether payloads are stored as blobs, and the zlib level that makes them.
    std::int8_t compressionLevel = 0;
    bool compressing = false;
    Compression::CompressionLevel zlibLevel = Compression::CompressionLevel::NoCompression;
    std::int64_t logVersion = 0;
    std::string lastError;
    // Stored forms that did not decode since the file was opened; the copies compare it to notice one.
    std::size_t undecodableCount = 0;
    // Recursive: some operations call others through the interface.
    mutable std::recursive_mutex mutex;
};

using SqliteLogFileLock = std::lock_guard<std::recursive_mutex>;

} // namespace CorvaneNerith::Logging
