#pragma once

#include "logging/LogRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNerith::Database {
class SqliteDatabase;
}

// Inside the library only: the tables of a log file, as other programs read them too, and the checks and repairs of
// them that opening makes.
namespace CorvaneNerith::Logging::LogFileSchema {

// The log version this library writes.
constexpr std::int32_t currentLogVersion = 4;

// The metadata every new file starts with: when and by what it was made, and how it encodes what it stores.
std::vector<LogMetadataEntry> newFileMetadata(std::int64_t creationTimeMs, const std::string& applicationName,
    const std::string& applicationVersion, const std::string& currentTimeZone, std::int8_t compressionLevel);

// The statements that make the tables and indexes, in their order. Names, types and constraints are the file format.
const std::vector<std::string>& statements();

// The six tables every log file has.
const std::vector<std::string>& tableNames();

// What the readers and writers use of each table: a database whose tables lack any of it is not a log file.
const std::vector<std::string>& columnProbes();
// What the readers use of the bookmarks table from log version 4 on.
extern const char* const bookmarkPayloadProbe;

// The page size of new files. SQLite's 4 KB default splits every ping into dozens of pages, and copying a recording
// then costs one system call per page; 32 KB pages take a 100 KB ping in three full overflow pages.
constexpr int newFilePageSize = 32 * 1024;

// Whether SQLite would refuse every insertion into table for a foreign key that does not match its parent: the
// parent's columns named by the key are neither its primary key nor covered by one of its unique indexes. Read from
// the declarations alone, so it costs the same however many rows the tables hold.
bool hasMismatchedForeignKey(const Database::SqliteDatabase& database, const std::string& table);

// Whether table and its parents are declared exactly as this library declares them, read from the stored
// declarations alone: such a table needs no further check.
bool isDeclaredAsMade(const Database::SqliteDatabase& database, const std::vector<std::string>& tables);

// Makes the bookmarks table anew with its rows: those of the columns that a bookmarks table carries, also rows that
// name missing entries. All or nothing.
void rebuildBookmarksTable(Database::SqliteDatabase& database);

} // namespace CorvaneNerith::Logging::LogFileSchema
