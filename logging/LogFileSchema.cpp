#include "logging/LogFileSchema.h"

#include "database/Helpers.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"
#include "database/Transaction.h"
#include "logging/LogRecords.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace CorvaneNerith::Logging::LogFileSchema {

using Database::getValueFromColumn;
using Database::SqliteQuery;
using StepResult = SqliteQuery::StepResult;
using BindMode = SqliteQuery::BindMode;

namespace {

// Shared by statements() and rebuildBookmarksTable, so a rebuilt table carries the very text that
// isDeclaredAsMade looks for. Even a changed space here would make tables of existing files
// compare as different.
const std::string bookmarksTableStatement = "CREATE TABLE bookmarks(entryId INT NOT NULL REFERENCES data(entryId), "
                                            "title TEXT NOT NULL, comments TEXT, payload BLOB);";
const std::string bookmarksIndexStatement = "CREATE INDEX bookmarkIndex ON bookmarks(entryId);";

// The columns a bookmarks table may carry over into a rebuilt one.
const std::string bookmarkColumns[] = {"entryId", "title", "comments", "payload"};

// A column that yields no value, such as NULL, reads as an empty string, so callers cannot tell
// the two apart.
std::string textColumn(const SqliteQuery& query, int column)
{
    return getValueFromColumn<std::string>(query, column).value_or(std::string());
}

// SQLite ignores the case of column names, so both sides of a comparison are lowered first. The
// lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

// One foreign key of a table: the parent and the parent's columns it names (none: the parent's primary key).
struct ForeignKey
{
    std::string parent;
    // Counted apart from parentColumns, which stays empty when the key names no parent columns:
    // FOREIGN KEY(a, b) REFERENCES p gives a count of 2 and no names.
    std::size_t columnCount = 0;
    std::vector<std::string> parentColumns;
};

std::vector<ForeignKey> foreignKeysOf(const Database::SqliteDatabase& database, const std::string& table)
{
    std::map<std::int64_t, ForeignKey> keys;
    SqliteQuery query(database, "SELECT id, \"table\", \"to\" FROM pragma_foreign_key_list(:table) ORDER BY id, seq;");
    query.bindParameter(":table", table, BindMode::Reference);
    while (query.executeStep() == StepResult::Row) {
        ForeignKey& key = keys[getValueFromColumn<std::int64_t>(query, 0).value_or(-1)];
        key.parent = textColumn(query, 1);
        ++key.columnCount;
        if (const std::optional<std::string> to = getValueFromColumn<std::string>(query, 2)) {
            key.parentColumns.push_back(lowerCase(*to));
        }
    }
    std::vector<ForeignKey> result;
    for (auto& [id, key] : keys) {
        result.push_back(std::move(key));
    }
    return result;
}

// The sets of the parent's columns that are unique: its primary key and every complete unique index.
std::vector<std::set<std::string>> uniqueColumnSetsOf(
    const Database::SqliteDatabase& database, const std::string& parent)
{
    std::vector<std::set<std::string>> sets;
    std::set<std::string> primaryKey;
    {
        // The primary key is read from the columns, as an INTEGER PRIMARY KEY, which data and
        // dataSources use, has no entry in the index list.
        SqliteQuery columns(database, "SELECT name, pk FROM pragma_table_info(:table);");
        columns.bindParameter(":table", parent, BindMode::Reference);
        while (columns.executeStep() == StepResult::Row) {
            // pk is 0 for a column outside the primary key, otherwise its position in the key
            // counted from 1.
            if (getValueFromColumn<std::int64_t>(columns, 1).value_or(0) > 0) {
                primaryKey.insert(lowerCase(textColumn(columns, 0)));
            }
        }
    }
    // Goes in ahead of the index sets, since hasMismatchedForeignKey looks at the first set when a
    // key names no columns.
    if (!primaryKey.empty()) {
        sets.push_back(primaryKey);
    }
    std::vector<std::string> indexes;
    {
        // A partial index is left out because it keeps only some of the rows unique, which SQLite
        // does not accept for a parent key.
        SqliteQuery list(database, "SELECT name FROM pragma_index_list(:table) WHERE \"unique\" = 1 AND partial = 0;");
        list.bindParameter(":table", parent, BindMode::Reference);
        while (list.executeStep() == StepResult::Row) {
            indexes.push_back(textColumn(list, 0));
        }
    }
    for (const std::string& index : indexes) {
        std::set<std::string> columns;
        SqliteQuery info(database, "SELECT name FROM pragma_index_info(:index);");
        info.bindParameter(":index", index, BindMode::Reference);
        while (info.executeStep() == StepResult::Row) {
            columns.insert(lowerCase(textColumn(info, 0)));
        }
        sets.push_back(std::move(columns));
    }
    return sets;
}

} // namespace

