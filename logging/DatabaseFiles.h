#pragma once

#include <filesystem>

// Inside the library only: the files of an SQLite database on disk, and how a new one gets to its path whole.
namespace CorvaneNerith::Logging::DatabaseFiles {

// Anything at all counts, also what cannot be examined: such paths are never created over or removed.
bool somethingExistsAt(const std::filesystem::path& path);

// What can be read as a file: nothing at path, or a regular file (also behind a symbolic link). Reading a FIFO waits
// for a writer for ever, and a device may never end. What cannot be examined (a folder on the way may not be entered)
// counts as well: opening it then says why.
bool isRegularFileOrAbsent(const std::filesystem::path& path);

// path with suffix appended to its file name, as SQLite names the files it keeps beside a database ("-wal").
std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix);

// Removes the database at path with the files SQLite may keep beside it, ignoring what is not there.
void removeDatabaseFiles(const std::filesystem::path& path);

// A hidden name beside path, in the same folder so that a finished file can be renamed into place, where nothing
// exists yet.
std::filesystem::path unusedSiblingOf(const std::filesystem::path& path);

// A new hidden name beside path, of the form ".<name>.creating-<process>-<count>-<random>"; something may exist there.
std::filesystem::path hiddenSiblingCandidate(const std::filesystem::path& path);

// Whether fileName is a hidden name made for a file named destinationName, or one of the files SQLite keeps beside
// such a file; also a hidden name made for such a hidden name (earlier copies created their file under a hidden name
// of the hidden name). Only digits stand where the process, count and random number stand.
bool isHiddenSiblingName(const std::string& fileName, const std::string& destinationName);

// The name without the suffix of a file that SQLite keeps beside a database ("-journal", "-wal", "-shm"), or empty
// when it has none.
std::string withoutDatabaseSuffix(const std::string& fileName);

// Writes the folder's entries to disk (a new or renamed name in it).
void syncFolderOf(const std::filesystem::path& path);

// Writes the file's content to disk; false when that fails.
bool syncFile(const std::filesystem::path& path);

// Renames a finished file to its path without ever replacing what may have appeared there meanwhile, and writes the
// folder's new entry to disk. Throws LogFileCreationError when something exists at to or the rename fails.
void moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// Throws the LogFileCreationError of an occupied path.
[[noreturn]] void throwExists(const std::filesystem::path& path);

} // namespace CorvaneNerith::Logging::DatabaseFiles
