// Reading an SqliteLogFile: the readers of the interface, each under the object's mutex, and the queries behind them.
#include "database/Helpers.h"
#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFilePrivate.h"

#include <algorithm>
#include <utility>

namespace CorvaneNerith::Logging {

using Database::getValueFromColumn;
using Database::SqliteQuery;
using StepResult = SqliteQuery::StepResult;
using BindMode = SqliteQuery::BindMode;
using Bytes = std::vector<std::byte>;

namespace {

// The joins that let a filter select by the type of an entry's data source.
const std::string countFilteredEntries
    = "SELECT COUNT(*) FROM data INNER JOIN dataSources ON data.dataSourceId = dataSources.dataSourceId ";
// Column order is fixed by entryFromRow, which reads id, timestamp, type, source and payload at
// positions 0 to 4. Names carry their table because dataSourceId exists on both sides of the join.
// The join is an inner one: an entry whose dataSourceId has no row in dataSources is neither
// counted nor listed here, while entry() and entryBatch() read the data table alone and do return
// it.
const std::string selectFilteredEntries
    = "SELECT data.entryId, data.timestamp, data.type, data.dataSourceId, data.payload FROM data INNER JOIN "
      "dataSources ON data.dataSourceId = dataSources.dataSourceId ";

const std::string thumbnailName = "thumbnail";

// A column that gives no value reads as defaultValue, so a row with gaps still yields a complete
// record. A caller that must tell a missing value from a zero or an empty text has to use
// propertyValueOf or getValueFromColumn instead.
template <typename T> T columnOr(const SqliteQuery& query, int column, T defaultValue = T {})
{
    std::optional<T> value = getValueFromColumn<T>(query, column);
    return value ? std::move(*value) : std::move(defaultValue);
}

// Keeps the type the value was stored with instead of asking for a particular one. Empty when the
// column holds no value; callers differ in what they make of that.
std::optional<PropertyValue> propertyValueOf(const SqliteQuery& query, int column)
{
    std::optional<Database::ColumnValue> value = query.getValueFromColumn(column);
    if (!value) {
        return std::nullopt;
    }
    return std::visit(Database::ReturnPropertyValueVisitor {}, *value);
}

// What names a stored thing in the text of a failed decoding, made only when one fails.
auto entryPayload(std::int32_t entryId)
{
    return [entryId] { return "payload of entry " + std::to_string(entryId); };
}

auto resourceNamed(const std::string& name)
{
    // Holds the name by reference, unlike entryPayload, which copies its id. The result may
    // therefore only be used while the string lives and before it is moved from.
    return [&name] { return "resource \"" + name + "\""; };
}

} // namespace

// Steps to the first row; false when there is none. A failing step also sets failed and the text.
bool SqliteLogFile::SqliteLogFilePrivate::firstRow(SqliteQuery& query, bool& failed)
{
    // The flag is only ever raised here, never cleared. Callers start it at false and may pass the
    // same one through several reads, as readEncoding does, then test it once. A false result with
    // the flag still down means the query simply had no row.
    const StepResult result = query.executeStep();
    if (result == StepResult::Error) {
        failed = true;
        processLastErrorCode();
    }
    return result == StepResult::Row;
}

// A count of rows; empty when it cannot be read.
std::optional<std::int64_t> SqliteLogFile::SqliteLogFilePrivate::readCount(SqliteQuery& query, bool& failed)
{
    // An empty result does not by itself mean an error: the flag stays down when the query gave no
    // row or the row no value. Callers test both.
    return firstRow(query, failed) ? getValueFromColumn<std::int64_t>(query, 0) : std::nullopt;
}

// The smallest or largest entry id; -1, with the text set, when there is none (also in an empty file).
std::int32_t SqliteLogFile::SqliteLogFilePrivate::entryIdBound(const char* sql, bool& failed)
{
    // MIN and MAX over an empty table still give one row, holding NULL. firstRow then succeeds and
    // it is the missing column value that leads to -1, with failed still false.
    SqliteQuery query(database, sql);
    const std::optional<std::int32_t> id
        = firstRow(query, failed) ? getValueFromColumn<std::int32_t>(query, 0) : std::nullopt;
    if (!id) {
        // A failing step has set the text in firstRow already; only the case without an id still
        // needs it set.
        if (!failed) {
            processLastErrorCode();
        }
        return -1;
    }
    return *id;
}

// An empty result covers a missing key, a key without a value and a failed read. Only failed
// singles out the last, which readEncoding relies on to refuse a file whose metadata is unreadable
// while taking an absent level or version as zero.
std::optional<PropertyValue> SqliteLogFile::SqliteLogFilePrivate::metadataValue(const std::string& key, bool& failed)
{
    SqliteQuery query(database, "SELECT value FROM metadata WHERE key = :key;");
    query.bindParameter(":key", key, BindMode::Reference);
    return firstRow(query, failed) ? propertyValueOf(query, 0) : std::nullopt;
}

// No such resource and a failed read both give an empty optional, the latter with the text set. A
// resource that is there but has an empty payload gives an optional holding an empty vector. Files
// with logVersion 2 or lower have their resources returned as stored, even when their entry
// payloads are compressed.
std::optional<Bytes> SqliteLogFile::SqliteLogFilePrivate::resource(const std::string& name)
{
    SqliteQuery query(database, "SELECT payload FROM resources WHERE name = :name;");
    query.bindParameter(":name", name, BindMode::Reference);
    const StepResult result = query.executeStep();
    if (result != StepResult::Row) {
        if (result == StepResult::Error) {
            processLastErrorCode();
        }
        return std::nullopt;
    }
    return decode(columnOr<Bytes>(query, 0), resourcesCompressed(), resourceNamed(name));
}

// Playback reads one entry per frame: the statement is prepared once and kept, and reset at once after its row, so
// that no read stays open and holds back the checkpoints of a recording.
std::optional<DataEntry> SqliteLogFile::SqliteLogFilePrivate::entry(std::int32_t entryId)
{
    if (!readOne) {
        readOne.emplace(database, "SELECT timestamp, type, dataSourceId, payload FROM data WHERE entryId = :entryId;");
    }
    readOne->bindParameter(":entryId", entryId);
    const StepResult result = readOne->executeStep();
    if (result != StepResult::Row) {
        if (result == StepResult::Error) {
            processLastErrorCode();
            // The statement outlives this call, so a failed step must not leave it in progress for
            // the next id to be bound to.
            readOne->resetQuery();
        }
        return std::nullopt;
    }
    // The id is not selected, since the caller gave it; the columns therefore start at the
    // timestamp, one position earlier than in entryFromRow.
    DataEntry read;
    read.entryId = entryId;
    read.timestamp = columnOr<std::int64_t>(*readOne, 0);
    read.type = columnOr<std::int32_t>(*readOne, 1);
    read.dataSourceId = static_cast<std::int8_t>(columnOr<std::int32_t>(*readOne, 2));
    // The bytes are taken out before the reset, after which the row's columns can no longer be
    // read. Decoding waits until after it, so that a slow decompression does not keep the read
    // open.
    Bytes stored = columnOr<Bytes>(*readOne, 3);
    readOne->resetQuery();
    read.payload = decode(std::move(stored), compressing, entryPayload(entryId));
    return read;
}

bool SqliteLogFile::SqliteLogFilePrivate::dataSources(std::vector<DataSource>& sources)
{
    // The list readers empty the caller's vector first. After a false result it holds the rows
    // read before the failure and nothing from an earlier call.
    sources.clear();
    SqliteQuery query(database, "SELECT dataSourceId, dataSourceType, dataSourceName FROM dataSources;");
    return forEachRow(query, [&](const SqliteQuery& row) {
        sources.push_back({static_cast<std::int8_t>(columnOr<std::int32_t>(row, 0)),
            static_cast<CN_LogDataSourceType>(columnOr<std::int32_t>(row, 1)), columnOr<std::string>(row, 2)});
    });
}

bool SqliteLogFile::SqliteLogFilePrivate::allDataSourceProperties(std::vector<DataSourceProperty>& properties)
{
    properties.clear();
    bool failed = false;
    std::optional<std::int64_t> count;
    {
        SqliteQuery query(database, "SELECT COUNT(*) FROM dataSourceProperties;");
        count = readCount(query, failed);
    }
    if (!count || *count <= 0) {
        // Reached for an empty table as well as for a failed count: the first is a success with an
        // empty list, the second a failure.
        return !failed;
    }
    properties.reserve(static_cast<std::size_t>(*count));
    SqliteQuery query(database, "SELECT dataSourceId, key, value FROM dataSourceProperties;");
    return forEachRow(query, [&](const SqliteQuery& row) {
        // A property without a value is kept, with a default PropertyValue in its place.
        // allMetadata leaves such rows out instead.
        std::optional<PropertyValue> value = propertyValueOf(row, 2);
        properties.push_back({static_cast<std::int8_t>(columnOr<std::int32_t>(row, 0)), columnOr<std::string>(row, 1),
            value ? std::move(*value) : PropertyValue {}});
    });
}

bool SqliteLogFile::SqliteLogFilePrivate::entryIndex(
    const EntryIndexFilter& givenFilter, std::vector<std::int32_t>& entryIds)
{
    entryIds.clear();
    // One filter without duplicates serves for the selection text and for both bindings, so that
    // the parameters bound are those the text was made from.
    const EntryIndexFilter filter = givenFilter.withoutDuplicates();
    const std::string selection = filter.toEntryIdSelection();
    bool failed = false;
    std::optional<std::int64_t> count;
    {
        SqliteQuery query(database, "SELECT COUNT(*) " + selection + ";");
        filter.bindParameters(query);
        count = readCount(query, failed);
    }
    if (!count || *count <= 0) {
        return !failed;
    }
    // The count only sizes the vector. Should another connection add entries before the second
    // query runs, push_back still takes them all.
    entryIds.reserve(static_cast<std::size_t>(*count));
    // Sorted here: ordered by SQLite, the ids would come through a sort of its own or along the entries themselves,
    // payloads and all, where the index of entries by source holds them in order for each source.
    SqliteQuery query(database, "SELECT entryId " + selection + ";");
    filter.bindParameters(query);
    const bool whole
        = forEachRow(query, [&](const SqliteQuery& row) { entryIds.push_back(columnOr<std::int32_t>(row, 0)); });
    // A linear check spares the sort when the ids came in order already, as from a single source.
    // With ids 1, 4, 7 of one source followed by 2, 3 of another, the check stops at 2 and the
    // sort gives 1, 2, 3, 4, 7. It also runs after a failed read, so a partial index is ascending
    // too.
    if (!std::is_sorted(entryIds.begin(), entryIds.end())) {
        std::sort(entryIds.begin(), entryIds.end());
    }
    return whole;
}

bool SqliteLogFile::SqliteLogFilePrivate::entries(std::int32_t first, std::int32_t last,
    const EntryIndexFilter& givenFilter, std::int32_t limit, std::vector<DataEntry>& result)
{
    result.clear();
    const EntryIndexFilter filter = givenFilter.withoutDuplicates();
    bool failed = false;
    // Noted before the bounds are replaced, because -1 changes its meaning below: from the caller
    // it asks for an open end, from entryIdBound it says that no id was found. In a file with ids
    // 5 to 20, a range of -1 to 10 becomes 5 to 10.
    const bool openRange = first == -1 || last == -1;
    if (first == -1) {
        first = entryIdBound("SELECT MIN(entryId) FROM data;", failed);
    }
    if (last == -1) {
        last = entryIdBound("SELECT MAX(entryId) FROM data;", failed);
    }
    // An empty file ends here as a success with no entries, although entryIdBound has set the
    // text; a bound that could not be read ends here as a failure.
    if (openRange && (first == -1 || last == -1)) {
        return !failed;
    }

    const std::string where = filter.toWhereClause();
    // The range joins whatever the filter selects: without a filter it opens the WHERE clause
    // itself, otherwise it is added with AND. BETWEEN includes both ends, and a first id above the
    // last matches nothing, which is a success with an empty result.
    const std::string range = (where.empty() ? std::string("WHERE") : where + " AND")
        + " (data.entryId BETWEEN :minimumEntryId AND :maximumEntryId)";
    const std::string limitClause = limit != -1 ? "LIMIT :limit" : "";
    const auto bind = [&](SqliteQuery& query) {
        query.bindParameter(":minimumEntryId", first);
        query.bindParameter(":maximumEntryId", last);
        query.bindParameter(":limit", limit);
        filter.bindParameters(query);
    };

    std::optional<std::int64_t> count;
    {
        // LIMIT applies to the single row that COUNT gives, not to the entries counted. With 1000
        // matches and a limit of 10 the count is still 1000. With a limit of 0 there is no row at
        // all, so the count is empty and the call succeeds without entries.
        SqliteQuery query(database, countFilteredEntries + range + " " + limitClause + ";");
        bind(query);
        count = readCount(query, failed);
    }
    if (!count || *count <= 0) {
        return !failed;
    }
    // The smaller of count and limit is what the query can return: 10 for 1000 matches and a limit
    // of 10. A negative limit is no limit to SQLite, so the whole count is reserved then.
    result.reserve(static_cast<std::size_t>(limit >= 0 ? std::min<std::int64_t>(*count, limit) : *count));
    // The order is part of what the limit means: it keeps the lowest ids of the range, not just
    // some of them.
    SqliteQuery query(database, selectFilteredEntries + range + " ORDER BY entryId " + limitClause + ";");
    bind(query);
    return forEachRow(query, [&](const SqliteQuery& row) { result.push_back(entryFromRow(row, compressing)); });
}

bool SqliteLogFile::SqliteLogFilePrivate::allMetadata(std::vector<LogMetadataEntry>& metadata)
{
    metadata.clear();
    SqliteQuery query(database, "SELECT key, value FROM metadata;");
    return forEachRow(query, [&](const SqliteQuery& row) {
        // A key without a value is left out, so each entry listed has one.
        if (std::optional<PropertyValue> value = propertyValueOf(row, 1)) {
            metadata.push_back({columnOr<std::string>(row, 0), std::move(*value)});
        }
    });
}

bool SqliteLogFile::SqliteLogFilePrivate::allResources(std::vector<LogResourceEntry>& resources)
{
    resources.clear();
    SqliteQuery query(database, "SELECT name, payload FROM resources;");
    return forEachRow(query, [&](const SqliteQuery& row) {
        std::string name = columnOr<std::string>(row, 0);
        // The name is moved into the result only after decoding, as the description of a failed
        // decoding still refers to it.
        Bytes data = decode(columnOr<Bytes>(row, 1), resourcesCompressed(), resourceNamed(name));
        resources.push_back({std::move(name), std::move(data)});
    });
}

bool SqliteLogFile::SqliteLogFilePrivate::bookmarks(std::vector<Bookmark>& result)
{
    result.clear();
    return forEachBookmark(std::nullopt, true, [&](Bookmark&& bookmark) { result.push_back(std::move(bookmark)); });
}

// The bookmarks of one entry come through the entry id's index in the order of the table, as a whole read lists them.
bool SqliteLogFile::SqliteLogFilePrivate::forEachBookmark(
    std::optional<std::int32_t> entryId, bool withPayloads, const std::function<void(Bookmark&& bookmark)>& take)
{
    // This one flag decides both whether the payload column is named in the statement and whether
    // column 3 is read below. A file with logVersion 3 or lower is never asked for that column,
    // and its bookmarks come with empty payloads.
    const bool payloads = withPayloads && bookmarkPayloadsKept();
    std::string sql = payloads ? "SELECT entryId, title, comments, payload FROM bookmarks"
                               : "SELECT entryId, title, comments FROM bookmarks";
    sql += entryId ? " WHERE entryId = :entryId;" : ";";
    SqliteQuery query(database, sql);
    if (entryId) {
        query.bindParameter(":entryId", *entryId);
    }
    return forEachRow(query, [&](const SqliteQuery& row) {
        Bookmark bookmark;
        bookmark.entryId = columnOr<std::int32_t>(row, 0);
        bookmark.title = columnOr<std::string>(row, 1);
        bookmark.comment = columnOr<std::string>(row, 2);
        if (payloads) {
            // The entry id is already filled in at this point, which the description of a failed
            // decoding needs.
            bookmark.payload = decode(columnOr<Bytes>(row, 3), bookmarkPayloadsCompressed(),
                [&] { return "payload of the bookmark on entry " + std::to_string(bookmark.entryId); });
        }
        // Called while the statement is still stepping and the mutex is held. Bookmarks handed
        // over before a later step fails are not taken back, so the receiver must discard them
        // itself if it wants all or nothing.
        take(std::move(bookmark));
    });
}

bool SqliteLogFile::SqliteLogFilePrivate::entryBatch(
    std::int32_t first, std::int32_t last, std::int32_t limit, bool asStored, std::vector<DataEntry>& result)
{
    result.clear();
    // The limit counts rows, not ids, so gaps do not shorten a batch. A range is read on by
    // starting again after the last id received: with ids 3, 5 and 9, a range of 1 to 10 and a
    // limit of 2, the first call gives 3 and 5, and one starting at 6 gives 9.
    SqliteQuery query(database,
        "SELECT entryId, timestamp, type, dataSourceId, payload FROM data WHERE entryId BETWEEN :first AND :last "
        "ORDER BY entryId LIMIT :limit;");
    query.bindParameter(":first", first);
    query.bindParameter(":last", last);
    query.bindParameter(":limit", limit);
    // For a reader that wants the stored form, decode is told that nothing is compressed and
    // returns the bytes unchanged; none can then count as undecodable.
    return forEachRow(
        query, [&](const SqliteQuery& row) { result.push_back(entryFromRow(row, compressing && !asStored)); });
}

// Expects the five columns in the order that selectFilteredEntries and entryBatch select them; a
// change to one has to be made in all three.
DataEntry SqliteLogFile::SqliteLogFilePrivate::entryFromRow(const SqliteQuery& row, bool compressed)
{
    DataEntry read;
    read.entryId = columnOr<std::int32_t>(row, 0);
    read.timestamp = columnOr<std::int64_t>(row, 1);
    read.type = columnOr<std::int32_t>(row, 2);
    read.dataSourceId = static_cast<std::int8_t>(columnOr<std::int32_t>(row, 3));
    // Needs the id read above, which names the entry if its payload does not decode.
    read.payload = decode(columnOr<Bytes>(row, 4), compressed, entryPayload(read.entryId));
    return read;
}

// The readers that return a plain list drop the success flag of their try counterparts: a failed
// read looks like an empty or shorter list. Code that must know the difference calls the try form,
// which also takes the lock.
std::vector<DataSource> SqliteLogFile::getDataSources() const
{
    std::vector<DataSource> sources;
    tryGetDataSources(sources);
    return sources;
}

bool SqliteLogFile::tryGetDataSources(std::vector<DataSource>& dataSources) const
{
    // Const applies to the object, not to the state behind d: a reader may still set the text,
    // count an undecodable payload or prepare the kept statement. That is why readers need the
    // mutex too. A moved-from object has no such state and must not be read.
    const SqliteLogFileLock lock(d->mutex);
    return d->dataSources(dataSources);
}

std::optional<PropertyValue> SqliteLogFile::getDataSourceProperty(std::int32_t dataSourceId, std::string key) const
{
    const SqliteLogFileLock lock(d->mutex);
    SqliteQuery query(d->database, "SELECT value FROM dataSourceProperties WHERE dataSourceId = :id AND key = :key;");
    query.bindParameter(":id", dataSourceId);
    query.bindParameter(":key", key, BindMode::Reference);
    // The flag is dropped, so an absent property, one without a value and a failed read look alike
    // to the caller; only the failure sets the text.
    bool failed = false;
    return d->firstRow(query, failed) ? propertyValueOf(query, 0) : std::nullopt;
}

std::vector<DataSourceProperty> SqliteLogFile::getAllDataSourceProperties() const
{
    std::vector<DataSourceProperty> properties;
    tryGetAllDataSourceProperties(properties);
    return properties;
}

bool SqliteLogFile::tryGetAllDataSourceProperties(std::vector<DataSourceProperty>& properties) const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->allDataSourceProperties(properties);
}

