#pragma once

#include "logging/LogRecords.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneNerith::Database {
class SqliteDatabase;
}

namespace CorvaneNerith::Logging {

class SqliteLogFile;

// Inside the library only: how the algorithms copy between SQLite log files without holding every entry, without
// decoding and encoding payloads that both files store alike, and without a partial copy ever passing for a whole
// one.
class SqliteLogFileAccess
{
public:
    // True when both files store payloads in the same form (both raw, or both as blobs of the same level), so that
    // stored bytes copy from one to the other unchanged.
    static bool storesPayloadsAlike(const SqliteLogFile& first, const SqliteLogFile& second);

    // The entries with ids from firstEntryId to lastEntryId, ascending, at most limit (> 0) of them, into entries.
    // Payloads are decoded, or left as the file stores them when asStored. Unlike readEntries it never counts the
    // range first, so reading a long range batch by batch stays linear. False, with the text set, when a read fails
    // or a payload does not decode (the text then names the entry); entries then holds what was read.
    static bool readEntryBatch(const SqliteLogFile& file, std::int32_t firstEntryId, std::int32_t lastEntryId,
        std::int32_t limit, bool asStored, std::vector<DataEntry>& entries);
    // The resources and the bookmarks, as tryGetAllResources and tryGetBookmarks give them, but false also when a
    // stored form does not decode, with the text naming it.
    static bool readResources(const SqliteLogFile& file, std::vector<LogResourceEntry>& resources);
    static bool readBookmarks(const SqliteLogFile& file, std::vector<Bookmark>& bookmarks);
    // The bookmarks without their payloads, handed to take one by one in the order tryGetBookmarks lists them; only
    // those of entryId when it is given. For readers that keep bookmarks in a form of their own: no list is built
    // and no payload read. False, with the text set, when the read fails part-way.
    static bool readBookmarkTexts(const SqliteLogFile& file, std::optional<std::int32_t> entryId,
        const std::function<void(Bookmark&& bookmark)>& take);

    // A new log file in the empty file at path, with the log tables and metadata made in one transaction, written
    // from the start with the journal in memory and without waiting for the disk (see the Bulk journal). Throws as
    // the creating constructor does.
    static std::unique_ptr<SqliteLogFile> createForFilling(
        const std::filesystem::path& path, const std::vector<LogMetadataEntry>& metadata);
    // Whether payloads encoded at compressionLevel are stored as file stores its own.
    static bool storesPayloadsAs(const SqliteLogFile& file, std::int8_t compressionLevel);
    // Appends the entries under the next ids in their order, in whatever transaction is open, and stops at the first
    // that fails (the text set). Payloads are encoded by the file, or taken as already stored when asStored.
    static bool appendEntries(SqliteLogFile& file, const std::vector<DataEntry>& entries, bool asStored);
    // Writes the file in the write-ahead journal from now on, as a file being recorded.
    static void writeAhead(SqliteLogFile& file);
    // The file's connection, for a transaction around many operations and for the reason behind a failure.
    static Database::SqliteDatabase& databaseOf(SqliteLogFile& file);
};

} // namespace CorvaneNerith::Logging
