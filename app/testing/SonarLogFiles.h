#pragma once

#include "logging/LogDataSourceType.h"
#include "logging/LogRecords.h"
#include "talvex/testing/PingResultWriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneNerith::Logging {
class SqliteLogFile;
}

// Log files for the application's tests, written with the log library the way a recording writes them (or, on
// purpose, otherwise), and read back with it.
namespace CorvaneNerith::TalvexLumora::Testing {

using Bytes = std::vector<std::byte>;

// A small ping result of the layout whose samples and range tell pings apart: range = 1 + number / 10 metres.
Bytes makePingMessage(
    Talvex::Testing::PingLayout layout, std::uint32_t number, std::uint16_t beams = 8, std::uint16_t rangeLines = 4);

// Builds a log file entry by entry. The file is written as it goes; it is closed when the builder goes.
class LogFileBuilder
{
public:
    // A new file at path with the program's metadata and that compression level.
    explicit LogFileBuilder(
        const std::string& path, std::int8_t compressionLevel = 0, const std::string& timeZone = "Europe/Oslo");
    ~LogFileBuilder();
    LogFileBuilder(const LogFileBuilder&) = delete;
    LogFileBuilder& operator=(const LogFileBuilder&) = delete;

    // A source with the sonar properties a recording gives it (none when not given); its id.
    std::int8_t addSource(CN_LogDataSourceType type, const std::string& name,
        std::optional<std::uint32_t> serialNumber = std::nullopt,
        std::optional<std::uint16_t> modelNumber = std::nullopt);
    // The new entry's id.
    std::int32_t addEntry(std::int8_t sourceId, std::int32_t type, const Bytes& payload, std::int64_t timestamp);
    void addBookmark(std::int32_t entryId, const std::string& title, const std::string& comment);

private:
    std::unique_ptr<Logging::SqliteLogFile> file;
    std::int32_t lastEntryId = 0;
};

// Runs SQL on the database at path with a plain SQLite connection, as a damaged or hand-made file would be made.
void executeSql(const std::string& path, const std::string& sql);

// The first column of the first row of the query as text ("" without a row), as a plain SQLite connection sees it.
std::string querySql(const std::string& path, const std::string& sql);

// The one log file in the folder; empty when there is none or more than one.
std::string findOnlyLogFile(const std::string& folder);

// Every entry of the file, read with the log library.
std::vector<Logging::DataEntry> readAllEntries(const std::string& path);

// The bytes of a file, to tell whether anything changed it.
Bytes readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const Bytes& bytes);

} // namespace CorvaneNerith::TalvexLumora::Testing
