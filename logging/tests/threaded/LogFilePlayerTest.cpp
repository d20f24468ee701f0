#include "logging/LogFilePlayer_p.h"
#include "logging/tests/ForwardingLogFile.h"
#include "logging/tests/LogFileTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace LogFileTesting;
using Logging::LogFileReadError;
using Logging::Playback::LogFilePlayer;
using Logging::Playback::PlayerBookmark;
using namespace std::chrono_literals;

// Timing is checked against the time each frame is due, counted from the start: the player never delivers a frame
// early, and that is checked to the millisecond. How late a frame comes depends on the machine's load, which the
// player does not control: an upper bound only tells a right behaviour from a wrong one, and lies at least half a
// second before the wrong one. The order of frames is exact. The precise figures are the benchmarks'.

namespace {

using Clock = std::chrono::steady_clock;

struct Delivery
{
    std::int32_t frame;
    std::int32_t entryId;
    std::size_t payloadSize;
    std::thread::id thread;
    Clock::time_point at;
    // When the callback returned.
    Clock::time_point end;
};

// Collects what the player delivers, from whichever thread, and lets the test wait for it.
class FrameRecorder
{
public:
    // Each delivery first runs work (on the delivering thread), if set.
    std::function<void(std::int32_t frame)> work;

    LogFilePlayer::FrameCallback callback()
    {
        return [this](std::int32_t frame, DataEntry entry) {
            const Clock::time_point at = Clock::now();
            if (work) {
                work(frame);
            }
            const std::lock_guard<std::mutex> lock(mutex);
            deliveries.push_back(
                {frame, entry.entryId, entry.payload.size(), std::this_thread::get_id(), at, Clock::now()});
            condition.notify_all();
        };
    }

    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        return waitUntil([&](const std::vector<Delivery>& delivered) { return delivered.size() >= count; }, timeout);
    }

    bool waitUntil(
        const std::function<bool(const std::vector<Delivery>&)>& done, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, timeout, [&] { return done(deliveries); });
    }

    std::vector<Delivery> get()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return deliveries;
    }

    std::vector<std::int32_t> frames()
    {
        std::vector<std::int32_t> result;
        for (const Delivery& delivery : get()) {
            result.push_back(delivery.frame);
        }
        return result;
    }

    std::size_t count() { return get().size(); }

    void clear()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        deliveries.clear();
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    std::vector<Delivery> deliveries;
};

long long millisecondsBetween(const Delivery& earlier, const Delivery& later)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(later.at - earlier.at).count();
}

} // namespace

class LogFilePlayerTest : public LogFileTest
{
protected:
    // A file with one source of the given type and one entry per time stamp; entry i has a payload of i bytes.
    std::unique_ptr<SqliteLogFile> createTimedLog(const std::string& name, const std::vector<std::int64_t>& timestamps,
        CN_LogDataSourceType type = CN_LogDataSourceType_Sonar)
    {
        auto log = createLog(name, 0);
        DataSource source {-1, type, "source"};
        EXPECT_TRUE(log->addDataSource(source));
        for (std::size_t i = 0; i < timestamps.size(); ++i) {
            EXPECT_TRUE(log->logData({0, source.dataSourceId, 0, Bytes(i + 1), timestamps[i]}));
        }
        return log;
    }

    std::unique_ptr<LogFilePlayer> createPlayer(
        std::unique_ptr<Logging::LogFileInterface> file, bool loop = false, std::int32_t maximumDelay = 500)
    {
        return std::make_unique<LogFilePlayer>(
            std::move(file), std::vector {CN_LogDataSourceType_Sonar}, recorder.callback(), loop, maximumDelay);
    }

    // Declared before any player, so that it outlives their threads.
    FrameRecorder recorder;
};

