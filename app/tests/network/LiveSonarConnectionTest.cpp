// Connecting to a sonar, the parameters it is given, saving them, and disconnecting: against simulated sonars.
#include "app/Settings/GeneralSettingsValues.h"
#include "app/Settings/SettingsFile.h"
#include "app/tests/network/LiveSonarFixture.h"

#include <QSignalSpy>
#include <cmath>
#include <functional>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::Talvex::Frequency;

namespace {

using ConnectionTest = LiveSonarTest;

TEST_F(ConnectionTest, ConnectingAnnouncesTheSonarInOrderThenStartsImaging)
{
    const auto sonar = startSonar(makeIdentity(30001));
    QSignalSpy details(&controller, &MainController::sonarDetails);
    log.clear();

    connectTo(*sonar);

    const QStringList announced {"connectedToSonar", "sonarDetails", "sonarSpec", "newFirmwareVersion",
        "newSonarCapabilities", "newTransmitCircuitFailure", "newSsblPauseReason", "initialSonarParameters"};
    EXPECT_EQ(log.getNames().mid(0, announced.size()), announced);
    ASSERT_EQ(details.count(), 1);
    EXPECT_EQ(details[0][0].value<uint32_t>(), 30001u);
    EXPECT_EQ(details[0][1].value<std::string>(), "R38w");
    EXPECT_EQ(details[0][2].value<std::string>(), "127.0.0.1");
    EXPECT_EQ(details[0][3].value<std::string>(), "255.0.0.0");
    EXPECT_EQ(window.windowTitle(), "Talvex R38w [30001]");
    EXPECT_TRUE(Testing::isToastShown(window, "Connected!"));

    // Imaging: the network configuration is asked for, then the sonar is fired again after every ping.
    ASSERT_TRUE(sonar->waitForMessages(3, fireType));
    const auto received = sonar->getReceivedMessages();
    EXPECT_EQ(received.front().type, networkConfigType);
    const auto fire = received[1].getFireRequest();
    EXPECT_EQ(fire.bandwidth, 100) << "the bandwidth limit before the settings are applied";
    EXPECT_EQ(fire.range, 2.5);
    EXPECT_TRUE(waitUntil([&] { return log.count("newImage") >= 2 && log.count("newNetworkConfig") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return log.count("newDataRate") >= 1; }));
}

TEST_F(ConnectionTest, AnUnknownSerialNumberFailsWithoutAConnection)
{
    const auto sonar = startSonar(makeIdentity(30002));
    log.clear();

    controller.connectToSonar(49999);

    EXPECT_EQ(log.getNames(), QStringList {"connectionFailed"});
    EXPECT_TRUE(Testing::isToastShown(window, "Failed to connect."));
    EXPECT_EQ(sonar->getConnectionCount(), 0u);
}

struct ParameterCase
{
    const char* name;
    std::uint16_t modelNumber;
    std::string savedGroup; // INI text of the sonar's saved group, without its heading
    std::function<void(MainController&)> before;
    SimulatedSonar::FireRequest expected; // frequency, ping rate, bandwidth, gamma, flags, range, gain, gain boost
    double expectedSpeedOfSound;
    double expectedSalinity;
};

void PrintTo(const ParameterCase& parameterCase, std::ostream* out)
{
    *out << parameterCase.name;
}

class ConnectionParameters : public LiveSonarTest, public ::testing::WithParamInterface<ParameterCase>
{
};

// What the first fire message carries: the library's defaults with the current bandwidth limit and environment,
// overridden by the sonar's saved parameters as far as they are valid and the model offers them.
TEST_P(ConnectionParameters, TheFirstFireMessageCarriesTheParametersInForce)
{
    const ParameterCase& parameterCase = GetParam();
    const std::uint32_t serialNumber = 30010;
    if (!parameterCase.savedGroup.empty()) {
        Testing::writeSettingsFileText("[SavedSonar-30010]\n" + parameterCase.savedGroup);
    }
    parameterCase.before(controller);
    QSignalSpy initial(&controller, &MainController::initialSonarParameters);
    const auto sonar = startSonar(makeIdentity(serialNumber, "127.0.0.1", parameterCase.modelNumber));

    connectTo(*sonar);

    ASSERT_TRUE(sonar->waitForMessages(1, fireType));
    const auto fire = sonar->getReceivedMessages(fireType).front().getFireRequest();
    const auto& expected = parameterCase.expected;
    EXPECT_EQ(fire.frequency, expected.frequency);
    EXPECT_EQ(fire.pingRate, expected.pingRate);
    EXPECT_EQ(fire.bandwidth, expected.bandwidth);
    EXPECT_EQ(fire.gamma, expected.gamma);
    EXPECT_EQ(fire.flags, expected.flags);
    EXPECT_DOUBLE_EQ(fire.range, expected.range);
    EXPECT_DOUBLE_EQ(fire.gain, expected.gain);
    EXPECT_EQ(fire.gainBoost, expected.gainBoost);
    ASSERT_EQ(initial.count(), 1);
    const auto parameters = initial[0][0].value<T::TalvexSonar::OperationParameters>();
    EXPECT_EQ(parameters.speedOfSound, parameterCase.expectedSpeedOfSound);
    EXPECT_EQ(parameters.salinity, parameterCase.expectedSalinity);
}

const auto noSettings = [](MainController&) {};
const auto limitAndEnvironment = [](MainController& controller) {
    controller.setBandwidthLimit(77);
    controller.setEnvironmentParams(1490.0, 30.0);
};

INSTANTIATE_TEST_SUITE_P(Saved, ConnectionParameters,
    ::testing::Values(ParameterCase {"no saved group: limit and environment", dualFrequencyModel, "",
                          limitAndEnvironment, {1, 1, 77, 128, 0x09, 2.5, 50.0, 4}, 1490.0, 30.0},
        ParameterCase {"a saved group wins", dualFrequencyModel,
            "range=12.5\ngain=33\nfrequency=2\npingRate=3\nbandwidth=60\ngainAssist=true\ngainBoost=false\n"
            "fullBeams=true\nspeedOfSound=1500\nsalinity=35\ngamma=200\n",
            limitAndEnvironment, {2, 3, 60, 200, 0x09 | 0x10 | 0x40, 12.5, 33.0, 0}, 1500.0, 35.0},
        // The range is restored while the sonar still has its primary frequency, whose minimum is 1 m.
        ParameterCase {"range before frequency", dualFrequencyModel,
            "range=0.5\ngain=50\nfrequency=2\npingRate=1\nbandwidth=90\ngainBoost=true\ngamma=128\n", noSettings,
            {2, 1, 90, 128, 0x09, 1.0, 50.0, 4}, 0.0, 0.0},
        // ... and the saved frequency then brings it within its own limits.
        ParameterCase {"a range beyond the saved frequency's limits", dualFrequencyModel, "range=100\nfrequency=2\n",
            noSettings, {2, 1, 100, 128, 0x09, 40.0, 50.0, 4}, 0.0, 0.0},
        ParameterCase {"no secondary frequency on a single-frequency model", singleFrequencyModel,
            "range=150\ngain=50\nfrequency=2\npingRate=1\nbandwidth=90\ngainBoost=true\ngamma=128\n", noSettings,
            {1, 1, 90, 128, 0x09, 150.0, 50.0, 4}, 0.0, 0.0},
        // The bandwidth is a byte sent as stored: the library's own default, 255, saved and restored, stays 255.
        ParameterCase {"the whole bandwidth byte", dualFrequencyModel,
            "range=2.5\ngain=50\nfrequency=1\npingRate=1\nbandwidth=255\ngainBoost=true\ngamma=128\n",
            limitAndEnvironment, {1, 1, 255, 128, 0x09, 2.5, 50.0, 4}, 1490.0, 30.0},
        ParameterCase {"the lowest bandwidth byte", dualFrequencyModel, "range=2.5\nbandwidth=0\n", limitAndEnvironment,
            {1, 1, 0, 128, 0x09, 2.5, 50.0, 4}, 1490.0, 30.0},
        ParameterCase {"no 512 beams on a P26w", 4713, "range=5\nfullBeams=true\ngainAssist=true\n", noSettings,
            {1, 1, 100, 128, 0x09 | 0x10, 5.0, 50.0, 4}, 0.0, 0.0},
        ParameterCase {"text where a number belongs and numbers that are not finite are skipped", dualFrequencyModel,
            "range=nan\ngain=-inf\nfrequency=two\npingRate=\nbandwidth=wide\ngainBoost=maybe\nspeedOfSound=inf\n"
            "salinity=1e999\ngamma=1e3\n",
            limitAndEnvironment, {1, 1, 77, 128, 0x09, 2.5, 50.0, 4}, 1490.0, 30.0},
        // A gain of -1e308 used to be sent as it was.
        ParameterCase {"absurd numbers are brought within the model's limits", dualFrequencyModel,
            "range=1e308\ngain=-1e308\nbandwidth=-5\ngamma=999\nsalinity=1e300\n", noSettings,
            {1, 1, 0, 255, 0x09, 120.0, 0.0, 4}, 0.0, 35.0},
        ParameterCase {"absurd numbers the other way", dualFrequencyModel,
            "range=-1e308\ngain=1e308\nbandwidth=999\ngamma=-7\nsalinity=-1\nspeedOfSound=-1481\n", noSettings,
            {1, 1, 255, 0, 0x09, 1.0, 100.0, 4}, 0.0, 0.0},
        ParameterCase {"codes that name nothing are skipped", dualFrequencyModel,
            "range=12.5\nfrequency=3\npingRate=9\n", noSettings, {1, 1, 100, 128, 0x09, 12.5, 50.0, 4}, 0.0, 0.0},
        ParameterCase {"the limits pass unchanged", dualFrequencyModel,
            "range=40\ngain=100\nfrequency=2\npingRate=4\nbandwidth=100\ngamma=255\nspeedOfSound=1800\n"
            "salinity=35\n",
            noSettings, {2, 4, 100, 255, 0x09, 40.0, 100.0, 4}, 1800.0, 35.0},
        ParameterCase {"the other limits pass unchanged", dualFrequencyModel,
            "range=1\ngain=0\nfrequency=1\npingRate=0\nbandwidth=10\ngamma=0\nspeedOfSound=1300\nsalinity=0\n",
            noSettings, {1, 0, 10, 0, 0x09, 1.0, 0.0, 4}, 1300.0, 0.0},
        // Keys a group leaves out used to be sent as 0 (gamma 0, ping rate 0, bandwidth 0, no gain boost).
        ParameterCase {"a group holding only its range", dualFrequencyModel, "range=7\n", limitAndEnvironment,
            {1, 1, 77, 128, 0x09, 7.0, 50.0, 4}, 1490.0, 30.0}),
    Testing::CaseName());

class SavingParameters : public LiveSonarTest, public ::testing::WithParamInterface<bool>
{
};

// At disconnection the sonar's parameters are written when the operator wants that; otherwise the saved group
// stays as it was.
TEST_P(SavingParameters, DisconnectingSavesTheParametersOnlyWhenAsked)
{
    const bool save = GetParam();
    Testing::seedSettings({{"GeneralSettings/saveSonarParams", save}, {"SavedSonar-30020/range", 9.0},
        {"SavedSonar-30020/gain", 10.0}, {"SavedSonar-30020/frequency", 1}});
    const auto sonar = startSonar(makeIdentity(30020));
    connectTo(*sonar);
    controller.setRange(30.0);
    controller.setGain(75.0);
    controller.setFrequency(Frequency::Secondary); // keeps the stored range: the library clamps only when it is set
    controller.setPingRate(2);
    controller.setGamma(90);
    controller.setBandwidthLimit(33);
    controller.setEnvironmentParams(1510.0, 34.5);
    log.clear();

    controller.disconnectFromSonar();

    EXPECT_TRUE(log.getNames().contains("disconnectedFromSonar"));
    EXPECT_TRUE(sonar->waitForDisconnection());
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle().isEmpty(); }));
    if (save) {
        EXPECT_EQ(Testing::readSettingsGroup("SavedSonar-30020"),
            QStringList({"bandwidth", "frequency", "fullBeams", "gain", "gainAssist", "gainBoost", "gamma", "pingRate",
                "range", "salinity", "speedOfSound"}));
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/range").toDouble(), 30.0);
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/gain").toDouble(), 75.0);
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/frequency").toInt(), 2);
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/pingRate").toInt(), 2);
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/bandwidth").toInt(), 33);
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/gamma").toInt(), 90);
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/speedOfSound").toDouble(), 1510.0);
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/salinity").toDouble(), 34.5);
    } else {
        EXPECT_EQ(Testing::readSettingsGroup("SavedSonar-30020"), QStringList({"frequency", "gain", "range"}));
        EXPECT_EQ(Testing::readSetting("SavedSonar-30020/range").toDouble(), 9.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Switch, SavingParameters, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

// What the sonar cannot take never reaches the wire: codes that name nothing and choices the model does not offer are
// ignored, quantities beyond their limits are brought within them.
TEST_F(ConnectionTest, SettersPassOnlyWhatTheSonarCanTake)
{
    const auto sonar = startSonar(makeIdentity(30030, "127.0.0.1", singleFrequencyModel));
    connectTo(*sonar);

    controller.setFrequency(Frequency::Secondary);
    controller.setFrequency(Frequency(7));
    controller.setPingRate(5);
    controller.setPingRate(-1);
    controller.setPingRate(257); // would be code 1 as a byte
    controller.setGamma(256);
    controller.setRange(42.0);
    controller.setGainAssist(true);

    auto fire = nextFire(*sonar);
    EXPECT_EQ(fire.frequency, 1);
    EXPECT_EQ(fire.pingRate, 1);
    EXPECT_EQ(fire.gamma, 255);
    EXPECT_EQ(fire.range, 42.0);
    EXPECT_EQ(fire.flags & 0x10, 0x10);

    controller.setPingRate(3);
    controller.setGamma(-1);
    controller.setRange(1e308);
    controller.setGain(-1e308);
    controller.setBandwidthLimit(0);
    fire = nextFire(*sonar);
    EXPECT_EQ(fire.pingRate, 3);
    EXPECT_EQ(fire.gamma, 0);
    EXPECT_EQ(fire.range, 200.0);
    EXPECT_EQ(fire.gain, 0.0);
    EXPECT_EQ(fire.bandwidth, 0) << "any byte is the sonar's to read";

    controller.setRange(std::nan(""));
    controller.setGain(std::nan(""));
    controller.setBandwidthLimit(255);
    fire = nextFire(*sonar);
    EXPECT_EQ(fire.range, 1.0);
    EXPECT_EQ(fire.gain, 50.0);
    EXPECT_EQ(fire.bandwidth, 255);

    // Speed of sound and salinity are never sent, but they are saved with the sonar's parameters.
    Testing::seedSettings({{"GeneralSettings/saveSonarParams", true}});
    controller.setEnvironmentParams(1e308, -1e308);
    controller.disconnectFromSonar();
    EXPECT_EQ(Testing::readSetting("SavedSonar-30030/speedOfSound").toDouble(), 0.0);
    EXPECT_EQ(Testing::readSetting("SavedSonar-30030/salinity").toDouble(), 0.0);
    EXPECT_EQ(Testing::readSetting("SavedSonar-30030/gain").toDouble(), 50.0);
}

struct NetworkCase
{
    const char* name;
    bool dhcp;
    const char* address;
    const char* mask;
    const char* refusal; // the toast's text, or nothing when the change is sent
};

void PrintTo(const NetworkCase& networkCase, std::ostream* out)
{
    *out << networkCase.name;
}

class NetworkSettings : public LiveSonarTest, public ::testing::WithParamInterface<NetworkCase>
{
};

// A refused address is reported with its reason and nothing is sent; an accepted one reaches the sonar, whose
// reply is announced.
TEST_P(NetworkSettings, AreSentOrRefusedWithTheReason)
{
    const NetworkCase& networkCase = GetParam();
    const auto sonar = startSonar(makeIdentity(30040));
    connectTo(*sonar);
    ASSERT_TRUE(waitUntil([&] { return log.count("newNetworkConfig") == 1; })); // the reply to the first request
    // Replies come on the channel thread; they are taken on the GUI thread, as the window takes them.
    std::vector<std::string> replies;
    // Goes before the list: a reply still on its way when the test ends reaches nothing (the window outlives it).
    QObject receiver;
    QObject::connect(&controller, &MainController::newNetworkConfig, &receiver,
        [&](bool, const std::string& address, const std::string&) { replies.push_back(address); });

    controller.setNetworkConfig(networkCase.dhcp, networkCase.address, networkCase.mask);

    if (networkCase.refusal != nullptr) {
        EXPECT_TRUE(Testing::isToastShown(window,
            QString("The network settings were not sent to the sonar: ") + QString::fromUtf8(networkCase.refusal)));
        EXPECT_EQ(sonar->getNetworkSettings().address, 0x7F000001u);
    } else {
        ASSERT_TRUE(waitUntil([&] { return replies.size() == 1; }));
        EXPECT_EQ(replies[0], networkCase.address);
        EXPECT_EQ(sonar->getNetworkSettings().address, 0x0A000105u);
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, NetworkSettings,
    ::testing::Values(NetworkCase {"accepted", false, "10.0.1.5", "255.255.0.0", nullptr},
        NetworkCase {"not dotted decimal", false, "ten.0.1.5", "255.255.0.0",
            "the address and the subnet mask must be four numbers separated by dots."},
        NetworkCase {"number too large", false, "10.0.1.99999999999999999999999", "255.255.0.0",
            "the address and the subnet mask must be four numbers separated by dots."},
        NetworkCase {"no unicast address", false, "0.0.0.0", "255.255.0.0",
            "0.0.0.0 lies in 0.0.0.0/8, which stands for this network: a sonar cannot take it."},
        NetworkCase {"broken mask", false, "10.0.1.5", "255.0.255.0",
            "The subnet mask 255.0.255.0 is not a run of leading ones (such as 255.255.255.0)."}),
    Testing::CaseName());

// Connecting while connected first disconnects, as the operator's disconnection would (parameters saved).
TEST_F(ConnectionTest, ConnectingWhileConnectedDisconnectsTheFirstSonar)
{
    Testing::seedSettings({{"GeneralSettings/saveSonarParams", true}});
    const auto first = startSonar(makeIdentity(30050, "127.0.0.1"));
    const auto second = startSonar(makeIdentity(30051, "127.0.0.2"));
    connectTo(*first);
    controller.setRange(11.0);
    log.clear();

    connectTo(*second);

    const QStringList names = log.getNames();
    ASSERT_TRUE(names.contains("disconnectedFromSonar"));
    EXPECT_LT(names.indexOf("disconnectedFromSonar"), names.indexOf("connectedToSonar"));
    EXPECT_TRUE(first->waitForDisconnection());
    EXPECT_EQ(Testing::readSetting("SavedSonar-30050/range").toDouble(), 11.0);
    EXPECT_EQ(window.windowTitle(), "Talvex R38w [30051]");
}

// With auto-connect on, a single available sonar appearing in an empty list is connected by itself.
TEST_F(ConnectionTest, AutoConnectTakesTheOnlySonarThatAppears)
{
    Testing::seedSettings({{"GeneralSettings/autoConnect", true}});
    const auto sonar = startSonar(makeIdentity(30060));
    EXPECT_TRUE(sonar->waitForConnections(1));
    EXPECT_TRUE(waitUntil([&] { return log.count("connectedToSonar") == 1; }));

    // After a disconnection the sonar stays visible and is not taken again, even when the list comes back to that
    // one sonar: the list has not been empty in between.
    controller.disconnectFromSonar();
    ASSERT_TRUE(sonar->waitForDisconnection());
    const auto other = startSonar(makeIdentity(30061, "127.0.0.2"));
    other->stopBroadcasting();
    ASSERT_TRUE(waitUntil([&] { return !isListed(30061); }));
    EXPECT_EQ(visible.size(), 1u);
    EXPECT_EQ(log.count("connectedToSonar"), 1);
    EXPECT_EQ(sonar->getConnectionCount(), 1u);
}

struct AutoConnectCase
{
    const char* text; // as hand-edited into the settings file
    bool on;
};

void PrintTo(const AutoConnectCase& autoConnectCase, std::ostream* out)
{
    *out << '"' << autoConnectCase.text << '"';
}

class AutoConnectFlag : public LiveSonarTest, public ::testing::WithParamInterface<AutoConnectCase>
{
};

// The controller takes a hand-edited auto-connect flag as the settings panel shows it, also when it reads the flag
// before the panel has rewritten it: text that is no flag is off, the default.
TEST_P(AutoConnectFlag, MeansWhatThePanelShows)
{
    const AutoConnectCase& c = GetParam();
    Testing::seedSettings({{"GeneralSettings/autoConnect", QString::fromLatin1(c.text)}});
    const bool shown = GeneralSettingsValues::read(*Settings::openSettingsFile()).autoConnect;
    EXPECT_EQ(shown, c.on);

    // The controller decides as the list arrives, before anyone else sees it.
    const auto sonar = startSonar(makeIdentity(30070));
    if (c.on) {
        EXPECT_TRUE(sonar->waitForConnections(1));
        EXPECT_TRUE(waitUntil([&] { return log.count("connectedToSonar") == 1; }));
    } else {
        EXPECT_EQ(log.count("connectedToSonar"), 0);
        EXPECT_EQ(sonar->getConnectionCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(HandEdited, AutoConnectFlag,
    ::testing::Values(AutoConnectCase {"banana", false}, AutoConnectCase {"maybe", false}, AutoConnectCase {"", false},
        AutoConnectCase {"0", false}, AutoConnectCase {" TRUE ", true}, AutoConnectCase {"1", true}),
    [](const ::testing::TestParamInfo<AutoConnectCase>& info) { return "case_" + std::to_string(info.index); });

} // namespace
