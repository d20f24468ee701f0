/*
 * Drives one log object from two threads at once and checks afterwards that neither disturbed the
 * other's results. A worker thread handles the entries while the test's own thread repeats
 * bookmark calls until an atomic flag reports the worker finished. Worker failures are only
 * counted, and the count is asserted after the join. Expected payloads can be rebuilt from an
 * entry's id, so nothing written has to be remembered.
 */
#include "logging/tests/LogFileTestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace LogFileTesting;
using Logging::Bookmark;
using Logging::DataEntry;
using Logging::DataSource;
using Logging::PropertyValue;

// One open file used by two threads at once, as the application does: a recording thread appends while the GUI thread
// bookmarks, or a playback thread reads while the GUI thread edits bookmarks and reads metadata.
class SqliteLogFileThreadsTest : public LogFileTest
{
protected:
    void editBookmarksWhilePlaying(bool reopened);
};

TEST_F(SqliteLogFileThreadsTest, BookmarkingWhileRecording)
{
    auto log = createLog("recording.talvex", 1);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(log->addDataSource(sonar));
    constexpr int entryCount = 200;

    std::atomic<bool> recording {true};
    std::atomic<int> failedWrites {0};
    std::thread recorder([&] {
        for (int i = 1; i <= entryCount; ++i) {
            // The payload is built from i but checked below by entryId, so the test also relies on
            // entries being numbered 1, 2, 3 in write order.
            if (!log->logData({0, sonar.dataSourceId, 0, patternBytes(2048, static_cast<std::uint32_t>(i)), i})) {
                ++failedWrites;
            }
        }
        recording = false;
    });

    int bookmarked = 0;
    // The second condition forces at least one bookmark even if the recorder finishes before this
    // loop first sees an entry.
    while (recording || bookmarked == 0) {
        const std::int32_t count = log->getEntryCount();
        if (count > 0) {
            // Two rounds may see the same count and bookmark the same entry twice; the final size
            // check expects both to be kept.
            EXPECT_TRUE(log->addBookmark({count, "mark " + std::to_string(count), "", {}})) << log->getLastError();
            ++bookmarked;
        }
        EXPECT_EQ(log->getLastError(), "No error");
        log->getBookmarks();
    }
    recorder.join();

    EXPECT_EQ(failedWrites, 0);
    const std::vector<DataEntry> entries = log->readEntries(-1, -1, {}, -1);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(entryCount));
    for (const DataEntry& entry : entries) {
        EXPECT_EQ(entry.payload, patternBytes(2048, static_cast<std::uint32_t>(entry.entryId)));
    }
    EXPECT_EQ(log->getBookmarks().size(), static_cast<std::size_t>(bookmarked));
}

// Also on a file opened for playing, which its first bookmark opens for writing while the playback reads.
TEST_F(SqliteLogFileThreadsTest, EditingBookmarksWhilePlaying)
{
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "opened for playing" : "as created");
        editBookmarksWhilePlaying(reopened);
    }
}

void SqliteLogFileThreadsTest::editBookmarksWhilePlaying(bool reopened)
{
    const std::string name = reopened ? "reopened.talvex" : "playing.talvex";
    auto log = createLogWithEntries(name, 6, 50);
    if (reopened) {
        log.reset();
        log = std::make_unique<SqliteLogFile>(std::filesystem::path(pathOf(name)));
    }
    std::atomic<bool> playing {true};
    std::atomic<int> wrongFrames {0};
    std::thread player([&] {
        for (int pass = 0; pass < 4; ++pass) {
            // The index is fetched anew on each pass, so that query also overlaps the bookmark
            // edits.
            for (const std::int32_t id : log->getEntryIndex({{}, {}, {CN_LogDataSourceType_Sonar}})) {
                const auto read = log->readEntry(id);
                if (!read || read->payload != entry(1, id).payload) {
                    ++wrongFrames;
                }
            }
        }
        playing = false;
    });

    // Only EXPECT checks may run before the join: a failing ASSERT would return and destroy a
    // joinable thread, which terminates the program.
    int round = 0;
    while (playing) {
        // Cycles through the 50 entries: round 49 gives id 50 and round 50 gives id 1 again.
        const std::int32_t entryId = 1 + round % 50;
        EXPECT_TRUE(log->addBookmark({entryId, "added", "", {}}));
        EXPECT_TRUE(log->updateBookmark({entryId, "updated", "note", {}}));
        EXPECT_EQ(log->getMetadataValue("applicationName"), PropertyValue(std::string("Recorder")));
        // The text differs from the stored "updated", so removal has to work from the entry id;
        // each round thus leaves no bookmark behind.
        EXPECT_TRUE(log->removeBookmark({entryId, "", "", {}}));
        ++round;
    }
    player.join();

    EXPECT_EQ(wrongFrames, 0);
    EXPECT_TRUE(log->getBookmarks().empty());
}
