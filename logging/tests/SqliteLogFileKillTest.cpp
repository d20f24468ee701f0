#include "core/testing/UnprivilegedFileAccess.h"
#include "logging/LogAlgorithms_p.h"
#include "logging/LogDataEntry.h"
#include "logging/LogError.h"
#include "logging/LogFile.h"
#include "logging/tests/LogFileTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <signal.h>
#include <stdexcept>

using namespace LogFileTesting;
using Logging::Bookmark;
using Logging::DataEntry;
using Logging::DataSource;
namespace fs = std::filesystem;

// A recorder is killed outright at random moments, also while it creates its file or is in the middle of a commit.
// Whatever moment it was, the file must open, hold every entry the recorder was told was stored, byte for byte, and
// at most the one entry that was being written beyond them.
//
// CN_LOG_KILL_ROUNDS sets the number of recorders killed (a few by default; a manual run may ask for hundreds) and
// CN_LOG_KILL_SEED repeats the moments of an earlier run.

namespace {

int environmentNumber(const char* name, int defaultValue)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : defaultValue;
}

// Sizes from a few hundred bytes to half a megabyte, so that commits of every length get interrupted.
Bytes recordedPayload(int i)
{
    const std::size_t size = 300 + static_cast<std::size_t>(i) * 7919 % (512 * 1024);
    return patternBytes(size, static_cast<std::uint32_t>(i));
}

// Records until killed, writing the number of each entry to ackDescriptor once logData has returned.
[[noreturn]] void record(const std::string& path, std::int8_t level, int ackDescriptor)
{
    SqliteLogFile log(path, "UTC", "Recorder", "1.0", level, 0);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
    if (!log.addDataSource(sonar)) {
        ::_exit(2);
    }
    for (int i = 1; i < 100000; ++i) {
        if (!log.logData({0, sonar.dataSourceId, i % 2, recordedPayload(i), i})) {
            ::_exit(3);
        }
        if (::write(ackDescriptor, &i, sizeof i) != sizeof i) {
            ::_exit(4);
        }
        if (i % 10 == 0) {
            log.addBookmark({i, "mark", "", {}});
        }
    }
    ::_exit(0);
}

} // namespace

class SqliteLogFileKillTest : public LogFileTest
{
};

TEST_F(SqliteLogFileKillTest, AcknowledgedEntriesSurviveSigkill)
{
    const int rounds = environmentNumber("CN_LOG_KILL_ROUNDS", 6);
    const auto seed = static_cast<std::uint32_t>(environmentNumber("CN_LOG_KILL_SEED", std::random_device {}()));
    SCOPED_TRACE("CN_LOG_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const std::int8_t levels[] = {0, -1, 1, 6};

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string path = pathOf("round" + std::to_string(round) + ".talvex");
        const int acknowledgementsBeforeKill = std::uniform_int_distribution<int>(0, 60)(random);
        const int delayMicroseconds = std::uniform_int_distribution<int>(0, 4000)(random);

        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ends[0]);
            record(path, levels[round % 4], ends[1]);
        }
        ::close(ends[1]);
        int acknowledged = 0;
        int number = 0;
        while (acknowledged < acknowledgementsBeforeKill && ::read(ends[0], &number, sizeof number) == sizeof number) {
            acknowledged = number;
        }
        ::usleep(static_cast<useconds_t>(delayMicroseconds));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(ends[0], &number, sizeof number) == sizeof number) {
            acknowledged = number;
        }
        ::close(ends[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the recorder ended by itself with " << WEXITSTATUS(status);

        if (!fs::exists(path)) {
            // Killed before the file was complete: nothing may have been acknowledged.
            EXPECT_EQ(acknowledged, 0);
            continue;
        }
        EXPECT_EQ(std::get<std::string>(*queryValue(path, "PRAGMA integrity_check;")), "ok");
        {
            SqliteLogFile log {fs::path(path)};
            const std::int32_t count = log.getEntryCount();
            EXPECT_GE(count, acknowledged);
            EXPECT_LE(count, acknowledged + 1);
            std::vector<DataEntry> entries;
            EXPECT_TRUE(log.tryReadEntries(-1, -1, {}, -1, entries));
            ASSERT_EQ(entries.size(), static_cast<std::size_t>(count));
            for (const DataEntry& entry : entries) {
                EXPECT_EQ(entry.timestamp, entry.entryId);
                EXPECT_EQ(entry.payload, recordedPayload(entry.entryId)) << "entry " << entry.entryId;
            }
            for (const Bookmark& bookmark : log.getBookmarks()) {
                EXPECT_LE(bookmark.entryId, count);
            }
        }
        EXPECT_FALSE(fs::exists(path + "-wal"));
    }
}

