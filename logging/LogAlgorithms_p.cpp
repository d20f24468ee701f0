#include "logging/LogAlgorithms_p.h"

#include "core/ChronoFunctions.h"
#include "core/FilesystemFunctions.h"
#include "database/DatabaseErrors.h"
#include "logging/DatabaseFiles.h"
#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFileAccess.h"
#include "logging/SqliteLogFileTexts.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace CorvaneNerith::Logging::Algorithms {

namespace {

// Metadata that a new file writes itself when it is created.
const std::string ownMetadataKeys[] = {
    "createdDateTime",
    "applicationName",
    "applicationVersion",
    "currentTimeZone",
    "logVersion",
    "compressionLevel",
};

// Payload bytes per batch of copied entries: large enough that a commit costs little beside the copying, small
// enough to be nothing beside the memory of any machine that records.
constexpr std::size_t batchBytes = 4 << 20;
constexpr std::int32_t largestBatch = 4096;

std::string metadataText(const LogFileInterface& file, const std::string& key)
{
    return getMetadataValue<std::string>(file, key, std::string());
}

// "applicationName" gives "oldApplicationName".
std::string previousValueKey(const std::string& key)
{
    std::string oldKey = "old" + key;
    oldKey[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(oldKey[3])));
    return oldKey;
}

// The new file under its hidden name, removed with what SQLite keeps beside it unless it is placed.
class NewFile
{
public:
    explicit NewFile(std::unique_ptr<SqliteLogFile> file)
        : file(std::move(file))
        , path(this->file->getFilePath())
    {
    }

    ~NewFile()
    {
        if (!file) {
            return;
        }
        file.reset();
        DatabaseFiles::removeDatabaseFiles(path);
    }

    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    SqliteLogFile& operator*() const { return *file; }
    std::unique_ptr<SqliteLogFile> release() { return std::move(file); }

private:
    std::unique_ptr<SqliteLogFile> file;
    std::filesystem::path path;
};

// The refusals that leave nothing written.
bool sliceAllowed(const LogFileInterface& source, std::int32_t first, std::int32_t last)
{
    if (last < first) {
        return false;
    }
    if (first == -1 && last == -1) {
        return true;
    }
    return source.getEntryCount() > 0 && source.getFirstEntryId() <= last && source.getLastEntryId() >= first
        && source.readEntry(first) && source.readEntry(last);
}

// Keeps the source's application name or version under its "old" key where the new file's differs.
bool keepPreviousApplication(
    const LogFileInterface& source, SqliteLogFile& target, const std::string& key, const std::string& givenValue)
{
    const std::string sourceValue = metadataText(source, key);
    const std::string oldKey = previousValueKey(key);
    if (sourceValue == givenValue || target.getMetadataValue(oldKey)) {
        return true;
    }
    return target.addMetadata(oldKey, sourceValue);
}

// Every other metadata entry, in the source's order. A key the new file holds already (its own, an "old" key just
// written, or a key the source holds twice) stays out, since stored metadata is never replaced.
bool copyMetadata(const LogFileInterface& source, SqliteLogFile& target)
{
    std::vector<LogMetadataEntry> present;
    std::vector<LogMetadataEntry> metadata;
    if (!target.tryGetAllMetadata(present) || !source.tryGetAllMetadata(metadata)) {
        return false;
    }
    std::set<std::string> keys;
    for (const LogMetadataEntry& entry : present) {
        keys.insert(entry.key);
    }
    for (const LogMetadataEntry& entry : metadata) {
        if (std::find(std::begin(ownMetadataKeys), std::end(ownMetadataKeys), entry.key) != std::end(ownMetadataKeys)
            || !keys.insert(entry.key).second) {
            continue;
        }
        if (!target.addMetadata(entry)) {
            return false;
        }
    }
    return true;
}

bool copyResources(const LogFileInterface& source, SqliteLogFile& target)
{
    std::vector<LogResourceEntry> resources;
    const auto* sqliteSource = dynamic_cast<const SqliteLogFile*>(&source);
    if (!(sqliteSource ? SqliteLogFileAccess::readResources(*sqliteSource, resources)
                       : source.tryGetAllResources(resources))) {
        return false;
    }
    std::set<std::string> names;
    for (const LogResourceEntry& resource : resources) {
        if (names.insert(resource.name).second && !target.addResource(resource)) {
            return false;
        }
    }
    return true;
}

