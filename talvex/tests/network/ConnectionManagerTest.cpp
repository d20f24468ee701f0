#include "talvex/ConnectionManager.h"

#include "talvex/tests/network/NetworkTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::NetworkTestSupport;
using Utilities::ConnectionManager;

namespace {

using SonarMap = ConnectionManager::SonarMap;

// Frequent ticks, but no entry times out during a test: every announcement is one the test caused.
Status::StatusSocketThread::Timing discoveryTiming()
{
    auto timing = fastTiming();
    timing.silenceLimit = 30s;
    return timing;
}

class ConnectionManagerTest : public ::testing::Test
{
protected:
    explicit ConnectionManagerTest(const Status::StatusSocketThread::Timing& timing = discoveryTiming())
        : manager(Testing::TimingAccess::makeConnectionManager(timing))
        , maps(*manager)
    {
        manager->startListening();
    }

    // Sends a datagram of a marker sonar until the manager lists it: everything sent before it has then been
    // handled, since the listener reads datagrams in order of arrival.
    void settle(std::uint32_t markerSerialNumber = 39999)
    {
        SimulatedSonar marker(makeIdentity(markerSerialNumber, "127.0.0.9"));
        ASSERT_TRUE(eventually([&] {
            marker.sendStatusDatagram(marker.makeStatusDatagram());
            return maps.waitForEntry(markerSerialNumber, 20ms);
        }));
    }

    static std::size_t countWith(const std::vector<SonarMap>& announced, std::uint32_t serialNumber)
    {
        return static_cast<std::size_t>(std::count_if(
            announced.begin(), announced.end(), [&](const SonarMap& map) { return map.count(serialNumber) > 0; }));
    }