const std::vector<std::string>& statements()
{
    // Each index follows the table it is made on, so the statements must run in this order.
    static const std::vector<std::string> all = {
        "CREATE TABLE dataSources(dataSourceId INTEGER PRIMARY KEY,dataSourceType INT NOT NULL,dataSourceName TEXT NOT "
        "NULL);",
        "CREATE TABLE dataSourceProperties(dataSourceId INT NOT NULL REFERENCES dataSources(dataSourceId),key TEXT NOT "
        "NULL,value NOT NULL);",
        "CREATE INDEX dataSourcePropertiesIndex ON dataSourceProperties(dataSourceId);",
        "CREATE TABLE data(entryId INTEGER PRIMARY KEY,timestamp INT NOT NULL,type INT NOT NULL,dataSourceId INT NOT "
        "NULL REFERENCES dataSources(dataSourceId),length INT NOT NULL,payload BLOB NOT NULL);",
        "CREATE INDEX dataDataSourceIndex ON data(dataSourceId);",
        "CREATE TABLE metadata(key TEXT NOT NULL, value NOT NULL);",
        "CREATE TABLE resources(name TEXT NOT NULL, payload NOT NULL);",
        bookmarksTableStatement,
        bookmarksIndexStatement,
    };
    return all;
}

std::vector<LogMetadataEntry> newFileMetadata(std::int64_t creationTimeMs, const std::string& applicationName,
    const std::string& applicationVersion, const std::string& currentTimeZone, std::int8_t compressionLevel)
{
    return {
        {"createdDateTime", std::int64_t {creationTimeMs}},
        {"applicationName", applicationName},
        {"applicationVersion", applicationVersion},
        {"currentTimeZone", currentTimeZone},
        {"logVersion", std::int32_t {currentLogVersion}},
        {"compressionLevel", std::int32_t {compressionLevel}},
    };
}

const std::vector<std::string>& tableNames()
{
    static const std::vector<std::string> names
        = {"dataSources", "dataSourceProperties", "data", "metadata", "resources", "bookmarks"};
    return names;
}

const std::vector<std::string>& columnProbes()
{
    static const std::vector<std::string> probes = {
        "SELECT dataSourceId, dataSourceType, dataSourceName FROM dataSources;",
        "SELECT dataSourceId, key, value FROM dataSourceProperties;",
        "SELECT entryId, timestamp, type, dataSourceId, length, payload FROM data;",
        "SELECT key, value FROM metadata;",
        "SELECT name, payload FROM resources;",
        "SELECT entryId, title, comments FROM bookmarks;",
    };
    return probes;
}

// Kept apart from columnProbes, whose bookmarks probe names no payload: a table without that
// column passes there and fails only here.
const char* const bookmarkPayloadProbe = "SELECT payload FROM bookmarks;";

