// The playback and capture toolbars in the real window with the real controller, on log files written by the log
// library: what opening and closing a file shows, playback through the toolbar to the file's end, bookmarks from the
// panel into the file, and the capture keys per mode.
#include "app/Controller/MainController.h"
#include "app/Toolbars/Capture/CaptureToolbar.h"
#include "app/Toolbars/Playback/PlaybackToolbar.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/PlaybackTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/testing/EventLoopWait.h"
#include "logging/SqliteLogFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using namespace CorvaneNerith::TalvexLumora::PlaybackTesting;
using GUI::Testing::waitUntil;
using Talvex::Testing::PingLayout;

namespace {

constexpr std::int64_t startTime = 1700000000000;
constexpr int frameCount = 30;

// The program with a log of thirty pings 10 ms apart, bookmarked at its sixth entry ("Wreck", frame 5).
class PlaybackWindowTest : public ::testing::Test
{
protected:
    PlaybackWindowTest()
        : controller(program.getController())
        , window(program.getWindow())
        , path(writeLog("survey.talvex", frameCount, 6))
    {
    }

    // Pings 10 ms apart from entry 1 on, with the bookmark "Wreck" at the entry given (none for 0).
    std::string writeLog(const std::string& name, int frames, std::int32_t bookmarkedEntry)
    {
        const std::string logPath = folder.pathOf(name);
        LogFileBuilder builder(logPath);
        const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1234u, 1041);
        for (int i = 0; i < frames; ++i) {
            builder.addEntry(source, 0, makePingMessage(PingLayout::Version1, i), startTime + i * 10);
        }
        if (bookmarkedEntry > 0) {
            builder.addBookmark(bookmarkedEntry, "Wreck", "port side");
        }
        return logPath;
    }

    template <typename Part = QWidget> Part& find(const char* name) { return part<Part>(window, name); }
    QAbstractButton& button(const char* name) { return find<QAbstractButton>(name); }
    PlaybackToolbar& playbackToolbar() { return find<PlaybackToolbar>("playbackToolbar"); }

    std::vector<Logging::Bookmark> storedBookmarks() const
    {
        return Logging::SqliteLogFile(std::filesystem::path(path)).getBookmarks();
    }

    // The toasts the window showed for passed bookmarks, each read as it was raised.
    void watchPassedToasts()
    {
        QStringList shown;
        QObject::connect(&playbackToolbar(), &PlaybackToolbar::bookmarkPassed, &window, [this] {
            const QStringList texts = getShownToastTexts(window);
            passedToasts << (texts.isEmpty() ? QString() : texts.last());
        });
    }

    RunningProgram program;
    MainController& controller;
    LumoraWindow& window;
    CorvaneNerith::Testing::TemporaryFolder folder;
    std::string path;
    QStringList passedToasts;
};

TEST_F(PlaybackWindowTest, AnOpenedLogShowsItsToolbarsAndClosingItPutsThemAwayWithTheirState)
{
    controller.openLogFile(path);

    EXPECT_EQ(seenToolbars(window),
        std::vector<std::string>({"mainToolbar", "playbackToolbar", "displayControlsToolbar", "captureToolbar"}));
    // Still images only.
    EXPECT_TRUE(button("recordLogButton").isHidden());
    EXPECT_TRUE(button("captureImageButton").isVisible());
    EXPECT_TRUE(button("playButton").isVisible());
    // The file's frames and bookmarks reached the panels, which live on the fan display.
    const auto& slider = find<QSlider>("scrubSlider");
    EXPECT_EQ(slider.maximum(), frameCount - 1);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_TRUE(fanDisplay(window).isAncestorOf(&slider));
    const auto& list = find<QListWidget>("bookmarks");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "Wreck");

    button("scrubButton").click();
    EXPECT_TRUE(waitUntil([&] { return slider.isVisible(); }));

    controller.closeLogFile();

    EXPECT_EQ(seenToolbars(window), std::vector<std::string>({"mainToolbar"}));
    EXPECT_FALSE(slider.isVisible());
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "This log file has no bookmarks...");
    EXPECT_EQ(readSettingsGroup("PlaybackToolbar").size(), 9);
    EXPECT_EQ(readSetting("PlaybackToolbar/scrubButtonChecked").toBool(), true);

    // The next log comes with the pop-out open as it was left.
    controller.openLogFile(path);
    EXPECT_TRUE(button("scrubButton").isChecked());
    EXPECT_TRUE(waitUntil([&] { return slider.isVisible(); }));
    EXPECT_FALSE(button("bookmarksButton").isChecked());
}

