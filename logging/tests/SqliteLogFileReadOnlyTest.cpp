// Opening log files as they are found, to read them: nothing of the file changes, also where it may not be written;
// the first write opens it for writing; a file that cannot be read says why.
#include "core/testing/UnprivilegedFileAccess.h"
#include "database/DatabaseErrors.h"
#include "logging/tests/LogFileTestSupport.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace LogFileTesting;
using Testing::UnprivilegedFileAccess;
namespace fs = std::filesystem;

// Log files as they are found by whoever opens them, each with 20 entries and a bookmark, in the folder "media": one
// the program closed; one in write-ahead mode without a journal, as another writer may leave it; one left by a killed
// recording with its journal and its index beside it; and one with its journal alone, as when the file and its
// journal are copied onto other media.
class FoundLogFilesTest : public LogFileTest
{
protected:
    static constexpr int entryCount = 20;

    void SetUp() override
    {
        LogFileTest::SetUp();
        UnprivilegedFileAccess::allowReading(folder);
        fs::create_directory(folder / "media");
        createLogWithEntries("media/closed.talvex", 0, entryCount)->addBookmark({3, "three", "", {}});
        fs::copy_file(pathOf("media/closed.talvex"), pathOf("media/write-ahead.talvex"));
        execute(pathOf("media/write-ahead.talvex"), "PRAGMA journal_mode = WAL;");
        for (const std::string name : {"killed", "journal-only"}) {
            runInChild([&] {
                // Ended with the file still open.
                const auto log = createLogWithEntries("media/" + name + ".talvex", 0, entryCount);
                log->addBookmark({3, "three", "", {}});
                ::_exit(0);
                return std::string();
            });
        }
        fs::remove(pathOf("media/journal-only.talvex-shm"));
        for (const std::string& path : leftBesideTheirJournal()) {
            EXPECT_TRUE(fs::exists(path + "-wal")) << path;
        }
        for (const auto& item : fs::directory_iterator(folder / "media")) {
            UnprivilegedFileAccess::allowReading(item.path());
        }
    }

    void TearDown() override
    {
        UnprivilegedFileAccess::allowReading(folder / "media");
        LogFileTest::TearDown();
    }

    std::vector<std::string> foundFiles() const
    {
        std::vector<std::string> files = completeFiles();
        for (const std::string& file : leftBesideTheirJournal()) {
            files.push_back(file);
        }
        return files;
    }

    // Files that hold everything by themselves.
    std::vector<std::string> completeFiles() const
    {
        return {pathOf("media/closed.talvex"), pathOf("media/write-ahead.talvex")};
    }

    // Files whose journal beside them holds entries that they lack.
    std::vector<std::string> leftBesideTheirJournal() const
    {
        return {pathOf("media/killed.talvex"), pathOf("media/journal-only.talvex")};
    }

    std::set<std::string> namesIn(const fs::path& path) const
    {
        std::set<std::string> names;
        for (const auto& item : fs::directory_iterator(path)) {
            names.insert(item.path().filename().string());
        }
        return names;
    }

    // Opens each found file, reads all of it and closes it; a line for every file that did not read whole or whose
    // bytes, or whose journal's, changed. Beside a journal SQLite may leave its index, where the folder takes it.
    std::string readEachFoundFile() const { return readEach(foundFiles()); }

    std::string readEach(const std::vector<std::string>& files) const
    {
        std::ostringstream failures;
        for (const std::string& path : files) {
            const std::string file = readFile(path);
            const std::string journal = readFile(path + "-wal");
            const std::set<std::string> before = namesIn(folder / "media");
            try {
                SqliteLogFile log {fs::path(path)};
                const auto entries = log.readEntries(-1, -1, {}, -1);
                if (log.getEntryCount() != entryCount || entries.size() != std::size_t {entryCount}
                    || entries.back().payload != patternBytes(100 * entryCount, entryCount)
                    || log.getBookmarks().size() != 1 || log.getAllMetadata().size() != 6) {
                    failures << path << ": read " << entries.size() << " entries\n";
                }
            } catch (const std::exception& error) {
                failures << path << ": " << error.what() << "\n";
            }
            std::set<std::string> after = namesIn(folder / "media");
            const std::string index = fs::path(path).filename().string() + "-shm";
            if (!journal.empty() && before.count(index) == 0) {
                after.erase(index);
            }
            if (readFile(path) != file || readFile(path + "-wal") != journal || after != before) {
                failures << path << ": changed\n";
            }
        }
        return failures.str();
    }
};

