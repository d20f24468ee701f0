// The operator's road through the whole program: a sonar appears, is connected, steered by the keys, recorded with a
// bookmark and a still image, let go; its recording is played, scrubbed and exported as a log file, an older-format
// file and a video, and the older-format file converted back; then the program quits. The files the road leaves are
// read back with the log library, Qt's image reader and OpenCV's video reader, not taken on the program's word.
#include "app/Export/ExportModal.h"
#include "app/Export/VideoExportOptionsDialog.h"
#include "app/SonarLog/SonarEntries.h"
#include "app/Toolbars/Playback/ScrubSlider.h"
#include "app/testing/FileDialogAnswer.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/PlaybackTestSupport.h"
#include "app/tests/SonarRecordingChecks.h"
#include "app/tests/road/RoadFixture.h"
#include "gui/Widgets/Controls/RangeSlider.h"
#include "logging/SqliteLogFile.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <ostream>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::RoadTesting;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Controls::RangeSlider;
using CorvaneNerith::Logging::DataEntry;
using CorvaneNerith::Logging::SqliteLogFile;
using WindowTesting::part;

namespace {

struct RoadCase
{
    const char* name;
    std::uint16_t pingVersion;
    bool compressed;
};

void PrintTo(const RoadCase& road, std::ostream* out)
{
    *out << road.name;
}

class OperatorRoad : public RoadTest, public ::testing::WithParamInterface<RoadCase>
{
protected:
    void SetUp() override
    {
        startProgram(
            {{"GeneralSettings/logCompression", GetParam().compressed}, {"GeneralSettings/saveSonarParams", true}});
    }

    // The files in the log folder whose names match the pattern.
    QStringList filesInFolder(const QString& pattern) const
    {
        return QDir(QString::fromStdString(folder.getPath().string())).entryList({pattern}, QDir::Files);
    }

    // Opens the export dialog from the playback toolbar, selects the frames and exports them: by the menu's choice,
    // or without one as a video through the video options.
    void runExport(int firstFrame, int lastFrame, const char* choice)
    {
        auto* modal = window().findChild<ExportModal*>();
        ASSERT_NE(modal, nullptr);
        QTimer::singleShot(0, modal, [modal, firstFrame, lastFrame, choice] {
            modal->findChild<RangeSlider*>("exportRangeSlider")->setSpan(firstFrame, lastFrame);
            auto* button = modal->findChild<QToolButton*>("exportButton");
            if (choice == nullptr) {
                button->click();
                modal->getVideoOptionsDialog()->findChild<QPushButton*>("exportButton")->click();
                return;
            }
            for (QAction* action : button->menu()->actions()) {
                if (action->text() == QLatin1String(choice)) {
                    action->trigger();
                }
            }
        });
        part(window(), "playbackToolbar").findChild<QAbstractButton*>("exportButton")->click();
        EXPECT_TRUE(waitUntil([modal] { return !modal->isVisible(); }));
    }

    ScrubSlider& scrubSlider() const
    {
        auto& button = *part(window(), "playbackToolbar").findChild<PopOutWidgetButton*>("scrubButton");
        return *button.getPopOutWidget()->findChild<ScrubSlider*>("scrubSlider");
    }

    void dismissToasts() const { window().dismissAllToasts(); }

    // The file's entries are those given: the same pings, whole, of the same types, in the same order.
    static void expectEntries(const std::string& path, const std::vector<DataEntry>& expected)
    {
        const auto entries = Testing::readAllEntries(path);
        ASSERT_EQ(entries.size(), expected.size()) << path;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].type, expected[i].type) << path << " entry " << i;
            EXPECT_EQ(entries[i].payload, expected[i].payload) << path << " entry " << i;
        }
    }

    // A Motion JPEG video at full HD and 30 frames a second, one frame for each 30th of a second from the first
    // entry's time stamp to the last's.
    static void expectVideo(const std::string& path, const std::vector<DataEntry>& shown)
    {
        cv::VideoCapture capture(path);
        ASSERT_TRUE(capture.isOpened()) << path;
        const auto fourcc = static_cast<int>(capture.get(cv::CAP_PROP_FOURCC));
        EXPECT_EQ(fourcc, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
        EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_WIDTH), 1920);
        EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_HEIGHT), 1080);
        EXPECT_EQ(capture.get(cv::CAP_PROP_FPS), 30.0);
        int frames = 0;
        for (cv::Mat frame; capture.read(frame);) {
            ++frames;
        }
        const float lastSlot = static_cast<float>(shown.back().timestamp - shown.front().timestamp) / 33.333332f;
        EXPECT_EQ(frames, static_cast<int>(lastSlot) + 1);
    }

    // Every sample of the entry's image is the ramp of the ping numbered `number`: the entry holds that ping whole.
    static void expectPing(const DataEntry& entry, std::uint32_t number)
    {
        const auto reading = SonarEntries::readEntry(entry);
        ASSERT_TRUE(reading.image.has_value()) << "ping " << number << " holds no image";
        const auto& image = *reading.image;
        ASSERT_EQ(image.getData().size(), std::size_t {image.getWidth()} * image.getHeight());
        for (std::size_t line = 0; line < image.getHeight(); ++line) {
            for (std::size_t beam = 0; beam < image.getWidth(); ++beam) {
                ASSERT_EQ(
                    image.getData()[line * image.getWidth() + beam], SimulatedSonar::getSample(number, beam, line))
                    << "ping " << number << " beam " << beam << " line " << line;
            }
        }
    }
};