// Frames are the entries of wanted sources in id order; with no wanted source left, every entry is one.
TEST_F(LogFilePlayerTest, FramesAreTheEntriesOfWantedSources)
{
    const auto other = static_cast<CN_LogDataSourceType>(5);
    struct Case
    {
        const char* name;
        std::vector<CN_LogDataSourceType> wanted;
        std::vector<std::string> keptSources;
        std::vector<std::int32_t> frameEntries;
    };
    const Case cases[] = {
        {"sonar only", {CN_LogDataSourceType_Sonar}, {"bow"}, {1, 3, 5}},
        {"two types", {CN_LogDataSourceType_Sonar, other}, {"bow", "gyro"}, {1, 2, 3, 5, 6}},
        {"no wanted source in the file", {static_cast<CN_LogDataSourceType>(9)}, {}, {1, 2, 3, 4, 5, 6}},
        {"nothing wanted", {}, {}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".talvex";
        {
            auto log = createLog(name, 0);
            DataSource bow {-1, CN_LogDataSourceType_Sonar, "bow"};
            DataSource gyro {-1, other, "gyro"};
            DataSource unknown {-1, CN_LogDataSourceType_Unknown, "unknown"};
            ASSERT_TRUE(log->addDataSource(bow) && log->addDataSource(gyro) && log->addDataSource(unknown));
            for (const std::int8_t source : {bow.dataSourceId, gyro.dataSourceId, bow.dataSourceId,
                     unknown.dataSourceId, bow.dataSourceId, gyro.dataSourceId}) {
                ASSERT_TRUE(log->logData({0, source, 0, {}, 1000}));
            }
        }
        std::vector<std::int32_t> entries;
        LogFilePlayer player(
            std::make_unique<SqliteLogFile>(std::filesystem::path(pathOf(name))), c.wanted,
            [&](std::int32_t, DataEntry entry) { entries.push_back(entry.entryId); }, false, 500);
        std::vector<std::string> kept;
        for (const DataSource& source : player.getDataSources()) {
            kept.push_back(source.name);
        }
        EXPECT_EQ(kept, c.keptSources);
        ASSERT_EQ(player.getFrameCount(), static_cast<std::int32_t>(c.frameEntries.size()));
        for (std::int32_t frame = 0; frame < player.getFrameCount(); ++frame) {
            player.seek(frame, {});
        }
        EXPECT_EQ(entries, c.frameEntries);
    }
}

TEST_F(LogFilePlayerTest, SourcesOfUnknownTypeOnlyMakeEveryEntryAFrame)
{
    auto player = createPlayer(createTimedLog("unknown.talvex", {1, 2, 3}, CN_LogDataSourceType_Unknown));
    EXPECT_TRUE(player->getDataSources().empty());
    EXPECT_EQ(player->getFrameCount(), 3);
}

// A bookmark falls on the first frame at or after its entry, on the last frame when it lies beyond them all, and on
// no frame in a player without frames.
TEST_F(LogFilePlayerTest, BookmarksFallOnFrames)
{
    {
        auto log = createLog("bookmarks.talvex", 0);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        DataSource other {-1, static_cast<CN_LogDataSourceType>(5), "other"};
        ASSERT_TRUE(log->addDataSource(sonar) && log->addDataSource(other));
        // Frames are entries 2, 4 and 6.
        for (const std::int8_t source : {other.dataSourceId, sonar.dataSourceId, other.dataSourceId, sonar.dataSourceId,
                 other.dataSourceId, sonar.dataSourceId, other.dataSourceId}) {
            ASSERT_TRUE(log->logData({0, source, 0, {}, 0}));
        }
        for (const std::int32_t entry : {1, 2, 3, 4, 7}) {
            ASSERT_TRUE(log->addBookmark({entry, "on " + std::to_string(entry), "comment", bytesOf("payload")}));
        }
    }
    auto player = createPlayer(std::make_unique<SqliteLogFile>(std::filesystem::path(pathOf("bookmarks.talvex"))));
    const std::vector<PlayerBookmark>& bookmarks = player->getBookmarks();
    std::vector<std::pair<std::int32_t, std::int32_t>> entryAndFrame;
    for (const PlayerBookmark& bookmark : bookmarks) {
        entryAndFrame.emplace_back(bookmark.entryId, bookmark.frameIndex);
        EXPECT_EQ(bookmark.comment, "comment");
        EXPECT_TRUE(bookmark.payload.empty());
    }
    EXPECT_EQ(
        entryAndFrame, (std::vector<std::pair<std::int32_t, std::int32_t>> {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {7, 2}}));

    // Changes go to the file and come back in the list.
    player->addBookmark(5, "new", "");
    player->updateBookmark(2, "renamed", "changed");
    player->removeBookmark(3);
    player->addBookmark(99, "no such entry", "");
    std::vector<std::string> titles;
    for (const PlayerBookmark& bookmark : player->getBookmarks()) {
        titles.push_back(
            std::to_string(bookmark.entryId) + ":" + bookmark.title + "@" + std::to_string(bookmark.frameIndex));
    }
    EXPECT_EQ(titles, (std::vector<std::string> {"1:on 1@0", "2:renamed@0", "4:on 4@1", "7:on 7@2", "5:new@2"}));
    EXPECT_EQ(player->getUnderlyingLogFile().getBookmarks().size(), 5u);

    auto withoutFrames = createPlayer(createTimedLog("empty.talvex", {}));
    withoutFrames->getUnderlyingLogFile().logData({0, 1, 0, {}, 0});
    withoutFrames->addBookmark(1, "mark", "");
    ASSERT_EQ(withoutFrames->getBookmarks().size(), 1u);
    EXPECT_EQ(withoutFrames->getBookmarks()[0].frameIndex, -1);
}

TEST_F(LogFilePlayerTest, UnreadableFileIsRefused)
{
    auto log = createTimedLog("run.talvex", {1, 2, 3});
    auto file = std::make_unique<ForwardingLogFile>(*log);
    file->listReadsFail = true;
    EXPECT_THROW(createPlayer(std::move(file)), LogFileReadError);
}

// A seek delivers on the calling thread, through its own callback or the frame callback, and moves the position.
TEST_F(LogFilePlayerTest, SeekDeliversOnTheCallingThread)
{
    auto player = createPlayer(createTimedLog("run.talvex", {1000, 1100, 1200, 1300}), false, 50);
    std::vector<std::pair<std::int32_t, std::int32_t>> ownCallback;
    player->seek(2, [&](std::int32_t frame, DataEntry entry) { ownCallback.emplace_back(frame, entry.entryId); });
    EXPECT_EQ(ownCallback, (std::vector<std::pair<std::int32_t, std::int32_t>> {{2, 3}}));
    EXPECT_EQ(recorder.count(), 0u);

    player->seek(1, {});
    ASSERT_EQ(recorder.count(), 1u);
    const Delivery delivered = recorder.get()[0];
    EXPECT_EQ(delivered.frame, 1);
    EXPECT_EQ(delivered.entryId, 2);
    EXPECT_EQ(delivered.payloadSize, 2u);
    EXPECT_EQ(delivered.thread, std::this_thread::get_id());

    // Outside the frames: nothing, and the position stays.
    for (const std::int32_t frame : {-1, 4, 100}) {
        player->seek(frame, {});
    }
    EXPECT_EQ(recorder.count(), 1u);

    player->play();
    ASSERT_TRUE(recorder.waitFor(3));
    const std::vector<Delivery> deliveries = recorder.get();
    EXPECT_EQ(recorder.frames(), (std::vector<std::int32_t> {1, 2, 3}));
    EXPECT_NE(deliveries[1].thread, std::this_thread::get_id());
    // The same entry again: its payload was moved out for the earlier delivery, not lost.
    player->seek(1, {});
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.get()[3].payloadSize, 2u);
}

