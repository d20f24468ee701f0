// Writing an SqliteLogFile: the writers of the interface, each under the object's mutex, and the statements behind
// them.
#include "database/Helpers.h"
#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFilePrivate.h"
#include "logging/SqliteLogFileTexts.h"

#include <limits>

namespace CorvaneNerith::Logging {

using Database::getValueFromColumn;
using Database::SqliteQuery;
using StepResult = SqliteQuery::StepResult;
using BindMode = SqliteQuery::BindMode;
using Bytes = std::vector<std::byte>;

namespace {

// 127, held as 64 bits so that it compares with SQLite's row ids without narrowing them first.
constexpr std::int64_t largestDataSourceId = std::numeric_limits<std::int8_t>::max();

// Has to stay equal to the 'thumbnail' literals in setThumbnail's SQL, or the count and the update
// would miss the row inserted under this name.
const std::string thumbnailName = "thumbnail";

} // namespace

// Takes no lock and does not look for an existing key: addMetadata does both before calling. The
// visitor binds whichever alternative the variant holds.
bool SqliteLogFile::SqliteLogFilePrivate::insertMetadata(const std::string& key, const PropertyValue& value)
{
    SqliteQuery query(database, "INSERT INTO metadata (key, value) VALUES (:key, :value);");
    query.bindParameter(":key", key, BindMode::Reference);
    const std::string valueParameter = ":value";
    std::visit(Database::BindParameterVisitor {query, valueParameter}, value);
    return stepDone(query);
}

// Answers true for a failed step as well as for a found row, so callers that stop on true never
// write after a lookup that failed. Only the failure goes through processLastErrorCode.
bool SqliteLogFile::SqliteLogFilePrivate::anyRow(SqliteQuery& query)
{
    const StepResult result = query.executeStep();
    if (result == StepResult::Error) {
        processLastErrorCode();
    }
    return result != StepResult::Done;
}

// The statement is prepared once and kept, since appending is what a recording does for every ping.
bool SqliteLogFile::SqliteLogFilePrivate::insertEntry(const DataEntry& entry, bool asStored)
{
    if (!insert) {
        insert.emplace(database,
            "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES "
            "(:timestamp, :type, :dataSourceId, :length, :payload);");
    }
    // The statement is bound to the bytes behind stored by reference, so blob has to live until
    // the step is done.
    Bytes blob;
    const Bytes* stored = nullptr;
    // With asStored the payload goes in untouched even when the file compresses. A failed encoding
    // returns before anything is bound, leaving the kept statement ready for the next entry.
    if (!encode(entry.payload, compressing && !asStored, blob, stored)) {
        return false;
    }
    insert->bindParameter(":timestamp", entry.timestamp);
    insert->bindParameter(":type", entry.type);
    insert->bindParameter(":dataSourceId", static_cast<std::int32_t>(entry.dataSourceId));
    // The size of the bytes as stored, which for a compressed payload is not the size of
    // entry.payload.
    insert->bindParameter(":length", static_cast<std::int64_t>(stored->size()));
    insert->bindParameter(":payload", *stored, BindMode::Reference);
    const bool inserted = insert->executeStep() == StepResult::Done;
    // The error is processed before the statement is reset, while the failed step is still the
    // latest thing that happened on the connection.
    if (!inserted) {
        processForeignKeyError(Texts::entryWithoutSource);
    }
    // Every parameter is bound again before the next step: the payload's bytes end here.
    insert->resetQuery();
    return inserted;
}

// Stops at the first failure and undoes nothing itself: if the second of three entries fails, the
// first is already inserted and the third is never tried. All-or-nothing needs a transaction
// around the call.
bool SqliteLogFile::SqliteLogFilePrivate::insertEntries(const std::vector<DataEntry>& entries, bool asStored)
{
    for (const DataEntry& entry : entries) {
        if (!insertEntry(entry, asStored)) {
            return false;
        }
    }
    return true;
}

// Serves both the insert and the update, which therefore use the same parameter names. The caller
// owns blob because the payload is bound by reference and the query is stepped only after this
// returns.
bool SqliteLogFile::SqliteLogFilePrivate::bindBookmark(SqliteQuery& query, const Bookmark& bookmark, Bytes& blob)
{
    query.bindParameter(":entryId", bookmark.entryId);
    query.bindParameter(":title", bookmark.title, BindMode::Reference);
    query.bindParameter(":comments", bookmark.comment, BindMode::Reference);
    // The callers choose their SQL by the same condition, so :payload is bound exactly when the
    // statement contains it. Otherwise the bookmark's payload is not stored.
    if (bookmarkPayloadsKept()) {
        const Bytes* stored = nullptr;
        if (!encode(bookmark.payload, bookmarkPayloadsCompressed(), blob, stored)) {
            return false;
        }
        query.bindParameter(":payload", *stored, BindMode::Reference);
    }
    return true;
}

// Lets SQLite choose the id and writes it back into source, which stays unchanged on failure. A
// const source selects the other overload, which stores the id it is given.
bool SqliteLogFile::addDataSource(DataSource& source)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    {
        // SQLite numbers a new row one above the largest id present.
        SqliteQuery largest(d->database, "SELECT MAX(dataSourceId) FROM dataSources;");
        bool failed = false;
        // MAX over an empty table still yields one row, holding NULL, so an empty table is not a
        // failure; failed is what tells a read error apart.
        const std::optional<std::int64_t> largestId
            = d->firstRow(largest, failed) ? getValueFromColumn<std::int64_t>(largest, 0) : std::nullopt;
        if (failed) {
            return false;
        }
        // With 126 as the largest id the new row gets 127 and still fits. With 127 it would get
        // 128, which the cast to 8 bits below would turn into -128, so the insert is refused
        // beforehand.
        if (largestId && *largestId >= largestDataSourceId) {
            d->lastError = Texts::noDataSourceIdLeft;
            return false;
        }
    }
    SqliteQuery query(d->database,
        "INSERT INTO dataSources (dataSourceType, dataSourceName) VALUES (:dataSourceType, :dataSourceName);");
    query.bindParameter(":dataSourceType", static_cast<std::int32_t>(source.type));
    query.bindParameter(":dataSourceName", source.name, BindMode::Reference);
    if (!d->stepDone(query)) {
        return false;
    }
    // The row id belongs to the connection's latest insert; the mutex, still held here, keeps
    // another writer of this object from inserting in between.
    source.dataSourceId = static_cast<std::int8_t>(d->database.getLastInsertedRowId());
    return true;
}

