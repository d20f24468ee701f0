#pragma once

#include "logging/LogFileInterface.h"
#include "logging/LoggingExport.h"

#include <cstdint>
#include <memory>
#include <string>

// Copying a log file's entries, or a range of them, into a new SQLite log file.
namespace CorvaneNerith::Logging::Algorithms {

// Copies the entries of source with ids from firstEntryId to lastEntryId (both included) into a new log file at
// destination, renumbered 1, 2, 3, … in their order, with everything that describes them: the metadata, the
// resources, the data sources (under their own ids), their properties and the bookmarks on entries of the range,
// moved to the new numbers. The new file is created with the given application name, version and compression level,
// the source's time zone and the current time; where the source's application name or version differ from the given
// ones, the source's are kept as "oldApplicationName" and "oldApplicationVersion". The returned file stays open for
// writing and belongs to the caller.
//
// An empty destination means the source's path with "_exported" added to the file name, numbered to be unique
// (run.talvex gives run_exported.talvex, else run_exported_1.talvex, …).
//
// Gives none, writing nothing, when something exists at destination, lastEntryId < firstEntryId, or the source has
// no entries or no entry with either id. firstEntryId and lastEntryId both -1 (the ids of no entry) pass these
// checks and copy no entries and no bookmarks, only what describes them: clone relies on this for an empty source.
// Gives none too when the new file cannot be created, or when any read or copy fails on the way (a full disk, a
// damaged source, a payload, resource or bookmark payload of the source that does not decode where it would have to
// be decoded: the source's getLastError then names it).
//
// The copy is filled by a LogFileFiller: under a hidden name beside destination, renamed to it only once it is
// complete and on disk, without replacing anything that appeared there meanwhile, so that destination holds the whole
// copy or nothing, also when the program is killed on the way; the next copy to the same destination removes what
// such a killed copy left. Entries are copied in batches of a few megabytes, so a recording of any size is copied in
// little memory; payloads that both files store alike are copied as stored, without being decoded, so that a damaged
// one keeps its bytes.
//
// When it gives none and failureReason is given, *failureReason says why, in words for the operator: the refusal,
// the source's reason when it could not be read, or the system's reason when the new file could not be made or
// written (no space left on the device, permission denied, a read-only file system).
// Throws std::filesystem::filesystem_error when the file system cannot tell whether something exists at destination.
CN_LOGGING_EXPORT std::unique_ptr<LogFileInterface> slice(const LogFileInterface& source, std::int32_t firstEntryId,
    std::int32_t lastEntryId, std::string destination, const std::string& applicationName,
    const std::string& applicationVersion, std::int8_t compressionLevel, std::string* failureReason = nullptr);

// slice over every entry of source, from its first to its last. A source without entries gives a file with the
// metadata, resources, data sources and properties and nothing else. Gives none also when the source's entry count or
// bounds cannot be read.
CN_LOGGING_EXPORT std::unique_ptr<LogFileInterface> clone(const LogFileInterface& source,
    const std::string& destination, const std::string& applicationName, const std::string& applicationVersion,
    std::int8_t compressionLevel, std::string* failureReason = nullptr);

} // namespace CorvaneNerith::Logging::Algorithms
