#pragma once

#include "logging/LogRecords.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace CorvaneNerith::Logging {

class SqliteLogFile;

// Inside the library only: how the algorithms move many entries between SQLite log files without holding them all,
// and without decoding and encoding payloads that both files store alike.
class SqliteLogFileAccess
{
public:
    // True when both files store payloads in the same form (both raw, or both as blobs of the same level), so that
    // stored bytes copy from one to the other unchanged.
    static bool storesPayloadsAlike(const SqliteLogFile& first, const SqliteLogFile& second);

    // The entries with ids from firstEntryId to lastEntryId, ascending, at most limit (> 0) of them, into entries.
    // Payloads are decoded, or left as the file stores them when asStored. Unlike readEntries it never counts the
    // range first, so reading a long range batch by batch stays linear. False, with the text set, when a read fails;
    // entries then holds what was read before.
    static bool readEntryBatch(const SqliteLogFile& file, std::int32_t firstEntryId, std::int32_t lastEntryId,
        std::int32_t limit, bool asStored, std::vector<DataEntry>& entries);

    // Appends the entries in one transaction, each under the next id in their order: all of them, or none when any
    // fails (the text set). Payloads are encoded by the file, or taken as already stored when asStored.
    static bool logEntries(SqliteLogFile& file, const std::vector<DataEntry>& entries, bool asStored);

    // A file being filled in bulk: how it journaled and synced its writes before, to be put back at the end, and a
    // descriptor of it for writing it to disk.
    struct BulkAppend
    {
        BulkAppend() = default;
        ~BulkAppend();
        BulkAppend(const BulkAppend&) = delete;
        BulkAppend& operator=(const BulkAppend&) = delete;

        std::string journalMode;
        std::string synchronous;
        int descriptor = -1;
    };

    // For filling a new file that nobody else uses yet and that is removed when the filling fails: the journal is
    // kept in memory, so that a failed transaction still rolls back, and nothing waits for the disk, instead of every
    // page going through the write-ahead journal and its syncs. False, with the text set, when the file refuses.
    static bool beginBulkAppend(SqliteLogFile& file, BulkAppend& bulk);
    // Starts writing what has been appended so far to disk, without waiting for it, so that the disk works while
    // the appending goes on.
    static void startWriteback(const BulkAppend& bulk);
    // Puts the journal back and writes the whole file to disk; false, with the text set, when that fails.
    static bool endBulkAppend(SqliteLogFile& file, const BulkAppend& bulk);

    // Removes the database at path with the files SQLite may keep beside it, ignoring what is not there.
    static void removeDatabaseFiles(const std::filesystem::path& path);
};

} // namespace CorvaneNerith::Logging
