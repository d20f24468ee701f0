// What the overlay displays show of a live sonar, and of its recording played back: the readings the sonar cannot
// take shown as not available, the same values live and in playback, and rates that are true of the moment.
#include "app/Application/LumoraApplication.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/WindowTestSupport.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/Widgets/GraphicsViews/PitchRollGraphicsView.h"

#include <QCoreApplication>
#include <QLabel>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::TalvexLumora::WindowTesting::part;

namespace {

constexpr std::uint32_t pressureSensorBit = 1u << 30;
constexpr std::uint32_t ahrsBit = 1u << 31;

class OverlayReadingsLiveTest : public LiveSonarTest
{
protected:
    OverlayReadingsLiveTest()
    {
        program.getApplication().changePressureUnit(LumoraApplication::Bar);
        program.getApplication().changeTemperatureUnit(LumoraApplication::Celsius);
    }

    // Listed with these sensors: the sensors are what the sonar said when it was found.
    std::unique_ptr<SimulatedSonar> startSonarWith(std::uint32_t serialNumber, std::uint32_t statusWord)
    {
        auto sonar = std::make_unique<SimulatedSonar>(makeIdentity(serialNumber));
        auto status = sonar->getStatus();
        status.statusWord = statusWord;
        sonar->setStatus(status);
        sonar->startBroadcasting(50ms);
        EXPECT_TRUE(waitUntil([&] { return isListed(serialNumber); })) << "sonar " << serialNumber << " never listed";
        return sonar;
    }

    QString text(const char* display, const char* label) const
    {
        return part<QLabel>(part(window, display), label).text();
    }

    // The environment display's pressure, depth and temperature, and whether the attitude indicator is shown.
    struct Readings
    {
        QString pressure;
        QString depth;
        QString temperature;
        bool attitudeShown = false;
        bool attitudeNotAvailable = false;
    };