// Stores the source under the id it already carries, so neither the search for the largest id nor
// the write-back is needed.
bool SqliteLogFile::addDataSource(const DataSource& source)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    SqliteQuery query(d->database,
        "INSERT INTO dataSources (dataSourceId, dataSourceType, dataSourceName) VALUES "
        "(:dataSourceId, :dataSourceType, :dataSourceName);");
    query.bindParameter(":dataSourceId", static_cast<std::int32_t>(source.dataSourceId));
    query.bindParameter(":dataSourceType", static_cast<std::int32_t>(source.type));
    query.bindParameter(":dataSourceName", source.name, BindMode::Reference);
    return d->stepDone(query);
}

bool SqliteLogFile::addDataSourceProperty(const DataSourceProperty& property)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    SqliteQuery query(d->database,
        "INSERT INTO dataSourceProperties (dataSourceId, key, value) VALUES (:dataSourceId, :key, :value);");
    query.bindParameter(":dataSourceId", static_cast<std::int32_t>(property.dataSourceId));
    query.bindParameter(":key", property.key, BindMode::Reference);
    const std::string valueParameter = ":value";
    std::visit(Database::BindParameterVisitor {query, valueParameter}, property.value);
    // Stepped directly instead of through stepDone, so that a missing data source can be reported
    // with its own text.
    if (query.executeStep() == StepResult::Done) {
        return true;
    }
    d->processForeignKeyError(Texts::propertyWithoutSource);
    return false;
}

bool SqliteLogFile::logData(const DataEntry& entry)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    return d->insertEntry(entry, false);
}

bool SqliteLogFile::logEncodedData(const DataEntry& entry, std::int8_t compressionLevel)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    // Bytes encoded for another level would sit among payloads stored in a different form, so they
    // are refused before anything is inserted. Past this check the entry is inserted without
    // encoding it again.
    if (!d->storesPayloadsAs(compressionLevel)) {
        d->lastError = Texts::encodedForAnotherLevel;
        return false;
    }
    return d->insertEntry(entry, true);
}

