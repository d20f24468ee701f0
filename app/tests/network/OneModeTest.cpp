// The program is in one mode at a time: connected to a sonar, or playing a log file, never both. A file named at
// start, or chosen while a sonar is heard, is opened alone; whichever the operator asks for last replaces the other
// once it is there; and nothing connects by itself while a file is open or on its way. Against simulated sonars,
// with the window that shows the mode.
#include "app/testing/SonarLogFiles.h"
#include "app/tests/WindowTestSupport.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/TemporaryFolder.h"

#include <QAbstractButton>
#include <fstream>
#include <thread>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::Talvex::Testing::PingLayout;

namespace {

const std::vector<std::string> liveToolbars
    = {"mainToolbar", "sonarControlToolbar", "displayControlsToolbar", "captureToolbar"};
const std::vector<std::string> playbackToolbars
    = {"mainToolbar", "playbackToolbar", "displayControlsToolbar", "captureToolbar"};
const std::vector<std::string> homeToolbars = {"mainToolbar"};

// The nine overlay switches, as the settings file keeps them.
const char* const overlaySwitches[] = {"zoomDisplayVisible", "attitudeDisplayVisible", "fpsDisplayVisible",
    "mousePositionDisplayVisible", "sonarParamsDisplayVisible", "sonarDetailsDisplayVisible",
    "statusDiagnosticsDisplayVisible", "environmentDisplayVisible", "logDateTimeDisplayVisible"};

// Like the live-sonar fixture, with discovery's connection manager at hand, so that a test can see what discovery
// has heard without letting the GUI thread take it.
class OneModeTest : public ::testing::Test
{
protected:
    OneModeTest()
        : program(makeController())
        , controller(program.getController())
        , window(program.getWindow())
        , log(controller)
    {
        QObject::connect(&controller, &MainController::newVisibleSonarsList, &window,
            [this](const VisibleSonarMap& list) { visible = list; });
    }

    std::unique_ptr<MainController> makeController()
    {
        CorvaneNerith::Talvex::Status::StatusSocketThread::Timing timing;
        timing.tickInterval = 100ms;
        timing.silenceLimit = 1s;
        auto made = CorvaneNerith::Talvex::Testing::TimingAccess::makeConnectionManager(timing);
        manager = made.get();
        return std::make_unique<MainController>(std::move(made));
    }

    // A recording of one sonar, ten pings.
    std::string writeRecording(const std::string& name)
    {
        const std::string path = folder.pathOf(name);
        Testing::LogFileBuilder builder(path);
        const auto source = builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1234u, 1041);
        for (int i = 0; i < 10; ++i) {
            builder.addEntry(source, 0, Testing::makePingMessage(PingLayout::Version1, i), 1700000000000 + i * 100);
        }
        return path;
    }

    std::unique_ptr<SimulatedSonar> startSonar(std::uint32_t serialNumber, const std::string& address = "127.0.0.1",
        SimulatedSonar::Listening listening = SimulatedSonar::Listening::Accept)
    {
        auto sonar = std::make_unique<SimulatedSonar>(makeIdentity(serialNumber, address), listening);
        sonar->startBroadcasting(50ms);
        EXPECT_TRUE(waitUntil([&] { return visible.count(serialNumber) > 0; }))
            << "sonar " << serialNumber << " never listed";
        return sonar;
    }

    bool isListed(std::uint32_t serialNumber) const { return visible.count(serialNumber) > 0; }

