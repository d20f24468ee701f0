#include "logging/LogAlgorithms_p.h"

#include "core/ChronoFunctions.h"
#include "core/FilesystemFunctions.h"
#include "database/DatabaseErrors.h"
#include "logging/LogFileFiller.h"
#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFileAccess.h"
#include "logging/SqliteLogFileTexts.h"

#include <algorithm>
#include <bitset>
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

// Where a copy failed and why: the source could not be read or the new file could not take what was read.
class Failure
{
public:
    explicit Failure(std::string* reason)
        : reason(reason)
    {
    }

    bool ofSource(const LogFileInterface& source) { return set(source.getLastError()); }
    bool ofTarget(const LogFileFiller& target) { return set(target.getLastError()); }
    bool set(const std::string& text)
    {
        if (reason) {
            *reason = text;
        }
        return false;
    }

private:
    std::string* reason;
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
bool keepPreviousApplication(const LogFileInterface& source, LogFileFiller& target, const std::string& key,
    const std::string& givenValue, Failure& failure)
{
    const std::string sourceValue = metadataText(source, key);
    const std::string oldKey = previousValueKey(key);
    if (sourceValue == givenValue || target.getFile().getMetadataValue(oldKey)) {
        return true;
    }
    return target.getFile().addMetadata(oldKey, sourceValue) || failure.ofTarget(target);
}

// Every other metadata entry, in the source's order. A key the new file holds already (its own, an "old" key just
// written, or a key the source holds twice) stays out, since stored metadata is never replaced.
bool copyMetadata(const LogFileInterface& source, LogFileFiller& target, Failure& failure)
{
    std::vector<LogMetadataEntry> present;
    std::vector<LogMetadataEntry> metadata;
    if (!target.getFile().tryGetAllMetadata(present)) {
        return failure.ofTarget(target);
    }
    if (!source.tryGetAllMetadata(metadata)) {
        return failure.ofSource(source);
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
        if (!target.getFile().addMetadata(entry)) {
            return failure.ofTarget(target);
        }
    }
    return true;
}

bool copyResources(const LogFileInterface& source, LogFileFiller& target, Failure& failure)
{
    std::vector<LogResourceEntry> resources;
    const auto* sqliteSource = dynamic_cast<const SqliteLogFile*>(&source);
    if (!(sqliteSource ? SqliteLogFileAccess::readResources(*sqliteSource, resources)
                       : source.tryGetAllResources(resources))) {
        return failure.ofSource(source);
    }
    std::set<std::string> names;
    for (const LogResourceEntry& resource : resources) {
        if (names.insert(resource.name).second && !target.getFile().addResource(resource)) {
            return failure.ofTarget(target);
        }
    }
    return true;
}

bool copyDataSources(const LogFileInterface& source, LogFileFiller& target, Failure& failure)
{
    std::vector<DataSource> sources;
    std::vector<DataSourceProperty> properties;
    if (!source.tryGetDataSources(sources) || !source.tryGetAllDataSourceProperties(properties)) {
        return failure.ofSource(source);
    }
    // Two sources of one id in memory had ids in the file that do not fit its 8 bits (a hostile file may declare a
    // million): the copy could not keep them apart.
    std::bitset<256> ids;
    for (const DataSource& dataSource : sources) {
        const auto bit = static_cast<std::uint8_t>(dataSource.dataSourceId);
        if (ids.test(bit)) {
            return failure.set(
                "The log file declares data sources with ids beyond the 256 (-128 to 127) that a log file can hold.");
        }
        ids.set(bit);
    }
    for (const DataSource& dataSource : sources) {
        if (!target.getFile().addDataSource(dataSource)) {
            return failure.ofTarget(target);
        }
    }
    for (const DataSourceProperty& property : properties) {
        if (!target.getFile().addDataSourceProperty(property)) {
            return failure.ofTarget(target);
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

    // Appends a batch read here to target.
    bool append(LogFileFiller& target, const std::vector<DataEntry>& batch) const
    {
        return asStored ? target.appendEncoded(batch, sqliteSource->getCompressionLevel()) : target.append(batch);
    }

    bool read(std::int32_t first, std::int32_t last, std::int32_t limit, std::vector<DataEntry>& batch) const
    {
        if (sqliteSource) {
            return SqliteLogFileAccess::readEntryBatch(*sqliteSource, first, last, limit, asStored, batch);
        }
        return source.tryReadEntries(first, last, {}, limit, batch);
    }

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
bool copyEntries(const LogFileInterface& source, LogFileFiller& target, std::int32_t first, std::int32_t last,
    std::vector<MovedBookmark>& bookmarks, Failure& failure)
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

    const EntryReader reader(source, target.getFile());
    std::vector<DataEntry> batch;
    std::int32_t copied = 0;
    std::optional<std::int32_t> firstCopied;
    std::int32_t limit = 1;
    for (std::int32_t next = first;;) {
        if (!reader.read(next, last, limit, batch)) {
            return failure.ofSource(source);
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
        if (!reader.append(target, batch)) {
            return failure.ofTarget(target);
        }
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

bool copyBookmarks(LogFileFiller& target, const std::vector<MovedBookmark>& bookmarks, Failure& failure)
{
    for (const MovedBookmark& moved : bookmarks) {
        if (!moved.newEntryId) {
            continue;
        }
        Bookmark bookmark = *moved.bookmark;
        bookmark.entryId = *moved.newEntryId;
        if (!target.getFile().addBookmark(bookmark)) {
            return failure.ofTarget(target);
        }
    }
    return true;
}

bool copyInto(const LogFileInterface& source, LogFileFiller& target, std::int32_t first, std::int32_t last,
    const std::string& applicationName, const std::string& applicationVersion, Failure& failure)
{
    if (!keepPreviousApplication(source, target, "applicationName", applicationName, failure)
        || !keepPreviousApplication(source, target, "applicationVersion", applicationVersion, failure)
        || !copyMetadata(source, target, failure) || !copyResources(source, target, failure)
        || !copyDataSources(source, target, failure)) {
        return false;
    }
    std::vector<Bookmark> sourceBookmarks;
    const auto* sqliteSource = dynamic_cast<const SqliteLogFile*>(&source);
    if (!(sqliteSource ? SqliteLogFileAccess::readBookmarks(*sqliteSource, sourceBookmarks)
                       : source.tryGetBookmarks(sourceBookmarks))) {
        return failure.ofSource(source);
    }
    std::vector<MovedBookmark> bookmarks;
    bookmarks.reserve(sourceBookmarks.size());
    for (const Bookmark& bookmark : sourceBookmarks) {
        bookmarks.push_back({&bookmark, std::nullopt});
    }
    return copyEntries(source, target, first, last, bookmarks, failure) && copyBookmarks(target, bookmarks, failure);
}

} // namespace

std::unique_ptr<LogFileInterface> slice(const LogFileInterface& source, std::int32_t firstEntryId,
    std::int32_t lastEntryId, std::string destination, const std::string& applicationName,
    const std::string& applicationVersion, std::int8_t compressionLevel, std::string* failureReason)
{
    Failure failure(failureReason);
    if (!destination.empty() && std::filesystem::exists(destination)) {
        failure.set("Something already exists at \"" + destination + "\".");
        return nullptr;
    }
    if (!sliceAllowed(source, firstEntryId, lastEntryId)) {
        failure.set(lastEntryId < firstEntryId ? "The last entry to copy comes before the first."
                                               : "The entries to copy are not in the log file.");
        return nullptr;
    }
    if (destination.empty()) {
        destination
            = Filesystem::makeUniqueFilePath(Filesystem::appendTextToFilename(source.getFilePath(), "_exported"))
                  .string();
    }

    // Filled under a hidden name beside the destination and moved there only when complete and on disk, so that the
    // destination holds the whole copy or nothing, whenever the program is stopped.
    std::optional<LogFileFiller> target;
    try {
        target.emplace(destination, metadataText(source, "currentTimeZone"), applicationName, applicationVersion,
            compressionLevel, Chrono::msSinceUnixEpoch());
    } catch (const Database::DatabaseAccessError& error) {
        failure.set(error.describe());
        return nullptr;
    } catch (const std::exception& error) {
        failure.set(error.what());
        return nullptr;
    }
    if (!copyInto(source, *target, firstEntryId, lastEntryId, applicationName, applicationVersion, failure)) {
        return nullptr;
    }
    std::unique_ptr<SqliteLogFile> placed = target->place();
    if (!placed) {
        failure.ofTarget(*target);
    }
    return placed;
}

std::unique_ptr<LogFileInterface> clone(const LogFileInterface& source, const std::string& destination,
    const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel,
    std::string* failureReason)
{
    const std::int32_t count = source.getEntryCount();
    const std::int32_t first = source.getFirstEntryId();
    const std::int32_t last = source.getLastEntryId();
    if (count < 0 || (count > 0 && (first == -1 || last == -1))) {
        Failure(failureReason).ofSource(source);
        return nullptr;
    }
    return slice(
        source, first, last, destination, applicationName, applicationVersion, compressionLevel, failureReason);
}

} // namespace CorvaneNerith::Logging::Algorithms