// Playing a recording never changes it: it may be evidence, or lie on read-only media. Only a file left beside its
// journal is made whole by itself where it may be written (see LeftBehindJournalIsWrittenIntoTheFile).
TEST_F(FoundLogFilesTest, ReadingChangesNoByteOfTheFile)
{
    EXPECT_EQ(readEach(completeFiles()), "");

    UnprivilegedFileAccess::allowReadingOnly(folder / "media");
    const UnprivilegedFileAccess operatorAccess;
    EXPECT_EQ(readEachFoundFile(), "") << "in a folder that may not be written";
}

TEST_F(FoundLogFilesTest, ReadingFromReadOnlyMediaChangesNothing)
{
    const std::string result
        = runInChild([this] { return mountReadOnly((folder / "media").string()) ? readEachFoundFile() : cannotMount; });
    if (result == cannotMount) {
        GTEST_SKIP() << "this process may not mount a read-only folder";
    }
    EXPECT_EQ(result, "");
}

// A file found beside its journal is made whole by opening it where it may be written, so that a copy of the file
// alone holds everything; reading it is otherwise as for any file.
TEST_F(FoundLogFilesTest, LeftBehindJournalIsWrittenIntoTheFile)
{
    for (const std::string& path : leftBesideTheirJournal()) {
        SCOPED_TRACE(path);
        {
            SqliteLogFile log {fs::path(path)};
            EXPECT_EQ(log.getEntryCount(), entryCount);
        }
        EXPECT_FALSE(fs::exists(path + "-wal"));
        EXPECT_FALSE(fs::exists(path + "-shm"));
        EXPECT_EQ(journalVersionInHeader(path), 1);
        const std::string copy = pathOf(fs::path(path).filename().string());
        fs::copy_file(path, copy);
        EXPECT_EQ(readEach({copy}), "");
        // Once whole it is read as any complete file: readEach fails on a change.
        EXPECT_EQ(readEach({path}), "");
    }
    EXPECT_EQ(SqliteLogFile::foldInLeftoverJournal(pathOf("media/closed.talvex")),
        SqliteLogFile::LeftoverJournal::None);
}

