#pragma once

#include <cstddef>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace CorvaneNerith::Testing {

// Fills the tables of the log file at path straight through SQLite, in one transaction: making a benchmark's file is
// not what it measures. Entry i (from 1) belongs to data source 1, is stamped 25 ms after entry i - 1 and holds
// payloads[(i - 1) % payloads.size()] as stored bytes; every id in bookmarkedEntries gets a bookmark.
inline void storeRows(const std::string& path, int entries, const std::vector<std::vector<std::byte>>& payloads,
    const std::vector<int>& bookmarkedEntries)
{
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database,
        "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES (?, 1, 1, ?, ?);", -1, &insert,
        nullptr);
    sqlite3_exec(database, "BEGIN;", nullptr, nullptr, nullptr);
    for (int i = 1; i <= entries; ++i) {
        const std::vector<std::byte>& payload = payloads[static_cast<std::size_t>(i - 1) % payloads.size()];
        sqlite3_bind_int64(insert, 1, 1700000000000 + 25 * static_cast<sqlite3_int64>(i));
        sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(payload.size()));
        sqlite3_bind_blob64(insert, 3, payload.data(), payload.size(), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    for (const int entry : bookmarkedEntries) {
        const std::string bookmark = "INSERT INTO bookmarks VALUES (" + std::to_string(entry) + ", 'b', '', x'');";
        sqlite3_exec(database, bookmark.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(database, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(database);
}

} // namespace CorvaneNerith::Testing