// A clone killed at any moment leaves its destination whole or absent: a partial copy must never look like the file,
// and what the killed clone left beside it goes with the next copy to the same destination.
TEST_F(SqliteLogFileKillTest, KilledCloneLeavesAWholeFileOrNone)
{
    const int rounds = environmentNumber("CN_LOG_KILL_ROUNDS", 6);
    const auto seed = static_cast<std::uint32_t>(environmentNumber("CN_LOG_KILL_SEED", std::random_device {}()));
    SCOPED_TRACE("CN_LOG_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    constexpr int entries = 240;
    const std::string sourcePath = pathOf("source.talvex");
    {
        SqliteLogFile source(sourcePath, "UTC", "Recorder", "1.0", 1, 0);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        ASSERT_TRUE(source.addDataSource(sonar));
        for (int i = 1; i <= entries; ++i) {
            ASSERT_TRUE(source.logData({0, sonar.dataSourceId, 0, patternBytes(100 * 1024, i), i}));
        }
    }
    const SqliteLogFile source {fs::path(sourcePath)};
    // The copies are recompressed, so that they take long enough to be killed at every stage.
    const auto clone = [&](const std::string& destination) {
        return Logging::Algorithms::clone(source, destination, "Lumora", "2.3.0", 6) != nullptr;
    };
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(clone(pathOf("timed.talvex")));
    const auto cloneMicroseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());

    int whole = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string destination = pathOf("copy" + std::to_string(round) + ".talvex");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(clone(destination) ? 0 : 1);
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, cloneMicroseconds * 3 / 2)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        if (!fs::exists(destination)) {
            continue;
        }
        ++whole;
        const SqliteLogFile copy {fs::path(destination)};
        ASSERT_EQ(copy.getEntryCount(), entries);
        for (const int id : {1, entries / 2, entries}) {
            EXPECT_EQ(copy.readEntry(id)->payload, patternBytes(100 * 1024, id)) << "entry " << id;
        }
    }
    std::cout << whole << " of " << rounds << " killed clones had finished\n";

    // The next clone to each destination finds it free and removes what the killed one left beside it.
    for (int round = 0; round < rounds; ++round) {
        const std::string destination = pathOf("copy" + std::to_string(round) + ".talvex");
        if (!fs::exists(destination)) {
            ASSERT_TRUE(clone(destination)) << destination;
        }
    }
    for (const std::string& name : filesInFolder()) {
        EXPECT_NE(name.front(), '.') << "left behind: " << name;
    }
}

namespace {

using Testing::UnprivilegedFileAccess;

constexpr int recordedEntries = 21;

// Entry i's payload: small, so that every entry stays in the journal until the file is closed.
Bytes journalledPayload(int i)
{
    return patternBytes(2000 + static_cast<std::size_t>(i), static_cast<std::uint32_t>(i));
}

// Ways a program opens a file it finds: the library's class, and its flat interface as a C program calls it. Each gives
// the number of entries it read, each checked byte for byte, and closes the file again.
struct Opener
{
    const char* name;
    std::function<int(const std::string& path)> readEntries;
};

int readThroughClass(const std::string& path)
{
    const SqliteLogFile log {fs::path(path)};
    int whole = 0;
    for (const DataEntry& entry : log.readEntries(-1, -1, {}, -1)) {
        whole += entry.payload == journalledPayload(entry.entryId) ? 1 : 0;
    }
    return whole == log.getEntryCount() ? whole : -1;
}

int readThroughFlatInterface(const std::string& path)
{
    CN_LogError_p error = nullptr;
    CN_LogFile_p file = CN_LogFile_Open(path.c_str(), &error);
    if (file == nullptr) {
        CN_LogError_Destroy(error);
        return -1;
    }
    std::int32_t count = -1;
    int whole = 0;
    for (std::int32_t id = 1; CN_LogFile_GetEntryCount(file, &count, nullptr) && id <= count; ++id) {
        CN_LogDataEntry_p entry = nullptr;
        if (CN_LogFile_ReadEntry(file, id, &entry, nullptr)) {
            std::uint64_t size = 0;
            const void* data = nullptr;
            CN_LogDataEntry_GetData(entry, &size, &data);
            const Bytes expected = journalledPayload(id);
            whole += size == expected.size() && std::memcmp(data, expected.data(), size) == 0 ? 1 : 0;
            CN_LogDataEntry_Destroy(entry);
        }
    }
    CN_LogFile_Destroy(file);
    return whole == count ? whole : -1;
}

void PrintTo(const Opener& opener, std::ostream* out)
{
    *out << opener.name;
}

const Opener openers[] = {
    {"Class", readThroughClass},
    {"FlatInterface", readThroughFlatInterface},
};

// A recorder in a child process that acknowledges each entry once stored, and after the last one keeps its file open
// until told to go on: it then either ends without closing it (killed) or adds one more entry and closes it.
class JournalledRecorder
{
public:
    explicit JournalledRecorder(const std::string& path)
    {
        int acknowledgements[2];
        int orders[2];
        if (::pipe(acknowledgements) != 0 || ::pipe(orders) != 0) {
            throw std::runtime_error("no pipe");
        }
        child = ::fork();
        if (child == 0) {
            ::close(acknowledgements[0]);
            ::close(orders[1]);
            record(path, acknowledgements[1], orders[0]);
        }
        ::close(acknowledgements[1]);
        ::close(orders[0]);
        acknowledged = acknowledgements[0];
        order = orders[1];
    }

