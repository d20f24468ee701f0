// What the overlay displays show of each sonar and log file on the running program's window: none of the readings of
// the sonar or log file before, so that a log file shows after a live sonar, or after another log file, exactly what
// it shows on a fresh start; a reading a file does not hold (an attitude) is shown as not available.
#include "app/Controller/MainController.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/WindowTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/Widgets/GraphicsViews/PitchRollGraphicsView.h"
#include "talvex-visualisation/tests/TestImages.h"
#include "talvex/testing/PingResultWriter.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using Talvex::Testing::PingLayout;

namespace {

constexpr std::int64_t startTime = 1700000000000;

// The displays that show a sonar's or a log file's readings.
const char* const readingDisplays[] = {"SonarParametersDisplay", "SonarDetailsDisplay", "StatusDiagnosticsDisplay",
    "EnvironmentalConditionsDisplay", "LogDateTimeDisplay"};

// Everything the reading displays show: each label's text and whether it is shown, and the attitude indicator's
// angles or "-" in its place.
using Shown = std::map<std::string, std::string>;

Shown readShown(const QWidget& window)
{
    Shown shown;
    const QWidget& fan = fanDisplay(window);
    for (const char* name : readingDisplays) {
        const QWidget& display = part(fan, name);
        for (const QLabel* label : display.findChildren<QLabel*>()) {
            shown[std::string(name) + "." + label->objectName().toStdString()]
                = label->text().toStdString() + (label->isVisibleTo(&display) ? "" : " (hidden)");
        }
    }
    const QWidget& attitude = part(fan, "attitudeDisplay");
    const auto& indicator = *attitude.findChild<GUI::Widgets::GraphicsViews::PitchRollGraphicsView*>();
    const QLabel& notAvailable = part<QLabel>(attitude, "attitudeNotAvailable");
    shown["attitude"] = indicator.isVisibleTo(&attitude)
        ? "pitch " + std::to_string(indicator.getPitch()) + " roll " + std::to_string(indicator.getRoll())
        : "";
    shown["attitude"] += notAvailable.isVisibleTo(&attitude) ? notAvailable.text().toStdString() : "";
    return shown;
}

// A log file of three pings of one layout from sonar 77 (model 1041): a recording, or a file converted from the older
// format (full-fire results), with the pitch and roll a version-2 ping carries.
struct LogCase
{
    const char* name;
    PingLayout layout;
    std::int32_t entryType;
    // What the attitude display shows for it.
    std::string attitude;
};

const LogCase logCases[] = {
    {"converted from the older format", PingLayout::FullFire, 2, "-"},
    {"version-1 recording", PingLayout::Version1, 0, "-"},
    {"version-2 recording, tilted", PingLayout::Version2, 1, "pitch -5.000000 roll -8.000000"},
};

std::string writeLog(const CorvaneNerith::Testing::TemporaryFolder& folder, const LogCase& c)
{
    const std::string path = folder.pathOf(std::string(c.name) + ".talvex");
    TalvexLumora::Testing::LogFileBuilder builder(path, 0, "Europe/Oslo");
    const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 77u, 1041);
    for (int i = 0; i < 3; ++i) {
        auto content = Talvex::Testing::makePingContent(c.layout, 8, 4);
        content.range = 5.0 + i;
        content.pressureBar = 1.5;
        content.temperatureCelsius = 12.0;
        content.pitch = 5.0;
        content.roll = -8.0;
        builder.addEntry(source, c.entryType, Talvex::Testing::writePingResult(c.layout, content), startTime + 100 * i);
    }
    return path;
}

// A live sonar as the controller announces it: tilted 12° and rolled -20°, warm, paused, with a failing transmitter.
void announceLiveSonar(MainController& controller)
{
    Q_EMIT controller.connectedToSonar();
    Q_EMIT controller.sonarDetails(4000000000u, "R38w", "192.168.100.212", "255.255.255.0");
    Q_EMIT controller.newFirmwareVersion("3.12.1045");
    Q_EMIT controller.newTemperatureStatus(Talvex::TemperatureStatus(1));
    Q_EMIT controller.newInternalTemperature(308.15);
    Q_EMIT controller.newSonarCapabilities({true, true});
    Q_EMIT controller.newTransmitCircuitFailure(true);
    Q_EMIT controller.newSsblPauseReason(true, Talvex::SsblPauseReason(6));
    Q_EMIT controller.newImage(Talvex::Visualisation::Testing::makeUniformImage(16, 8, 100));
    Q_EMIT controller.newEnvironmentalConditions({101325.0, 290.0, 0.0});
    Q_EMIT controller.newEnvironmentalConditions({131325.0, 290.0, 0.0});
    Q_EMIT controller.newAttitude({12.0f, -20.0f, 0.0f});
}

TEST(OverlayReadingsTest, ALogFileShowsAfterALiveSonarOrAnotherFileWhatItShowsOnAFreshStart)
{
    CorvaneNerith::Testing::TemporaryFolder folder;
    std::map<std::string, Shown> fresh;
    for (const LogCase& c : logCases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeLog(folder, c);
        TalvexLumora::Testing::RunningProgram program;
        program.getController().openLogFile(path);
        ASSERT_EQ(program.getWindow().getMode(), Playback);
        fresh[c.name] = readShown(program.getWindow());
        EXPECT_EQ(fresh[c.name]["attitude"], c.attitude);
    }

    TalvexLumora::Testing::RunningProgram program;
    MainController& controller = program.getController();
    LumoraWindow& window = program.getWindow();
    const Shown startUp = readShown(window);
    EXPECT_EQ(startUp.at("attitude"), "-") << "no attitude has come yet";
    announceLiveSonar(controller);
    const Shown live = readShown(window);
    ASSERT_EQ(live.at("attitude"), "pitch -12.000000 roll -20.000000");
    ASSERT_EQ(live.at("StatusDiagnosticsDisplay.firmwareVersion"), "3.12.1045");
    ASSERT_EQ(live.at("EnvironmentalConditionsDisplay.depth"), "3.1m");
    Q_EMIT controller.disconnectedFromSonar();

    // Each file after the one before (the live sonar first), also opened while another is open, and again.
    for (const std::size_t index : {0u, 2u, 0u, 1u, 2u}) {
        const LogCase& c = logCases[index];
        SCOPED_TRACE(c.name);
        controller.openLogFile(folder.pathOf(std::string(c.name) + ".talvex"));
        ASSERT_EQ(window.getMode(), Playback);
        EXPECT_EQ(readShown(window), fresh[c.name]);
    }
    controller.closeLogFile();
    announceLiveSonar(controller);
    Q_EMIT controller.disconnectedFromSonar();
    controller.openLogFile(folder.pathOf(std::string(logCases[0].name) + ".talvex"));
    EXPECT_EQ(readShown(window), fresh[logCases[0].name]) << "after closing a file and a second live sonar";

    // A new sonar shows none of the file's readings either, until its own come: as at start-up.
    controller.closeLogFile();
    Q_EMIT controller.connectedToSonar();
    EXPECT_EQ(readShown(window), startUp);
    Q_EMIT controller.disconnectedFromSonar();
}

} // namespace
