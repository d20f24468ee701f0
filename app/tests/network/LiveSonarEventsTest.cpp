// What the connected sonar reports on its own (temperature, pause, hardware failure, loss and return) and how the
// program shows it; and quitting with a sonar connected.
#include "app/tests/network/LiveSonarFixture.h"

#include <QSignalSpy>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::Talvex::SsblPauseReason;

namespace {

const QString tooHot = "The sonar is getting too hot.";
const QString overheated = "The sonar has overheated, it will no longer function until the temperature has dropped.";
const QString insufficientPower = "Insufficient power supply - power-cycle the sonar to continue.";
const QString sonarLost = "The sonar has been disconnected. Reconnect to continue operation.";

class SonarEventsTest : public LiveSonarTest
{
protected:
    void setStatusWord(SimulatedSonar& sonar, std::uint32_t statusWord)
    {
        auto status = sonar.getStatus();
        status.statusWord = statusWord;
        sonar.setStatus(status);
    }
};

TEST_F(SonarEventsTest, TemperatureWarningsReplaceEachOtherAndGoWhenItCools)
{
    const auto sonar = startSonar(makeIdentity(31001));
    connectTo(*sonar);

    setStatusWord(*sonar, temperatureStatus(1));
    ASSERT_TRUE(waitForToast(tooHot));

    setStatusWord(*sonar, temperatureStatus(3));
    ASSERT_TRUE(waitForToast(overheated));
    EXPECT_TRUE(waitForToastGone(tooHot));

    setStatusWord(*sonar, temperatureStatus(0));
    EXPECT_TRUE(waitForToastGone(overheated));
    EXPECT_FALSE(Testing::isToastShown(window, tooHot));
}

// A pause for lack of power is shown until the next image arrives, once however often the sonar reports it; a pause
// by the magnetic switch is only announced.
TEST_F(SonarEventsTest, APowerPauseIsShownOnceUntilTheNextImage)
{
    const auto sonar = startSonar(makeIdentity(31002));
    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::Silence); // images only when the test sends one
    // Pauses come on the status thread; they are taken on the GUI thread, as the window takes them.
    std::vector<std::pair<bool, SsblPauseReason>> pauses;
    // Goes before the list: a pause still on its way when the test ends reaches nothing (the window outlives it).
    QObject receiver;
    QObject::connect(&controller, &MainController::newSsblPauseReason, &receiver,
        [&](bool paused, SsblPauseReason reason) { pauses.emplace_back(paused, reason); });
    connectTo(*sonar);
    ASSERT_EQ(pauses.size(), 1u); // not paused, on connecting
    // Returns once the controller has handled the pause on the GUI thread.
    const auto pause = [&](std::uint32_t reason) {
        setStatusWord(*sonar, 0);
        ASSERT_TRUE(sonar->waitForStatusDatagrams(sonar->getStatusDatagramCount() + 2)); // no pause in between
        const std::size_t before = pauses.size();
        setStatusWord(*sonar, pausedFor(reason));
        ASSERT_TRUE(waitUntil([&] { return pauses.size() == before + 1; }));
    };
    const auto shownCount = [&] { return Testing::getShownToastTexts(window).count(insufficientPower); };

    pause(6);
    EXPECT_EQ(shownCount(), 1);
    pause(6);
    EXPECT_TRUE(waitUntil([&] { return shownCount() == 1; })) << "the first toast stayed";
    ASSERT_TRUE(sonar->send(sonar->makePingResult(0, 1)));
    EXPECT_TRUE(waitUntil([&] { return shownCount() == 0; }));

    pause(0);
    EXPECT_TRUE(pauses.back().first);
    EXPECT_EQ(pauses.back().second, SsblPauseReason::MagneticSwitch);
    EXPECT_EQ(shownCount(), 0);
}

TEST_F(SonarEventsTest, ATransmitCircuitFailureIsAnnouncedAndShownInABox)
{
    const auto sonar = startSonar(makeIdentity(31003));
    QSignalSpy failures(&controller, &MainController::newTransmitCircuitFailure);
    connectTo(*sonar);
    Testing::ModalDialogAnswer answer(
        "Transmit Circuit Failure", "Critical! Internal hardware failure.", QMessageBox::Ok);

    setStatusWord(*sonar, transmitFailureBit);

    ASSERT_TRUE(answer.waitUntilAnswered());
    ASSERT_EQ(failures.count(), 2);
    EXPECT_FALSE(failures[0][0].toBool());
    EXPECT_TRUE(failures[1][0].toBool());
}