// Never replaces a value: an existing key, or a failed lookup, returns false. Lookup and insert
// run under one lock, so no other writer of this object can add the key between them.
bool SqliteLogFile::addMetadata(const std::string& key, PropertyValue value)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    SqliteQuery existing(d->database, "SELECT * FROM metadata WHERE key = :key;");
    existing.bindParameter(":key", key, BindMode::Reference);
    if (d->anyRow(existing)) {
        return false;
    }
    return d->insertMetadata(key, value);
}

// Refuses a name that is already present, which is why setThumbnail replaces an image with its own
// UPDATE instead of calling this again.
bool SqliteLogFile::addResource(const std::string& name, const std::vector<std::byte>& data)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    SqliteQuery existing(d->database, "SELECT * FROM resources WHERE name = :name;");
    existing.bindParameter(":name", name, BindMode::Reference);
    if (d->anyRow(existing)) {
        return false;
    }
    Bytes blob;
    const Bytes* stored = nullptr;
    if (!d->encode(data, d->resourcesCompressed(), blob, stored)) {
        return false;
    }
    SqliteQuery query(d->database, "INSERT INTO resources (name, payload) VALUES (:name, :payload);");
    query.bindParameter(":name", name, BindMode::Reference);
    query.bindParameter(":payload", *stored, BindMode::Reference);
    return d->stepDone(query);
}

bool SqliteLogFile::setThumbnail(const std::vector<std::byte>& image)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    std::optional<std::int64_t> count;
    {
        SqliteQuery query(d->database, "SELECT COUNT(*) FROM resources WHERE name = 'thumbnail';");
        bool failed = false;
        count = d->readCount(query, failed);
        // The connection's error is processed here only when readCount gave no count without
        // reporting a failure itself.
        if (!count) {
            if (!failed) {
                d->processLastErrorCode();
            }
            return false;
        }
    }
    // addResource locks the same mutex again while this method holds it, so the mutex has to allow
    // repeated locking by one thread. The raw image is passed on because addResource does its own
    // encoding.
    if (*count == 0) {
        return addResource(thumbnailName, image);
    }
    Bytes blob;
    const Bytes* stored = nullptr;
    if (!d->encode(image, d->resourcesCompressed(), blob, stored)) {
        return false;
    }
    SqliteQuery query(d->database, "UPDATE resources SET payload = :payload WHERE name = 'thumbnail';");
    query.bindParameter(":payload", *stored, BindMode::Reference);
    return d->stepDone(query);
}

bool SqliteLogFile::addBookmark(const Bookmark& bookmark)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    SqliteQuery query(d->database,
        d->bookmarkPayloadsKept()
            ? "INSERT INTO bookmarks (entryId, title, comments, payload) VALUES (:entryId, :title, :comments, "
              ":payload);"
            : "INSERT INTO bookmarks (entryId, title, comments) VALUES (:entryId, :title, :comments);");
    Bytes blob;
    // The && keeps a bookmark whose payload could not be encoded from being stepped; blob is
    // declared outside the call so that it outlasts the step.
    return d->bindBookmark(query, bookmark, blob) && d->stepDone(query);
}

// Finds the row by entryId and overwrites the rest. An UPDATE that matches no row still completes
// in SQLite, so true does not prove that the bookmark existed.
bool SqliteLogFile::updateBookmark(const Bookmark& bookmark)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    SqliteQuery query(d->database,
        d->bookmarkPayloadsKept()
            ? "UPDATE bookmarks SET title = :title, comments = :comments, payload = :payload WHERE entryId = :entryId;"
            : "UPDATE bookmarks SET title = :title, comments = :comments WHERE entryId = :entryId;");
    Bytes blob;
    return d->bindBookmark(query, bookmark, blob) && d->stepDone(query);
}

// Only entryId counts; title, comment and payload are not compared. As with an update, deleting
// nothing still completes normally.
bool SqliteLogFile::removeBookmark(const Bookmark& bookmark)
{
    const SqliteLogFileLock lock(d->mutex);
    if (!d->becomeWritable()) {
        return false;
    }
    SqliteQuery query(d->database, "DELETE FROM bookmarks WHERE entryId = :entryId;");
    query.bindParameter(":entryId", bookmark.entryId);
    return d->stepDone(query);
}

} // namespace CorvaneNerith::Logging