TEST_F(LogFilePlayerTest, SeekWhilePlayingContinuesAfterTheSoughtFrame)
{
    std::vector<std::int64_t> timestamps;
    for (int i = 0; i < 10; ++i) {
        timestamps.push_back(1000 + 100 * i);
    }
    auto player = createPlayer(createTimedLog("run.talvex", timestamps));
    player->seek(0, {});
    recorder.clear();
    player->play();
    ASSERT_TRUE(recorder.waitFor(1));
    // The sought frame comes while playback is stopped: what was delivered by then came before the seek.
    std::vector<std::int32_t> sought;
    std::size_t deliveredBefore = 0;
    player->seek(5, [&](std::int32_t frame, DataEntry) {
        sought.push_back(frame);
        deliveredBefore = recorder.count();
    });
    EXPECT_EQ(sought, std::vector<std::int32_t> {5});
    ASSERT_TRUE(recorder.waitFor(deliveredBefore + 2));
    player->stop();
    const std::vector<std::int32_t> frames = recorder.frames();
    for (std::size_t i = 0; i < deliveredBefore; ++i) {
        EXPECT_EQ(frames[i], static_cast<std::int32_t>(i + 1));
    }
    EXPECT_EQ(frames[deliveredBefore], 6);
    EXPECT_EQ(frames[deliveredBefore + 1], 7);
}