// The toolbar plays through the controller's player: the bookmarked frame raises its toast once, and the end of the
// file (looping off) brings the play button back and returns to the first frame.
TEST_F(PlaybackWindowTest, PlayingToTheEndPassesTheBookmarkOnceAndStops)
{
    controller.openLogFile(path);
    watchPassedToasts();
    QSignalSpy frames(&controller, &MainController::framePlayed);

    button("playButton").click();
    EXPECT_TRUE(button("pauseButton").isVisible());
    ASSERT_TRUE(waitUntil([&] { return button("playButton").isVisible(); }, 10000)) << "never stopped at the end";

    ASSERT_GE(frames.size(), 2);
    EXPECT_EQ(frames.at(frames.size() - 2).at(0).toInt(), frameCount - 1);
    EXPECT_EQ(frames.last().at(0).toInt(), 0);
    EXPECT_EQ(find<QSlider>("scrubSlider").value(), 0);
    EXPECT_EQ(passedToasts, QStringList({"Bookmark: Wreck - port side"}));
}

// The next log's first frames come before its bookmark list: they must not meet the closed log's bookmarks.
TEST_F(PlaybackWindowTest, TheNextLogRaisesNoneOfTheClosedLogsBookmarks)
{
    controller.openLogFile(writeLog("first.talvex", 10, 1));
    watchPassedToasts();
    find<QSlider>("scrubSlider").setValue(1);
    find<QSlider>("scrubSlider").setValue(0);
    ASSERT_EQ(passedToasts, QStringList({"Bookmark: Wreck - port side"}));

    controller.closeLogFile();
    controller.openLogFile(writeLog("second.talvex", 10, 0));

    EXPECT_EQ(passedToasts.size(), 1);
    EXPECT_EQ(find<QListWidget>("bookmarks").item(0)->text(), "This log file has no bookmarks...");
}

// Bookmarks written in the panel go into the file at the frame shown, and the panel lists what the file holds after
// each change; the window adds no toast for them.
TEST_F(PlaybackWindowTest, BookmarksFromThePanelChangeTheFileWithoutAToast)
{
    controller.openLogFile(path);
    find<QSlider>("scrubSlider").setValue(10);
    const auto& list = find<QListWidget>("bookmarks");

    BookmarkDialogAnswer added("Reef", "shallow", true);
    button("addButton").click();
    ASSERT_TRUE(added.isAnswered());

    auto bookmarks = storedBookmarks();
    ASSERT_EQ(bookmarks.size(), 2u);
    EXPECT_EQ(bookmarks[1].entryId, 11);
    EXPECT_EQ(bookmarks[1].title, "Reef");
    EXPECT_EQ(bookmarks[1].comment, "shallow");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1)->text(), "Reef");
    EXPECT_FALSE(getShownToastTexts(window).contains("Bookmark added!"));

    find<QListWidget>("bookmarks").setCurrentRow(0);
    button("deleteButton").click();
    bookmarks = storedBookmarks();
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].title, "Reef");
    ASSERT_EQ(list.count(), 1);
}

// The capture keys as the shortcut editor stored them at start-up: in playback the still-capture key takes a picture
// beside the log and the recording key does nothing; on the home page neither acts.
TEST_F(PlaybackWindowTest, CaptureKeysActByMode)
{
    QSignalSpy stills(&find<CaptureToolbar>("captureToolbar"), &CaptureToolbar::stillCapture);
    QSignalSpy recordings(&controller, &MainController::loggingStarted);
    const auto pressBoth = [&] {
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, Qt::Key_L);
        QTest::keyClick(&window, Qt::Key_C);
    };

    pressBoth();
    EXPECT_EQ(stills.size(), 0);

    controller.openLogFile(path);
    pressBoth();
    EXPECT_EQ(stills.size(), 1);
    EXPECT_EQ(recordings.size(), 0);
    std::size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.getPath())) {
        const std::string extension = entry.path().extension().string();
        pictures += extension == ".jpg" || extension == ".png" ? 1 : 0;
    }
    EXPECT_EQ(pictures, 1u);

    controller.closeLogFile();
    pressBoth();
    EXPECT_EQ(stills.size(), 1);
}

} // namespace