bool copyDataSources(const LogFileInterface& source, SqliteLogFile& target)
{
    std::vector<DataSource> sources;
    std::vector<DataSourceProperty> properties;
    if (!source.tryGetDataSources(sources) || !source.tryGetAllDataSourceProperties(properties)) {
        return false;
    }
    for (const DataSource& dataSource : sources) {
        if (!target.addDataSource(dataSource)) {
            return false;
        }
    }
    for (const DataSourceProperty& property : properties) {
        if (!target.addDataSourceProperty(property)) {
            return false;
        }
    }
    return true;
}

// Reads the source's entries batch by batch, through the SQLite file's own batches where it is one.
class EntryReader
{
public:
    EntryReader(const LogFileInterface& source, const SqliteLogFile& target)
        : source(source)
        , sqliteSource(dynamic_cast<const SqliteLogFile*>(&source))
        , asStored(sqliteSource && SqliteLogFileAccess::storesPayloadsAlike(*sqliteSource, target))
    {
    }

    bool read(std::int32_t first, std::int32_t last, std::int32_t limit, std::vector<DataEntry>& batch) const
    {
        if (sqliteSource) {
            return SqliteLogFileAccess::readEntryBatch(*sqliteSource, first, last, limit, asStored, batch);
        }
        return source.tryReadEntries(first, last, {}, limit, batch);
    }

    // Whether the batches hold payloads as the target stores them.
    bool payloadsAsStored() const { return asStored; }

private:
    const LogFileInterface& source;
    const SqliteLogFile* sqliteSource;
    bool asStored;
};

// A source bookmark on the way to its new entry id.
struct MovedBookmark
{
    const Bookmark* bookmark;
    std::optional<std::int32_t> newEntryId;
};

// Appends the entries from first to last to the target, numbered 1, 2, 3, … there, and gives each bookmark of the
// copied range the number of the first copied entry at or after its own; bookmarks outside the range keep none.
bool copyEntries(const LogFileInterface& source, SqliteLogFile& target, const SqliteLogFileAccess::BulkAppend& bulk,
    std::int32_t first, std::int32_t last, std::vector<MovedBookmark>& bookmarks)
{
    // Id -1 stands for no entry: the range from -1 to -1 is empty.
    if (first == -1 || last == -1) {
        return true;
    }
    std::vector<MovedBookmark*> pending;
    for (MovedBookmark& moved : bookmarks) {
        if (moved.bookmark->entryId >= first && moved.bookmark->entryId <= last) {
            pending.push_back(&moved);
        }
    }
    std::stable_sort(pending.begin(), pending.end(),
        [](const MovedBookmark* a, const MovedBookmark* b) { return a->bookmark->entryId < b->bookmark->entryId; });
    auto nextPending = pending.begin();

    const EntryReader reader(source, target);
    std::vector<DataEntry> batch;
    std::int32_t copied = 0;
    std::optional<std::int32_t> firstCopied;
    std::int32_t limit = 1;
    for (std::int32_t next = first;;) {
        if (!reader.read(next, last, limit, batch)) {
            return false;
        }
        if (batch.empty()) {
            return true;
        }
        if (!firstCopied) {
            firstCopied = batch.front().entryId;
        }
        std::size_t bytes = 0;
        for (const DataEntry& entry : batch) {
            for (; nextPending != pending.end() && (*nextPending)->bookmark->entryId <= entry.entryId; ++nextPending) {
                if ((*nextPending)->bookmark->entryId >= *firstCopied) {
                    (*nextPending)->newEntryId = copied + 1;
                }
            }
            ++copied;
            bytes += entry.payload.size();
        }
        if (!SqliteLogFileAccess::logEntries(target, batch, reader.payloadsAsStored())) {
            return false;
        }
        SqliteLogFileAccess::startWriteback(bulk);
        const std::int32_t lastRead = batch.back().entryId;
        if (lastRead >= last || lastRead == std::numeric_limits<std::int32_t>::max()) {
            return true;
        }
        next = lastRead + 1;
        const std::size_t averageBytes = std::max<std::size_t>(1, bytes / batch.size());
        limit = static_cast<std::int32_t>(
            std::clamp<std::size_t>(batchBytes / averageBytes, 1, static_cast<std::size_t>(largestBatch)));
    }
}

bool copyBookmarks(SqliteLogFile& target, const std::vector<MovedBookmark>& bookmarks)
{
    for (const MovedBookmark& moved : bookmarks) {
        if (!moved.newEntryId) {
            continue;
        }
        Bookmark bookmark = *moved.bookmark;
        bookmark.entryId = *moved.newEntryId;
        if (!target.addBookmark(bookmark)) {
            return false;
        }
    }
    return true;
}