// Real-time playback: gaps divided by the speed, long gaps cut to the maximum delay.
TEST_F(LogFilePlayerTest, FramesFollowTheirTimeStamps)
{
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> timestamps;
        float speed;
        std::int32_t maximumDelay;
        std::vector<long long> expectedGaps;
    };
    const Case cases[] = {
        {"speed 1", {1000, 1100, 1250}, 1.0f, 500, {100, 150}},
        {"speed one half", {1000, 1100, 1250}, 0.5f, 500, {200, 300}},
        // Undivided, the gaps would be 2000 and 2000.
        {"speed 4", {0, 2000, 4000}, 4.0f, 3000, {500, 500}},
        // Uncut, 2500 ms each at speed 4 and 40 s at speed one quarter.
        {"long gaps at speed 4", {0, 10000, 20000, 30000}, 4.0f, 120, {120, 120, 120}},
        {"long gaps at speed one quarter", {0, 10000, 20000}, 0.25f, 120, {120, 120}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        auto player = createPlayer(
            createTimedLog("timed" + std::to_string(n++) + ".talvex", c.timestamps), false, c.maximumDelay);
        player->setPlaybackSpeedMultiplier(c.speed);
        player->seek(0, {});
        const Delivery start {0, 0, 0, {}, Clock::now(), {}};
        player->play();
        ASSERT_TRUE(recorder.waitFor(c.timestamps.size()));
        const std::vector<Delivery> deliveries = recorder.get();
        // A late frame makes the next wait shorter, but no frame comes before its time.
        long long due = 0;
        for (std::size_t i = 0; i < c.expectedGaps.size(); ++i) {
            due += c.expectedGaps[i];
            const long long at = millisecondsBetween(start, deliveries[i + 1]);
            EXPECT_GE(at, due - 5) << "frame " << i + 1;
            EXPECT_LE(at, due + 1000) << "frame " << i + 1;
        }
    }
}

// Time spent in the callback shortens the following wait, so that playback keeps the recording's pace: after a
// callback of 350 ms on frames 400 ms apart the player waits about 50 ms, not 400.
TEST_F(LogFilePlayerTest, SlowCallbacksShortenTheNextWait)
{
    auto player = createPlayer(createTimedLog("run.talvex", {1000, 1400, 1800, 2200, 2600}), false, 1000);
    recorder.work = [](std::int32_t) { std::this_thread::sleep_for(350ms); };
    player->seek(0, {});
    recorder.clear();
    const Delivery start {0, 0, 0, {}, Clock::now(), {}};
    player->play();
    ASSERT_TRUE(recorder.waitFor(4));
    const std::vector<Delivery> deliveries = recorder.get();
    long long waited = 0;
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        EXPECT_GE(millisecondsBetween(start, deliveries[i]), 400 * static_cast<long long>(i + 1) - 5)
            << "frame " << i + 1;
        if (i > 0) {
            waited += std::chrono::duration_cast<std::chrono::milliseconds>(deliveries[i].at - deliveries[i - 1].end)
                          .count();
        }
    }
    EXPECT_LT(waited / 3, 225) << "the player waited the whole gap after each callback";
}