    // Without running the GUI thread's events: whether discovery lists the sonar within a few seconds.
    bool discoveryHears(std::uint32_t serialNumber) const
    {
        for (int i = 0; i < 500; ++i) {
            if (manager->getVisibleSonars().count(serialNumber) > 0) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    QAbstractButton& button(const char* name) { return part<QAbstractButton>(window, name); }

    // Everything the operator sees belongs to one mode.
    void expectMode(Mode mode)
    {
        EXPECT_EQ(window.getMode(), mode);
        const auto& toolbars = mode == Live ? liveToolbars : mode == Playback ? playbackToolbars : homeToolbars;
        EXPECT_EQ(seenToolbars(window), toolbars);
        EXPECT_EQ(button("disconnectButton").isVisible(), mode == Live);
        EXPECT_EQ(button("closeFileButton").isVisible(), mode == Playback);
        EXPECT_EQ(button("sonarListButton").isVisible(), mode == Home);
        EXPECT_EQ(currentPage(window), mode == Home ? 1 : 0);
    }

    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-one-mode"};
    CorvaneNerith::Talvex::Utilities::ConnectionManager* manager = nullptr;
    // Before the program: a list still on its way when the program ends reaches it as the program goes.
    VisibleSonarMap visible;
    Testing::RunningProgram program;
    MainController& controller;
    LumoraWindow& window;
    Testing::SignalLog log;
};

// The program's argument is opened once the events pending at start have run: a sonar listed among them is not
// connected by itself, nor later while the file is open. Back on the home page, the sonar is taken only once it has
// gone from the list and appeared alone again.
TEST_F(OneModeTest, AFileNamedAtStartIsOpenedAloneAndTheSonarWaitsForTheHomePage)
{
    Testing::seedSettings({{"GeneralSettings/autoConnect", true}});
    const std::string path = writeRecording("named at start.talvex");
    const auto sonar = std::make_unique<SimulatedSonar>(makeIdentity(30701));
    sonar->startBroadcasting(50ms);
    ASSERT_TRUE(discoveryHears(30701));

    program.getApplication().openLogFile(path);

    EXPECT_TRUE(isListed(30701)) << "the list was among the pending events";
    EXPECT_EQ(log.count("logFileOpened"), 1);
    EXPECT_EQ(log.count("connectedToSonar"), 0);
    EXPECT_EQ(sonar->getConnectionCount(), 0u);
    expectMode(Playback);

    controller.closeLogFile();
    expectMode(Home);
    sonar->stopBroadcasting();
    ASSERT_TRUE(waitUntil([&] { return !isListed(30701); }));
    EXPECT_EQ(sonar->getConnectionCount(), 0u) << "taken although it never appeared alone on the home page";

    sonar->startBroadcasting(50ms);
    // The controller takes the list before anyone else sees it.
    ASSERT_TRUE(waitUntil([&] { return isListed(30701); }));
    EXPECT_TRUE(sonar->waitForConnections(1));
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Live; }));
    expectMode(Live);
}

// A sonar that appears while a file is open (or being read) is not connected by itself, also once the file is closed.
TEST_F(OneModeTest, ASonarAppearingWhileAFileIsOpenIsNotTaken)
{
    Testing::seedSettings({{"GeneralSettings/autoConnect", true}});
    controller.openLogFile(writeRecording("open.talvex"));
    expectMode(Playback);

    const auto sonar = startSonar(30702);
    EXPECT_EQ(sonar->getConnectionCount(), 0u);
    expectMode(Playback);

    controller.closeLogFile();
    expectMode(Home);
    EXPECT_EQ(sonar->getConnectionCount(), 0u);
    EXPECT_EQ(log.count("connectedToSonar"), 0);
}

// The sonar first (taken by auto-connect while the operator was choosing a file), then the file: the sonar is
// disconnected as the operator's disconnection would (its parameters saved) before the file is announced, and closing
// the file leaves nothing connected.
TEST_F(OneModeTest, AFileOpenedWhileConnectedReplacesTheSonar)
{
    Testing::seedSettings({{"GeneralSettings/autoConnect", true}, {"GeneralSettings/saveSonarParams", true}});
    const auto sonar = startSonar(30703);
    ASSERT_TRUE(sonar->waitForConnections(1));
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Live; }));
    controller.setRange(12.0);
    log.clear();

    controller.openLogFile(writeRecording("after the sonar.talvex"));

    const QStringList names = log.getNames();
    ASSERT_TRUE(names.contains("disconnectedFromSonar"));
    EXPECT_LT(names.indexOf("disconnectedFromSonar"), names.indexOf("logTimeZoneRetrieved"));
    EXPECT_EQ(names.count("logFileOpened"), 1);
    EXPECT_TRUE(sonar->waitForDisconnection());
    EXPECT_EQ(Testing::readSetting("SavedSonar-30703/range").toDouble(), 12.0);
    expectMode(Playback);

    controller.closeLogFile();
    expectMode(Home);
    EXPECT_FALSE(sonar->isConnected());
    EXPECT_EQ(sonar->getConnectionCount(), 1u);
}

