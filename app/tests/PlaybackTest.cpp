// Opening, playing, bookmarking and closing log files through the controller, with files written by the log library.
#include "app/Controller/MainController.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SignalLog.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/Bytes.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/testing/EventLoopWait.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::Logging::Playback::PlayerBookmark;
using CorvaneNerith::Talvex::Testing::PingLayout;
namespace Talvex = CorvaneNerith::Talvex;

namespace {

constexpr std::int64_t startTime = 1700000000000;
const QString notALogFile = "Not a log file";
const QString notSupported = "This file is not in a supported log file format.";

// What the frame signals carried, in the order they were emitted (on whichever thread).
class FrameRecord
{
public:
    explicit FrameRecord(MainController& controller)
    {
        connection = QObject::connect(
            &controller, &MainController::framePlayed, &controller,
            [this](int32_t frame, int32_t) {
                const std::lock_guard<std::mutex> lock(mutex);
                frames.push_back(frame);
                times.push_back(std::chrono::steady_clock::now());
                if (closed && QThread::currentThread() != qApp->thread()) {
                    ++late;
                }
            },
            Qt::DirectConnection);
    }
    ~FrameRecord() { QObject::disconnect(connection); }
    FrameRecord(const FrameRecord&) = delete;
    FrameRecord& operator=(const FrameRecord&) = delete;

    std::vector<int> getFrames() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
    std::vector<std::chrono::steady_clock::time_point> getTimes() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return times;
    }
    std::size_t size() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }
    // From now on a frame from a playback thread is one too many (frames are announced on the GUI thread).
    void close()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    int getLateFrames() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return late;
    }

private:
    QMetaObject::Connection connection;
    mutable std::mutex mutex;
    std::vector<int> frames;
    std::vector<std::chrono::steady_clock::time_point> times;
    bool closed = false;
    int late = 0;
};

class PlaybackTest : public ::testing::Test
{
protected:
    PlaybackTest()
        : controller(program.getController())
        , window(program.getWindow())
        , log(controller)
    {
    }

    // A recording of sonar 1234 (model 1041) with a ping every gapMs.
    std::string writeSonarFile(const std::string& name, int frames, int gapMs = 100)
    {
        const std::string path = folder.pathOf(name);
        LogFileBuilder builder(path);
        const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1234u, 1041);
        for (int i = 0; i < frames; ++i) {
            builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, i), startTime + i * gapMs);
        }
        return path;
    }

    void open(const std::string& path)
    {
        controller.openLogFile(path);
        ASSERT_TRUE(log.getNames().contains("logFileOpened")) << path;
    }

    // What opening a file announced.
    struct Announcement
    {
        QStringList names; // every signal, in order
        std::string timeZone;
        QList<QVariantList> framesPlayed;
        std::string path;
        int frames = -1;
        int playTime = -1;
        PlayerBookmarkList bookmarks;
        QVariantList details; // serial number, model name, address, mask
    };
    Announcement openAndListen(const std::string& path)
    {
        QSignalSpy zone(&controller, &MainController::logTimeZoneRetrieved);
        QSignalSpy played(&controller, &MainController::framePlayed);
        QSignalSpy opened(&controller, &MainController::logFileOpened);
        QSignalSpy counted(&controller, &MainController::logEntriesCounted);
        QSignalSpy playTime(&controller, &MainController::logPlayTimeRetrieved);
        QSignalSpy bookmarks(&controller, &MainController::newBookmarkList);
        QSignalSpy details(&controller, &MainController::sonarDetails);
        log.clear();
        controller.openLogFile(path);
        Announcement announced;
        announced.names = log.getNames();
        if (opened.size() == 1 && zone.size() == 1 && counted.size() == 1 && playTime.size() == 1
            && bookmarks.size() == 1 && details.size() == 1) {
            announced.timeZone = zone[0][0].value<std::string>();
            announced.framesPlayed = played;
            announced.path = opened[0][0].value<std::string>();
            announced.frames = counted[0][0].toInt();
            announced.playTime = playTime[0][0].toInt();
            announced.bookmarks = bookmarks[0][0].value<PlayerBookmarkList>();
            announced.details = details[0];
        }
        return announced;
    }

    Testing::RunningProgram program;
    MainController& controller;
    LumoraWindow& window;
    Testing::SignalLog log;
    CorvaneNerith::Testing::TemporaryFolder folder;
};