    ~JournalledRecorder()
    {
        if (child > 0) {
            kill();
        }
        ::close(acknowledged);
        ::close(order);
    }

    // The entries the recorder said it stored, once it has stored them all (or ended).
    int waitForEntries()
    {
        int last = 0;
        int number = 0;
        while (last < recordedEntries && ::read(acknowledged, &number, sizeof number) == sizeof number) {
            last = number;
        }
        return last;
    }

    void kill()
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        child = -1;
    }

    // True when the recorder added its last entry and closed the file.
    bool finish()
    {
        const char go = 1;
        int status = 0;
        const bool told = ::write(order, &go, 1) == 1;
        ::waitpid(child, &status, 0);
        child = -1;
        return told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    [[noreturn]] static void record(const std::string& path, int acknowledgements, int orders)
    {
        recordAndClose(path, acknowledgements, orders);
        ::_exit(0);
    }

    static void recordAndClose(const std::string& path, int acknowledgements, int orders)
    {
        SqliteLogFile log(path, "UTC", "Recorder", "1.0", 0, 0);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        if (!log.addDataSource(sonar)) {
            ::_exit(2);
        }
        for (int i = 1; i <= recordedEntries; ++i) {
            if (!log.logData({0, sonar.dataSourceId, 0, journalledPayload(i), i})
                || ::write(acknowledgements, &i, sizeof i) != sizeof i) {
                ::_exit(3);
            }
        }
        char go = 0;
        if (::read(orders, &go, 1) != 1 || !log.logData({0, sonar.dataSourceId, 0, journalledPayload(22), 22})) {
            ::_exit(4);
        }
    }

    pid_t child = -1;
    int acknowledged = -1;
    int order = -1;
};

} // namespace

class KilledRecordingTest : public LogFileTest, public ::testing::WithParamInterface<Opener>
{
protected:
    void SetUp() override
    {
        LogFileTest::SetUp();
        UnprivilegedFileAccess::allowReading(folder);
        fs::create_directory(folder / "logs");
        fs::create_directory(folder / "stick");
        path = pathOf("logs/killed.talvex");
    }

    void TearDown() override
    {
        UnprivilegedFileAccess::allowReading(folder / "logs");
        LogFileTest::TearDown();
    }

    // A recording killed after storing every entry: its journal holds them.
    void recordAndKill()
    {
        JournalledRecorder recorder(path);
        ASSERT_EQ(recorder.waitForEntries(), recordedEntries);
        recorder.kill();
        ASSERT_TRUE(fs::exists(path + "-wal"));
    }