    std::unique_ptr<ConnectionManager> manager;
    MapRecorder maps;
};

TEST_F(ConnectionManagerTest, FirstDatagramCreatesTheEntryAndOnlyChangesAreAnnounced)
{
    settle();
    SimulatedSonar sonar(makeIdentity(32001));
    auto status = sonar.getStatus();
    status.statusWord = 0x80000000u; // AHRS fitted, no pressure sensor
    sonar.setStatus(status);
    const auto before = Clock::now();
    sonar.startBroadcasting(10ms);
    ASSERT_TRUE(maps.waitForEntry(32001));
    ASSERT_TRUE(sonar.waitForStatusDatagrams(10));
    settle(39998);

    const auto announced = maps.get();
    ASSERT_EQ(announced.size(), 3u); // the marker, the sonar, the second marker
    const TalvexSonar::DeviceInfo& entry = announced[1].at(32001);
    EXPECT_EQ(entry.ip, "127.0.0.1");
    EXPECT_EQ(entry.subnetMask, "255.0.0.0");
    EXPECT_EQ(entry.modelNumber, ModelNumber {1032});
    EXPECT_EQ(entry.serialNumber, 32001u);
    EXPECT_EQ(entry.firmwareVersion, "1234");
    EXPECT_TRUE(entry.available);
    EXPECT_EQ(entry.spec.name, "R38w");
    EXPECT_FALSE(entry.capabilities.pressureSensorEquipped);
    EXPECT_TRUE(entry.capabilities.ahrsEquipped);
    EXPECT_GE(entry.lastSeen, before);
    EXPECT_EQ(manager->getVisibleSonars().count(32001), 1u);
}

struct DiscoveryCase
{
    const char* name;
    std::uint16_t modelNumber;
    std::string reportedAddress; // empty: the sonar's own
    std::uint32_t availability;
    std::string expectedAddress;
    bool expectedAvailable;
    const char* expectedModel;
};

void PrintTo(const DiscoveryCase& discovery, std::ostream* out)
{
    *out << discovery.name;
}

class ConnectionManagerDiscovery : public ConnectionManagerTest, public ::testing::WithParamInterface<DiscoveryCase>
{
};

// What the first datagram and every later one make of the entry: the address as reported, available only when the
// sonar says so, its model is known and its address is one a sonar can have.
TEST_P(ConnectionManagerDiscovery, ListsTheSonarAsItsDatagramsDescribeIt)
{
    const DiscoveryCase& discovery = GetParam();
    settle();
    SimulatedSonar sonar(makeIdentity(32002, "127.0.0.1", discovery.modelNumber));
    auto status = sonar.getStatus();
    status.reportedAddress = discovery.reportedAddress;
    status.availability = discovery.availability;
    sonar.setStatus(status);
    sonar.startBroadcasting(10ms);
    ASSERT_TRUE(maps.waitForEntry(32002));
    ASSERT_TRUE(sonar.waitForStatusDatagrams(5));
    settle(39998);

    const auto announced = maps.get();
    EXPECT_EQ(countWith(announced, 32002), 2u) << "announced once, and once more with the second marker";
    const auto entry = manager->getVisibleSonars().at(32002);
    EXPECT_EQ(entry.ip, discovery.expectedAddress);
    EXPECT_EQ(entry.available, discovery.expectedAvailable);
    EXPECT_EQ(entry.spec.name, discovery.expectedModel);
}

INSTANTIATE_TEST_SUITE_P(Datagrams, ConnectionManagerDiscovery,
    ::testing::Values(DiscoveryCase {"Available", 1032, "", 0, "127.0.0.1", true, "R38w"},
        DiscoveryCase {"ReportsUnavailable", 1032, "", 1, "127.0.0.1", false, "R38w"},
        DiscoveryCase {"UnknownModel", 4242, "", 0, "127.0.0.1", false, "Unknown"},
        // C0 A8 01 0A at offset 52.
        DiscoveryCase {"AddressFirstOctetFirst", 2420, "192.168.1.10", 0, "192.168.1.10", true, "RH52w"},
        DiscoveryCase {"AddressZero", 1032, "0.0.0.0", 0, "0.0.0.0", false, "R38w"},
        DiscoveryCase {"AddressInThisNetwork", 1032, "0.1.2.3", 0, "0.1.2.3", false, "R38w"},
        DiscoveryCase {"AddressMulticast", 1032, "224.0.0.1", 0, "224.0.0.1", false, "R38w"},
        DiscoveryCase {"AddressBroadcast", 1032, "255.255.255.255", 0, "255.255.255.255", false, "R38w"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionManagerTest, AvailabilityChangesAreAnnouncedAndNothingElseOfTheEntryChanges)
{
    SimulatedSonar sonar(makeIdentity(32003));
    auto status = sonar.getStatus();
    status.availability = 7;
    sonar.setStatus(status);
    sonar.startBroadcasting(10ms);
    ASSERT_TRUE(maps.waitFor([](const SonarMap& map) { return map.count(32003) && !map.at(32003).available; }));

    status.availability = 0;
    status.reportedAddress = "127.0.0.77"; // ignored until the entry has timed out
    sonar.setStatus(status);
    ASSERT_TRUE(maps.waitFor([](const SonarMap& map) { return map.count(32003) && map.at(32003).available; }));
    const std::size_t sent = sonar.getStatusDatagramCount();
    ASSERT_TRUE(sonar.waitForStatusDatagrams(sent + 5));
    settle();

    const auto announced = maps.get();
    ASSERT_EQ(countWith(announced, 32003), 3u); // new, available, and with the marker
    EXPECT_FALSE(announced[0].at(32003).available);
    EXPECT_TRUE(announced[1].at(32003).available);
    EXPECT_EQ(announced[2].at(32003).ip, "127.0.0.1");
}

// The status datagram of `sonar` with another serial number.
Bytes withSerialNumber(const SimulatedSonar& sonar, std::uint32_t serialNumber)
{
    Bytes datagram = sonar.makeStatusDatagram();
    for (int i = 0; i < 4; ++i) {
        datagram[16 + i] = static_cast<std::byte>(serialNumber >> (8 * i));
    }
    return datagram;
}

// Anyone on the network can send to the status port: what cannot be a sonar's status lists nothing and announces
// nothing, however much of it comes.
TEST_F(ConnectionManagerTest, DatagramsThatDescribeNoSonarAddNothing)
{
    SimulatedSonar stranger(makeIdentity(32035, "127.0.0.3"));
    std::vector<Bytes> datagrams {withSerialNumber(stranger, 0)};
    Bytes noMask = stranger.makeStatusDatagram();
    std::fill(noMask.begin() + 56, noMask.begin() + 60, std::byte {0});
    datagrams.push_back(noMask);
    Bytes gappyMask = stranger.makeStatusDatagram();
    gappyMask[58] = std::byte {0xFF}; // 255.0.255.0
    datagrams.push_back(gappyMask);
    Bytes tooShort = stranger.makeStatusDatagram();
    tooShort.resize(50);
    datagrams.push_back(tooShort);
    std::uint32_t state = 88172645u;
    for (int i = 0; i < 300; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        Bytes random(2 + state % 300);
        for (std::byte& byte : random) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<std::byte>(state);
        }
        random[0] = std::byte {0x91};
        random[1] = std::byte {0x2E};
        datagrams.push_back(random);
    }
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        ASSERT_TRUE(stranger.sendStatusDatagram(datagrams[i]));
        if (i % 32 == 31) {
            settle(39990 + static_cast<std::uint32_t>(i / 32)); // never more waiting than the socket holds
        }
    }
    settle();

    for (const SonarMap& map : maps.get()) {
        for (const auto& [serialNumber, entry] : map) {
            EXPECT_TRUE(serialNumber == 39999 || (serialNumber >= 39990 && serialNumber < 39999)) << serialNumber;
        }
    }
    EXPECT_EQ(manager->getVisibleSonars().size(), 1u + datagrams.size() / 32);
}

// Strangers announcing ever new serial numbers cannot grow the map past its limit; the sonars heard longest ago
// make room, never one that is still heard.
TEST_F(ConnectionManagerTest, KeepsAtMostTheLimitAndDropsTheSonarHeardLongestAgo)
{
    constexpr std::size_t limit = ConnectionManager::maximumVisibleSonars;
    constexpr std::uint32_t first = 50000;
    constexpr std::uint32_t count = limit + 44;
    SimulatedSonar heard(makeIdentity(32040, "127.0.0.2"));
    SimulatedSonar stranger(makeIdentity(32041, "127.0.0.3"));
    for (std::uint32_t batch = 0; batch < count; batch += 16) {
        const std::uint32_t end = std::min(count, batch + 16);
        const auto listsBatch = [&](const SonarMap& map) {
            for (std::uint32_t i = batch; i < end; ++i) {
                if (map.count(first + i) == 0) {
                    return false;
                }
            }
            return true;
        };
        // A datagram lost on a busy machine is sent again with its batch, which is the newest either way.
        ASSERT_TRUE(eventually(
            [&] {
                // The heard sonar speaks before every batch, through the same socket, so that it is always heard
                // recently.
                stranger.sendStatusDatagram(heard.makeStatusDatagram());
                for (std::uint32_t i = batch; i < end; ++i) {
                    stranger.sendStatusDatagram(withSerialNumber(stranger, first + i));
                }
                return maps.waitFor(listsBatch, 1s);
            },
            20s));
    }

    const auto visible = manager->getVisibleSonars();
    EXPECT_EQ(visible.size(), limit);
    EXPECT_EQ(visible.count(32040), 1u);
    // The heard sonar and the last limit - 1 strangers.
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(visible.count(first + i), i >= count - (limit - 1) ? 1u : 0u) << "stranger " << i;
    }
    for (const SonarMap& map : maps.get()) {
        ASSERT_LE(map.size(), limit);
    }
}

