#pragma once

#include "logging/LogFileErrors.h"
#include "logging/LogFileInterface.h"
#include "logging/LoggingExport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace CorvaneNerith::Logging {

// A log file stored as one SQLite database.
//
// One object may be used by several threads at once (a playback or recording thread beside the GUI thread): every
// operation runs under the object's own mutex. A caller that needs a failure and its text together asks for
// getLastError right after the failing operation; another thread's failure in between may replace the text.
//
// A file that this object created is written in SQLite's write-ahead mode, in which a program killed in the middle of
// a write loses at most that write and never the file; every statement commits on its own. Destroying the object
// closes the file and, when it was written, turns it back into one ordinary database file (see complete). New files
// use 32 KB pages.
class CN_LOGGING_EXPORT SqliteLogFile : public LogFileInterface
{
public:
    // Opens the log file at path. A database without any table, or nothing at the path, becomes a new log file with
    // every table but no metadata, which neither compresses nor decompresses.
    // An existing log file is only read until something is written to it: opening, reading and closing it change no
    // byte of it, also on read-only media. One left in write-ahead mode with its journal beside it (a recording on a
    // full disk, or killed) is first made whole (see foldInLeftoverJournal); where that cannot be (read-only media,
    // no permission, a writer still at work) it is read with its journal, which stays as it is. The first write opens
    // the file for writing; from then on it is treated as a file this object created.
    // Throws LegacyLogFileError for a file of the older format and NotALogFileError for any other file that is not a
    // log file; such files are left unchanged. Database::DatabaseAccessError when SQLite cannot open or read the
    // path; its describe() says why where that is known (no permission, a lock).
    explicit SqliteLogFile(const std::filesystem::path& path);

    // Creates a new log file at path, where nothing may exist yet, with its metadata: the creation time, the
    // application, the time zone, log version 4 and the compression level (-1 zlib's default, 0 none, 1 to 9).
    // The file appears at path complete or not at all. Throws LogFileCreationError when something exists at path or
    // the file cannot be written, Database::DatabaseAccessError when SQLite cannot create it.
    SqliteLogFile(const std::string& path, const std::string& currentTimeZone, const std::string& applicationName,
        const std::string& applicationVersion, std::int8_t compressionLevel, std::int64_t creationTimeMs);

    ~SqliteLogFile() override;

    SqliteLogFile(SqliteLogFile&& other) noexcept;
    SqliteLogFile& operator=(SqliteLogFile&& other) noexcept;

    // Writes what the write-ahead journal holds into the file itself and ends the journal, so that the file alone holds
    // everything, as closing does. After a write error (a full disk) it is tried twice; when that fails, false with
    // "The log file could not be completed: keep the -wal file beside it." (also on the debug output): the journal
    // beside the file holds entries the file lacks until complete succeeds on a later try. Another connection that
    // keeps the file in write-ahead mode is no failure: its close completes the file. A file opened for reading is
    // opened for writing first.
    bool complete();

    // What foldInLeftoverJournal did with a file.
    enum class LeftoverJournal
    {
        // No journal lies beside the file.
        None,
        // The file is complete by itself now and the journal is gone: a write-ahead journal's entries are in it, or
        // the change a rollback journal was kept for (a switch of journal) was undone.
        Folded,
        // Another connection, of this process or another, has the file open: a recording may still be under way.
        InUse,
        // The file or its folder may not be written (read-only media, no permission).
        NotWritable,
        // Not a log file (nor a regular file); left alone.
        NotALogFile,
        // Writing it back failed (a full disk); the file and its journal together still hold everything.
        Failed,
    };

    // Makes the log file at path whole by itself when a writer that ended without closing it (killed, a power cut)
    // left its write-ahead journal ("-wal") beside it: the journal's entries are written into the file and the journal
    // is removed, as closing the file would have done, so that the file alone holds every entry. A rollback journal
    // ("-journal") left by a writer killed in the middle of a change is played back, as SQLite's next writer would
    // have done, so that a reader that may not write can open the file again. Only where the file and its folder may
    // be written and no connection has the file open; otherwise nothing is changed. A file without a journal beside it
    // is never touched. The opening constructor does this first.
    static LeftoverJournal foldInLeftoverJournal(const std::filesystem::path& path);

    // The level this file compresses payloads at: 0 none, -1 zlib's default, 1 to 9.
    std::int8_t getCompressionLevel() const;