TEST_P(OperatorRoad, FromTheSonarListToTheRecordingPlayedAndExported)
{
    const RoadCase& road = GetParam();
    constexpr std::uint32_t serialNumber = 40101;
    LumoraWindow& window = this->window();
    QPointer<LumoraApplication> application(&program->getApplication());
    Testing::SignalLog log(controller());

    // Start: the home page with the version, and the fourteen default keys written for the toolbars.
    EXPECT_EQ(window.getMode(), Home);
    EXPECT_EQ(WindowTesting::currentPage(window), 1);
    EXPECT_EQ(part<QLabel>(window, "versionNumber").text(), "Version 2.3.0");
    EXPECT_EQ(Testing::readSettingsGroup("SonarControlToolbar").size()
            + Testing::readSettingsGroup("PlaybackControlToolbar").size()
            + Testing::readSettingsGroup("DisplayControlToolbar").size()
            + Testing::readSettingsGroup("CaptureToolbar").size(),
        14);
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/increaseRangeShortcut").toString(), "W");
    EXPECT_EQ(Testing::readSetting("CaptureToolbar/startStopLoggingShortcut").toString(), "L");

    // The sonar appears in the list with its name and address, and is picked from it.
    const auto sonar = startSonar(serialNumber, road.pingVersion);
    const int row = waitForListed(serialNumber);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(sonarListView().item(row)->text().startsWith("Talvex R38w\nIP: 127.0.0.1/"))
        << sonarListView().item(row)->text().toStdString();
    pickFromList(*sonar);
    ASSERT_TRUE(sonar->waitForConnections(1));
    ASSERT_TRUE(waitForToast("Connected!"));
    ASSERT_TRUE(waitUntil([&] { return window.windowTitle() == "Talvex R38w [40101]"; }));
    EXPECT_EQ(window.getMode(), Live);
    ASSERT_TRUE(waitUntil([&] { return log.count("newImage") > 2; })) << "no pings shown";

    // The range and gain keys reach the sonar's fire messages.
    const auto before = nextFire(*sonar);
    press(Qt::Key_W);
    const auto widerRange = nextFire(*sonar);
    EXPECT_GT(widerRange.range, before.range);
    EXPECT_EQ(widerRange.gain, before.gain);
    press(Qt::Key_D);
    const auto moreGain = nextFire(*sonar);
    EXPECT_GT(moreGain.gain, before.gain);
    EXPECT_EQ(moreGain.range, widerRange.range);

    // Record: the sonar is held quiet at the start and the end, so that exactly the pings it sent in between are
    // the recording's.
    const std::uint32_t firstPing = silence(*sonar);
    QSignalSpy started(&controller(), &MainController::loggingStarted);
    press(Qt::Key_L);
    ASSERT_EQ(started.size(), 1);
    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::None);
    ASSERT_TRUE(waitUntil([&] { return controller().getLastEntryID() >= 5; }));
    const std::int32_t bookmarked = controller().getLastEntryID();
    {
        PlaybackTesting::BookmarkDialogAnswer answer("Wreck", "port side", true);
        click("addBookmarkButton");
        ASSERT_TRUE(answer.waitUntilAnswered());
    }
    // The bookmark marks the last ping recorded when the operator asked for it.
    const std::int32_t bookmarkedLatest = controller().getLastEntryID();
    EXPECT_TRUE(waitForToast("Bookmark added!"));
    press(Qt::Key_C);
    EXPECT_TRUE(waitForToast("Still image captured!"));
    ASSERT_TRUE(waitUntil([&] { return controller().getLastEntryID() >= bookmarked + 5; }));
    const std::uint32_t endPing = silence(*sonar);
    press(Qt::Key_L);
    EXPECT_TRUE(waitForToast("Log file saved!"));

    // Let go: the sonar's parameters are kept under its group, as they were last sent.
    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::None);
    click("disconnectButton");
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Home; }));
    ASSERT_TRUE(sonar->waitForDisconnection());
    EXPECT_EQ(Testing::readSetting("SavedSonar-40101/range").toDouble(), moreGain.range);
    EXPECT_EQ(Testing::readSetting("SavedSonar-40101/gain").toDouble(), moreGain.gain);

    // The recording: one log file of the sonar, holding every ping sent while recording, whole and in order.
    const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
    ASSERT_FALSE(path.empty());
    Testing::expectSonarRecording(path, road.compressed, "Talvex R38w", serialNumber, dualFrequencyModel);
    {
        const SqliteLogFile file {std::filesystem::path(path)};
        const auto bookmarks = file.getBookmarks();
        ASSERT_EQ(bookmarks.size(), 1u);
        EXPECT_GE(bookmarks[0].entryId, bookmarked);
        EXPECT_LE(bookmarks[0].entryId, bookmarkedLatest);
        EXPECT_EQ(bookmarks[0].title, "Wreck");
        EXPECT_EQ(bookmarks[0].comment, "port side");
    }
    const auto entries = Testing::readAllEntries(path);
    ASSERT_EQ(entries.size(), endPing - firstPing) << "pings sent while recording";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, road.pingVersion == 2 ? 1 : 0);
        expectPing(entries[i], firstPing + static_cast<std::uint32_t>(i));
    }
    const std::size_t storedLength = std::stoul(Testing::querySql(path, "SELECT length FROM data WHERE entryId = 1;"));
    EXPECT_EQ(storedLength < entries[0].payload.size(), road.compressed);

    // The still image: beside the recording, at the fan display's size.
    const QStringList stills = filesInFolder("Talvex_*");
    ASSERT_EQ(stills.size(), 1);
    const QImage still(QString::fromStdString(folder.pathOf(stills[0].toStdString())));
    ASSERT_FALSE(still.isNull()) << "the still image does not decode";
    const QWidget& display = WindowTesting::fanDisplay(window);
    EXPECT_EQ(still.size(), display.size() * display.devicePixelRatioF());

    // Play the recording back: opened through the file dialog, played, paused and closed, the file left as it was.
    const Testing::Bytes recordedBytes = Testing::readFileBytes(path);
    QSignalSpy counted(&controller(), &MainController::logEntriesCounted);
    {
        Testing::FileDialogAnswer answer(QString::fromStdString(path));
        click("openFileButton");
        ASSERT_TRUE(answer.waitUntilAnswered());
    }
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Playback; }));
    ASSERT_TRUE(waitUntil([&] { return counted.size() == 1; }));
    EXPECT_EQ(counted[0][0].toInt(), static_cast<int>(entries.size()));
    // The file names its sonar, and the window shows it as it showed the live one.
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == "Talvex R38w [40101]"; }))
        << window.windowTitle().toStdString();

    // Play and pause by the key; the bookmark announces itself as playback passes it.
    QSignalSpy played(&controller(), &MainController::framePlayed);
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return played.size() >= 3; }));
    ASSERT_TRUE(waitForToast("Bookmark: Wreck - port side"));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !part<QAbstractButton>(window, "pauseButton").isVisible(); }));
    for (int i = 1; i < played.size(); ++i) {
        EXPECT_GT(played[i][1].toInt(), played[i - 1][1].toInt()) << "frames out of order";
    }
    // Scrub back to the second frame: its entry is shown.
    played.clear();
    scrubSlider().setValue(1);
    ASSERT_TRUE(waitUntil([&] { return !played.isEmpty(); }));
    EXPECT_EQ(played.last()[0].toInt(), 1);
    EXPECT_EQ(played.last()[1].toInt(), 2);

    // Export frames 2 to 6 as a log file, as an older-format file and as a video, each beside the recording.
    constexpr int firstFrame = 2;
    constexpr int lastFrame = 6;
    const auto exported = [&](const char* choice) {
        const auto before = filesInFolder("*");
        runExport(firstFrame, lastFrame, choice);
        EXPECT_TRUE(waitForToast("Export finished successfully!")) << choice;
        dismissToasts();
        QStringList added = filesInFolder("*");
        for (const QString& name : before) {
            added.removeAll(name);
        }
        EXPECT_EQ(added.size(), 1) << choice << ": " << added.join(", ").toStdString();
        return added.isEmpty() ? std::string() : folder.pathOf(added[0].toStdString());
    };
    const std::vector<DataEntry> chosen(entries.begin() + firstFrame, entries.begin() + lastFrame + 1);
    expectEntries(exported("Log file"), chosen);
    const std::string older = exported("Legacy log file");
    const std::string video = exported(nullptr);
    expectVideo(video, chosen);
    click("closeFileButton");
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Home; }));
    EXPECT_EQ(Testing::readFileBytes(path), recordedBytes);

    // The older-format export, opened, is converted on the operator's yes into a log file of the same pings.
    {
        Testing::ModalDialogAnswer answer("Legacy Log File",
            "The log file is in an old file format. Do you want to convert it to the new format? (N.B. conversion "
            "adheres to compression setting)",
            QMessageBox::Yes);
        Testing::FileDialogAnswer chooser(QString::fromStdString(older));
        click("openFileButton");
        ASSERT_TRUE(chooser.waitUntilAnswered());
        ASSERT_TRUE(answer.waitUntilAnswered());
    }
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Playback; }));
    expectEntries(older, chosen);
    click("closeFileButton");
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Home; }));

    // Quit: the application object goes, and with it the controller and its threads.
    window.close();
    Testing::quitApplication();
    EXPECT_TRUE(application.isNull());
}

INSTANTIATE_TEST_SUITE_P(Road, OperatorRoad,
    ::testing::Values(RoadCase {"version 2 compressed", 2, true}, RoadCase {"version 1 raw", 1, false}),
    Testing::CaseName());

} // namespace
