#pragma once

#include "core/testing/Bytes.h"
#include "core/testing/TemporaryFolderTest.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"
#include "logging/SqliteLogFile.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Real log files in a temporary folder, and a plain SQLite connection beside them to look at what they store.
namespace LogFileTesting {

using Bytes = std::vector<std::byte>;
using namespace CorvaneNerith;
using Logging::SqliteLogFile;

using Testing::bytesOf;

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

// Bytes 18 and 19 of the header are 1 for a rollback journal and 2 for write-ahead mode.
inline int journalVersionInHeader(const std::string& path)
{
    const std::string content = readFile(path);
    return content.size() > 19 && content[18] == content[19] ? content[18] : -1;
}

// Where page number page (counted from 1) begins in the database file at path.
inline std::size_t pageOffset(const std::string& path, std::int64_t page)
{
    const auto pageSize = std::get<std::int64_t>(*queryValue(path, "PRAGMA page_size;"));
    return static_cast<std::size_t>((page - 1) * pageSize);
}

inline void execute(const std::string& path, const std::string& sql)
{
    Database::SqliteDatabase database(path, Database::SqliteDatabase::OpenMode::ReadWriteCreate);
    if (!database.executeSimpleQuery(sql)) {
        ADD_FAILURE() << sql << ": " << database.getLastError();
    }
}

// Runs work in a forked process, so that it may change process-wide limits, and returns the text it produced.
inline std::string runInChild(const std::function<std::string()>& work)
{
    int ends[2];
    if (::pipe(ends) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string text;
        try {
            text = work();
        } catch (const std::exception& error) {
            text = std::string("exception: ") + error.what();
        }
        const ssize_t written = ::write(ends[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[512];
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed: " + text;
}

// Files may grow to size bytes and no further, as on a full disk; writing beyond gives an error instead of a signal.
inline void limitFileSize(rlim_t size)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = size;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// In a forked child only (the mounts are the process's for good): folder becomes a file system of its own, in a mount
// namespace of the child. False where the process may not mount (without CAP_SYS_ADMIN).
inline bool enterOwnMounts()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// As read-only media are.
inline bool mountReadOnly(const std::string& folder)
{
    return enterOwnMounts() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// An empty disk of the given size.
inline bool mountSmallDisk(const std::string& folder, std::size_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes);
    return enterOwnMounts() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// What a work run in a child reports when the child may not mount.
inline const std::string cannotMount = "cannot mount here";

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
