#include "logging/SqliteLogFileAccess.h"

#include "database/Helpers.h"
#include "database/SqliteQuery.h"
#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFilePrivate.h"
#include "logging/SqliteLogFileTexts.h"

#include <utility>

namespace CorvaneNerith::Logging {

namespace {

// Runs read under the file's mutex; false also when a stored form did not decode meanwhile.
template <typename Private, typename Read> bool readDecodingAll(const Private& d, Read&& read)
{
    const std::size_t undecodableBefore = d.undecodableCount;
    return read() && d.undecodableCount == undecodableBefore;
}

} // namespace

bool SqliteLogFileAccess::storesPayloadsAlike(const SqliteLogFile& first, const SqliteLogFile& second)
{
    std::int8_t level = 0;
    {
        const SqliteLogFileLock lock(first.d->mutex);
        level = first.d->compressionLevel;
        // A stored level beyond 8 bits does not say how the file stores payloads.
        if (!first.d->storesPayloadsAs(level)) {
            return false;
        }
    }
    const SqliteLogFileLock lock(second.d->mutex);
    return second.d->storesPayloadsAs(level);
}

bool SqliteLogFileAccess::readEntryBatch(const SqliteLogFile& file, std::int32_t firstEntryId, std::int32_t lastEntryId,
    std::int32_t limit, bool asStored, std::vector<DataEntry>& entries)
{
    const SqliteLogFileLock lock(file.d->mutex);
    return readDecodingAll(
        *file.d, [&] { return file.d->entryBatch(firstEntryId, lastEntryId, limit, asStored, entries); });
}

bool SqliteLogFileAccess::readResources(const SqliteLogFile& file, std::vector<LogResourceEntry>& resources)
{
    const SqliteLogFileLock lock(file.d->mutex);
    return readDecodingAll(*file.d, [&] { return file.d->allResources(resources); });
}

bool SqliteLogFileAccess::readBookmarks(const SqliteLogFile& file, std::vector<Bookmark>& bookmarks)
{
    const SqliteLogFileLock lock(file.d->mutex);
    return readDecodingAll(*file.d, [&] { return file.d->bookmarks(bookmarks); });
}

bool SqliteLogFileAccess::readBookmarkTexts(const SqliteLogFile& file, std::optional<std::int32_t> entryId,
    const std::function<void(Bookmark&& bookmark)>& take)
{
    const SqliteLogFileLock lock(file.d->mutex);
    return file.d->forEachBookmark(entryId, false, take);
}

std::unique_ptr<SqliteLogFile> SqliteLogFileAccess::createForFilling(
    const std::filesystem::path& path, const std::vector<LogMetadataEntry>& metadata)
{
    auto d = std::make_unique<SqliteLogFile::SqliteLogFilePrivate>(
        path, &metadata, SqliteLogFile::SqliteLogFilePrivate::Journal::Bulk);
    // The level and version as the metadata just written states them.
    d->readEncoding();
    // SQLite sized the connection's page cache in pages of the size it had before the log tables set theirs, eight
    // times too large for them; set again, the size in kibibytes counts in the file's own pages.
    Database::SqliteQuery cacheSize(d->database, "PRAGMA cache_size;");
    if (cacheSize.executeStep() == Database::SqliteQuery::StepResult::Row) {
        if (const auto size = Database::getValueFromColumn<std::int64_t>(cacheSize, 0)) {
            d->database.executeSimpleQuery("PRAGMA cache_size = " + std::to_string(*size) + ";");
        }
    }
    return std::unique_ptr<SqliteLogFile>(new SqliteLogFile(std::move(d)));
}

bool SqliteLogFileAccess::storesPayloadsAs(const SqliteLogFile& file, std::int8_t compressionLevel)
{
    const SqliteLogFileLock lock(file.d->mutex);
    return file.d->storesPayloadsAs(compressionLevel);
}

bool SqliteLogFileAccess::appendEntries(SqliteLogFile& file, const std::vector<DataEntry>& entries, bool asStored)
{
    const SqliteLogFileLock lock(file.d->mutex);
    return file.d->becomeWritable() && file.d->insertEntries(entries, asStored);
}

void SqliteLogFileAccess::writeAhead(SqliteLogFile& file)
{
    const SqliteLogFileLock lock(file.d->mutex);
    file.d->useWriteAheadJournal();
}

Database::SqliteDatabase& SqliteLogFileAccess::databaseOf(SqliteLogFile& file)
{
    return file.d->database;
}

} // namespace CorvaneNerith::Logging