TEST_F(PlaybackTest, OpeningShowsTheFirstFrameThenAnnouncesTheFile)
{
    const std::string path = folder.pathOf("survey.talvex");
    {
        LogFileBuilder builder(path, -1, "Pacific/Auckland");
        const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1234u, 1041);
        builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, 0), startTime);
        builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, 1), startTime + 100);
        builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, 2), startTime + 250);
        builder.addBookmark(2, "Wreck", "port side");
    }
    QSignalSpy time(&controller, &MainController::currentLogTime);

    const Announcement announced = openAndListen(path);

    EXPECT_EQ(announced.names,
        QStringList({"logTimeZoneRetrieved", "newImage", "newAttitude", "newEnvironmentalConditions", "framePlayed",
            "currentLogTime", "logFileOpened", "logEntriesCounted", "logPlayTimeRetrieved", "newBookmarkList",
            "sonarDetails"}));
    EXPECT_EQ(announced.timeZone, "Pacific/Auckland");
    EXPECT_EQ(announced.framesPlayed, QList<QVariantList>({{0, 1}}));
    EXPECT_EQ(time[0][0].value<int64_t>(), startTime);
    EXPECT_EQ(announced.path, path);
    EXPECT_EQ(announced.frames, 3);
    EXPECT_EQ(announced.playTime, 250);
    ASSERT_EQ(announced.bookmarks.size(), 1u);
    EXPECT_EQ(announced.bookmarks[0].entryId, 2);
    EXPECT_EQ(announced.bookmarks[0].frameIndex, 1);
    EXPECT_EQ(announced.bookmarks[0].title, "Wreck");
    ASSERT_EQ(announced.details.size(), 4);
    EXPECT_EQ(announced.details[0].value<uint32_t>(), 1234u);
    EXPECT_EQ(announced.details[1].value<std::string>(), "R14e");
    EXPECT_EQ(announced.details[2].value<std::string>(), "");
    EXPECT_EQ(announced.details[3].value<std::string>(), "");

    log.clear();
    controller.closeLogFile();
    EXPECT_EQ(log.getNames(), QStringList({"logFileClosed"}));
    EXPECT_TRUE(window.windowTitle().isEmpty());
}

struct BadFileCase
{
    const char* name;
    // Makes the bad thing at the path it is given; an empty result leaves nothing there.
    std::function<void(const std::string&, const std::string&)> make; // (bad path, a good log file to take from)
    QString message;
};

void PrintTo(const BadFileCase& badFile, std::ostream* out)
{
    *out << badFile.name;
}

class BadFiles : public PlaybackTest, public ::testing::WithParamInterface<BadFileCase>
{
};

// Whatever cannot be played gets the warning with a reason; the thing stays as it was, and so does the file already
// open.
TEST_P(BadFiles, AreRefusedWithTheWarningAndLeftAsTheyWere)
{
    const std::string previous = writeSonarFile("previous.talvex", 3);
    open(previous);
    controller.readLogEntry(2);
    const std::string bad = folder.pathOf("bad.talvex");
    GetParam().make(bad, writeSonarFile("source.talvex", 4));
    const bool isFile = std::filesystem::is_regular_file(bad);
    const Bytes before = isFile ? readFileBytes(bad) : Bytes();
    log.clear();

    ModalDialogAnswer answer(notALogFile, GetParam().message, QMessageBox::Ok);
    controller.openLogFile(bad);

    EXPECT_TRUE(answer.isAnswered());
    EXPECT_EQ(log.getNames(), QStringList());
    if (isFile) {
        EXPECT_EQ(readFileBytes(bad), before);
    }
    EXPECT_EQ(std::filesystem::is_regular_file(bad), isFile);
    EXPECT_FALSE(std::filesystem::exists(bad + "-wal"));
    // The file before is still open where it was.
    QSignalSpy played(&controller, &MainController::framePlayed);
    controller.readLogEntry(1);
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played[0][1].toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Playback, BadFiles,
    ::testing::Values(
        BadFileCase {"missing path", [](const std::string&, const std::string&) {}, "Log file does not exist."},
        BadFileCase {"folder",
            [](const std::string& bad, const std::string&) { std::filesystem::create_directory(bad); },
            "This is a folder, not a log file."},
        BadFileCase {
            "empty file", [](const std::string& bad, const std::string&) { writeFileBytes(bad, {}); }, notSupported},
        BadFileCase {"text file",
            [](const std::string& bad, const std::string&) {
                writeFileBytes(bad, CorvaneNerith::Testing::bytesOf("depth,temperature\n12.5,8.1\n"));
            },
            notSupported},
        BadFileCase {"truncated database",
            [](const std::string& bad, const std::string& good) {
                Bytes bytes = readFileBytes(good);
                bytes.resize(bytes.size() / 2);
                writeFileBytes(bad, bytes);
            },
            notSupported},
        BadFileCase {"some of the log tables",
            [](const std::string& bad, const std::string& good) {
                std::filesystem::copy_file(good, bad);
                executeSql(bad, "DROP TABLE bookmarks; DROP TABLE resources;");
            },
            notSupported}),
    Testing::CaseName());

