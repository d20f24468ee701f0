// Inserting 64 KB payloads through SqliteQuery beside the same inserts through SQLite's C interface. Both replace a
// fixed set of rows inside one transaction per iteration, so the file stays the same size however long it runs, and
// both run with synchronous off so that the disk's flushes do not drown the difference.
#include "core/testing/Bytes.h"
#include "core/testing/TemporaryFolder.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace CorvaneNerith::Database;

namespace {

// Ids run from 0 to 15 in each iteration, so from the second iteration on each insert replaces a
// row.
constexpr int rowsPerTransaction = 16;
// One iteration writes 16 * 65536 = 1048576 payload bytes.
constexpr std::size_t payloadSize = 64 * 1024;
const char* const createTable = "PRAGMA synchronous = OFF;"
                                "CREATE TABLE data(id INTEGER PRIMARY KEY, timestamp INTEGER, payload BLOB);";
// Without OR REPLACE the second iteration would fail on id 0, which the first one already stored.
const char* const insertRow = "INSERT OR REPLACE INTO data(id, timestamp, payload) VALUES (:id, :timestamp, :payload)";

// Prepares the statement once, outside the timed loop, so that an iteration covers BEGIN, sixteen
// binds and steps, and COMMIT, but no SQL parsing apart from those two.
void BM_InsertBlob64KB(benchmark::State& state)
{
    const CorvaneNerith::Testing::TemporaryFolder folder("cn-bench");
    const std::vector<std::byte> bytes = CorvaneNerith::Testing::randomBytes(payloadSize, 11);
    SqliteDatabase database(folder.pathOf("bench.db"), SqliteDatabase::OpenMode::ReadWriteCreate);
    database.executeSimpleQuery(createTable);
    {
        SqliteQuery insert(database, insertRow);
        std::int64_t timestamp = 0;
        for (auto _ : state) {
            database.executeSimpleQuery("BEGIN");
            for (std::int32_t id = 0; id < rowsPerTransaction; ++id) {
                insert.bindParameter(":id", id);
                insert.bindParameter(":timestamp", ++timestamp);
                // The vector outlives each step, so the query may refer to it; a copy would add 64
                // KB of copying per row that the baseline does not do.
                insert.bindParameter(":payload", bytes, SqliteQuery::BindMode::Reference);
                if (insert.executeStep() != SqliteQuery::StepResult::Done) {
                    state.SkipWithError(database.getLastError().c_str());
                }
            }
            database.executeSimpleQuery("COMMIT");
        }
    }
    // Counts payload bytes alone, without ids and timestamps: 10 iterations give 10485760 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rowsPerTransaction * payloadSize));
}

// Has to keep the same SQL, payload, row count and transaction borders as the benchmark above, or
// the difference between them no longer measures the wrapper.
void BM_InsertBlob64KB_Baseline(benchmark::State& state)
{
    const CorvaneNerith::Testing::TemporaryFolder folder("cn-bench");
    const std::vector<std::byte> bytes = CorvaneNerith::Testing::randomBytes(payloadSize, 11);
    sqlite3* connection = nullptr;
    sqlite3_open_v2(
        folder.pathOf("bench.db").c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(connection, createTable, nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(connection, insertRow, -1, &insert, nullptr);
    std::int64_t timestamp = 0;
    for (auto _ : state) {
        sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
        for (int id = 0; id < rowsPerTransaction; ++id) {
            sqlite3_bind_int(insert, sqlite3_bind_parameter_index(insert, ":id"), id);
            sqlite3_bind_int64(insert, sqlite3_bind_parameter_index(insert, ":timestamp"), ++timestamp);
            // SQLITE_STATIC makes SQLite keep the pointer without copying, the counterpart of
            // BindMode::Reference.
            sqlite3_bind_blob64(
                insert, sqlite3_bind_parameter_index(insert, ":payload"), bytes.data(), bytes.size(), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(connection));
            }
            // SQLite refuses to bind to a statement that has been stepped and not reset, so the
            // next row's binds depend on this.
            sqlite3_reset(insert);
        }
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(insert);
    sqlite3_close(connection);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rowsPerTransaction * payloadSize));
}

} // namespace

BENCHMARK(BM_InsertBlob64KB);
BENCHMARK(BM_InsertBlob64KB_Baseline);