// Only log files are written: anything else with a journal beside it is left as it is.
TEST_F(FoundLogFilesTest, JournalBesideAnotherFileIsLeftAlone)
{
    fs::create_directory(folder / "other");
    const std::string killed = pathOf("media/killed.talvex");
    const auto besideKilledJournal = [&](const std::string& path) { fs::copy_file(killed + "-wal", path + "-wal"); };
    struct Case
    {
        std::string name;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"text",
            [&](const std::string& path) {
                std::ofstream(path) << "not a database, but long enough for a header";
                besideKilledJournal(path);
            }},
        {"folder",
            [&](const std::string& path) {
                fs::create_directory(path);
                besideKilledJournal(path);
            }},
        // Another program's database, killed while it wrote in write-ahead mode.
        {"database",
            [](const std::string& path) {
                runInChild([&] {
                    Database::SqliteDatabase database(path, Database::SqliteDatabase::OpenMode::ReadWriteCreate);
                    database.executeSimpleQuery("PRAGMA journal_mode = WAL; CREATE TABLE other(x); INSERT INTO other "
                                                "VALUES (1);");
                    ::_exit(0);
                    return std::string();
                });
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = pathOf("other/" + c.name + ".talvex");
        c.make(path);
        ASSERT_TRUE(fs::exists(path + "-wal"));
        const std::string before = fs::is_regular_file(path) ? readFile(path) : std::string();
        const std::string journal = readFile(path + "-wal");
        EXPECT_EQ(SqliteLogFile::foldInLeftoverJournal(path), SqliteLogFile::LeftoverJournal::NotALogFile);
        EXPECT_TRUE((fs::is_regular_file(path) ? readFile(path) : std::string()) == before);
        EXPECT_TRUE(readFile(path + "-wal") == journal);
    }
}

// Adding a bookmark to a file being played writes it, as the operator asked; the file is then completed as every
// written file is. Where the file may not be written the bookmark is refused and the file stays as it was.
TEST_F(FoundLogFilesTest, FirstWriteOpensTheFileForWriting)
{
    for (const std::string& path : foundFiles()) {
        SCOPED_TRACE(path);
        const std::string before = readFile(path);
        UnprivilegedFileAccess::allowReadingOnly(folder / "media");
        UnprivilegedFileAccess::allowReadingOnly(path);
        {
            const UnprivilegedFileAccess operatorAccess;
            SqliteLogFile log {fs::path(path)};
            EXPECT_FALSE(log.addBookmark({5, "five", "", {}}));
            EXPECT_EQ(log.getLastError(), "Unknown internal error");
            EXPECT_EQ(log.getBookmarks().size(), 1u);
        }
        UnprivilegedFileAccess::allowReading(folder / "media");
        UnprivilegedFileAccess::allowReading(path);
        EXPECT_EQ(readFile(path), before);
        {
            SqliteLogFile log {fs::path(path)};
            EXPECT_TRUE(log.addBookmark({5, "five", "", {}})) << log.getLastError();
            EXPECT_EQ(log.getBookmarks().size(), 2u);
            EXPECT_EQ(log.getEntryCount(), entryCount);
        }
        EXPECT_EQ(journalVersionInHeader(path), 1);
        EXPECT_FALSE(fs::exists(path + "-wal"));
        SqliteLogFile alone {fs::path(path)};
        EXPECT_EQ(alone.getEntryCount(), entryCount);
        EXPECT_EQ(alone.getBookmarks().size(), 2u);
    }
}

// A log file that cannot be read is not said to be no log file: the error tells why it could not be opened.
TEST_F(FoundLogFilesTest, FileThatCannotBeReadSaysWhy)
{
    fs::create_directory(folder / "locked");
    fs::copy_file(pathOf("media/closed.talvex"), pathOf("locked/closed.talvex"));
    UnprivilegedFileAccess::allowNothing(folder / "locked");
    fs::copy_file(pathOf("media/closed.talvex"), pathOf("media/unreadable.talvex"));
    UnprivilegedFileAccess::allowNothing(pathOf("media/unreadable.talvex"));
    // A change cut short leaves the file half-changed and the pages it had before in the journal beside it: only
    // undoing the change, which writes the file, makes it readable.
    const std::string interrupted = pathOf("media/interrupted.talvex");
    {
        Database::SqliteDatabase database(pathOf("media/closed.talvex"), Database::SqliteDatabase::OpenMode::ReadWrite);
        ASSERT_TRUE(database.executeSimpleQuery("PRAGMA cache_size = 1; BEGIN; DELETE FROM data; WITH RECURSIVE n(i) "
                                                "AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) INSERT "
                                                "INTO metadata SELECT 'k' || i, zeroblob(4000) FROM n;"));
        fs::copy_file(pathOf("media/closed.talvex"), interrupted);
        fs::copy_file(pathOf("media/closed.talvex-journal"), interrupted + "-journal");
        ASSERT_TRUE(database.executeSimpleQuery("ROLLBACK;"));
    }
    const std::string interruptedBefore = readFile(interrupted);
    struct Case
    {
        std::string path;
        std::string described;
    };
    const Case cases[] = {
        {pathOf("media/unreadable.talvex"), "Could not open database. Permission denied."},
        {pathOf("locked/closed.talvex"), "Could not open database. Permission denied."},
        {interrupted,
            "Could not open database. An interrupted change to the file must first be undone (its -journal file lies "
            "beside it)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const UnprivilegedFileAccess operatorAccess;
        try {
            SqliteLogFile log {fs::path(c.path)};
            ADD_FAILURE() << "opened";
        } catch (const Database::DatabaseAccessError& error) {
            EXPECT_EQ(error.describe(), c.described);
        }
    }
    EXPECT_EQ(readFile(interrupted), interruptedBefore);
    UnprivilegedFileAccess::allowReading(folder / "locked");
}