// An entry is read while its frame is waited for: a read that takes 700 ms of a 1000 ms gap (a busy disk, a thread
// preempted) leaves the frame on time instead of 700 ms late, and the frame after it keeps its own time.
TEST_F(LogFilePlayerTest, SlowReadsWithinTheGapDoNotMakeFramesLate)
{
    auto log = createTimedLog("run.talvex", {1000, 2000, 3000});
    auto file = std::make_unique<ForwardingLogFile>(*log);
    ForwardingLogFile& forwarding = *file;
    auto player = createPlayer(std::move(file), false, 1500);
    player->seek(0, {});
    recorder.clear();
    std::atomic<int> reads {0};
    // Set while the player is stopped; the first read after it is the playback thread's read of frame 1.
    forwarding.onRead = [&reads] {
        if (reads++ == 0) {
            std::this_thread::sleep_for(700ms);
        }
    };
    const Delivery start {0, 0, 0, {}, Clock::now(), {}};
    player->play();
    ASSERT_TRUE(recorder.waitFor(2));
    player->stop();
    const std::vector<Delivery> deliveries = recorder.get();
    for (std::size_t i = 0; i < 2; ++i) {
        const long long due = 1000 * static_cast<long long>(i + 1);
        EXPECT_GE(millisecondsBetween(start, deliveries[i]), due - 5) << "frame " << i + 1;
        EXPECT_LE(millisecondsBetween(start, deliveries[i]), due + 200) << "frame " << i + 1;
    }
}

// Speeds that are no positive number leave the speed as it was.
TEST_F(LogFilePlayerTest, InvalidSpeedsAreIgnored)
{
    auto player = createPlayer(createTimedLog("run.talvex", {0, 2000, 4000}), false, 3000);
    player->setPlaybackSpeedMultiplier(4.0f);
    for (const float speed : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        player->setPlaybackSpeedMultiplier(speed);
    }
    player->seek(0, {});
    const Delivery start {0, 0, 0, {}, Clock::now(), {}};
    player->play();
    ASSERT_TRUE(recorder.waitFor(3));
    const std::vector<Delivery> deliveries = recorder.get();
    // Due 500 and 1000 ms after the start at speed 4; at 2000 and 4000 had the speed gone back to 1.
    for (std::size_t i = 1; i < 3; ++i) {
        const long long at = millisecondsBetween(start, deliveries[i]);
        EXPECT_GE(at, 500 * static_cast<long long>(i) - 5) << "frame " << i;
        EXPECT_LT(at, 500 * static_cast<long long>(i) + 1000) << "frame " << i;
    }
}

// A clock set back while recording gives a frame stamped before its predecessor: it comes at once, and the frames
// after it keep their own pace instead of being rushed out to make up for the step back.
TEST_F(LogFilePlayerTest, BackwardStepsWaitNothingAndAreNotMadeUpFor)
{
    std::vector<std::int64_t> timestamps = {1000, 1100};
    for (int i = 0; i < 12; ++i) {
        timestamps.push_back(700 + 40 * i);
    }
    auto player = createPlayer(createTimedLog("run.talvex", timestamps));
    player->seek(0, {});
    recorder.clear();
    const Delivery start {0, 0, 0, {}, Clock::now(), {}};
    player->play();
    ASSERT_TRUE(recorder.waitFor(timestamps.size() - 1));
    const std::vector<Delivery> deliveries = recorder.get();
    long long due = 100;
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        if (i > 1) {
            due += 40;
        }
        EXPECT_GE(millisecondsBetween(start, deliveries[i]), due - 5) << "frame " << i + 1;
    }
}

