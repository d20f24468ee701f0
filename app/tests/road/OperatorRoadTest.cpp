// The operator's road through the whole program: a sonar appears, is connected, steered by the keys, recorded with a
// bookmark and a still image, let go, and its recording played back; then the program quits. The files the road
// leaves are read back with the log library and Qt's image reader, not taken on the program's word.
#include "app/Controller/SonarEntries.h"
#include "app/testing/FileDialogAnswer.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/road/RoadFixture.h"
#include "logging/SqliteLogFile.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <filesystem>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::RoadTesting;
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

TEST_P(OperatorRoad, FromTheSonarListToTheRecordingPlayedBack)
{
    const RoadCase& road = GetParam();
    constexpr std::uint32_t serialNumber = 40101;
    LumoraWindow& window = this->window();
    QPointer<LumoraApplication> application(&program->getApplication());
    Testing::SignalLog log(controller());

    // Start: the home page with the version, and the fourteen default keys written for the toolbars.
    EXPECT_EQ(window.getMode(), Home);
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
    controller().startLogging();
    ASSERT_EQ(started.size(), 1);
    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::None);
    ASSERT_TRUE(waitUntil([&] { return controller().getLastEntryID() >= 5; }));
    const std::int32_t bookmarked = controller().getLastEntryID();
    EXPECT_TRUE(controller().addBookmark(bookmarked, "Wreck", "port side"));
    controller().stillCapture();
    EXPECT_TRUE(waitForToast("Still image captured!"));
    ASSERT_TRUE(waitUntil([&] { return controller().getLastEntryID() >= bookmarked + 5; }));
    const std::uint32_t endPing = silence(*sonar);
    controller().stopLogging();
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
    EXPECT_EQ(Testing::querySql(path, "SELECT value FROM metadata WHERE key = 'compressionLevel';"),
        road.compressed ? "-1" : "0");
    {
        const SqliteLogFile file {std::filesystem::path(path)};
        const auto sources = file.getDataSources();
        ASSERT_EQ(sources.size(), 1u);
        EXPECT_EQ(sources[0].type, CN_LogDataSourceType_Sonar);
        EXPECT_EQ(sources[0].name, "Talvex R38w");
        const auto recorded = SonarEntries::identifySonar(file);
        EXPECT_EQ(recorded.serialNumber, serialNumber);
        EXPECT_EQ(static_cast<int>(recorded.modelNumber), dualFrequencyModel);
        const auto bookmarks = file.getBookmarks();
        ASSERT_EQ(bookmarks.size(), 1u);
        EXPECT_EQ(bookmarks[0].entryId, bookmarked);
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

    QSignalSpy played(&controller(), &MainController::framePlayed);
    controller().beginPlayback();
    ASSERT_TRUE(waitUntil([&] { return played.size() >= 3; }));
    controller().stopPlayback();
    for (int i = 1; i < played.size(); ++i) {
        EXPECT_GT(played[i][1].toInt(), played[i - 1][1].toInt()) << "frames out of order";
    }

    click("closeFileButton");
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Home; }));
    EXPECT_EQ(Testing::readFileBytes(path), recordedBytes);

    // Quit: the application object goes, and with it the controller and its threads.
    window.close();
    Testing::quitApplication();
    EXPECT_TRUE(application.isNull());
}

INSTANTIATE_TEST_SUITE_P(Road, OperatorRoad,
    ::testing::Values(RoadCase {"version 2 compressed", 2, true}, RoadCase {"version 1 raw", 1, false}),
    Testing::CaseName());

} // namespace
