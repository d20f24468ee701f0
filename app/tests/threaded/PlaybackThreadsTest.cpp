// The player's thread handling frames while the GUI thread seeks, changes bookmarks and speed, and closes or replaces
// the file; and a file being read off the GUI thread while its event loop turns. Meant for ThreadSanitizer as much as
// for the outcome.
#include "app/Controller/MainController.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/testing/EventLoopWait.h"

#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::Talvex::Testing::PingLayout;

namespace {

std::string writeRecording(const CorvaneNerith::Testing::TemporaryFolder& folder, const std::string& name)
{
    const std::string path = folder.pathOf(name);
    LogFileBuilder builder(path, 1);
    const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 9u, 1041);
    for (int i = 0; i < 400; ++i) {
        builder.addEntry(source, i % 2, makePingMessage(i % 2 ? PingLayout::Version2 : PingLayout::Version1, i),
            1700000000000 + 2 * i);
    }
    return path;
}

TEST(PlaybackThreadsTest, SeekingBookmarkingAndClosingWhileFramesPlay)
{
    CorvaneNerith::Testing::TemporaryFolder folder;
    const std::string first = writeRecording(folder, "first.talvex");
    const std::string second = writeRecording(folder, "second.talvex");
    MainController controller;
    std::atomic<int> played {0};
    QObject::connect(
        &controller, &MainController::framePlayed, &controller, [&] { ++played; }, Qt::DirectConnection);
    QSignalSpy lists(&controller, &MainController::newBookmarkList);

    controller.setLoopPlayback(true);
    for (int round = 0; round < 4; ++round) {
        controller.openLogFile(round % 2 ? second : first);
        controller.setPlaybackSpeed(1.0f + round);
        controller.beginPlayback();
        for (int step = 0; step < 8; ++step) {
            const int before = played.load();
            ASSERT_TRUE(waitUntil([&] { return played.load() > before; })) << "round " << round;
            controller.readLogEntry((step * 37) % 400);
            // Every bookmark change is a write to the file the playback thread reads.
            if (step % 4 == 0) {
                controller.addBookmark(step + 1, "mark", "while playing");
            } else if (step % 4 == 1) {
                controller.updateBookmark(step, "renamed", "");
            } else if (step % 4 == 2) {
                controller.removeBookmark(step - 1);
            } else {
                controller.stopPlayback();
                controller.beginPlayback();
            }
        }
        // Replacing (even rounds) or closing (odd rounds) the file while it plays.
        if (round % 2) {
            controller.closeLogFile();
        }
    }
    EXPECT_EQ(lists.size(), 4 * (1 + 6)); // each opening, and each bookmark change
    // Destroyed with a file playing: the playback thread is joined first.
    controller.openLogFile(first);
    controller.beginPlayback();
    const int before = played.load();
    ASSERT_TRUE(waitUntil([&] { return played.load() > before; }));
}

// A log of many bookmarks takes long to read: the window's event loop goes on turning meanwhile. Work queued before
// the file is opened runs before anything of the file is announced, and a close asked for meanwhile closes the file
// once it has been announced whole.
TEST(PlaybackThreadsTest, TheEventLoopTurnsWhileAFileIsRead)
{
    constexpr int bookmarks = 20000;
    CorvaneNerith::Testing::TemporaryFolder folder;
    const std::string path = writeRecording(folder, "bookmarked.talvex");
    executeSql(path,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(bookmarks - 1)
            + ") INSERT INTO bookmarks(entryId, title, comments) SELECT 400 - i % 400, 'Mark ' || i, '' FROM n;");
    MainController controller;
    QSignalSpy zone(&controller, &MainController::logTimeZoneRetrieved);
    QSignalSpy lists(&controller, &MainController::newBookmarkList);
    QSignalSpy closed(&controller, &MainController::logFileClosed);
    for (const bool closeMeanwhile : {false, true}) {
        SCOPED_TRACE(closeMeanwhile ? "closed meanwhile" : "left open");
        zone.clear();
        lists.clear();
        closed.clear();
        std::optional<int> announcedWhenTurned;
        QObject receiver;
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                announcedWhenTurned = zone.size();
                if (closeMeanwhile) {
                    controller.closeLogFile();
                }
            },
            Qt::QueuedConnection);

        controller.openLogFile(path);

        ASSERT_TRUE(announcedWhenTurned.has_value()) << "the event loop did not turn while the file was read";
        EXPECT_EQ(*announcedWhenTurned, 0);
        ASSERT_EQ(lists.size(), 1);
        const auto listed = lists[0][0].value<PlayerBookmarkList>();
        ASSERT_EQ(listed.size(), static_cast<std::size_t>(bookmarks));
        EXPECT_EQ(listed.front().title, "Mark 0");
        EXPECT_EQ(listed.back().title, "Mark " + std::to_string(bookmarks - 1));
        EXPECT_EQ(closed.size(), closeMeanwhile ? 1 : 0);
    }
}

} // namespace