// The production silence limit, with ticks every 100 ms so that the drop comes within a tick of it.
class ConnectionManagerSilenceLimit : public ConnectionManagerTest
{
protected:
    static Status::StatusSocketThread::Timing timing()
    {
        Status::StatusSocketThread::Timing timing;
        timing.tickInterval = 100ms;
        return timing;
    }

    ConnectionManagerSilenceLimit()
        : ConnectionManagerTest(timing())
    {
    }
};

TEST_F(ConnectionManagerSilenceLimit, SonarSilentForThreeSecondsIsDroppedAndReturnsAsANewEntry)
{
    SimulatedSonar sonar(makeIdentity(32004));
    SimulatedSonar other(makeIdentity(32005, "127.0.0.2"));
    sonar.startBroadcasting(BroadcastInterval);
    other.startBroadcasting(BroadcastInterval);
    ASSERT_TRUE(maps.waitFor([](const SonarMap& map) { return map.count(32004) && map.count(32005); }));

    sonar.stopBroadcasting();
    const auto silent = Clock::now();
    ASSERT_TRUE(maps.waitFor([](const SonarMap& map) { return !map.count(32004); }, 10s));
    const auto dropped = Clock::now();
    EXPECT_GE(dropped - silent, 3s - BroadcastInterval);
    EXPECT_LT(dropped - silent, 5s);
    EXPECT_EQ(manager->getVisibleSonars().count(32005), 1u) << "a sonar still heard stays";

    // Back with another address: a new entry, announced at once, that shows it.
    auto status = sonar.getStatus();
    status.reportedAddress = "127.0.0.44";
    sonar.setStatus(status);
    const std::size_t announcedBefore = maps.count();
    sonar.startBroadcasting(BroadcastInterval);
    ASSERT_TRUE(maps.waitForEntry(32004));
    EXPECT_EQ(maps.count(), announcedBefore + 1);
    EXPECT_EQ(maps.get().back().at(32004).ip, "127.0.0.44");
}