    // A recording closed whole, then a writer killed in the middle of a change that has reached the file: the pages
    // the file held before lie in the rollback journal beside it.
    void killWriterInTheMiddleOfAChange()
    {
        {
            JournalledRecorder recorder(path);
            ASSERT_EQ(recorder.waitForEntries(), recordedEntries);
            ASSERT_TRUE(recorder.finish());
        }
        const std::string complete = readFile(path);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A cache of one page writes the changed pages into the file long before the change would be committed.
            Database::SqliteDatabase writer(path, Database::SqliteDatabase::OpenMode::ReadWrite);
            const bool done = writer.executeSimpleQuery("PRAGMA cache_size = 1;") && writer.executeSimpleQuery("BEGIN;")
                && writer.executeSimpleQuery("UPDATE data SET payload = zeroblob(200000), length = 200000;");
            const char told = done ? 1 : 0;
            if (::write(ready[1], &told, 1) == 1) {
                ::pause();
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        char told = 0;
        const bool changed = ::read(ready[0], &told, 1) == 1 && told == 1;
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(changed);
        ASSERT_TRUE(fs::exists(path + "-journal"));
        ASSERT_FALSE(readFile(path) == complete) << "the change never reached the file";
    }

    // What an operator has who copies the file alone onto a stick.
    int entriesInCopyOfFileAlone()
    {
        const std::string copy = pathOf("stick/killed.talvex");
        fs::remove(copy);
        fs::copy_file(path, copy);
        return readThroughClass(copy);
    }

    std::string path;
};

// Opening makes the file whole by itself: a copy of the file alone holds every entry the recorder stored.
TEST_P(KilledRecordingTest, OpeningMakesTheFileWholeByItself)
{
    ASSERT_NO_FATAL_FAILURE(recordAndKill());

    EXPECT_EQ(GetParam().readEntries(path), recordedEntries);

    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_FALSE(fs::exists(path + "-shm"));
    EXPECT_EQ(journalVersionInHeader(path), 1);
    EXPECT_EQ(entriesInCopyOfFileAlone(), recordedEntries);
}

// Where the folder may not be written the file is read with its journal, and nothing of either changes.
TEST_P(KilledRecordingTest, OpeningWhereNothingMayBeWrittenChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(recordAndKill());
    UnprivilegedFileAccess::allowReading(path);
    UnprivilegedFileAccess::allowReading(path + "-wal");
    UnprivilegedFileAccess::allowReading(path + "-shm");
    UnprivilegedFileAccess::allowReadingOnly(folder / "logs");
    const std::string file = readFile(path);
    const std::string journal = readFile(path + "-wal");

    {
        const UnprivilegedFileAccess operatorAccess;
        EXPECT_EQ(GetParam().readEntries(path), recordedEntries);
    }
    EXPECT_TRUE(readFile(path) == file);
    EXPECT_TRUE(readFile(path + "-wal") == journal);

    const std::string mounted = runInChild([&] {
        if (!mountReadOnly((folder / "logs").string())) {
            return cannotMount;
        }
        const int entries = GetParam().readEntries(path);
        return std::to_string(entries)
            + (readFile(path) == file && readFile(path + "-wal") == journal ? "" : " changed");
    });
    if (mounted != cannotMount) {
        EXPECT_EQ(mounted, std::to_string(recordedEntries)) << "on read-only media";
    }
}

// A recording another process still makes is left to it: opening it reads it with its journal and writes nothing, and
// the recorder goes on and closes its file whole.
TEST_P(KilledRecordingTest, RecordingStillBeingMadeIsLeftToItsWriter)
{
    JournalledRecorder recorder(path);
    ASSERT_EQ(recorder.waitForEntries(), recordedEntries);
    const std::string file = readFile(path);

    EXPECT_EQ(GetParam().readEntries(path), recordedEntries);
    EXPECT_EQ(SqliteLogFile::foldInLeftoverJournal(path), SqliteLogFile::LeftoverJournal::InUse);

    EXPECT_TRUE(readFile(path) == file);
    EXPECT_TRUE(fs::exists(path + "-wal"));
    ASSERT_TRUE(recorder.finish());
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_EQ(entriesInCopyOfFileAlone(), recordedEntries + 1);
}

// A writer killed in the middle of a change made with a rollback journal (as when a file is switched into or out of
// write-ahead mode) leaves part of the change in the file and the journal beside it. Opening plays the journal back:
// the file holds what it held before, and a copy of it alone opens.
TEST_P(KilledRecordingTest, OpeningUndoesAChangeCutShort)
{
    ASSERT_NO_FATAL_FAILURE(killWriterInTheMiddleOfAChange());

    EXPECT_EQ(GetParam().readEntries(path), recordedEntries + 1);

    EXPECT_FALSE(fs::exists(path + "-journal"));
    EXPECT_EQ(entriesInCopyOfFileAlone(), recordedEntries + 1);
}

// Folding in plays such a journal back and says so, so that the operator is told the file was completed.
TEST_P(KilledRecordingTest, FoldingInAChangeCutShortUndoesItAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(killWriterInTheMiddleOfAChange());

    EXPECT_EQ(SqliteLogFile::foldInLeftoverJournal(path), SqliteLogFile::LeftoverJournal::Folded);

    EXPECT_FALSE(fs::exists(path + "-journal"));
    EXPECT_EQ(SqliteLogFile::foldInLeftoverJournal(path), SqliteLogFile::LeftoverJournal::None);
    EXPECT_EQ(entriesInCopyOfFileAlone(), recordedEntries + 1);
    EXPECT_EQ(GetParam().readEntries(path), recordedEntries + 1);

    // The journal of a writer still at work is its own.
    Database::SqliteDatabase writer(path, Database::SqliteDatabase::OpenMode::ReadWrite);
    ASSERT_TRUE(writer.executeSimpleQuery("BEGIN; UPDATE data SET timestamp = timestamp + 1;"));
    ASSERT_TRUE(fs::exists(path + "-journal"));
    EXPECT_EQ(SqliteLogFile::foldInLeftoverJournal(path), SqliteLogFile::LeftoverJournal::InUse);
    EXPECT_TRUE(fs::exists(path + "-journal"));
    EXPECT_TRUE(writer.executeSimpleQuery("COMMIT;"));
    EXPECT_FALSE(fs::exists(path + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Openers, KilledRecordingTest, ::testing::ValuesIn(openers),
    [](const ::testing::TestParamInfo<Opener>& info) { return std::string(info.param.name); });
