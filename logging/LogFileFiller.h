#pragma once

#include "logging/LogRecords.h"
#include "logging/LoggingExport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneNerith::Logging {

class SqliteLogFile;

// Fills a new log file in bulk from data that exists already (a conversion, a copy, an export), as fast as the disk
// takes it, and puts it at its destination only when it is whole: the file is made under a hidden name beside the
// destination (see UnfinishedFile, which also removes what killed fillings of the same destination left behind),
// filled in one transaction with the journal in memory and without waiting for the disk, then committed and synced
// once. Whenever the program is stopped, the destination holds the whole file or nothing; a failure or a filler
// destroyed before its end leaves nothing either.
//
// Entries come in batches, their payloads as they are (append) or already in the form the file stores them
// (appendEncoded), so that a caller may compress them on threads of its own. Everything else that describes them
// (data sources, properties, metadata, resources, bookmarks) goes through getFile() and joins the same transaction;
// a bookmark or property may refer only to what has been appended or added before it.
//
// After any failure the filler is spoiled: the caller gives up, and getLastError says why in the system's words
// (no space left on the device, permission denied, a read-only file system, a file too large) where the system gave
// one, else in the log file's.
//
// Movable, not copyable. One thread at a time.
class CN_LOGGING_EXPORT LogFileFiller
{
public:
    // Starts the new file for destination (whatever exists there yet) with the metadata of the creating constructor
    // of SqliteLogFile. Throws LogFileCreationError with the reason when the file cannot be made.
    LogFileFiller(const std::filesystem::path& destination, const std::string& currentTimeZone,
        const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel,
        std::int64_t creationTimeMs);
    // Removes the file unless it was placed or released.
    ~LogFileFiller();

    LogFileFiller(LogFileFiller&& other) noexcept;
    LogFileFiller& operator=(LogFileFiller&& other) noexcept;
    LogFileFiller(const LogFileFiller&) = delete;
    LogFileFiller& operator=(const LogFileFiller&) = delete;

    // The file being filled, for everything but entries; valid until complete or place.
    SqliteLogFile& getFile();

    // Appends the entries under the next ids in their order (their entryId is ignored), compressing the payloads at
    // the file's level. False, with the reason, when one cannot be stored.
    bool append(const std::vector<DataEntry>& entries);
    // The same with payloads in the form SqliteLogFile::encodePayload gives for compressionLevel; refused when the
    // file stores payloads otherwise.
    bool appendEncoded(const std::vector<DataEntry>& entries, std::int8_t compressionLevel);

    // Commits, closes and syncs the file, which stays under its hidden name (getUnfinishedPath) for the caller to move
    // into place before calling release; until then it is still removed with the filler. False, with the reason,
    // when any of that fails.
    bool complete();
    // The hidden name the file is filled under.
    const std::filesystem::path& getUnfinishedPath() const;
    // The completed file has been moved away by the caller: the filler leaves it alone.
    void release();

    // Completes the file and moves it to its destination, never replacing anything that is there, then opens it there
    // again for reading and writing. Empty, with the reason and no file left behind, when any of that fails.
    std::unique_ptr<SqliteLogFile> place();

    // Why the last operation of the filler, or of getFile(), failed.
    std::string getLastError() const;

private:
    class LogFileFillerPrivate;
    std::unique_ptr<LogFileFillerPrivate> d;
};

} // namespace CorvaneNerith::Logging
