// Discovery's lists reach the GUI thread as the latest one only, however many come while the GUI thread is busy,
// without losing a sonar that appeared alone for auto-connect; and auto-connect connects whichever starts first, the
// program or the sonar, also with strangers on the status port.
#include "app/Controller/MainController.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/Eventually.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::Connection;
using CorvaneNerith::Talvex::Utilities::ConnectionManager;
using CorvaneNerith::Testing::eventually;
namespace Talvex = CorvaneNerith::Talvex;

namespace {

// The status datagram of `sonar` with another serial number.
std::vector<std::byte> withSerialNumber(const SimulatedSonar& sonar, std::uint32_t serialNumber)
{
    auto datagram = sonar.makeStatusDatagram();
    for (int i = 0; i < 4; ++i) {
        datagram[16 + i] = static_cast<std::byte>(serialNumber >> (8 * i));
    }
    return datagram;
}

// A listening controller whose discovery the test watches on discovery's own thread, so that it can wait for lists
// without running the GUI thread's event loop. No sonar times out during a test.
class WatchedDiscovery
{
public:
    WatchedDiscovery()
    {
        Talvex::Status::StatusSocketThread::Timing timing;
        timing.tickInterval = 100ms;
        timing.silenceLimit = 30s;
        auto manager = Talvex::Testing::TimingAccess::makeConnectionManager(timing);
        ConnectionManager& discovery = *manager;
        controller = std::make_unique<MainController>(std::move(manager));
        QObject::connect(controller.get(), &MainController::newVisibleSonarsList, controller.get(),
            [this](const VisibleSonarMap& list) { delivered.push_back(list.size()); });
        controller->startListening();
        // Subscribers are called in the order they subscribed: connected after the controller's, the test hears of a
        // list only once the controller holds it for the GUI thread.
        announcement = discovery.visibleSonarsChanged.connect([this](const ConnectionManager::SonarMap& map) {
            std::lock_guard<std::mutex> lock(mutex);
            announced.push_back(map.size());
        });
    }

    // Waits, without the event loop, until discovery has announced a list of `size` sonars.
    bool waitForAnnouncedSize(std::size_t size, std::chrono::milliseconds timeout = 5s)
    {
        return eventually(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                return !announced.empty() && announced.back() == size;
            },
            timeout);
    }

    std::unique_ptr<MainController> controller;
    // The sizes of the lists the controller emitted.
    std::vector<std::size_t> delivered;

private:
    std::mutex mutex;
    std::vector<std::size_t> announced;
    Connection announcement;
};