// A sonar whose broadcasts stop is shown as lost until it is back; one that comes back but refuses the connection
// is disconnected.
TEST_F(SonarEventsTest, ALostSonarIsShownUntilItReturnsOrDisconnectedWhenItCannot)
{
    const auto sonar = startSonar(makeIdentity(31004));
    connectTo(*sonar);

    sonar->stopBroadcasting();
    ASSERT_TRUE(waitForToast(sonarLost));
    sonar->startBroadcasting(50ms);
    ASSERT_TRUE(waitUntil([&] { return log.count("sonarReconnected") == 1; }));
    EXPECT_TRUE(waitForToastGone(sonarLost));
    const int images = log.count("newImage");
    EXPECT_TRUE(waitUntil([&] { return log.count("newImage") > images; })) << "imaging did not resume";

    sonar->stopBroadcasting();
    ASSERT_TRUE(waitUntil([&] { return log.count("sonarOffline") == 2; }));
    sonar->setListening(SimulatedSonar::Listening::RefuseConnections);
    sonar->startBroadcasting(50ms);
    ASSERT_TRUE(waitUntil([&] { return log.count("disconnectedFromSonar") == 1; }));
    EXPECT_TRUE(waitForToast("Failed to reconnect to the sonar."));
    EXPECT_TRUE(waitForToastGone(sonarLost));
    EXPECT_TRUE(window.windowTitle().isEmpty());
}

// A connected sonar that sends no images is told after a few seconds, also while it sends only pings that cannot be
// drawn (a range that is no number is refused as damaged, live as in playback); the next image takes the notice down.
TEST_F(SonarEventsTest, ASonarThatSendsNoImagesIsToldUntilTheNextImage)
{
    const QString noImages = "No images are arriving from the sonar.";
    const auto sonar = startSonar(makeIdentity(31006));
    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::Silence); // images only when the test sends one
    connectTo(*sonar);
    ASSERT_TRUE(waitUntil([&] { return Testing::isToastShown(window, noImages); }, 15000));

    auto undrawable = sonar->makePingResult(0, 1);
    const double notANumber = std::nan("");
    std::memcpy(undrawable.data() + 21, &notANumber, sizeof notANumber); // the range of the version-1 layout
    ASSERT_TRUE(sonar->send(undrawable));
    // A reply sent after it reaches the window after anything the ping would have brought.
    ASSERT_TRUE(sonar->send(sonar->makeMessage(networkConfigType, 0, 12)));
    ASSERT_TRUE(waitUntil([&] { return log.count("newNetworkConfig") == 1; }));
    EXPECT_EQ(log.count("newImage"), 0);
    EXPECT_TRUE(Testing::isToastShown(window, noImages));

    ASSERT_TRUE(sonar->send(sonar->makePingResult(1, 1)));
    ASSERT_TRUE(waitUntil([&] { return log.count("newImage") == 1; }));
    EXPECT_TRUE(waitForToastGone(noImages));
}

// The threads of this process that the program started itself, by id: they carry the process's own name, while Qt
// names its threads.
std::set<std::string> unnamedThreads()
{
    auto nameOf = [](const std::string& task) {
        std::string name;
        std::getline(std::ifstream("/proc/self/task/" + task + "/comm"), name);
        return name;
    };
    const std::string processName = nameOf(std::to_string(::getpid()));
    std::set<std::string> threads;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] != '.' && nameOf(entry->d_name) == processName) {
                threads.insert(entry->d_name);
            }
        }
        ::closedir(tasks);
    }
    return threads;
}

// Threads running now that were not running before; threads of the simulated sonar may end meanwhile.
std::size_t countNewThreads(const std::set<std::string>& before)
{
    std::size_t count = 0;
    for (const std::string& thread : unnamedThreads()) {
        count += before.count(thread) == 0 ? 1 : 0;
    }
    return count;
}

// Quitting while connected: the window's close disconnects first (saving the parameters), then the application
// object and the controller go, and with them every thread they started.
TEST(ShutDownTest, QuittingWhileConnectedSavesTheSonarAndLeavesNoThreadRunning)
{
    Testing::seedSettings({{"GeneralSettings/saveSonarParams", true}, {"GeneralSettings/autoConnect", true}});
    SimulatedSonar sonar(makeIdentity(31005));
    sonar.startBroadcasting(50ms);
    const std::set<std::string> threadsBefore = unnamedThreads();
    auto program = std::make_unique<Testing::RunningProgram>(makeFastController());
    QSignalSpy disconnected(&program->getController(), &MainController::disconnectedFromSonar);
    ASSERT_TRUE(waitUntil([&] { return program->getWindow().windowTitle() == "Talvex R38w [31005]"; }));
    program->getController().setRange(17.0);

    program->getWindow().close();
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_EQ(Testing::readSetting("SavedSonar-31005/range").toDouble(), 17.0);

    program.reset();
    // A joined thread stays listed for a moment while the kernel finishes it.
    EXPECT_TRUE(waitUntil([&] { return countNewThreads(threadsBefore) == 0; }, 2000))
        << countNewThreads(threadsBefore) << " threads started by the program still run";
}

} // namespace
