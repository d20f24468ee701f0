/*
 * Gathers the failure texts and numeric result codes as inline constants, so that the sources
 * including them share one definition. Writers put a text straight into lastError or hand one on
 * for a foreign key failure. Codes above 255 are extended ones that carry a primary code in their
 * low byte.
 */
#pragma once

// Inside the library only: the texts an SqliteLogFile leaves for getLastError, and SQLite's result codes behind them.
namespace CorvaneNerith::Logging::Texts {

inline constexpr const char* noError = "No error";
inline constexpr const char* unknownError = "Unknown internal error";
inline constexpr const char* ioError = "IO error while reading or writing to the file.";
inline constexpr const char* filesystemFull = "Filesystem full.";
inline constexpr const char* damagedFile = "The log file is damaged.";
inline constexpr const char* entryWithoutSource
    = "Attempted to log data against a data source that did not exist in the file.";
inline constexpr const char* propertyWithoutSource
    = "Attempted to add a data source property for a data source that did not exist in the file.";
inline constexpr const char* notCompressible = "The bytes could not be compressed.";
inline constexpr const char* encodedForAnotherLevel
    = "The payload was encoded for another compression level than the log file's.";
inline constexpr const char* noDataSourceIdLeft
    = "No data source id is left: data source ids are 8-bit and end at 127.";
inline constexpr const char* notCompleted = "The log file could not be completed: keep the -wal file beside it.";

// SQLite's result codes that have a text of their own.
inline constexpr int foreignKeyViolation = 787;
inline constexpr int readError = 266;
inline constexpr int writeError = 778;
inline constexpr int databaseFull = 13;
inline constexpr int corruptDatabase = 11;
inline constexpr int notADatabase = 26;
inline constexpr int databaseBusy = 5;
inline constexpr int databaseLocked = 6;

// Only the low byte is compared, so an extended code counts as its primary one: 517 & 0xff is 5,
// which matches databaseBusy. readError and writeError (266 and 778) both reduce to 10, so they
// have to be compared whole.
inline bool hasPrimaryCode(int extendedCode, int primaryCode)
{
    return (extendedCode & 0xff) == primaryCode;
}

} // namespace CorvaneNerith::Logging::Texts