// SQLite's rule: the parent key is the parent's primary key when the foreign key names no columns, else exactly the
// columns of its primary key or of a unique index, in any order. Anything else is a mismatch, reported by every
// statement that writes the child table.
bool hasMismatchedForeignKey(const Database::SqliteDatabase& database, const std::string& table)
{
    for (const ForeignKey& key : foreignKeysOf(database, table)) {
        const std::vector<std::set<std::string>> unique = uniqueColumnSetsOf(database, key.parent);
        if (key.parentColumns.empty()) {
            // The parent's declared primary key, of as many columns as the foreign key has.
            if (unique.empty() || unique.front().size() != key.columnCount) {
                return true;
            }
            continue;
        }
        // A set, so that the order of the columns does not matter. A column named twice shrinks it
        // below the size of the list, which counts as a mismatch. For bookmarks as made here,
        // {entryid} is found as the primary key of data.
        const std::set<std::string> named(key.parentColumns.begin(), key.parentColumns.end());
        if (named.size() != key.parentColumns.size()
            || std::find(unique.begin(), unique.end(), named) == unique.end()) {
            return true;
        }
    }
    return false;
}

// False means only that some declaration differs in its text or is absent, not that the table is
// unusable. The caller has to list the parents itself, as none are looked up here.
bool isDeclaredAsMade(const Database::SqliteDatabase& database, const std::vector<std::string>& tables)
{
    SqliteQuery declaration(database, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :name;");
    for (const std::string& table : tables) {
        // SQLite refuses to bind to a statement that has been stepped and not reset.
        declaration.resetQuery();
        declaration.bindParameter(":name", table, BindMode::Reference);
        if (declaration.executeStep() != StepResult::Row) {
            return false;
        }
        // SQLite keeps a declaration as it was written, without the closing ";".
        const std::string stored = textColumn(declaration, 0) + ";";
        // The opening parenthesis ends the name, so "data" does not match the declaration of
        // dataSources.
        const std::string prefix = "CREATE TABLE " + table + "(";
        if (std::none_of(statements().begin(), statements().end(),
                [&](const std::string& statement) { return statement == stored && statement.rfind(prefix, 0) == 0; })) {
            return false;
        }
    }
    return true;
}

void rebuildBookmarksTable(Database::SqliteDatabase& database)
{
    // One list serves the copy and the insertion, so values stay with their columns. Only names
    // from bookmarkColumns enter the SQL; a table without payload gives "entryId, title,
    // comments", and its rebuilt rows hold NULL there.
    std::string columns;
    {
        // The block finishes this query before the table is dropped, as SQLite will not drop a
        // table while a statement is still reading.
        SqliteQuery info(database, "SELECT name FROM pragma_table_info('bookmarks');");
        while (info.executeStep() == StepResult::Row) {
            const std::string name = textColumn(info, 0);
            if (std::find(std::begin(bookmarkColumns), std::end(bookmarkColumns), name) != std::end(bookmarkColumns)) {
                columns += (columns.empty() ? "" : ", ") + name;
            }
        }
    }
    if (columns.empty()) {
        return;
    }
    // Rows that name missing entries are kept, as they are in a table that is not rebuilt.
    database.executeSimpleQuery("PRAGMA foreign_keys = off;");
    {
        Database::Transaction transaction(database);
        // Dropping the table also drops its index, which frees the name bookmarkIndex for the new
        // one.
        const std::string steps[] = {
            "CREATE TEMP TABLE keptBookmarks AS SELECT " + columns + " FROM bookmarks;",
            "DROP TABLE bookmarks;",
            bookmarksTableStatement,
            bookmarksIndexStatement,
            "INSERT INTO bookmarks (" + columns + ") SELECT " + columns + " FROM temp.keptBookmarks;",
            "DROP TABLE temp.keptBookmarks;",
        };
        // Stops at the first step that fails, and then nothing is committed. A kept row with a
        // NULL title, for example, breaks the new table's NOT NULL rule at the INSERT.
        const bool done = transaction.isActive()
            && std::all_of(std::begin(steps), std::end(steps),
                [&](const std::string& step) { return database.executeSimpleQuery(step); });
        if (done) {
            transaction.commit();
        }
    }
    // Runs after a failed rebuild too, and leaves enforcement on whatever it was before the call.
    database.executeSimpleQuery("PRAGMA foreign_keys = on;");
}

} // namespace CorvaneNerith::Logging::LogFileSchema