TEST_F(PlaybackTest, NoToConvertingAnOlderFileChangesNothing)
{
    const std::string previous = writeSonarFile("previous.talvex", 2);
    open(previous);
    const std::string legacy = folder.pathOf("old.talvex");
    Bytes bytes(48);
    bytes[0] = std::byte {0x44};
    bytes[1] = std::byte {0x33};
    bytes[2] = std::byte {0x22};
    bytes[3] = std::byte {0x11};
    writeFileBytes(legacy, bytes);
    log.clear();

    ModalDialogAnswer answer("Legacy Log File",
        "The log file is in an old file format. Do you want to convert it to the new format? (N.B. conversion "
        "adheres to compression setting)",
        QMessageBox::No);
    controller.openLogFile(legacy);

    EXPECT_TRUE(answer.isAnswered());
    EXPECT_EQ(log.getNames(), QStringList());
    EXPECT_EQ(readFileBytes(legacy), bytes);
    QSignalSpy played(&controller, &MainController::framePlayed);
    controller.readLogEntry(1);
    EXPECT_EQ(played.size(), 1) << "the file before is still open";
}

// A file whose sources are not sonars has no frames for the program, although the log library's player would make
// every entry of it a frame.
TEST_F(PlaybackTest, AFileWithoutSonarSourcesOpensWithNoFrames)
{
    const std::string path = folder.pathOf("other.talvex");
    {
        LogFileBuilder builder(path);
        const auto source = builder.addSource(CN_LogDataSourceType_Unknown, "Converted", 77u, 1041);
        builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, 0), startTime);
        builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, 1), startTime + 100);
        builder.addBookmark(1, "start", "");
    }
    const Announcement announced = openAndListen(path);

    EXPECT_EQ(announced.names,
        QStringList({"logTimeZoneRetrieved", "logFileOpened", "logEntriesCounted", "logPlayTimeRetrieved",
            "newBookmarkList", "sonarDetails"}));
    EXPECT_EQ(announced.frames, 0);
    EXPECT_EQ(announced.playTime, 0);
    ASSERT_EQ(announced.bookmarks.size(), 1u);
    EXPECT_EQ(announced.bookmarks[0].frameIndex, -1);
    EXPECT_EQ(announced.details.value(0).value<uint32_t>(), 0u);
    EXPECT_EQ(announced.details.value(1).value<std::string>(), "Unknown");
    log.clear();
    controller.readLogEntry(0);
    controller.readLogEntry(1);
    EXPECT_EQ(log.getNames(), QStringList());
}

// A hostile file holds more data sources than SQLite takes parameters in one statement (250 000 in the distribution's
// build): it opens at once, with the frames of its sonar.
TEST_F(PlaybackTest, AFileWithAQuarterMillionSourcesOpensWithItsFrames)
{
    const std::string path = writeSonarFile("sources.talvex", 5);
    executeSql(path,
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 250001) INSERT INTO dataSources "
        "SELECT i, 0, 'Talvex R14e' FROM n;");
    const Announcement announced = openAndListen(path);

    EXPECT_EQ(announced.path, path);
    EXPECT_EQ(announced.frames, 5);
    EXPECT_EQ(announced.playTime, 400);
    EXPECT_EQ(announced.framesPlayed.size(), 1);
    EXPECT_EQ(announced.details.value(0).value<uint32_t>(), 1234u);
    controller.readLogEntry(4);
    EXPECT_EQ(log.getNames().count("newImage"), 2);
}

