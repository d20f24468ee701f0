/*
 * Writes small sonar logs through the log library, and looks into files by three routes: the
 * library's reader, plain SQL and raw bytes. The builder keeps one log file open; the ids it
 * returns for a source and an entry are what later calls take, which sets their order. A refused
 * source, entry, bookmark or executeSql statement throws, so a test does not carry on with an
 * incomplete file.
 */
#include "app/testing/SonarLogFiles.h"

#include "app/Application/ApplicationIdentity.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"
#include "logging/SqliteLogFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace CorvaneNerith::TalvexLumora::Testing {

using Talvex::Testing::PingLayout;

// The number shifts both samples and range: 3 gives a range of 1.3 and samples 3, 4, 5 and so on.
// Samples wrap at 256, so pings 0 and 256 have equal images and differ only in range, 1.0 against
// 26.6.
Bytes makePingMessage(PingLayout layout, std::uint32_t number, std::uint16_t beams, std::uint16_t rangeLines)
{
    auto content = Talvex::Testing::makePingContent(layout, beams, rangeLines);
    content.range = 1.0 + number / 10.0;
    for (std::size_t i = 0; i < content.image.size(); ++i) {
        content.image[i] = static_cast<std::uint8_t>(number + i);
    }
    return Talvex::Testing::writePingResult(layout, content);
}

LogFileBuilder::LogFileBuilder(const std::string& path, std::int8_t compressionLevel, const std::string& timeZone)
    : file(std::make_unique<Logging::SqliteLogFile>(
        path, timeZone, Identity::applicationName, Identity::applicationVersion, compressionLevel, 1700000000000))
{
}

// Defined here because the header only declares SqliteLogFile, and the unique_ptr needs the
// complete type to delete it.
LogFileBuilder::~LogFileBuilder() = default;

std::int8_t LogFileBuilder::addSource(CN_LogDataSourceType type, const std::string& name,
    std::optional<std::uint32_t> serialNumber, std::optional<std::uint16_t> modelNumber)
{
    Logging::DataSource source;
    source.type = type;
    source.name = name;
    if (!file->addDataSource(source)) {
        throw std::runtime_error(file->getLastError());
    }
    // The properties refer to the source by its id, which is read after addDataSource, so they can
    // only follow it. They are passed as signed 32-bit values: a serial number of 4000000000 goes
    // in as -294967296.
    if (serialNumber) {
        file->addDataSourceProperty({source.dataSourceId, "serialNumber", static_cast<std::int32_t>(*serialNumber)});
    }
    if (modelNumber) {
        file->addDataSourceProperty({source.dataSourceId, "modelNumber", static_cast<std::int32_t>(*modelNumber)});
    }
    return source.dataSourceId;
}

std::int32_t LogFileBuilder::addEntry(
    std::int8_t sourceId, std::int32_t type, const Bytes& payload, std::int64_t timestamp)
{
    Logging::DataEntry entry;
    entry.dataSourceId = sourceId;
    entry.type = type;
    entry.payload = payload;
    entry.timestamp = timestamp;
    if (!file->logData(entry)) {
        throw std::runtime_error(file->getLastError());
    }
    // Ids are counted here, not read from the file: the first entry gives 1, and a refused one
    // throws before the count moves.
    return ++lastEntryId;
}

void LogFileBuilder::addBookmark(std::int32_t entryId, const std::string& title, const std::string& comment)
{
    if (!file->addBookmark({entryId, title, comment, {}})) {
        throw std::runtime_error(file->getLastError());
    }
}

void executeSql(const std::string& path, const std::string& sql)
{
    Database::SqliteDatabase database(path, Database::SqliteDatabase::OpenMode::ReadWrite);
    if (!database.executeSimpleQuery(sql)) {
        throw std::runtime_error("SQL failed: " + sql);
    }
}

// An integer comes back in decimal, and a value that is neither integer nor text as "(not text)".
// An empty result can mean no row, a column without a value or an empty text.
std::string querySql(const std::string& path, const std::string& sql)
{
    Database::SqliteDatabase database(path, Database::SqliteDatabase::OpenMode::ReadWrite);
    Database::SqliteQuery query(database, sql);
    if (query.executeStep() != Database::SqliteQuery::StepResult::Row) {
        return {};
    }
    const auto value = query.getValueFromColumn(0);
    if (!value) {
        return {};
    }
    if (const auto* number = std::get_if<std::int64_t>(&*value)) {
        return std::to_string(*number);
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        return *text;
    }
    return "(not text)";
}

std::string findOnlyLogFile(const std::string& folder)
{
    std::string found;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        // The extension must match exactly, so a companion such as "a.talvex-journal" is not
        // counted.
        if (item.path().extension() == ".talvex") {
            if (!found.empty()) {
                return {};
            }
            found = item.path().string();
        }
    }
    return found;
}

std::vector<Logging::DataEntry> readAllEntries(const std::string& path)
{
    const Logging::SqliteLogFile file {std::filesystem::path(path)};
    std::vector<Logging::DataEntry> entries;
    if (!file.tryReadEntries(-1, -1, {}, -1, entries)) {
        throw std::runtime_error(file.getLastError());
    }
    return entries;
}

// A file that cannot be opened reads as empty, so an empty result does not prove that the file
// exists.
Bytes readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bytes bytes(text.size());
    // An empty file gives an empty vector, whose data() may be null: memcpy must not see it.
    if (!text.empty()) {
        std::memcpy(bytes.data(), text.data(), text.size());
    }
    return bytes;
}

void writeFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace CorvaneNerith::TalvexLumora::Testing