    // The form in which a file at compressionLevel stores payload: payload itself at level 0, else its compressed
    // blob; an empty payload stays empty. Empty when a payload that is not empty does not compress (4 GiB or more),
    // which logData refuses the same way. Touches no file, so recorders encode on worker threads and hand the result
    // to logEncodedData.
    static std::optional<std::vector<std::byte>> encodePayload(
        std::vector<std::byte> payload, std::int8_t compressionLevel);
    // As encodePayload, but where a file at compressionLevel compresses, at zlib's level zlibLevel instead of the
    // file's own (0 keeps the bytes uncompressed inside the blob, 1 is the fastest that compresses, 9 the smallest).
    // Every level decodes alike, so a recorder that falls behind may trade size for speed; the result is appended
    // with logEncodedData under the file's own level.
    static std::optional<std::vector<std::byte>> encodePayloadAtZlibLevel(
        std::vector<std::byte> payload, std::int8_t compressionLevel, int zlibLevel);

    // Appends entry as logData does, but with its payload already in the form encodePayload (or
    // encodePayloadAtZlibLevel) gives for compressionLevel; refused, with a text, when this file stores payloads
    // otherwise (see getCompressionLevel).
    bool logEncodedData(const DataEntry& entry, std::int8_t compressionLevel);

    // Resources are stored compressed from log version 3 on (when the file compresses at all).
    bool isResourceCompressionSupported() const;
    // Bookmark payloads are kept from log version 4 on.
    bool isBookmarkPayloadsSupported() const;

    std::filesystem::path getFilePath() const override;
    std::vector<DataSource> getDataSources() const override;
    std::optional<PropertyValue> getDataSourceProperty(std::int32_t dataSourceId, std::string key) const override;
    std::vector<DataSourceProperty> getAllDataSourceProperties() const override;
    std::vector<std::int32_t> getEntryIndex(const EntryIndexFilter& filter) const override;
    std::int32_t getFirstEntryId() const override;
    std::int32_t getLastEntryId() const override;
    std::int32_t getEntryCount() const override;
    // A stored payload that does not decode (a damaged file) reads as empty, here and in readEntries, and leaves a text
    // that names its entry; so do damaged resources and bookmark payloads.
    std::optional<DataEntry> readEntry(std::int32_t entryId) const override;
    std::optional<PropertyValue> getMetadataValue(const std::string& key) const override;
    std::vector<LogMetadataEntry> getAllMetadata() const override;
    std::optional<std::vector<std::byte>> getResource(const std::string& name) const override;
    std::vector<LogResourceEntry> getAllResources() const override;
    std::optional<std::vector<std::byte>> getThumbnail() const override;
    std::vector<Bookmark> getBookmarks() const override;

    using LogFileInterface::addMetadata;
    using LogFileInterface::addResource;

    // Refused, with a text, when the new id would not fit the 8-bit data source id (beyond 127).
    bool addDataSource(DataSource& source) override;
    bool addDataSource(const DataSource& source) override;
    bool addDataSourceProperty(const DataSourceProperty& property) override;
    bool logData(const DataEntry& entry) override;
    bool addMetadata(const std::string& key, PropertyValue value) override;
    bool addResource(const std::string& name, const std::vector<std::byte>& data) override;
    bool setThumbnail(const std::vector<std::byte>& image) override;
    bool addBookmark(const Bookmark& bookmark) override;
    bool updateBookmark(const Bookmark& bookmark) override;
    bool removeBookmark(const Bookmark& bookmark) override;
    std::string getLastError() const override;
    std::vector<DataEntry> readEntries(std::int32_t firstEntryId, std::int32_t lastEntryId,
        const EntryIndexFilter& filter, std::int32_t limit) const override;

    bool tryGetDataSources(std::vector<DataSource>& dataSources) const override;
    bool tryGetAllDataSourceProperties(std::vector<DataSourceProperty>& properties) const override;
    bool tryGetEntryIndex(const EntryIndexFilter& filter, std::vector<std::int32_t>& entryIds) const override;
    bool tryGetAllMetadata(std::vector<LogMetadataEntry>& metadata) const override;
    bool tryGetAllResources(std::vector<LogResourceEntry>& resources) const override;
    bool tryGetBookmarks(std::vector<Bookmark>& bookmarks) const override;
    bool tryReadEntries(std::int32_t firstEntryId, std::int32_t lastEntryId, const EntryIndexFilter& filter,
        std::int32_t limit, std::vector<DataEntry>& entries) const override;

private:
    friend class SqliteLogFileAccess;
    class SqliteLogFilePrivate;
    // Takes over a file opened by the library itself.
    explicit SqliteLogFile(std::unique_ptr<SqliteLogFilePrivate> opened);
    std::unique_ptr<SqliteLogFilePrivate> d;
};

} // namespace CorvaneNerith::Logging
