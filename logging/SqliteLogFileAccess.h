#pragma once

#include "logging/LogRecords.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

    // Appends the entries in one transaction, each under the next id in their order: all of them, or none when any
    // fails (the text set). Payloads are encoded by the file, or taken as already stored when asStored.
    static bool logEntries(SqliteLogFile& file, const std::vector<DataEntry>& entries, bool asStored);

    // A new file being filled in bulk, and a descriptor of it for writing it to disk.
    struct BulkAppend
    {
        BulkAppend() = default;
        ~BulkAppend();
        BulkAppend(const BulkAppend&) = delete;
        BulkAppend& operator=(const BulkAppend&) = delete;

        int descriptor = -1;
    };

    // For filling a new file that nobody else uses yet and that is removed when the filling fails: the journal is
    // kept in memory, so that a failed transaction still rolls back, and nothing waits for the disk, instead of every
    // page going through the write-ahead journal and its syncs. False, with the text set, when the file refuses.
    static bool beginBulkAppend(SqliteLogFile& file, BulkAppend& bulk);
    // Starts writing what has been appended so far to disk, without waiting for it, so that the disk works while
    // the appending goes on.
    static void startWriteback(const BulkAppend& bulk);

    // Ends the bulk filling of file: writes it to disk, closes it, moves it to destination, where nothing may have
    // appeared meanwhile, and opens it there again for recording. Empty, with file's database files removed, when
    // any of that fails.
    static std::unique_ptr<SqliteLogFile> placeFilledFile(
        std::unique_ptr<SqliteLogFile> file, const BulkAppend& bulk, const std::filesystem::path& destination);
};

} // namespace CorvaneNerith::Logging