std::vector<std::int32_t> SqliteLogFile::getEntryIndex(const EntryIndexFilter& filter) const
{
    std::vector<std::int32_t> entryIds;
    tryGetEntryIndex(filter, entryIds);
    return entryIds;
}

bool SqliteLogFile::tryGetEntryIndex(const EntryIndexFilter& filter, std::vector<std::int32_t>& entryIds) const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->entryIndex(filter, entryIds);
}

std::int32_t SqliteLogFile::getFirstEntryId() const
{
    const SqliteLogFileLock lock(d->mutex);
    bool failed = false;
    // The caller gets -1 for an empty file and for a failed read alike.
    return d->entryIdBound("SELECT MIN(entryId) FROM data;", failed);
}

std::int32_t SqliteLogFile::getLastEntryId() const
{
    const SqliteLogFileLock lock(d->mutex);
    bool failed = false;
    return d->entryIdBound("SELECT MAX(entryId) FROM data;", failed);
}

std::int32_t SqliteLogFile::getEntryCount() const
{
    const SqliteLogFileLock lock(d->mutex);
    SqliteQuery query(d->database, "SELECT COUNT(*) FROM data;");
    bool failed = false;
    std::optional<std::int64_t> count = d->readCount(query, failed);
    // A file without entries has a count of 0, so -1 here stands for a count that could not be
    // read, unlike the -1 of the id bounds.
    if (!count) {
        if (!failed) {
            d->processLastErrorCode();
        }
        return -1;
    }
    return static_cast<std::int32_t>(*count);
}

