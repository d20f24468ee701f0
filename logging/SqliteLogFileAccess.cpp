#include "logging/SqliteLogFileAccess.h"

#include "logging/DatabaseFiles.h"
#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFilePrivate.h"
#include "logging/SqliteLogFileTexts.h"

#include <fcntl.h>
#include <unistd.h>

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

bool SqliteLogFileAccess::logEntries(SqliteLogFile& file, const std::vector<DataEntry>& entries, bool asStored)
{
    const SqliteLogFileLock lock(file.d->mutex);
    return file.d->becomeWritable() && file.d->insertEntries(entries, asStored);
}

SqliteLogFileAccess::BulkAppend::~BulkAppend()
{
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

bool SqliteLogFileAccess::beginBulkAppend(SqliteLogFile& file, BulkAppend& bulk)
{
    const SqliteLogFileLock lock(file.d->mutex);
    SqliteLogFile::SqliteLogFilePrivate& d = *file.d;
    if (!d.becomeWritable()) {
        return false;
    }
    if (!d.database.executeSimpleQuery("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF;")) {
        d.processLastErrorCode();
        return false;
    }
    bulk.descriptor = ::open(d.filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (bulk.descriptor < 0) {
        d.lastError = Texts::ioError;
        return false;
    }
    return true;
}

void SqliteLogFileAccess::startWriteback(const BulkAppend& bulk)
{
    ::sync_file_range(bulk.descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

std::unique_ptr<SqliteLogFile> SqliteLogFileAccess::placeFilledFile(
    std::unique_ptr<SqliteLogFile> file, const BulkAppend& bulk, const std::filesystem::path& destination)
{
    const std::filesystem::path filled = file->getFilePath();
    // Closed first: the file is then exactly what is on disk, with no journal beside it.
    file.reset();
    try {
        if (::fsync(bulk.descriptor) != 0) {
            DatabaseFiles::removeDatabaseFiles(filled);
            return nullptr;
        }
        DatabaseFiles::moveIntoPlace(filled, destination);
    } catch (...) {
        DatabaseFiles::removeDatabaseFiles(filled);
        return nullptr;
    }
    try {
        auto placed = std::make_unique<SqliteLogFile>(destination);
        const SqliteLogFileLock lock(placed->d->mutex);
        placed->d->useWriteAheadJournal();
        return placed;
    } catch (...) {
        // Renamed there without replacing anything, so it is the copy's own to remove.
        DatabaseFiles::removeDatabaseFiles(destination);
        return nullptr;
    }
}

} // namespace CorvaneNerith::Logging