TEST_F(ConnectionManagerTest, ListsSeveralSonarsAtTheirOwnAddresses)
{
    std::vector<std::unique_ptr<SimulatedSonar>> sonars;
    for (std::uint32_t i = 0; i < 4; ++i) {
        sonars.push_back(std::make_unique<SimulatedSonar>(makeIdentity(32010 + i, "127.0.0." + std::to_string(2 + i))));
        sonars.back()->startBroadcasting(BroadcastInterval);
    }
    ASSERT_TRUE(maps.waitFor([](const SonarMap& map) {
        return map.count(32010) && map.count(32011) && map.count(32012) && map.count(32013);
    }));
    const auto visible = manager->getVisibleSonars();
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(visible.at(32010 + i).ip, "127.0.0." + std::to_string(2 + i));
    }

    // A connection goes to the address of the serial number asked for.
    const auto connected = manager->getSonar(32012);
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(connected->getIP(), "127.0.0.4");
    EXPECT_TRUE(sonars[2]->waitForConnections(1));
    for (std::size_t i : {0, 1, 3}) {
        EXPECT_EQ(sonars[i]->getConnectionCount(), 0u);
    }
}

TEST_F(ConnectionManagerTest, GetSonarConnectsToAListedSonar)
{
    SimulatedSonar::Identity identity = makeIdentity(32020, "127.0.0.1", 2419);
    identity.firmwareVersion = 4321;
    SimulatedSonar sonar(identity);
    auto status = sonar.getStatus();
    status.statusWord = 0x40000000u; // pressure sensor fitted
    sonar.setStatus(status);
    sonar.startBroadcasting(BroadcastInterval);
    ASSERT_TRUE(maps.waitForEntry(32020));

    const auto connected = manager->getSonar(32020);
    ASSERT_NE(connected, nullptr);
    EXPECT_TRUE(sonar.waitForConnections(1));
    EXPECT_EQ(connected->getSerialNumber(), 32020u);
    EXPECT_EQ(connected->getModelNumber(), ModelNumber {2419});
    EXPECT_EQ(connected->getSpec().name, "RH38w");
    EXPECT_EQ(connected->getIP(), "127.0.0.1");
    EXPECT_EQ(connected->getSubnetMask(), "255.0.0.0");
    EXPECT_EQ(connected->getFirmwareVersion(), "4321");
    EXPECT_TRUE(connected->getCapabilities().pressureSensorEquipped);
    EXPECT_FALSE(connected->getCapabilities().ahrsEquipped);
}