// While the GUI thread is busy, a sonar appears alone and then 200 strangers follow, each a list of its own: the GUI
// thread then gets one list, the latest, and auto-connect still takes the sonar that was alone at first. While it is
// free, the lists reach it at a bounded rate.
TEST(DiscoveryHandOverTest, ABurstOfListsArrivesAsTheLatestOneAndKeepsTheSonarThatAppearedAlone)
{
    Testing::seedSettings({{"GeneralSettings/autoConnect", true}});
    WatchedDiscovery discovery;
    SimulatedSonar sonar(makeIdentity(33001));
    sonar.startBroadcasting(50ms);
    ASSERT_TRUE(discovery.waitForAnnouncedSize(1));
    SimulatedSonar stranger(makeIdentity(33002, "127.0.0.3"));
    constexpr std::uint32_t strangers = 200;
    for (std::uint32_t batch = 0; batch < strangers; batch += 20) {
        // Never more waiting than the socket holds; a datagram lost on a busy machine is sent again with its batch.
        ASSERT_TRUE(eventually(
            [&] {
                for (std::uint32_t i = batch + 1; i <= batch + 20; ++i) {
                    stranger.sendStatusDatagram(withSerialNumber(stranger, 34000 + i));
                }
                return discovery.waitForAnnouncedSize(1 + batch + 20, 1s);
            },
            20s));
    }
    EXPECT_TRUE(discovery.delivered.empty()) << "nothing reaches the GUI thread while it is busy";

    ASSERT_TRUE(waitUntil([&] { return sonar.getConnectionCount() == 1; }));
    EXPECT_EQ(discovery.delivered, std::vector<std::size_t> {1 + strangers});

    // With the GUI thread free, a list every few milliseconds reaches it at most ten times a second.
    discovery.delivered.clear();
    const auto start = std::chrono::steady_clock::now();
    constexpr std::uint32_t more = 50; // the map still holds them all
    const auto allDelivered
        = [&] { return !discovery.delivered.empty() && discovery.delivered.back() == 1 + strangers + more; };
    // Sent again should a datagram be lost on a busy machine.
    for (int attempt = 0; attempt < 5 && !allDelivered(); ++attempt) {
        for (std::uint32_t i = 1; i <= more; ++i) {
            stranger.sendStatusDatagram(withSerialNumber(stranger, 35000 + i));
            waitUntil([] { return false; }, 10);
        }
        waitUntil(allDelivered, 2000);
    }
    ASSERT_TRUE(allDelivered());
    const auto tenths
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start) / 100ms;
    EXPECT_LE(discovery.delivered.size(), static_cast<std::size_t>(tenths) + 1);
    EXPECT_GE(discovery.delivered.size(), 2u);
}

// The program first and the sonar a moment later, or the other way round: auto-connect connects every time.
TEST(DiscoveryHandOverTest, AutoConnectConnectsWhicheverStartsFirst)
{
    Testing::seedSettings({{"GeneralSettings/autoConnect", true}});
    for (int round = 0; round < 50; ++round) {
        const bool sonarFirst = round % 2 == 1;
        // From at once to a few broadcast intervals apart.
        const auto gap = std::chrono::milliseconds((round * 37) % 200);
        std::unique_ptr<SimulatedSonar> sonar;
        std::unique_ptr<MainController> controller;
        const auto startSonar = [&] {
            sonar = std::make_unique<SimulatedSonar>(makeIdentity(33050));
            sonar->startBroadcasting(50ms);
        };
        const auto startProgram = [&] {
            controller = makeFastController();
            controller->startListening();
        };
        if (sonarFirst) {
            startSonar();
            std::this_thread::sleep_for(gap);
            startProgram();
        } else {
            startProgram();
            waitUntil([] { return false; }, static_cast<int>(gap.count()));
            startSonar();
        }
        bool connected = false;
        QObject::connect(
            controller.get(), &MainController::connectedToSonar, controller.get(), [&] { connected = true; });
        EXPECT_TRUE(waitUntil([&] { return connected; }, 10000))
            << "round " << round << ": " << (sonarFirst ? "sonar" : "program") << " first, " << gap.count()
            << " ms apart";
        controller.reset();
        sonar.reset();
    }
}

// A stranger's datagram behind the status magic, just before the sonar appears, must not make the list look
// non-empty: the sonar would then never appear alone, and auto-connect would never take it.
TEST(DiscoveryHandOverTest, AStrangersDatagramDoesNotKeepAutoConnectFromTheSonar)
{
    Testing::seedSettings({{"GeneralSettings/autoConnect", true}});
    auto controller = makeFastController();
    controller->startListening();
    SimulatedSonar sonar(makeIdentity(33060));
    std::vector<std::byte> junk(142);
    for (std::size_t i = 0; i < junk.size(); ++i) {
        junk[i] = static_cast<std::byte>(37 * i + 11);
    }
    junk[0] = std::byte {0x91};
    junk[1] = std::byte {0x2E};
    ASSERT_TRUE(sonar.sendStatusDatagram(junk));
    sonar.startBroadcasting(50ms);

    EXPECT_TRUE(waitUntil([&] { return sonar.getConnectionCount() == 1; }));
}

} // namespace