std::optional<DataEntry> SqliteLogFile::readEntry(std::int32_t entryId) const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->entry(entryId);
}

std::optional<PropertyValue> SqliteLogFile::getMetadataValue(const std::string& key) const
{
    const SqliteLogFileLock lock(d->mutex);
    bool failed = false;
    return d->metadataValue(key, failed);
}

std::vector<LogMetadataEntry> SqliteLogFile::getAllMetadata() const
{
    std::vector<LogMetadataEntry> metadata;
    tryGetAllMetadata(metadata);
    return metadata;
}

bool SqliteLogFile::tryGetAllMetadata(std::vector<LogMetadataEntry>& metadata) const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->allMetadata(metadata);
}

std::optional<std::vector<std::byte>> SqliteLogFile::getResource(const std::string& name) const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->resource(name);
}

std::vector<LogResourceEntry> SqliteLogFile::getAllResources() const
{
    std::vector<LogResourceEntry> resources;
    tryGetAllResources(resources);
    return resources;
}

bool SqliteLogFile::tryGetAllResources(std::vector<LogResourceEntry>& resources) const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->allResources(resources);
}

std::optional<std::vector<std::byte>> SqliteLogFile::getThumbnail() const
{
    // Takes no lock of its own, as getResource does, and shares its results: empty when there is
    // no thumbnail or the read fails.
    return getResource(thumbnailName);
}

std::vector<Bookmark> SqliteLogFile::getBookmarks() const
{
    std::vector<Bookmark> bookmarks;
    tryGetBookmarks(bookmarks);
    return bookmarks;
}

bool SqliteLogFile::tryGetBookmarks(std::vector<Bookmark>& bookmarks) const
{
    const SqliteLogFileLock lock(d->mutex);
    return d->bookmarks(bookmarks);
}

std::vector<DataEntry> SqliteLogFile::readEntries(
    std::int32_t firstEntryId, std::int32_t lastEntryId, const EntryIndexFilter& filter, std::int32_t limit) const
{
    std::vector<DataEntry> entries;
    tryReadEntries(firstEntryId, lastEntryId, filter, limit, entries);
    return entries;
}

bool SqliteLogFile::tryReadEntries(std::int32_t firstEntryId, std::int32_t lastEntryId, const EntryIndexFilter& filter,
    std::int32_t limit, std::vector<DataEntry>& entries) const
{
    // Held across the lookup of open bounds, the count and the query itself, so that no other
    // thread changes the entries through this object in between.
    const SqliteLogFileLock lock(d->mutex);
    return d->entries(firstEntryId, lastEntryId, filter, limit, entries);
}

} // namespace CorvaneNerith::Logging