// Time stamps from a damaged or foreign file may be anything: gaps at the ends of the range wait the maximum delay,
// and the total play time stays a number of milliseconds that fits, never below 0.
TEST_F(LogFilePlayerTest, ExtremeTimeStampsNeitherOverflowNorGoNegative)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> timestamps;
        std::int32_t totalPlayTime;
    };
    const Case cases[] = {
        {"from 1970 to 2026", {0, 1766000000000}, std::numeric_limits<std::int32_t>::max()},
        {"last before first", {1766000000000, 5000, 0}, 0},
        {"the ends of the range", {lowest, highest, lowest, 0, highest}, std::numeric_limits<std::int32_t>::max()},
        {"backwards across the range", {highest, lowest}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        auto player = createPlayer(createTimedLog("run" + std::to_string(n++) + ".talvex", c.timestamps), false, 5);
        EXPECT_EQ(player->getTotalPlayTime(), c.totalPlayTime);
        player->seek(0, {});
        player->play();
        ASSERT_TRUE(recorder.waitFor(c.timestamps.size(), 5s));
        player->stop();
        EXPECT_EQ(recorder.count(), c.timestamps.size());
    }
}

TEST_F(LogFilePlayerTest, LoopWrapsToFrameZeroAfterTheMaximumDelay)
{
    auto player = createPlayer(createTimedLog("run.talvex", {1000, 1010, 1020}), true, 60);
    player->seek(0, {});
    player->play();
    ASSERT_TRUE(recorder.waitFor(7));
    player->stop();
    const std::vector<Delivery> deliveries = recorder.get();
    const std::vector<std::int32_t> frames = recorder.frames();
    EXPECT_EQ(std::vector<std::int32_t>(frames.begin(), frames.begin() + 7),
        (std::vector<std::int32_t> {0, 1, 2, 0, 1, 2, 0}));
    EXPECT_GE(millisecondsBetween(deliveries[2], deliveries[3]), 55);
    EXPECT_GE(millisecondsBetween(deliveries[5], deliveries[6]), 55);
}

// Without loop the run ends after the last frame; a further play delivers nothing, unless loop has come on since.
TEST_F(LogFilePlayerTest, EndWithoutLoop)
{
    auto player = createPlayer(createTimedLog("run.talvex", {1000, 1010, 1020}), false, 30);
    player->play();
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.frames(), (std::vector<std::int32_t> {1, 2}));
    player->stop();
    player->play();
    player->stop();
    EXPECT_EQ(recorder.count(), 2u);

    player->setLoopPlayback(true);
    player->play();
    ASSERT_TRUE(recorder.waitFor(4));
    player->stop();
    EXPECT_EQ(recorder.frames()[2], 0);
    EXPECT_EQ(recorder.frames()[3], 1);
}

TEST_F(LogFilePlayerTest, StopEndsAWaitAtOnceAndKeepsThePosition)
{
    // Frame 1 is waited for as the maximum delay; the others follow it a millisecond apart.
    auto player = createPlayer(createTimedLog("run.talvex", {0, 1000000, 1000001, 1000002}), false, 20000);
    player->play();
    std::this_thread::sleep_for(20ms);
    const Clock::time_point before = Clock::now();
    player->stop();
    EXPECT_LT(Clock::now() - before, 2s);
    EXPECT_EQ(recorder.count(), 0u);
    // Frame 1 was being waited for: it counts as played.
    player->play();
    ASSERT_TRUE(recorder.waitFor(2));
    player->stop();
    EXPECT_EQ(recorder.frames(), (std::vector<std::int32_t> {2, 3}));
}