    Readings readings() const
    {
        const QWidget& attitude = part(window, "attitudeDisplay");
        return {text("EnvironmentalConditionsDisplay", "pressure"), text("EnvironmentalConditionsDisplay", "depth"),
            text("EnvironmentalConditionsDisplay", "temperature"),
            attitude.findChild<CorvaneNerith::GUI::Widgets::GraphicsViews::PitchRollGraphicsView*>()->isVisibleTo(
                &attitude),
            part<QLabel>(attitude, "attitudeNotAvailable").isVisibleTo(&attitude)};
    }
};

// A sonar that reports no pressure sensor and no AHRS shows no pressure, depth or horizon, live and when its recording
// plays; one with both shows them. Either way the recording shows what was shown live: the readings of its pings.
TEST_F(OverlayReadingsLiveTest, TheSameRecordingShowsTheSameReadingsLiveAndInPlayback)
{
    const struct
    {
        const char* name;
        std::uint32_t serialNumber;
        std::uint32_t statusWord;
        std::uint16_t pingVersion;
        QString pressure;
        QString depth;
        bool attitudeShown;
    } cases[] = {
        {"no pressure sensor, no AHRS", 36001, 0, 1, "-", "-", false},
        {"pressure sensor and AHRS", 36002, pressureSensorBit | ahrsBit, 2, "1.00 bar", "0.0m", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneNerith::Testing::TemporaryFolder folder;
        controller.setLogLocation(folder.getPath().string());
        const auto sonar = startSonarWith(c.serialNumber, c.statusWord);
        sonar->setPingResultVersion(c.pingVersion);
        connectTo(*sonar);
        controller.startLogging();
        ASSERT_TRUE(waitUntil([&] { return controller.getLastEntryID() >= 5; }));
        // A ping's readings are on their way to the displays before the recording takes it.
        QCoreApplication::processEvents();
        const Readings live = readings();
        controller.stopLogging();
        controller.disconnectFromSonar();

        EXPECT_EQ(live.pressure, c.pressure);
        EXPECT_EQ(live.depth, c.depth);
        // The pings' water temperature, which the recording keeps.
        EXPECT_EQ(live.temperature, "20.00 °C");
        EXPECT_EQ(live.attitudeShown, c.attitudeShown);
        EXPECT_EQ(live.attitudeNotAvailable, !c.attitudeShown);

        controller.openLogFile(Testing::findOnlyLogFile(folder.getPath().string()));
        ASSERT_EQ(window.getMode(), Playback);
        const Readings played = readings();
        EXPECT_EQ(played.pressure, live.pressure);
        EXPECT_EQ(played.depth, live.depth);
        EXPECT_EQ(played.temperature, live.temperature);
        EXPECT_EQ(played.attitudeShown, live.attitudeShown);
        EXPECT_EQ(played.attitudeNotAvailable, live.attitudeNotAvailable);
        controller.closeLogFile();
    }
}

// The frame rate counts what the display draws, so it falls to 0 when playback stands still; the data rate is the
// connected sonar's and is gone once a log file plays, also a rate that was still on its way when the sonar went.
TEST_F(OverlayReadingsLiveTest, RatesAreThoseOfTheMoment)
{
    CorvaneNerith::Testing::TemporaryFolder folder;
    controller.setLogLocation(folder.getPath().string());
    const auto sonar = startSonarWith(36003, 0);
    connectTo(*sonar);
    controller.startLogging();
    EXPECT_TRUE(waitUntil([&] { return text("FpsDisplay", "frameRateLabel").toInt() > 0; }));
    EXPECT_TRUE(waitUntil([&] { return text("FpsDisplay", "dataRateLabel").endsWith("Mb/s)"); }));
    ASSERT_TRUE(waitUntil([&] { return controller.getLastEntryID() >= 5; }));
    controller.stopLogging();
    controller.disconnectFromSonar();

    controller.openLogFile(Testing::findOnlyLogFile(folder.getPath().string()));
    ASSERT_EQ(window.getMode(), Playback);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("FpsDisplay", "dataRateLabel"), "");
    // Paused on the first frame: nothing is drawn any more.
    EXPECT_TRUE(waitUntil([&] { return text("FpsDisplay", "frameRateLabel") == "0"; }))
        << text("FpsDisplay", "frameRateLabel").toStdString();
    EXPECT_EQ(text("FpsDisplay", "dataRateLabel"), "");
    controller.closeLogFile();
}

// A sonar that falls silent shows a data rate of 0 a second later instead of its last rate; once it is lost the
// frame-rate display shows no rates at all, as before any data came, until the sonar sends again.
TEST_F(OverlayReadingsLiveTest, RatesFallToZeroWhenTheSonarFallsSilentAndAreClearedWhenItIsLost)
{
    const auto sonar = startSonarWith(36004, 0);
    connectTo(*sonar);
    const auto dataRate = [&] { return text("FpsDisplay", "dataRateLabel"); };
    const auto frameRate = [&] { return text("FpsDisplay", "frameRateLabel"); };
    const QString zero = "(0.00Mb/s)";
    ASSERT_TRUE(waitUntil([&] { return dataRate().endsWith("Mb/s)") && dataRate() != zero; }))
        << dataRate().toStdString();

    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    EXPECT_TRUE(waitUntil([&] { return dataRate() == zero; })) << dataRate().toStdString();
    EXPECT_TRUE(waitUntil([&] { return frameRate() == "0"; })) << frameRate().toStdString();

    // Imaging again, then lost: its broadcasts stop.
    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::None);
    sonar->send(sonar->makePingResult(0, 1));
    ASSERT_TRUE(waitUntil([&] { return dataRate() != zero && frameRate() != "0"; }))
        << dataRate().toStdString() << " " << frameRate().toStdString();
    sonar->stopBroadcasting();
    ASSERT_TRUE(waitForToast("The sonar has been disconnected. Reconnect to continue operation."));
    EXPECT_TRUE(waitUntil([&] { return dataRate().isEmpty() && frameRate() == "0"; }))
        << dataRate().toStdString() << " " << frameRate().toStdString();
    // Back: the rates come again.
    sonar->startBroadcasting(50ms);
    EXPECT_TRUE(waitUntil([&] { return dataRate().endsWith("Mb/s)") && dataRate() != zero; }, 10000))
        << dataRate().toStdString();
}

} // namespace
