#pragma once

#include "database/Helpers.h"
#include "logging/LogDataSourceType.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The plain records of a log file. They copy whole and are filled field by field; byte arrays are always the
// uncompressed bytes, whatever form the file stores them in.
namespace CorvaneNerith::Logging {

using Database::PropertyValue;

// One logged message.
struct DataEntry
{
    // The id in its file; 0 until read from a file, and ignored when stored (the file numbers entries itself).
    std::int32_t entryId = 0;
    std::int8_t dataSourceId = 0;
    // What the payload is; its meaning belongs to whoever records it.
    std::int32_t type = 0;
    std::vector<std::byte> payload;
    // Milliseconds since the Unix epoch.
    std::int64_t timestamp = 0;
};

// A producer of entries; an id of -1 means not stored yet.
struct DataSource
{
    std::int8_t dataSourceId = -1;
    CN_LogDataSourceType type = CN_LogDataSourceType_Unknown;
    std::string name;
};

struct DataSourceProperty
{
    std::int8_t dataSourceId = -1;
    std::string key;
    PropertyValue value;
};

// A mark on one entry; several may mark the same entry.
struct Bookmark
{
    std::int32_t entryId = 0;
    std::string title;
    std::string comment;
    std::vector<std::byte> payload;
};

// What a new log file is created with.
struct LogConfig
{
    std::string applicationName;
    std::string applicationVersion;
    // The id of the time zone in which the recording is made.
    std::string timeZone;
    // -1 zlib's default level, 0 payloads stored raw, 1 to 9 that zlib level.
    std::int8_t compressionLevel = -1;
};

} // namespace CorvaneNerith::Logging

struct LogMetadataEntry
{
    std::string key;
    CorvaneNerith::Logging::PropertyValue value;
};

struct LogResourceEntry
{
    std::string name;
    std::vector<std::byte> data;
};
