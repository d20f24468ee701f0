#pragma once

#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"
#include "database/tests/TemporaryFolder.h"
#include "logging/SqliteLogFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Real log files in a temporary folder, and a plain SQLite connection beside them to look at what they store.
namespace LogFileTesting {

using Bytes = std::vector<std::byte>;
using namespace CorvaneNerith;
using Logging::SqliteLogFile;

inline Bytes bytesOf(const std::string& text)
{
    Bytes bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i] = static_cast<std::byte>(text[i]);
    }
    return bytes;
}

// Reproducible bytes of any size; repetitive enough to compress, varied enough not to vanish.
inline Bytes patternBytes(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<std::byte>((i % 64 < 48) ? (i / 64) & 0x0f : state & 0xff);
    }
    return bytes;
}

inline std::string fileContent(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first value of the first row of sql, as SQLite holds it.
inline std::optional<Database::ColumnValue> queryValue(const std::string& path, const std::string& sql)
{
    Database::SqliteDatabase database(path, Database::SqliteDatabase::OpenMode::ReadWrite);
    Database::SqliteQuery query(database, sql);
    if (query.executeStep() != Database::SqliteQuery::StepResult::Row) {
        return std::nullopt;
    }
    return query.getValueFromColumn(0);
}

inline void execute(const std::string& path, const std::string& sql)
{
    Database::SqliteDatabase database(path, Database::SqliteDatabase::OpenMode::ReadWriteCreate);
    if (!database.executeSimpleQuery(sql)) {
        ADD_FAILURE() << sql << ": " << database.getLastError();
    }
}

class LogFileTest : public TemporaryFolderTest
{
protected:
    std::unique_ptr<SqliteLogFile> createLog(const std::string& name, std::int8_t level)
    {
        return std::make_unique<SqliteLogFile>(pathOf(name), "Europe/Oslo", "Recorder", "2.3.0", level, 1700000000000);
    }

    // A log file with a sonar source and count entries, entry i of type i % 2 with payload patternBytes(100 * i, i).
    std::unique_ptr<SqliteLogFile> createLogWithEntries(const std::string& name, std::int8_t level, int count)
    {
        auto log = createLog(name, level);
        Logging::DataSource sonar {-1, CN_LogDataSourceType_Sonar, "Talvex sonar"};
        EXPECT_TRUE(log->addDataSource(sonar));
        for (int i = 1; i <= count; ++i) {
            EXPECT_TRUE(log->logData(entry(sonar.dataSourceId, i)));
        }
        return log;
    }

    static Logging::DataEntry entry(std::int8_t source, int i)
    {
        return {
            0, source, i % 2, patternBytes(static_cast<std::size_t>(100 * i), static_cast<std::uint32_t>(i)), 1000 + i};
    }

    // A log file as another writer, or an older version of this library, left it: every table and only the metadata
    // given.
    std::string createBareLog(const std::string& name, const std::vector<std::string>& metadataInserts)
    {
        const std::string path = pathOf(name);
        {
            SqliteLogFile log {std::filesystem::path(path)};
        }
        for (const std::string& insert : metadataInserts) {
            execute(path, insert);
        }
        return path;
    }

    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace LogFileTesting