// The file first, then a sonar picked: the file is closed before the sonar is announced.
TEST_F(OneModeTest, ASonarPickedWhileAFileIsOpenReplacesTheFile)
{
    const auto sonar = startSonar(30704);
    controller.openLogFile(writeRecording("before the sonar.talvex"));
    expectMode(Playback);
    log.clear();

    controller.connectToSonar(30704);

    const QStringList names = log.getNames();
    ASSERT_TRUE(names.contains("logFileClosed"));
    EXPECT_LT(names.indexOf("logFileClosed"), names.indexOf("connectedToSonar"));
    ASSERT_TRUE(sonar->waitForConnections(1));
    expectMode(Live);
    EXPECT_EQ(window.windowTitle(), "Talvex R38w [30704]");
}

// A request that fails leaves the mode it would have replaced as it was.
TEST_F(OneModeTest, ARequestThatFailsLeavesTheOtherModeAsItWas)
{
    const std::string text = folder.pathOf("notes.talvex");
    std::ofstream(text) << "depth,temperature\n12.5,8.1\n";
    const auto sonar = startSonar(30705);
    const auto refusing = startSonar(30706, "127.0.0.2", SimulatedSonar::Listening::RefuseConnections);

    controller.connectToSonar(30705);
    ASSERT_TRUE(sonar->waitForConnections(1));
    {
        SCOPED_TRACE("not a log file, chosen while connected");
        Testing::ModalDialogAnswer warning(
            "Not a log file", "This file is not in a supported log file format.", QMessageBox::Ok);
        log.clear();
        controller.openLogFile(text);
        EXPECT_TRUE(warning.isAnswered());
        EXPECT_EQ(log.count("disconnectedFromSonar"), 0);
        EXPECT_TRUE(sonar->isConnected());
        expectMode(Live);
    }
    controller.disconnectFromSonar();

    controller.openLogFile(writeRecording("kept.talvex"));
    {
        SCOPED_TRACE("a refusing sonar, picked while a file is open");
        log.clear();
        controller.connectToSonar(30706);
        EXPECT_EQ(log.count("connectionFailed"), 1);
        EXPECT_EQ(log.count("logFileClosed"), 0);
        expectMode(Playback);
    }
}

// Closing the window while connected disconnects, while a file is open closes it: the overlay switches are stored as
// the operator left them, and the program does not come back to a mode of its own afterwards.
TEST_F(OneModeTest, TheOverlaySwitchesAreStoredFromTheModeShown)
{
    std::vector<std::pair<QString, QVariant>> seeded {{"GeneralSettings/autoConnect", true}};
    for (const char* overlaySwitch : overlaySwitches) {
        seeded.emplace_back(QStringLiteral("AdditionalDisplays/") + QString::fromLatin1(overlaySwitch), true);
    }
    Testing::seedSettings(seeded);
    const std::string path = writeRecording("switches.talvex");
    const auto sonar = std::make_unique<SimulatedSonar>(makeIdentity(30707));
    sonar->startBroadcasting(50ms);
    ASSERT_TRUE(discoveryHears(30707));
    program.getApplication().openLogFile(path);
    expectMode(Playback);

    window.close();

    EXPECT_EQ(window.getMode(), Home);
    for (const char* overlaySwitch : overlaySwitches) {
        EXPECT_TRUE(
            Testing::readSetting(QStringLiteral("AdditionalDisplays/") + QString::fromLatin1(overlaySwitch)).toBool())
            << overlaySwitch;
    }
    EXPECT_EQ(sonar->getConnectionCount(), 0u);
    window.show();
}

} // namespace