TEST_F(ConnectionManagerTest, GetSonarForASerialNumberNeverHeardReturnsNothingAtOnce)
{
    SimulatedSonar sonar(makeIdentity(32021));
    sonar.startBroadcasting(BroadcastInterval);
    ASSERT_TRUE(maps.waitForEntry(32021));
    const auto before = manager->getVisibleSonars();

    const auto start = Clock::now();
    EXPECT_EQ(manager->getSonar(32022), nullptr);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(manager->getVisibleSonars().size(), before.size());
    EXPECT_EQ(manager->getVisibleSonars().count(32022), 0u);
    EXPECT_EQ(sonar.getConnectionCount(), 0u);
}

// A connection to 0.0.0.0 would reach this computer: here the simulated sonar itself, on 127.0.0.1.
TEST_F(ConnectionManagerTest, GetSonarRefusesAnAddressNoSonarCanHaveWithoutTrying)
{
    SimulatedSonar sonar(makeIdentity(32023));
    auto status = sonar.getStatus();
    status.reportedAddress = "0.0.0.0";
    sonar.setStatus(status);
    sonar.startBroadcasting(BroadcastInterval);
    ASSERT_TRUE(maps.waitForEntry(32023));

    const auto start = Clock::now();
    EXPECT_EQ(manager->getSonar(32023), nullptr);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(sonar.waitForConnections(1, 200ms));
}

TEST_F(ConnectionManagerTest, GetSonarReturnsNothingWhenTheSonarRefusesAndKeepsTheEntry)
{
    SimulatedSonar sonar(makeIdentity(32024), SimulatedSonar::Listening::RefuseConnections);
    sonar.startBroadcasting(BroadcastInterval);
    ASSERT_TRUE(maps.waitForEntry(32024));

    const std::size_t threadsBefore = countThreads();
    EXPECT_EQ(manager->getSonar(32024), nullptr);
    EXPECT_TRUE(threadCountComesTo(threadsBefore)) << countThreads();
    EXPECT_EQ(manager->getVisibleSonars().count(32024), 1u);

    // Once it accepts again, the same entry connects.
    sonar.setListening(SimulatedSonar::Listening::Accept);
    EXPECT_NE(manager->getSonar(32024), nullptr);
}

TEST_F(ConnectionManagerTest, KeepsDiscoveringAfterASubscriberThrows)
{
    std::atomic<int> thrown {0};
    const auto throwing = manager->visibleSonarsChanged.connect([&](const SonarMap&) {
        ++thrown;
        throw std::runtime_error("subscriber failure");
    });
    SimulatedSonar first(makeIdentity(32025, "127.0.0.2"));
    first.startBroadcasting(BroadcastInterval);
    ASSERT_TRUE(eventually([&] { return thrown.load() >= 1; }));
    throwing.disconnect();

    SimulatedSonar second(makeIdentity(32026, "127.0.0.3"));
    second.startBroadcasting(BroadcastInterval);
    EXPECT_TRUE(maps.waitFor([](const SonarMap& map) { return map.count(32025) && map.count(32026); }));
}

// The listener stops before the map goes: run under ThreadSanitizer and AddressSanitizer, a handler still running
// on a discarded map shows up.
TEST(ConnectionManagerLifetime, DestroyingTheManagerWhileDatagramsArriveIsSafe)
{
    std::vector<std::unique_ptr<SimulatedSonar>> sonars;
    for (std::uint32_t i = 0; i < 3; ++i) {
        sonars.push_back(std::make_unique<SimulatedSonar>(makeIdentity(32030 + i, "127.0.0." + std::to_string(2 + i))));
        sonars.back()->startBroadcasting(2ms);
    }
    for (int round = 0; round < 10; ++round) {
        auto manager = Testing::TimingAccess::makeConnectionManager(fastTiming());
        std::atomic<int> announced {0};
        manager->visibleSonarsChanged.connect([&](const SonarMap& map) { announced += static_cast<int>(map.size()); });
        manager->startListening();
        ASSERT_TRUE(eventually([&] { return announced.load() > 0; }));
        manager.reset();
    }
}

} // namespace