// Each frame is read by its own entry type; a frame that cannot be read shows nothing but still counts, and the
// first one is reported once. A ping that carries no attitude (version 1, a full-fire result converted from the older
// format) gives one not measured, so that the attitude of the frame shown before does not stand for it.
TEST_F(PlaybackTest, FramesAreReadByTheirTypeAndDamagedOnesAreSkipped)
{
    const std::string path = folder.pathOf("mixed.talvex");
    Bytes damaged = makePingMessage(PingLayout::Version1, 2);
    damaged.resize(60);
    {
        LogFileBuilder builder(path, 6);
        const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 5u, 1041);
        builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, 0), startTime);
        builder.addEntry(source, 1, makePingMessage(PingLayout::Version2, 1), startTime + 10);
        builder.addEntry(source, 0, damaged, startTime + 20);
        builder.addEntry(source, 9, Bytes(5), startTime + 30);
        builder.addEntry(source, 0, Bytes(), startTime + 40);
        builder.addEntry(source, 2, makePingMessage(PingLayout::FullFire, 5), startTime + 50);
    }
    open(path);
    const QString damageToast = "This log file has damaged frames, which are skipped. "
                                "The supplied bytes are not a well formed Talvex message.";
    const QStringList frameOnly {"framePlayed", "currentLogTime"};
    const QStringList ping {"newImage", "newAttitude", "newEnvironmentalConditions"};
    struct Case
    {
        int frame;
        QStringList names;
        // For a ping: whether its attitude is one that was measured.
        bool attitudeMeasured = false;
    };
    const std::vector<Case> expected {
        {1, ping + frameOnly, true},
        {0, ping + frameOnly, false},
        {1, ping + frameOnly, true},
        {5, ping + frameOnly, false},
        {2, frameOnly},
        {3, frameOnly},
        {4, frameOnly},
        {2, frameOnly},
    };
    QSignalSpy played(&controller, &MainController::framePlayed);
    QSignalSpy attitudes(&controller, &MainController::newAttitude);
    for (const Case& c : expected) {
        log.clear();
        attitudes.clear();
        controller.readLogEntry(c.frame);
        EXPECT_EQ(log.getNames(), c.names) << "frame " << c.frame;
        EXPECT_EQ(played.takeLast()[1].toInt(), c.frame + 1);
        if (c.names.contains("newAttitude") && attitudes.size() == 1) {
            const auto attitude = attitudes[0][0].value<CorvaneNerith::DataProcessing::Orientation::Attitude>();
            EXPECT_EQ(std::isfinite(attitude.pitch) && std::isfinite(attitude.roll), c.attitudeMeasured)
                << "frame " << c.frame;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return isToastShown(window, damageToast); }));
    EXPECT_EQ(getShownToastTexts(window).count(damageToast), 1);

    // Frames that the file does not have are not asked for.
    log.clear();
    controller.readLogEntry(-1);
    controller.readLogEntry(6);
    EXPECT_EQ(log.getNames(), QStringList());
}

TEST_F(PlaybackTest, ReadingTheCurrentFrameWhilePlayingShowsItAgainAndPlaysOn)
{
    open(writeSonarFile("long.talvex", 200, 20));
    FrameRecord record(controller);
    controller.beginPlayback();
    ASSERT_TRUE(waitUntil([&] { return record.size() >= 3; }));

    const int current = record.getFrames().back();
    controller.readLogEntry(current);
    const std::size_t sought = record.size() - 1;
    ASSERT_TRUE(waitUntil([&] { return record.size() >= sought + 3; }));
    controller.stopPlayback();

    const auto frames = record.getFrames();
    EXPECT_EQ(frames[sought], current);
    EXPECT_EQ(frames[sought + 1], current + 1);
    EXPECT_EQ(frames[sought + 2], current + 2);
}

TEST_F(PlaybackTest, BookmarksAreChangedInTheFileAndAnnouncedWithTheirFrames)
{
    const std::string path = folder.pathOf("bookmarks.talvex");
    {
        LogFileBuilder builder(path);
        const auto sonar = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 5u, 1041);
        const auto other = builder.addSource(CN_LogDataSourceType_Unknown, "Notes");
        builder.addEntry(sonar, 0, makePingMessage(PingLayout::Version1, 0), startTime); // id 1, frame 0
        builder.addEntry(sonar, 0, makePingMessage(PingLayout::Version1, 1), startTime + 10); // id 2, frame 1
        builder.addEntry(other, 0, Bytes(3), startTime + 15); // id 3, no frame
        builder.addEntry(sonar, 0, makePingMessage(PingLayout::Version1, 2), startTime + 20); // id 4, frame 2
    }
    open(path);
    QSignalSpy lists(&controller, &MainController::newBookmarkList);
    const auto lastList = [&] { return lists.takeLast()[0].value<PlayerBookmarkList>(); };
    // Texts reach the file and the widgets as given; widgets show them as plain text.
    const std::string title = "<b>Wreck</b> & ø";

    EXPECT_TRUE(controller.addBookmark(3, title, "between pings"));
    auto list = lastList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].entryId, 3);
    EXPECT_EQ(list[0].frameIndex, 2);
    EXPECT_EQ(list[0].title, title);
    EXPECT_EQ(list[0].comment, "between pings");

    EXPECT_TRUE(controller.addBookmark(1, "first", ""));
    controller.updateBookmark(3, "renamed", "");
    list = lastList();
    ASSERT_EQ(list.size(), 2u);
    const auto renamed = std::find_if(list.begin(), list.end(), [](const auto& b) { return b.entryId == 3; });
    ASSERT_NE(renamed, list.end());
    EXPECT_EQ(renamed->title, "renamed");

    controller.removeBookmark(3);
    list = lastList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].frameIndex, 0);

    // An entry the file does not have takes no bookmark; the list is announced as it stands.
    EXPECT_FALSE(controller.addBookmark(99, "nowhere", ""));
    EXPECT_EQ(lastList().size(), 1u);

    controller.closeLogFile();
    open(path);
    EXPECT_EQ(lastList().size(), 1u) << "the bookmarks are in the file";
}

