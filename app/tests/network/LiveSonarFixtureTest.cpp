// The live tests' own fixture: the program it runs goes on delivering while it ends after a test (its event loop runs
// once more then), and nothing it delivers may reach what the ended test has already let go.
#include "app/tests/network/LiveSonarFixture.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;

namespace {

// Told on the status thread, so that the test waits for discovery without turning the event loop, which would
// deliver what discovery sends the window.
struct StatusSeen
{
    std::mutex mutex;
    std::condition_variable changed;
    bool seen = false;
};

// A live test run by hand, so that it can end at a chosen moment.
class EndingLiveTest : public LiveSonarTest
{
public:
    // Returns with the list of visible sonars that says the connected sonar is taken still on its way to the window.
    void runUntilAListIsOnItsWay(StatusSeen& markerSeen)
    {
        sonar = startSonar(makeIdentity(36101));
        connectTo(*sonar);
        constexpr double markerCelsius = 60.0;
        // The sonar's own status reaches the controller on the status thread after discovery has taken the same
        // datagram, and with it sent the window the changed list.
        QObject::connect(
            &controller, &MainController::newInternalTemperature, &controller,
            [&markerSeen](double kelvin) {
                if (kelvin > 273.15 + markerCelsius - 1.0) {
                    const std::lock_guard<std::mutex> lock(markerSeen.mutex);
                    markerSeen.seen = true;
                    markerSeen.changed.notify_all();
                }
            },
            Qt::DirectConnection);
        // A list that comes sooner than 100 ms after the one before waits for a timer, which the program's end does
        // not wait for: this one is due at once.
        std::this_thread::sleep_for(100ms);
        auto status = sonar->getStatus();
        status.availability = 1;
        status.internalTemperature = markerCelsius;
        sonar->setStatus(status);
        std::unique_lock<std::mutex> lock(markerSeen.mutex);
        ASSERT_TRUE(markerSeen.changed.wait_for(lock, 5s, [&] { return markerSeen.seen; }));
    }

    std::unique_ptr<SimulatedSonar> sonar;

private:
    void TestBody() override { }
};

TEST(LiveSonarFixtureTest, AListOnItsWayWhenATestEndsReachesNothingOfTheTest)
{
    StatusSeen markerSeen;
    auto test = std::make_unique<EndingLiveTest>();
    test->runUntilAListIsOnItsWay(markerSeen);
    // The program ends with the test and delivers the list meanwhile.
    test.reset();
}

} // namespace
