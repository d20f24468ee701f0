// What every operation of an SqliteLogFile shares: its error texts and how it encodes what it stores.
#include "logging/SqliteLogFile.h"

#include "logging/SqliteLogFilePrivate.h"
#include "logging/SqliteLogFileTexts.h"

#include <utility>

namespace CorvaneNerith::Logging {

namespace {

bool compressesAt(std::int64_t level)
{
    return level != 0;
}

// Any level other than 0 means stored blobs; one that zlib does not know makes blobs without compression, which
// every reader of the file decodes all the same.
Compression::CompressionLevel zlibLevelOf(std::int64_t level)
{
    return level >= -1 && level <= 9 ? static_cast<Compression::CompressionLevel>(level)
                                     : Compression::CompressionLevel::NoCompression;
}

} // namespace

// Read, write and full-disk codes must match exactly, while the two kinds of damage are matched by
// primary code, so that their extended codes count as well.
void SqliteLogFile::SqliteLogFilePrivate::processErrorCode(int code)
{
    if (code == Texts::readError || code == Texts::writeError) {
        lastError = Texts::ioError;
    } else if (code == Texts::databaseFull) {
        lastError = Texts::filesystemFull;
    } else if (Texts::hasPrimaryCode(code, Texts::corruptDatabase)
        || Texts::hasPrimaryCode(code, Texts::notADatabase)) {
        lastError = Texts::damagedFile;
    } else {
        lastError = Texts::unknownError;
    }
}

// To be called right after the failing operation, before another one on the connection replaces
// its code.
void SqliteLogFile::SqliteLogFilePrivate::processLastErrorCode()
{
    processErrorCode(database.getLastErrorCode());
}

void SqliteLogFile::SqliteLogFilePrivate::processForeignKeyError(const std::string& text)
{
    if (database.getLastErrorCode() == Texts::foreignKeyViolation) {
        lastError = text;
    } else {
        processLastErrorCode();
    }
}

// For statements that return no rows: a row counts as failure just as an error does.
bool SqliteLogFile::SqliteLogFilePrivate::stepDone(Database::SqliteQuery& query)
{
    if (query.executeStep() == Database::SqliteQuery::StepResult::Done) {
        return true;
    }
    processLastErrorCode();
    return false;
}

// The three fields are set together, and the last two come from the full 64-bit level. A level of
// 256 narrows to 0 but still sets compressing, so storesPayloadsAs(0) is then false.
void SqliteLogFile::SqliteLogFilePrivate::setCompressionLevel(std::int64_t level)
{
    compressionLevel = static_cast<std::int8_t>(level);
    compressing = compressesAt(level);
    zlibLevel = zlibLevelOf(level);
}

// Levels match by their effect, not their number: 12 and 20 both compress without size reduction
// and so count as alike, while 0 matches only a file that stores raw payloads.
bool SqliteLogFile::SqliteLogFilePrivate::storesPayloadsAs(std::int8_t level) const
{
    return compressesAt(level) == compressing && (!compressing || zlibLevelOf(level) == zlibLevel);
}

// Points stored at data itself or at blob, which spares a copy of raw payloads; both must outlive
// its use. After false, stored still points at the unencoded data and must not be written.
bool SqliteLogFile::SqliteLogFilePrivate::encode(const Bytes& data, bool compressed, Bytes& blob, const Bytes*& stored)
{
    stored = &data;
    if (!compressed || data.empty()) {
        return true;
    }
    blob = Compression::compress(data, zlibLevel);
    if (blob.empty()) {
        lastError = Texts::notCompressible;
        return false;
    }
    stored = &blob;
    return true;
}

// The count lets a caller that compares it before and after a read notice damage, even where the
// read itself succeeds. The text keeps only the latest case.
void SqliteLogFile::SqliteLogFilePrivate::noteUndecodable(const std::string& what)
{
    ++undecodableCount;
    lastError = "The stored " + what + " could not be decoded: the log file is damaged.";
}

std::optional<std::vector<std::byte>> SqliteLogFile::encodePayload(
    std::vector<std::byte> payload, std::int8_t compressionLevel)
{
    return encodePayloadAtZlibLevel(std::move(payload), compressionLevel, compressionLevel);
}

std::optional<std::vector<std::byte>> SqliteLogFile::encodePayloadAtZlibLevel(
    std::vector<std::byte> payload, std::int8_t compressionLevel, int zlibLevel)
{
    // The file's level alone decides whether there is a blob: 0 with zlibLevel 9 returns the
    // payload raw, 6 with zlibLevel 0 still makes a blob.
    if (!compressesAt(compressionLevel) || payload.empty()) {
        return payload;
    }
    std::vector<std::byte> blob = Compression::compress(payload, zlibLevelOf(zlibLevel));
    // Data that is not empty never has an empty blob, so this means failure; without a file there
    // is no error text to set.
    if (blob.empty()) {
        return std::nullopt;
    }
    return blob;
}

SqliteLogFile::SqliteLogFile(std::unique_ptr<SqliteLogFilePrivate> opened)
    : d(std::move(opened))
{
}

std::int8_t SqliteLogFile::getCompressionLevel() const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->compressionLevel;
}

bool SqliteLogFile::isResourceCompressionSupported() const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->logVersion > 2;
}

bool SqliteLogFile::isBookmarkPayloadsSupported() const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->bookmarkPayloadsKept();
}

std::filesystem::path SqliteLogFile::getFilePath() const
{
    return d->filePath;
}

std::string SqliteLogFile::getLastError() const
{
    const SqliteLogFileLock lock(d->mutex);
    // The copy is made before the lock is released, so another thread cannot change the text
    // halfway through it.
    return d->lastError;
}

} // namespace CorvaneNerith::Logging