TEST_F(LogFilePlayerTest, DestroyingAPlayingPlayer)
{
    std::vector<std::int64_t> timestamps;
    for (int i = 0; i < 50; ++i) {
        timestamps.push_back(1000 + 5 * i);
    }
    // Without a seek the first frame waits about a second (its time stamp is far from 0); after one, frames follow
    // each other every 5 ms, slower than the callback.
    struct Case
    {
        const char* name;
        std::chrono::milliseconds callbackTime;
        bool seekFirst;
    };
    const Case cases[] = {
        {"while waiting", 0ms, false},
        {"while delivering", 20ms, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        recorder.work = [&](std::int32_t) { std::this_thread::sleep_for(c.callbackTime); };
        auto player = createPlayer(createTimedLog("run" + std::to_string(n++) + ".talvex", timestamps), false, 20000);
        if (c.seekFirst) {
            player->seek(0, {});
        }
        player->play();
        if (c.seekFirst) {
            ASSERT_TRUE(recorder.waitFor(3));
        }
        player.reset();
        const std::size_t delivered = recorder.count();
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(recorder.count(), delivered) << "a frame came after the player had gone";
    }
    // A moved-from player holds nothing and goes quietly; the one it moved into plays on.
    recorder.work = nullptr;
    recorder.clear();
    LogFilePlayer first = std::move(*createPlayer(createTimedLog("moved.talvex", timestamps), false, 5));
    LogFilePlayer second = std::move(first);
    second.play();
    ASSERT_TRUE(recorder.waitFor(2));
    second = LogFilePlayer(std::make_unique<SqliteLogFile>(std::filesystem::path(pathOf("run0.talvex"))), {},
        recorder.callback(), false, 5);
    const std::size_t delivered = recorder.count();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.count(), delivered);
}

// Nothing thrown on the playback thread may end the process: the run ends there, and the player stays usable.
TEST_F(LogFilePlayerTest, FailingCallbacksEndTheRun)
{
    auto throwing = createPlayer(createTimedLog("throwing.talvex", {1000, 1001, 1002, 1003, 1004}), false, 5);
    std::promise<void> thrown;
    recorder.work = [&](std::int32_t frame) {
        if (frame == 2) {
            thrown.set_value();
            throw std::runtime_error("cannot show frame 2");
        }
    };
    throwing->play();
    thrown.get_future().wait();
    throwing->stop();
    throwing->play();
    ASSERT_TRUE(recorder.waitFor(3));
    throwing->stop();
    EXPECT_EQ(recorder.frames(), (std::vector<std::int32_t> {1, 3, 4}));
    recorder.work = nullptr;

    LogFilePlayer silent(
        std::make_unique<SqliteLogFile>(std::filesystem::path(pathOf("throwing.talvex"))), {}, {}, true, 5);
    silent.play();
    silent.stop();
    silent.play();
    silent.stop();
    EXPECT_THROW(silent.seek(0, {}), std::bad_function_call);
    std::vector<std::int32_t> sought;
    silent.seek(3, [&](std::int32_t frame, DataEntry) { sought.push_back(frame); });
    EXPECT_EQ(sought, std::vector<std::int32_t> {3});
}

TEST_F(LogFilePlayerTest, TotalPlayTimeKeepsThePosition)
{
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> timestamps;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"several frames", {1000, 1100, 1250}, 250},
        {"one frame", {5000}, 0},
        {"no frames", {}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        auto player = createPlayer(createTimedLog("run" + std::to_string(n++) + ".talvex", c.timestamps), false, 5);
        EXPECT_EQ(player->getTotalPlayTime(), c.expected);
        EXPECT_EQ(recorder.count(), 0u);
        if (c.timestamps.size() > 1) {
            player->play();
            ASSERT_TRUE(recorder.waitFor(1));
            EXPECT_EQ(recorder.frames()[0], 1);
        }
    }
}

// The time is read while playing, without disturbing the run: every frame still comes once, in order.
TEST_F(LogFilePlayerTest, TotalPlayTimeWhilePlaying)
{
    std::vector<std::int64_t> timestamps;
    for (int i = 0; i < 6; ++i) {
        timestamps.push_back(1000 + 20 * i);
    }
    auto player = createPlayer(createTimedLog("run.talvex", timestamps), false, 100);
    player->seek(0, {});
    player->play();
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(player->getTotalPlayTime(), 100);
    ASSERT_TRUE(recorder.waitFor(6));
    EXPECT_EQ(recorder.frames(), (std::vector<std::int32_t> {0, 1, 2, 3, 4, 5}));
}