TEST_F(PlaybackTest, LoopSetBeforeOpeningIsTakenByTheNewFile)
{
    controller.setLoopPlayback(true);
    open(writeSonarFile("loop.talvex", 3, 10));
    FrameRecord record(controller);

    controller.beginPlayback();
    ASSERT_TRUE(waitUntil([&] { return record.size() >= 4; }));
    controller.stopPlayback();

    const auto frames = record.getFrames();
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 4), std::vector<int>({1, 2, 0, 1}));
}

// Closing or replacing a playing file joins its playback thread: no frame of it is handled afterwards.
TEST_F(PlaybackTest, ClosingAndReplacingStopTheFilesPlayback)
{
    const std::string first = writeSonarFile("first.talvex", 500, 5);
    const std::string second = writeSonarFile("second.talvex", 3, 5);
    for (const bool replace : {false, true}) {
        open(first);
        FrameRecord record(controller);
        controller.beginPlayback();
        ASSERT_TRUE(waitUntil([&] { return record.size() >= 5; }));

        if (replace) {
            controller.openLogFile(second);
        } else {
            controller.closeLogFile();
        }
        record.close();
        FrameRecord afterwards(controller);
        QTest::qWait(100);

        EXPECT_EQ(record.getLateFrames(), 0) << "replace " << replace;
        EXPECT_EQ(afterwards.size(), 0u) << "replace " << replace;
        controller.closeLogFile();
    }
}

// Time stamps that step back (a clock set back during a recording) are not waited for, and the frames after them
// keep their pace instead of being delivered at once.
TEST_F(PlaybackTest, TimeStampsThatStepBackDoNotRushTheFramesAfterThem)
{
    const std::string path = folder.pathOf("clock.talvex");
    {
        LogFileBuilder builder(path);
        const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 5u, 1041);
        std::int64_t stamp = startTime;
        for (int i = 0; i < 20; ++i) {
            if (i == 4) {
                stamp -= 400;
            }
            builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, i), stamp);
            stamp += 33;
        }
    }
    open(path);
    FrameRecord record(controller);
    const auto started = std::chrono::steady_clock::now();
    controller.beginPlayback();
    ASSERT_TRUE(waitUntil([&] { return record.size() >= 16; }));
    controller.stopPlayback();

    // Frames 1 to 3 are 33 ms apart, frame 4 steps back, frames 5 to 16 are 33 ms apart each. Delivered at once after
    // the step they would come about 100 ms after the start; waited for, about 500 ms. The window takes frames later
    // than they are played, never earlier: the start and half of the wait after the step bound what the player
    // controls, not how fast the machine is.
    const auto frames = record.getFrames();
    const auto times = record.getTimes();
    ASSERT_EQ(frames[3], 4);
    ASSERT_EQ(frames[15], 16);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(times[15] - started).count(), 3 * 33 + 12 * 33 / 2);
}

TEST_F(PlaybackTest, ALogFileOnTheCommandLineOpensForPlayback)
{
    const std::string path = writeSonarFile("command-line.talvex", 2);

    QSignalSpy opened(&controller, &MainController::logFileOpened);
    program.getApplication().openLogFile(path);

    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<std::string>(), path);
}

// The operator closed the window while start-up events ran: the program is ending, and nothing opens.
TEST_F(PlaybackTest, ALogFileOnTheCommandLineStaysClosedWhenTheWindowIsClosedFirst)
{
    const std::string path = writeSonarFile("command-line.talvex", 2);
    QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);

    QSignalSpy opened(&controller, &MainController::logFileOpened);
    program.getApplication().openLogFile(path);

    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(opened.size(), 0);
}

} // namespace