bool copyInto(const LogFileInterface& source, SqliteLogFile& target, const SqliteLogFileAccess::BulkAppend& bulk,
    std::int32_t first, std::int32_t last, const std::string& applicationName, const std::string& applicationVersion)
{
    if (!keepPreviousApplication(source, target, "applicationName", applicationName)
        || !keepPreviousApplication(source, target, "applicationVersion", applicationVersion)
        || !copyMetadata(source, target) || !copyResources(source, target) || !copyDataSources(source, target)) {
        return false;
    }
    std::vector<Bookmark> sourceBookmarks;
    const auto* sqliteSource = dynamic_cast<const SqliteLogFile*>(&source);
    if (!(sqliteSource ? SqliteLogFileAccess::readBookmarks(*sqliteSource, sourceBookmarks)
                       : source.tryGetBookmarks(sourceBookmarks))) {
        return false;
    }
    std::vector<MovedBookmark> bookmarks;
    bookmarks.reserve(sourceBookmarks.size());
    for (const Bookmark& bookmark : sourceBookmarks) {
        bookmarks.push_back({&bookmark, std::nullopt});
    }
    return copyEntries(source, target, bulk, first, last, bookmarks) && copyBookmarks(target, bookmarks);
}

// Why copying failed: the new file's reason when it has one, else the source's, whose read failed.
std::string failureOf(const SqliteLogFile& target, const LogFileInterface& source)
{
    const std::string targetError = target.getLastError();
    return targetError != Texts::noError ? targetError : source.getLastError();
}

} // namespace

std::unique_ptr<LogFileInterface> slice(const LogFileInterface& source, std::int32_t firstEntryId,
    std::int32_t lastEntryId, std::string destination, const std::string& applicationName,
    const std::string& applicationVersion, std::int8_t compressionLevel)
{
    std::string ignored;
    return slice(source, firstEntryId, lastEntryId, std::move(destination), applicationName, applicationVersion,
        compressionLevel, ignored);
}

std::unique_ptr<LogFileInterface> slice(const LogFileInterface& source, std::int32_t firstEntryId,
    std::int32_t lastEntryId, std::string destination, const std::string& applicationName,
    const std::string& applicationVersion, std::int8_t compressionLevel, std::string& failure)
{
    failure.clear();
    if (!destination.empty() && std::filesystem::exists(destination)) {
        return nullptr;
    }
    if (!sliceAllowed(source, firstEntryId, lastEntryId)) {
        return nullptr;
    }
    if (destination.empty()) {
        destination
            = Filesystem::makeUniqueFilePath(Filesystem::appendTextToFilename(source.getFilePath(), "_exported"))
                  .string();
    }

    // Filled under a hidden name beside the destination and renamed into place only when complete and on disk, so
    // that the destination holds the whole copy or nothing, whenever the program is stopped.
    std::unique_ptr<SqliteLogFile> created;
    try {
        created = std::make_unique<SqliteLogFile>(DatabaseFiles::unusedSiblingOf(destination).string(),
            metadataText(source, "currentTimeZone"), applicationName, applicationVersion, compressionLevel,
            Chrono::msSinceUnixEpoch());
    } catch (const Database::DatabaseAccessError& error) {
        failure = error.describe();
        return nullptr;
    } catch (const std::exception& error) {
        failure = error.what();
        return nullptr;
    }
    NewFile target(std::move(created));
    SqliteLogFileAccess::BulkAppend bulk;
    if (!SqliteLogFileAccess::beginBulkAppend(*target, bulk)
        || !copyInto(source, *target, bulk, firstEntryId, lastEntryId, applicationName, applicationVersion)) {
        failure = failureOf(*target, source);
        return nullptr;
    }
    return SqliteLogFileAccess::placeFilledFile(target.release(), bulk, destination);
}

std::unique_ptr<LogFileInterface> clone(const LogFileInterface& source, const std::string& destination,
    const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel)
{
    const std::int32_t count = source.getEntryCount();
    const std::int32_t first = source.getFirstEntryId();
    const std::int32_t last = source.getLastEntryId();
    if (count < 0 || (count > 0 && (first == -1 || last == -1))) {
        return nullptr;
    }
    return slice(source, first, last, destination, applicationName, applicationVersion, compressionLevel);
}

} // namespace CorvaneNerith::Logging::Algorithms
