/*
 * Drives the sonar client against a simulated device over loopback and checks both sides: the
 * messages the device received and the notifications the client raised. The usual path is
 * discovery through the connection manager, connecting, subscribing a recorder, then imaging,
 * where a fire message goes out and a ping result comes back as an image and a raw message. Status
 * datagrams arrive in parallel on a listener shared by the sonars of a manager, and they also
 * drive the watchdog that reports a lost connection and reopens it. Since most of this happens on
 * other threads, the tests wait for recorded events or for a later reply and do not rely on fixed
 * delays. Recording has to start before the action whose notifications are checked.
 */
#include "talvex/TalvexSonar.h"

#include "talvex/ConnectionError.h"
#include "talvex/testing/PingResultWriter.h"
#include "talvex/tests/network/NetworkTestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <netinet/in.h>
#include <ostream>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::NetworkTestSupport;
using Kind = SonarEvents::Kind;
using PingControl = TalvexSonar::PingControl;

namespace {

// Shared by the simulated device and the lookups by serial number. It also fits in 16 bits, so the
// narrower source id of a ping result holds it unchanged.
constexpr std::uint32_t SerialNumber = 33001;

// Notifications that come from the status broadcasts, left out where a test looks at the rest.
const std::vector<Kind> StatusKinds
    = {Kind::NewInternalTemperature, Kind::NewEnvironmentalConditions, Kind::TemperatureStatusChanged};

// The constructor starts discovery and broadcasting, but `sonar` stays null until `connect()` and
// `events` until `record()`. Keeping the steps apart lets a test change the simulated device
// first, or subscribe something ahead of the recorder.
class TalvexSonarTest : public ::testing::Test
{
protected:
    // The timing is a constructor argument because the manager is built in the initialiser list; a
    // derived fixture could not change it later.
    explicit TalvexSonarTest(const Status::StatusSocketThread::Timing& timing = fastTiming())
        : simulated(makeIdentity(SerialNumber))
        , manager(Testing::TimingAccess::makeConnectionManager(timing))
    {
        manager->startListening();
        simulated.startBroadcasting(BroadcastInterval);
    }

    // Connects through discovery, as the application does.
    void connect()
    {
        // The sonar can be fetched only after one of its broadcasts has been heard. The last check
        // waits for the device's side of the connection, so tests can act on that channel straight
        // away.
        ASSERT_TRUE(eventually([&] { return manager->getVisibleSonars().count(SerialNumber) > 0; }));
        sonar = manager->getSonar(SerialNumber);
        ASSERT_NE(sonar, nullptr);
        ASSERT_TRUE(simulated.waitForConnections(1));
    }

    // Subscribes from now on: what was notified earlier is not recorded. Needs a connected sonar.
    void record() { events = std::make_unique<SonarEvents>(*sonar); }

    // Waits until the sonar has handled everything it was sent so far and has sent everything it queued before:
    // the reply to a request queued now comes after all of it.
    void settle()
    {
        // The count is read before the request goes out, otherwise a quick reply could already be
        // included and the wait would ask for one too many. DHCP is on because a fixed
        // configuration of zeros is refused. Needs `record()` first.
        const std::size_t replies = events->count(Kind::NewNetworkConfig);
        sonar->setNetworkConfiguration(true, "0.0.0.0", "0.0.0.0");
        ASSERT_TRUE(events->waitFor(Kind::NewNetworkConfig, replies + 1));
    }

    std::vector<SimulatedSonar::ReceivedMessage> fires() const { return simulated.getReceivedMessages(FireType); }

    // The order of these members matters, since they are destroyed in reverse: the recorder first,
    // then the sonar, then the listeners that feed it, and the simulated device last.
    SimulatedSonar simulated;
    std::unique_ptr<Utilities::ConnectionManager> manager;
    // Set only by the test that hands the sonar a listener of its own; it must outlive the sonar,
    // which is given a plain pointer to it.
    std::unique_ptr<Status::StatusSocketThread> ownListener;
    std::unique_ptr<TalvexSonar> sonar;
    std::unique_ptr<SonarEvents> events;
};

TEST_F(TalvexSonarTest, AutomaticImagingAsksForTheConfigurationThenFiresAfterEveryPingResult)
{
    connect();
    record();
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(events->waitFor(Kind::NewRawMessage, 3));
    ASSERT_TRUE(events->waitFor(Kind::NewNetworkConfig));

    const auto all = events->get();
    ASSERT_FALSE(all.empty());
    // Status broadcasts arrive at any moment, also before imaging starts, so they are filtered out
    // before looking at what came first.
    EXPECT_EQ(events->kinds(StatusKinds).front(), Kind::InitialParameters);
    const auto initial = events->get(Kind::InitialParameters);
    ASSERT_EQ(initial.size(), 1u);
    EXPECT_EQ(initial[0].parameters.range, 2.5);
    EXPECT_EQ(initial[0].parameters.gain, 50.0);
    // beginImaging notifies the initial parameters from within the call, on the caller's thread.
    // After a reconnection they come from another thread.
    EXPECT_EQ(initial[0].thread, std::this_thread::get_id());

    const auto received = simulated.getReceivedMessages();
    ASSERT_GE(received.size(), 3u);
    // The request for the configuration is a configuration message with zero address, zero mask
    // and DHCP off. It has to be the first message on the channel, ahead of the first fire
    // message.
    EXPECT_EQ(received[0].type, NetworkConfigType);
    const auto request = received[0].getNetworkSettings();
    EXPECT_EQ(request.address, 0u);
    EXPECT_EQ(request.mask, 0u);
    EXPECT_FALSE(request.dhcp);
    EXPECT_EQ(received[1].type, FireType);
    // 0x09 without 0x80: the simulated device gets the same flags as in manual mode (0x89) except
    // for the manual bit.
    EXPECT_EQ(received[1].getFireRequest().flags, 0x09);
    EXPECT_EQ(received[1].getFireRequest().range, 2.5);
    EXPECT_EQ(received[2].type, FireType) << "a fire message follows the first ping result";

    // Each image comes before its raw message, which carries the whole ping result.
    const auto kinds = events->kinds({Kind::InitialParameters, Kind::NewNetworkConfig, Kind::NewInternalTemperature,
        Kind::NewEnvironmentalConditions, Kind::TemperatureStatusChanged});
    // Walks in pairs and stops before an unpaired last entry, because imaging goes on and the copy
    // may end between an image and its raw message. With seven entries it checks 0 to 5 and leaves
    // out the seventh.
    for (std::size_t i = 0; i + 1 < kinds.size(); i += 2) {
        EXPECT_EQ(kinds[i], Kind::NewImage);
        EXPECT_EQ(kinds[i + 1], Kind::NewRawMessage);
    }
    const auto raw = events->get(Kind::NewRawMessage)[0];
    EXPECT_EQ(raw.type, MessageType::PingResult);
    EXPECT_EQ(raw.version, 1);
    EXPECT_EQ(raw.bytes.size(), simulated.makePingResult(0, 1).size());
    EXPECT_EQ(events->get(Kind::NewImage)[0].value, 2.5);

    const auto reply = events->get(Kind::NewNetworkConfig)[0];
    EXPECT_FALSE(reply.dhcp);
    EXPECT_EQ(reply.address, "127.0.0.1");
    EXPECT_EQ(reply.mask, "255.0.0.0");
}

TEST_F(TalvexSonarTest, ManualImagingOnlyAsksForTheConfigurationAndFiresWhenTold)
{
    connect();
    record();
    sonar->beginImaging(PingControl::Manual);
    ASSERT_TRUE(events->waitFor(Kind::NewNetworkConfig));
    // The reply to the configuration request has already arrived, so a fire message sent together
    // with it would have been received by now.
    EXPECT_TRUE(fires().empty());

    sonar->ping();
    ASSERT_TRUE(events->waitFor(Kind::NewImage));
    // Without this, a fire message wrongly sent after the ping result might still be on its way
    // when the messages are counted.
    settle();
    ASSERT_EQ(fires().size(), 1u) << "no fire message follows the ping result";
    // 0x89 is the 0x09 of automatic imaging with 0x80 added.
    EXPECT_EQ(fires()[0].getFireRequest().flags, 0x89);
}

// `headerVersion` is what the device writes, `layout` how the client has to read the message. They
// differ for versions the client does not know.
struct VersionCase
{
    const char* name;
    std::uint16_t headerVersion;
    int layout;
};

void PrintTo(const VersionCase& versionCase, std::ostream* out)
{
    *out << versionCase.name;
}

// WithParamInterface and not TestWithParam, because the fixture already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class TalvexSonarPingResults : public TalvexSonarTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(TalvexSonarPingResults, NotifyTheImageTheAttitudeOfVersionTwoAndThenTheRawMessage)
{
    simulated.setPingResultVersion(GetParam().headerVersion);
    connect();
    record();
    sonar->beginImaging(PingControl::Manual);
    sonar->ping();
    ASSERT_TRUE(events->waitFor(Kind::NewRawMessage));

    std::vector<Kind> expected = {Kind::NewImage, Kind::NewRawMessage};
    if (GetParam().layout == 2) {
        // The attitude goes between the image and the raw message; only the version-2 layout has
        // one.
        expected.insert(expected.begin() + 1, Kind::NewAttitude);
    }
    std::vector<Kind> ignored = StatusKinds;
    ignored.push_back(Kind::InitialParameters);
    ignored.push_back(Kind::NewNetworkConfig);
    EXPECT_EQ(events->kinds(ignored), expected);
    const auto raw = events->get(Kind::NewRawMessage)[0];
    // The raw message reports the layout that was used, not the number in the header: a header
    // with 7 is reported as 1.
    EXPECT_EQ(raw.version, GetParam().layout);
    const Bytes sent = simulated.makePingResult(0, GetParam().headerVersion);
    ASSERT_EQ(raw.bytes.size(), sent.size());
    // The 16 header bytes are handed on untouched, even where the reported version differs from
    // the one sent.
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 16, raw.bytes.begin())) << "the header as sent";
}

INSTANTIATE_TEST_SUITE_P(Versions, TalvexSonarPingResults,
    ::testing::Values(VersionCase {"Version1", 1, 1}, VersionCase {"Version2", 2, 2},
        // Any header version but 2 has the version-1 layout.
        VersionCase {"Version7", 7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TalvexSonarTest, MalformedPingResultIsDroppedAndTheNextFireMessageStillGoesOut)
{
    // The device does not answer fire messages by itself, so the one ping result in this test is
    // the malformed one sent below.
    simulated.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    connect();
    record();
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(simulated.waitForMessages(1, FireType));

    Bytes malformed = simulated.makePingResult(0, 1);
    // Declares an image of 0x7FFFFFFF bytes, the largest signed 32-bit value, in a message that
    // holds only a small one. The size has to be refused before anything is read or allocated by
    // it.
    Testing::putU32(malformed, Testing::imageSizeField(Testing::PingLayout::Version1), 0x7FFFFFFF);
    ASSERT_TRUE(simulated.send(malformed));
    // The first fire message came from starting to image. A second one shows that dropping a ping
    // result does not break the chain in which each result triggers the next ping.
    EXPECT_TRUE(simulated.waitForMessages(2, FireType));
    EXPECT_EQ(events->count(Kind::NewImage), 0u);
    EXPECT_EQ(events->count(Kind::NewRawMessage), 0u);
}

// Ping results whose image does not have the size its beams, range lines and sample size declare: a truncated or
// spliced image. Each is framed (its length is where its image ends), refused, and followed at once by the next fire
// message; with 4-bit samples an odd count leaves half a byte of padding, which is no extra sample.
struct ImageSizeCase
{
    // The number of image bytes that fits is beams times range lines, halved and rounded up for
    // 4-bit samples: 16 x 10 gives 160, 3 x 3 gives 9 samples in 5 bytes, 4 x 4 gives 8 bytes. One
    // byte more or less is refused.
    const char* name;
    bool fourBit;
    std::uint16_t beams;
    std::uint16_t rangeLines;
    std::size_t imageBytes;
    bool delivered;
};

void PrintTo(const ImageSizeCase& imageSize, std::ostream* out)
{
    *out << imageSize.name;
}

class TalvexSonarImageSize : public TalvexSonarTest, public ::testing::WithParamInterface<ImageSizeCase>
{
};

TEST_P(TalvexSonarImageSize, ImageOfAnotherSizeThanDeclaredIsRefused)
{
    const ImageSizeCase& shape = GetParam();
    simulated.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    connect();
    record();
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(simulated.waitForMessages(1, FireType));

    auto content
        = Testing::makePingContent(Testing::PingLayout::Version2, shape.beams, shape.rangeLines, shape.fourBit);
    content.sourceId = static_cast<std::uint16_t>(SerialNumber);
    // Only the image is cut or lengthened; beams and range lines keep the values they were built
    // with, and that makes the mismatch. The image length is written from the real size, so the
    // message can still be framed.
    content.image.resize(shape.imageBytes, 0x40);
    ASSERT_TRUE(simulated.send(Testing::writePingResult(Testing::PingLayout::Version2, content)));
    // Comes before the marker is sent, so the second fire message can only be the answer to the
    // shaped ping result.
    EXPECT_TRUE(simulated.waitForMessages(2, FireType)) << "the fire message follows at once";
    // A good ping result behind it marks the end: everything before it has been handled once it is notified.
    const Bytes marker = simulated.makePingResult(0, 2);
    ASSERT_TRUE(simulated.send(marker));
    ASSERT_TRUE(eventually([&] {
        const auto raw = events->get(Kind::NewRawMessage);
        // Compares with the whole marker, since an accepted shape produces a raw message of its
        // own before it.
        return !raw.empty() && raw.back().bytes == marker;
    }));
    // The marker itself counts for one, so a refused shape leaves exactly one of each kind. Both
    // messages have the version-2 layout, hence the attitude is counted too.
    const std::size_t expected = shape.delivered ? 2 : 1;
    EXPECT_EQ(events->count(Kind::NewImage), expected);
    EXPECT_EQ(events->count(Kind::NewAttitude), expected);
    EXPECT_EQ(events->count(Kind::NewRawMessage), expected);
}

INSTANTIATE_TEST_SUITE_P(Images, TalvexSonarImageSize,
    ::testing::Values(ImageSizeCase {"EightBitExact", false, 16, 10, 160, true},
        ImageSizeCase {"EightBitOneSampleMore", false, 16, 10, 161, false},
        ImageSizeCase {"EightBitOneRangeLineMore", false, 16, 10, 176, false},
        ImageSizeCase {"EightBitOneSampleLess", false, 16, 10, 159, false},
        ImageSizeCase {"FourBitOddCountWithItsPadding", true, 3, 3, 5, true},
        ImageSizeCase {"FourBitOneByteMore", true, 3, 3, 6, false},
        ImageSizeCase {"FourBitEvenCountOneByteMore", true, 4, 4, 9, false}),
    [](const auto& info) { return std::string(info.param.name); });

// `stored` is what getRange must return afterwards, compared exactly and not within a tolerance.
struct RangeCase
{
    Frequency frequency;
    double requested;
    double stored;
};

// An R38w: 750 kHz from 1 to 120 m, 1200 kHz from 0.3 to 40 m.
TEST_F(TalvexSonarTest, RangeIsClampedToTheLimitsOfTheCurrentFrequency)
{
    connect();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Not a number falls to the lower limit. The secondary lower limit is a float widened to
    // double, slightly above 0.3, so the expectation is built in the same way; a plain 0.3 would
    // not compare equal.
    const RangeCase cases[] = {
        {Frequency::Primary, 0.5, 1.0},
        {Frequency::Primary, 150.0, 120.0},
        {Frequency::Primary, 60.0, 60.0},
        {Frequency::Primary, 1.0, 1.0},
        {Frequency::Primary, -3.0, 1.0},
        {Frequency::Primary, nan, 1.0},
        {Frequency::Secondary, 0.5, 0.5},
        {Frequency::Secondary, 50.0, 40.0},
        {Frequency::Secondary, 0.1, static_cast<double>(0.3f)},
        {Frequency::Secondary, 40.0, 40.0},
    };
    for (const auto& range : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(range.frequency)) + ": " + std::to_string(range.requested));
        // The frequency is set first because the range is clamped to the limits in force at that
        // moment: 0.5 m is kept on the secondary frequency but becomes 1 m on the primary.
        sonar->setFrequency(range.frequency);
        sonar->setRange(range.requested);
        EXPECT_EQ(sonar->getRange(), range.stored);
    }

    // The range stays when the frequency changes while it lies within the new limits; otherwise it is brought
    // within them.
    sonar->setFrequency(Frequency::Primary);
    // 30 m lies within both sets of limits and survives the change. Below, 0.5 m is raised to 1 m
    // on the way to the primary frequency, and 100 m is lowered to 40 m on the way to the
    // secondary.
    sonar->setRange(30.0);
    sonar->setFrequency(Frequency::Secondary);
    EXPECT_EQ(sonar->getRange(), 30.0);
    sonar->setRange(0.5);
    sonar->setFrequency(Frequency::Primary);
    EXPECT_EQ(sonar->getRange(), 1.0);
    sonar->setRange(100.0);
    sonar->setFrequency(Frequency::Secondary);
    EXPECT_EQ(sonar->getRange(), 40.0);
}

struct FireCase
{
    const char* name;
    std::uint16_t modelNumber; // 1032 R38w (1-120 m, 0.3-40 m), 1041 R14e (one frequency, 1-200 m), 4713 P26w
    // Runs after imaging has begun and before the single ping, so the fire message shows the
    // outcome of all its calls in order.
    std::function<void(TalvexSonar&)> set;
    SimulatedSonar::FireRequest expected; // frequency, ping rate, bandwidth, gamma, flags, range, gain, gain boost
    // What the getters must return afterwards. Zero means that no environment was set or that the
    // value was refused.
    double speedOfSound = 0.0;
    double salinity = 0.0;
};

void PrintTo(const FireCase& fireCase, std::ostream* out)
{
    *out << fireCase.name;
}

// Does not use the fixture above, because the model number belongs to the simulated device's
// identity and has to be known when the device is created. The steps of discovery are therefore
// repeated in the test.
class TalvexSonarFireTest : public ::testing::TestWithParam<FireCase>
{
};

// Whatever a setter is given (absurd, not finite, at the limits, a code that names nothing, a choice the model does not
// offer), the fire message on the wire carries only what the model can take. Manual fire messages carry flag 0x80.
TEST_P(TalvexSonarFireTest, CarriesOnlyWhatTheModelCanTake)
{
    const FireCase& fireCase = GetParam();
    SimulatedSonar simulated(makeIdentity(SerialNumber, "127.0.0.1", fireCase.modelNumber));
    const auto manager = Testing::TimingAccess::makeConnectionManager(fastTiming());
    manager->startListening();
    simulated.startBroadcasting(BroadcastInterval);
    ASSERT_TRUE(eventually([&] { return manager->getVisibleSonars().count(SerialNumber) > 0; }));
    const auto sonar = manager->getSonar(SerialNumber);
    ASSERT_NE(sonar, nullptr);
    // Manual imaging sends no fire message of its own, so the first one received is the one caused
    // by the ping below, with the settings already applied.
    sonar->beginImaging(PingControl::Manual);

    fireCase.set(*sonar);
    sonar->ping();

    ASSERT_TRUE(simulated.waitForMessages(1, FireType));
    const auto message = simulated.getReceivedMessages(FireType).front();
    const auto fire = message.getFireRequest();
    const auto& expected = fireCase.expected;
    EXPECT_EQ(fire.frequency, expected.frequency);
    EXPECT_EQ(fire.pingRate, expected.pingRate);
    EXPECT_EQ(fire.bandwidth, expected.bandwidth);
    EXPECT_EQ(fire.gamma, expected.gamma);
    EXPECT_EQ(fire.flags, expected.flags);
    EXPECT_EQ(fire.range, expected.range);
    EXPECT_EQ(fire.gain, expected.gain);
    EXPECT_EQ(fire.gainBoost, expected.gainBoost);
    // Speed of sound and salinity are never sent: the two fields after the gain stay zero.
    for (std::size_t offset = 37; offset < 53; ++offset) {
        EXPECT_EQ(message.bytes.at(offset), std::byte {0}) << "offset " << offset;
    }
    // The environment is kept on the client's side even though it is not sent, so the getters are
    // the place to see whether a value was taken, limited or refused.
    EXPECT_EQ(sonar->getSpeedOfSound(), fireCase.speedOfSound);
    EXPECT_EQ(sonar->getSalinity(), fireCase.salinity);
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
// The manual bit 0x80 together with the 0x09 that automatic imaging sends too. Cases that switch
// something on add their bit to it.
constexpr std::uint8_t manual = 0x89;

INSTANTIATE_TEST_SUITE_P(Setters, TalvexSonarFireTest,
    ::testing::Values(FireCase {"defaults", 1032, [](TalvexSonar&) {}, {1, 1, 255, 128, manual, 2.5, 50.0, 4}},
        FireCase {"absurd values are brought within the limits", 1032,
            [](TalvexSonar& s) {
                // Both are finite but far outside the limits: the range ends at the primary
                // frequency's 120 m, the gain at 0.
                s.setRange(1e308);
                s.setGain(-1e308);
            },
            {1, 1, 255, 128, manual, 120.0, 0.0, 4}},
        // The bandwidth is a byte the sonar reads, sent as given: no value of it is out of bounds.
        FireCase {"the lowest bandwidth byte", 1032, [](TalvexSonar& s) { s.setBandwidth(0); },
            {1, 1, 0, 128, manual, 2.5, 50.0, 4}},
        FireCase {"the highest bandwidth byte set again", 1032,
            [](TalvexSonar& s) {
                // Setting 40 first shows that 255, the starting value, can be chosen again and is
                // not taken for "unset".
                s.setBandwidth(40);
                s.setBandwidth(255);
            },
            {1, 1, 255, 128, manual, 2.5, 50.0, 4}},
        FireCase {"a bandwidth byte beyond the settings panel's shares", 1032,
            [](TalvexSonar& s) { s.setBandwidth(101); }, {1, 1, 101, 128, manual, 2.5, 50.0, 4}},
        FireCase {"not a number", 1032,
            [](TalvexSonar& s) {
                // The two setters treat this differently: the range falls to its lower limit of 1
                // m, while the gain stays at the 50 it had.
                s.setRange(notANumber);
                s.setGain(notANumber);
            },
            {1, 1, 255, 128, manual, 1.0, 50.0, 4}},
        FireCase {"infinities", 1032,
            [](TalvexSonar& s) {
                // Unlike a value that is not a number, an infinity has a direction, so each ends
                // at the limit on its side: 1 m and a gain of 100.
                s.setRange(-infinity);
                s.setGain(infinity);
            },
            {1, 1, 255, 128, manual, 1.0, 100.0, 4}},
        FireCase {"upper limits pass unchanged", 1032,
            [](TalvexSonar& s) {
                s.setFrequency(Frequency::Secondary);
                s.setRange(40.0);
                s.setGain(100.0);
                s.setBandwidth(100);
                s.setGamma(255);
                // The codes do not follow the speed: 2 Hz goes out as 4, 10 Hz as 0 and, in a
                // later test, 40 Hz as 2.
                s.setPingRate(PingRate::Rate2Hz);
            },
            {2, 4, 100, 255, manual, 40.0, 100.0, 4}},
        FireCase {"lower limits pass unchanged", 1032,
            [](TalvexSonar& s) {
                // Has to come before the range: on the primary frequency 0.3 m would be raised to
                // 1 m, and changing the frequency afterwards would leave it there.
                s.setFrequency(Frequency::Secondary);
                s.setRange(static_cast<double>(0.3f));
                s.setGain(0.0);
                s.setBandwidth(10);
                s.setGamma(0);
                s.setPingRate(PingRate::Rate10Hz);
            },
            {2, 0, 10, 0, manual, static_cast<double>(0.3f), 0.0, 4}},
        FireCase {"codes that name nothing are refused", 1032,
            [](TalvexSonar& s) {
                // A refused code leaves the setting as it was, so after all three calls frequency
                // and ping rate still go out as 1.
                s.setFrequency(static_cast<Frequency>(3));
                s.setFrequency(static_cast<Frequency>(0));
                s.setPingRate(static_cast<PingRate>(5));
            },
            {1, 1, 255, 128, manual, 2.5, 50.0, 4}},
        FireCase {"a range beyond the new frequency's limits", 1032,
            [](TalvexSonar& s) {
                // Accepted on the primary frequency, which reaches 120 m, then lowered to 40 m by
                // the change of frequency and not by the setter.
                s.setRange(100.0);
                s.setFrequency(Frequency::Secondary);
            },
            {2, 1, 255, 128, manual, 40.0, 50.0, 4}},
        FireCase {"no second frequency on a single-frequency model", 1041,
            [](TalvexSonar& s) {
                // Within this model's 200 m. As the change of frequency is refused, the range is
                // not touched either and goes out as 150.
                s.setRange(150.0);
                s.setFrequency(Frequency::Secondary);
            },
            {1, 1, 255, 128, manual, 150.0, 50.0, 4}},
        FireCase {"no 512 beams on a P26w", 4713,
            [](TalvexSonar& s) {
                // Refused by this model without disturbing the next setter: the flags gain 0x10
                // for gain assist (0x89 becomes 0x99) but not the 0x40 of full beams.
                s.setFullBeams(true);
                s.setGainAssist(true);
            },
            {1, 1, 255, 128, manual | 0x10, 2.5, 50.0, 4}},
        FireCase {"512 beams elsewhere", 1032, [](TalvexSonar& s) { s.setFullBeams(true); },
            {1, 1, 255, 128, manual | 0x40, 2.5, 50.0, 4}},
        FireCase {"an environment water cannot have", 1032,
            [](TalvexSonar& s) { s.setEnvironment(1e308, -1e308); }, {1, 1, 255, 128, manual, 2.5, 50.0, 4}, 0.0,
            0.0},
        FireCase {"a salinity that is not a number", 1032, [](TalvexSonar& s) { s.setEnvironment(1500.0, notANumber); },
            {1, 1, 255, 128, manual, 2.5, 50.0, 4}, 1500.0, 0.0},
        FireCase {"the fastest water and more salt than the sea", 1032,
            [](TalvexSonar& s) { s.setEnvironment(1800.0, 1e9); }, {1, 1, 255, 128, manual, 2.5, 50.0, 4}, 1800.0,
            35.0}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            // GoogleTest accepts only letters, digits and underscores in a test name, so "not a
            // number" becomes "not_a_number". The cast is needed because std::isalnum is undefined
            // for negative char values.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST_F(TalvexSonarTest, SettersOnlyStoreAndTheNextFireMessageCarriesTheValues)
{
    connect();
    sonar->beginImaging(PingControl::Manual);
    sonar->setFrequency(Frequency::Secondary);
    sonar->setRange(30.0);
    sonar->setGain(70.0);
    sonar->setPingRate(PingRate::Rate40Hz);
    sonar->setBandwidth(100);
    sonar->setGamma(200);
    sonar->setGainAssist(true);
    sonar->setGainBoost(false);
    sonar->setFullBeams(true);
    sonar->setLowPowerMode(true);
    sonar->setEnvironment(1480.0, 35.0);
    // Imaging is manual and nothing has pinged yet, so any fire message at this point would have
    // come from a setter.
    EXPECT_TRUE(fires().empty());

    EXPECT_EQ(sonar->getFrequency(), Frequency::Secondary);
    EXPECT_EQ(sonar->getRange(), 30.0);
    EXPECT_EQ(sonar->getGain(), 70.0);
    EXPECT_EQ(sonar->getPingRate(), PingRate::Rate40Hz);
    EXPECT_EQ(sonar->getBandwidth(), 100);
    EXPECT_EQ(sonar->getGamma(), 200);
    EXPECT_TRUE(sonar->gainAssistIsEnabled());
    EXPECT_FALSE(sonar->gainBoostIsEnabled());
    EXPECT_TRUE(sonar->fullBeamsIsEnabled());
    EXPECT_EQ(sonar->getSpeedOfSound(), 1480.0);
    EXPECT_EQ(sonar->getSalinity(), 35.0);

    sonar->ping();
    ASSERT_TRUE(simulated.waitForMessages(1, FireType));
    const auto fire = fires()[0].getFireRequest();
    EXPECT_EQ(fire.frequency, 2);
    EXPECT_EQ(fire.pingRate, 2);
    EXPECT_EQ(fire.bandwidth, 100);
    EXPECT_EQ(fire.gamma, 200);
    // The manual 0x89 with 0x10 for gain assist and 0x40 for full beams makes 0xD9; the 0x20 that
    // completes 0xF9 comes from the other settings switched above.
    EXPECT_EQ(fire.flags, 0xF9);
    EXPECT_EQ(fire.range, 30.0);
    EXPECT_EQ(fire.gain, 70.0);
    // Gain boost is a number of its own and not a flag: 0 when off, 4 when it is left on as in the
    // setter cases.
    EXPECT_EQ(fire.gainBoost, 0u);
}

TEST_F(TalvexSonarTest, NetworkConfigurationChangesAreSentAndTheRepliesNotified)
{
    connect();
    record();
    sonar->beginImaging(PingControl::Manual);
    // Waiting for the reply to the request that starts imaging fixes the numbering: index 0 is
    // that request, index 1 the change below.
    ASSERT_TRUE(events->waitFor(Kind::NewNetworkConfig));

    sonar->setNetworkConfiguration(false, "192.168.1.10", "255.255.255.0");
    ASSERT_TRUE(events->waitFor(Kind::NewNetworkConfig, 2));
    const auto change = simulated.getReceivedMessages(NetworkConfigType).at(1).getNetworkSettings();
    // The address reads as one number with the first part on top: 192, 168, 1, 10 are 0xC0, 0xA8,
    // 0x01, 0x0A.
    EXPECT_EQ(change.address, 0xC0A8010Au);
    EXPECT_EQ(change.mask, 0xFFFFFF00u);
    EXPECT_FALSE(change.dhcp);
    const auto fixed = events->get(Kind::NewNetworkConfig)[1];
    EXPECT_FALSE(fixed.dhcp);
    EXPECT_EQ(fixed.address, "192.168.1.10");
    EXPECT_EQ(fixed.mask, "255.255.255.0");

    // With DHCP on, address and mask are the device's business.
    sonar->setNetworkConfiguration(true, "0.0.0.0", "0.0.0.0");
    ASSERT_TRUE(events->waitFor(Kind::NewNetworkConfig, 3));
    EXPECT_TRUE(simulated.getReceivedMessages(NetworkConfigType).at(2).getNetworkSettings().dhcp);
    EXPECT_TRUE(events->get(Kind::NewNetworkConfig)[2].dhcp);
}

// With DHCP off, nothing that would strand the sonar (or read as a request for its settings) is sent.
TEST_F(TalvexSonarTest, FixedNetworkConfigurationsASonarCannotTakeAreRefused)
{
    connect();
    record();
    struct Refused
    {
        const char* address;
        const char* mask;
    };
    const Refused cases[] = {
        {"0.0.0.0", "0.0.0.0"},
        {"0.0.0.0", "255.255.255.0"},
        {"0.10.0.1", "255.0.0.0"},
        {"255.255.255.255", "255.255.255.0"},
        {"192.168.1.255", "255.255.255.0"}, // the subnet's broadcast address
        {"192.168.1.0", "255.255.255.0"}, // the subnet's network address
        {"10.255.255.255", "255.0.0.0"},
        {"127.0.0.1", "255.0.0.0"},
        {"127.4.5.6", "255.255.0.0"},
        {"224.0.0.1", "255.255.255.0"},
        {"239.1.2.3", "255.0.0.0"},
        {"240.0.0.1", "255.0.0.0"},
        {"192.168.1.10", "0.0.0.0"},
        {"192.168.1.10", "255.0.255.0"}, // not a run of leading ones
        {"192.168.1.10", "0.255.255.255"},
        {"not an address", "255.255.255.0"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(std::string(refused.address) + " / " + refused.mask);
        // Refused within the call, on the caller's thread, so the caller learns of it at once and
        // nothing is queued.
        EXPECT_THROW(sonar->setNetworkConfiguration(false, refused.address, refused.mask), std::invalid_argument);
    }
    // The last address of a two-address subnet, and a single-address subnet, are hosts.
    EXPECT_NO_THROW(sonar->setNetworkConfiguration(false, "192.168.1.11", "255.255.255.254"));
    EXPECT_NO_THROW(sonar->setNetworkConfiguration(false, "192.168.1.11", "255.255.255.255"));
    EXPECT_NO_THROW(sonar->setNetworkConfiguration(false, "10.1.2.3", "255.0.0.0"));

    // Imaging is not started here, so no request for the configuration is mixed in. Exactly three
    // messages, one per accepted change, show that none of the refused ones reached the wire.
    ASSERT_TRUE(events->waitFor(Kind::NewNetworkConfig, 3));
    const auto received = simulated.getReceivedMessages(NetworkConfigType);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].getNetworkSettings().address, 0xC0A8010Bu);
    EXPECT_EQ(received[2].getNetworkSettings().address, 0x0A010203u);
}

TEST(TalvexSonarConstruction, AnAddressNoSonarCanHaveIsRefusedWithoutTrying)
{
    // 0.0.0.0 would reach this computer, where this sonar listens.
    SimulatedSonar simulated(makeIdentity(33002));
    // Two addresses from the block that starts with 0, one multicast address and the limited
    // broadcast address.
    for (const char* address : {"0.0.0.0", "0.1.2.3", "224.0.0.1", "255.255.255.255"}) {
        SCOPED_TRACE(address);
        TalvexSonar::DeviceInfo device;
        device.ip = address;
        device.serialNumber = 33002;
        const auto start = Clock::now();
        // The constructor connects, so the refusal surfaces as an exception from it. The time
        // limit below tells a check made up front from an attempt that ran into a timeout.
        EXPECT_THROW(TalvexSonar(device, nullptr), ConnectionError);
        EXPECT_LT(Clock::now() - start, 1s);
    }
    // A wait that has to run out: 200 ms are given for a connection that must not come.
    EXPECT_FALSE(simulated.waitForConnections(1, 200ms));
}

// Which of the sonar's status notifications one status word causes, datagram after datagram.
struct StatusStep
{
    // Shown by SCOPED_TRACE when a step fails. The steps build on each other, so a failure can
    // stem from the state an earlier one left.
    const char* name;
    std::uint32_t statusWord;
    std::vector<std::pair<Kind, double>> expected; // besides temperature and environment, which every datagram gives
};

TEST_F(TalvexSonarTest, StatusEventsAreNotifiedOncePerChange)
{
    // A listener of its own, started once everything is subscribed, lets the test see the notifications of the
    // sonar's very first datagram. Its last subscriber runs after the sonar has handled each datagram.
    ASSERT_TRUE(eventually([&] { return manager->getVisibleSonars().count(SerialNumber) > 0; }));
    // From here on the test sends the datagrams itself, otherwise the number of notifications per
    // step could not be foreseen.
    simulated.stopBroadcasting();
    auto timing = fastTiming();
    // With datagrams sent by hand there can be long gaps; the raised limit keeps the watchdog from
    // reporting a loss among the expected notifications.
    timing.silenceLimit = 30s;
    ownListener = Testing::TimingAccess::makeListener(timing);
    // Built directly and not through the manager, because the manager would attach it to its own
    // listener, which is already running.
    sonar = std::make_unique<TalvexSonar>(manager->getVisibleSonars().at(SerialNumber), ownListener.get());
    record();
    constexpr std::uint32_t OtherSerialNumber = 33003;
    std::atomic<std::size_t> handled {0};
    std::atomic<std::size_t> barriers {0};
    // Disconnects on every way out of the test, including a failed assertion. This is needed
    // because the callback refers to the two local counters while the listener belongs to the
    // fixture and lives longer.
    struct Subscription
    {
        ~Subscription() { connection.disconnect(); }
        CorvaneNerith::Connection connection;
    } counting {ownListener->newStatusMessage.connect([&](Status::Message message) {
        handled += message.getSerialNumber() == SerialNumber ? 1 : 0;
        barriers += message.getSerialNumber() == OtherSerialNumber ? 1 : 0;
    })};
    ownListener->startListening();
    ASSERT_TRUE(eventually([&] {
        // Repeated until the new listener's socket is open. It may take several, all with the same
        // status, and they make up the first step.
        simulated.sendStatusDatagram(simulated.makeStatusDatagram());
        return eventually([&] { return handled.load() > 0; }, 20ms);
    }));

    // Another sonar's datagram, reporting everything at once, sent after the sonar's own: once it has been handled,
    // so have they, and it must change nothing for this sonar.
    SimulatedSonar other(makeIdentity(OtherSerialNumber, "127.0.0.2"));
    auto otherStatus = other.getStatus();
    // Combines the words used below for a brownout pause, overheating and a transmit circuit
    // failure, so that mixing up the two sonars would show in each step.
    otherStatus.statusWord = 0x31u | 0xC000u | 0x10000u;
    other.setStatus(otherStatus);
    std::size_t barriersSent = 0;
    const auto handleEverythingSent = [&] {
        // Sent through `simulated`, not through `other`, so that it leaves by the same sender as
        // the datagrams it has to follow.
        ASSERT_TRUE(simulated.sendStatusDatagram(other.makeStatusDatagram()));
        ++barriersSent;
        ASSERT_TRUE(eventually([&] { return barriers.load() >= barriersSent; }));
    };

    const auto temperature = Kind::TemperatureStatusChanged;
    const auto paused = Kind::PausedInSsbl;
    // In this table the pause value equals the word shifted right by three (0x31 gives 6, 0x1
    // gives 0) and the temperature value equals bits 14 and 15 (0x4000 gives 1, 0xC000 gives 3).
    // Running again is not notified, nor is the pause with 0x19. The transmit failure is notified
    // once: after clearing, a second one stays silent. The first datagram reports its temperature
    // status even though it is 0.
    const StatusStep steps[] = {
        {"first datagrams", 0x0u, {{temperature, 0}}},
        {"paused for a brownout", 0x31u, {{paused, 6}}},
        {"running again", 0x0u, {}},
        {"paused by the magnetic switch", 0x1u, {{paused, 0}}},
        {"running", 0x0u, {}},
        {"paused for another reason", 0x19u, {}},
        {"overheat warning", 0x4000u, {{temperature, 1}}},
        {"overheated", 0xC000u, {{temperature, 3}}},
        {"transmit circuit failure", 0x10000u, {{temperature, 0}, {Kind::TransmitCircuitFailure, 0}}},
        {"failure cleared", 0x0u, {}},
        {"failure again", 0x10000u, {}},
    };
    std::size_t handledBefore = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (&step != &steps[0]) { // the first step's datagrams are those that opened the listener
            auto status = simulated.getStatus();
            status.statusWord = step.statusWord;
            simulated.setStatus(status);
            // Three equal datagrams per step: what is notified per change must come once, what is
            // notified per reading three times.
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(simulated.sendStatusDatagram(simulated.makeStatusDatagram()));
            }
        }
        handleEverythingSent();

        std::vector<std::pair<Kind, double>> notified;
        std::size_t temperatures = 0;
        std::size_t environments = 0;
        for (const auto& event : events->get()) {
            if (event.kind == Kind::NewInternalTemperature) {
                ++temperatures;
            } else if (event.kind == Kind::NewEnvironmentalConditions) {
                ++environments;
            } else {
                notified.emplace_back(event.kind, event.value);
            }
        }
        // Nothing sent is still unhandled at this point, so the next step starts empty and no late
        // event slips into it.
        events->clear();
        EXPECT_EQ(notified, step.expected);
        // Compared with the datagrams counted by the last subscriber and not with a fixed three,
        // because the number in the first step varies.
        EXPECT_EQ(temperatures, handled.load() - handledBefore);
        EXPECT_EQ(environments, temperatures);
        handledBefore = handled.load();
    }
}

TEST_F(TalvexSonarTest, StatusReadingsAreConvertedToKelvinAndPascal)
{
    auto status = simulated.getStatus();
    status.internalTemperature = 36.5;
    status.waterTemperature = -1.5;
    status.pressure = 2.5;
    simulated.setStatus(status);
    connect();
    record();
    // The device was already broadcasting when the status was changed, so the first readings might
    // still be the old ones; the latest of at least three is checked.
    ASSERT_TRUE(events->waitFor(Kind::NewEnvironmentalConditions, 3));
    const auto internal = events->get(Kind::NewInternalTemperature).back();
    // 36.5 + 273.15 = 309.65, and likewise -1.5 + 273.15 = 271.65 below. The pressure is
    // multiplied by 100000: 2.5 becomes 250000.
    EXPECT_NEAR(internal.value, 309.65, 1e-9);
    // Readings are notified from the thread that hears the datagrams, so a subscriber must not
    // assume it runs on the thread that created the sonar.
    EXPECT_NE(internal.thread, std::this_thread::get_id());
    const auto conditions = events->get(Kind::NewEnvironmentalConditions).back().conditions;
    EXPECT_NEAR(conditions.pressure, 250000.0, 1e-6);
    EXPECT_NEAR(conditions.temperature, 271.65, 1e-9);
    EXPECT_EQ(conditions.salinity, 0.0);
}

// A subscriber that throws loses its notification: the others, imaging and discovery go on.
TEST_F(TalvexSonarTest, NotificationsGoOnAfterASubscriberThrows)
{
    connect();
    // Subscribed ahead of the recorder, so the exception ends the notification before the
    // recorder's turn. The callback captures nothing, so it can stay connected until the sonar is
    // destroyed.
    const auto throwOnTemperature
        = sonar->newInternalTemperature.connect([](double) { throw std::runtime_error("subscriber failure"); });
    const auto throwOnImage
        = sonar->newImage.connect([](const TalvexImage&) { throw std::runtime_error("subscriber failure"); });
    record();
    sonar->beginImaging(PingControl::Automatic);

    EXPECT_TRUE(events->waitFor(Kind::NewRawMessage, 5));
    EXPECT_TRUE(events->waitFor(Kind::NewEnvironmentalConditions, 5));
    // Zero for the two kinds whose first subscriber throws, while the raw messages that follow the
    // images and the conditions that come with the temperatures did arrive.
    EXPECT_EQ(events->count(Kind::NewImage), 0u);
    EXPECT_EQ(events->count(Kind::NewInternalTemperature), 0u);

    // Finding a sonar that appears only now shows that the listening thread survived the
    // exceptions.
    SimulatedSonar newcomer(makeIdentity(33004, "127.0.0.2"));
    newcomer.startBroadcasting(BroadcastInterval);
    EXPECT_TRUE(eventually([&] { return manager->getVisibleSonars().count(33004) > 0; }));
}

// Datagrams that are not status datagrams, sent to the status port about 3000 times a second until destroyed, as a
// misbehaving device or a broadcast storm on the network would.
class DatagramFlood
{
public:
    DatagramFlood()
        : thread([this] { run(); })
    {
    }
    ~DatagramFlood()
    {
        // The flag is checked once per round, so the join returns after the round in progress,
        // about a millisecond. Without the join, destroying a running std::thread would end the
        // program.
        stop = true;
        thread.join();
    }
    // The thread holds `this`, so a copy would not be a second flood and could not stop the first.
    DatagramFlood(const DatagramFlood&) = delete;
    DatagramFlood& operator=(const DatagramFlood&) = delete;

private:
    void run()
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(SimulatedSonar::StatusPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // As long as a real status datagram but starting with 0xAB, so it is the missing magic and
        // not the length that gets it dropped.
        const std::vector<std::uint8_t> datagram(142, 0xAB);
        while (!stop.load()) {
            for (int i = 0; i < 3; ++i) {
                ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address);
            }
            // Three datagrams and then a pause of at least 1 ms give the rate of at most about
            // 3000 a second.
            std::this_thread::sleep_for(1ms);
        }
        ::close(fd);
    }

    std::atomic<bool> stop {false};
    std::thread thread;
};

// The fast ticks of the other tests with the program's own silence limit.
Status::StatusSocketThread::Timing programSilenceLimit()
{
    Status::StatusSocketThread::Timing timing = fastTiming();
    // Taken from a default-constructed Timing, so the test follows the program's value if that is
    // ever changed.
    timing.silenceLimit = Status::StatusSocketThread::Timing {}.silenceLimit;
    return timing;
}

class TalvexSonarAtTheProgramsSilenceLimitTest : public TalvexSonarTest
{
protected:
    TalvexSonarAtTheProgramsSilenceLimitTest()
        : TalvexSonarTest(programSilenceLimit())
    {
    }
};

// Two sonars leave unanswered the connections their watchdogs try to reopen (each attempt waits the whole 2.1 s)
// while a flood of foreign datagrams reaches the status port: neither may hold up the status thread, which every sonar
// and discovery share, so the healthy sonar is heard without a pause as long as the program's silence limit, never
// counted lost and never dropped from the list. Bounded by what the code does, not by the machine: attempts made on
// the status thread would hold it up for two of them, 4.2 s, in every tick, on any machine; made elsewhere, only a
// machine that keeps the status thread from running for the whole 3 s could make the pause as long.
TEST_F(TalvexSonarAtTheProgramsSilenceLimitTest, HealthySonarStaysConnectedAndListedWhileOthersRefuseAndDatagramsFlood)
{
    const auto silenceLimit = programSilenceLimit().silenceLimit;
    MapRecorder maps(*manager);
    SimulatedSonar firstFaulty(makeIdentity(33005, "127.0.0.2"));
    SimulatedSonar secondFaulty(makeIdentity(33006, "127.0.0.3"));
    SimulatedSonar* const faulty[] = {&firstFaulty, &secondFaulty};
    std::vector<std::unique_ptr<TalvexSonar>> faultySonars;
    std::vector<std::unique_ptr<SonarEvents>> faultyEvents;
    for (SimulatedSonar* sonarThatRefuses : faulty) {
        // They keep broadcasting throughout. Being heard is what makes their watchdogs try to
        // reopen the channel, and a silent device would not cause the attempts this test needs.
        sonarThatRefuses->startBroadcasting(BroadcastInterval);
    }
    connect();
    for (SimulatedSonar* sonarThatRefuses : faulty) {
        const std::uint32_t serialNumber = sonarThatRefuses->getIdentity().serialNumber;
        ASSERT_TRUE(eventually([&] { return manager->getVisibleSonars().count(serialNumber) > 0; }));
        faultySonars.push_back(manager->getSonar(serialNumber));
        ASSERT_NE(faultySonars.back(), nullptr);
        faultyEvents.push_back(std::make_unique<SonarEvents>(*faultySonars.back()));
    }
    record();
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(events->waitFor(Kind::NewImage));

    const auto start = Clock::now();
    // Declared after the sonars and recorders, so it is destroyed first and the flood ends before
    // they are torn down.
    const DatagramFlood flood;
    for (SimulatedSonar* sonarThatRefuses : faulty) {
        // Set before the connection is reset, otherwise the watchdog could get a new connection in
        // between and no attempt would fail.
        sonarThatRefuses->setListening(SimulatedSonar::Listening::DropConnectionAttempts);
        sonarThatRefuses->resetConnection();
    }
    for (const auto& refused : faultyEvents) {
        ASSERT_TRUE(refused->waitFor(Kind::ConnectionLost));
        // Two attempts of 2.1 s each, with a tick or two between them. What is checked is that they happen and hold
        // up nobody else, not how fast a busy machine makes them: the bound only ends a test whose attempts stopped.
        ASSERT_TRUE(refused->waitFor(Kind::ReconnectFailed, 2, 120s));
    }

    const std::size_t images = events->count(Kind::NewImage);
    EXPECT_TRUE(events->waitFor(Kind::NewImage, images + 5)) << "imaging goes on";
    // The first gap is measured from the start of the disturbance. For readings 0.1, 0.2 and 0.9 s
    // after it, the longest pause is 0.7 s; readings from before it are skipped.
    auto heard = start;
    Clock::duration longestPause {};
    for (const auto& status : events->get(Kind::NewInternalTemperature)) {
        if (status.time > start) {
            longestPause = std::max(longestPause, status.time - heard);
            heard = status.time;
        }
    }
    // Adds the gap from the last reading until now, without which a thread that stopped for good
    // would leave no trace.
    longestPause = std::max(longestPause, Clock::now() - heard);
    using std::chrono::milliseconds;
    // Compared as plain numbers of milliseconds so that a failure prints both values readably.
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(longestPause).count(),
        std::chrono::duration_cast<milliseconds>(silenceLimit).count())
        << "milliseconds the healthy sonar went unheard: the status thread was held up";
    EXPECT_EQ(events->count(Kind::ConnectionLost), 0u);
    const auto announced = maps.get();
    // Maps announced before the sonar was discovered cannot list it, so the check begins with the
    // first one that does. From there on a single map without it is a failure.
    const auto listed = std::find_if(announced.begin(), announced.end(),
        [](const MapRecorder::SonarMap& map) { return map.count(SerialNumber) > 0; });
    ASSERT_NE(listed, announced.end());
    EXPECT_TRUE(std::all_of(listed, announced.end(), [](const MapRecorder::SonarMap& map) {
        return map.count(SerialNumber) > 0;
    })) << "listed in every map announced since it was first heard";
}

TEST_F(TalvexSonarTest, WatchdogReportsASilentSonarLostAndReconnectsWhenItIsHeardAgain)
{
    connect();
    record();
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(events->waitFor(Kind::NewImage, 2));

    // Silent for half a second longer than the limit, then broadcasting again by itself.
    simulated.silenceBroadcasts(
        std::chrono::duration_cast<std::chrono::milliseconds>(fastTiming().silenceLimit) + 500ms);
    const auto silent = Clock::now();
    ASSERT_TRUE(events->waitFor(Kind::ConnectionLost));
    // The last datagram may have gone out up to one broadcast interval before the silence began,
    // and the limit runs from when the sonar was last heard, so the loss may come that much
    // earlier.
    EXPECT_GE(Clock::now() - silent, fastTiming().silenceLimit - BroadcastInterval);
    EXPECT_TRUE(simulated.waitForDisconnection()) << "the channel is closed";
    // Read after the channel has closed, so the images counted later must have come through the
    // new connection.
    const std::size_t imagesBefore = events->count(Kind::NewImage);

    ASSERT_TRUE(events->waitFor(Kind::Reconnected));
    EXPECT_EQ(events->count(Kind::ConnectionLost), 1u);
    EXPECT_TRUE(simulated.waitForConnections(2));
    EXPECT_EQ(simulated.getConnectionCount(), 2u);

    // Lost, then imaging restarted with initialParameters on the status thread, then reconnected.
    const auto kinds = events->kinds(StatusKinds);
    const auto lost = std::find(kinds.begin(), kinds.end(), Kind::ConnectionLost);
    std::vector<Kind> afterLoss;
    // Images, raw messages and configuration replies fall in between at varying places, so only
    // the four kinds that describe the reconnection are kept. A failed attempt would show up here
    // as well.
    std::copy_if(lost, kinds.end(), std::back_inserter(afterLoss), [](Kind kind) {
        return kind == Kind::ConnectionLost || kind == Kind::InitialParameters || kind == Kind::Reconnected
            || kind == Kind::ReconnectFailed;
    });
    EXPECT_EQ(afterLoss, (std::vector<Kind> {Kind::ConnectionLost, Kind::InitialParameters, Kind::Reconnected}));
    EXPECT_NE(events->get(Kind::InitialParameters).back().thread, std::this_thread::get_id());

    EXPECT_TRUE(events->waitFor(Kind::NewImage, imagesBefore + 2)) << "imaging goes on";
    // Imaging starts over on the new channel, and that includes a second request for the
    // configuration.
    EXPECT_GE(simulated.getReceivedMessages(NetworkConfigType).size(), 2u);
}

struct FailureCase
{
    const char* name;
    // True resets the connection, false closes it in an orderly way. The client has to treat both
    // as a loss.
    bool reset;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class TalvexSonarChannelFailure : public TalvexSonarTest, public ::testing::WithParamInterface<FailureCase>
{
};

// The sonar is still heard, but its channel has ended: lost on one tick, reopened on a later one.
TEST_P(TalvexSonarChannelFailure, IsReportedAsALostConnectionAndReconnected)
{
    connect();
    record();
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(events->waitFor(Kind::NewImage, 2));

    if (GetParam().reset) {
        simulated.resetConnection();
    } else {
        simulated.closeConnection();
    }
    ASSERT_TRUE(events->waitFor(Kind::ConnectionLost));
    ASSERT_TRUE(events->waitFor(Kind::Reconnected));
    EXPECT_TRUE(simulated.waitForConnections(2));
    EXPECT_EQ(simulated.getConnectionCount(), 2u);
    // Counted after the reconnection, so the two further images show that the new channel carries
    // ping results.
    const std::size_t images = events->count(Kind::NewImage);
    EXPECT_TRUE(events->waitFor(Kind::NewImage, images + 2));
    EXPECT_EQ(events->count(Kind::ConnectionLost), 1u);
}

INSTANTIATE_TEST_SUITE_P(Failures, TalvexSonarChannelFailure,
    ::testing::Values(FailureCase {"OrderlyClose", false}, FailureCase {"Reset", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TalvexSonarTest, ReconnectFailedIsReportedOnEveryTickWhileTheSonarRefuses)
{
    connect();
    record();
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(events->waitFor(Kind::NewImage));

    // Refusing comes first, so the connection cannot be reopened between the two calls.
    simulated.setListening(SimulatedSonar::Listening::RefuseConnections);
    simulated.resetConnection();
    ASSERT_TRUE(events->waitFor(Kind::ConnectionLost));
    // Two failures show that the watchdog goes on trying after the first; the loss itself is still
    // reported just once.
    ASSERT_TRUE(events->waitFor(Kind::ReconnectFailed, 2, 10s));
    EXPECT_EQ(events->count(Kind::Reconnected), 0u);
    EXPECT_EQ(events->count(Kind::ConnectionLost), 1u);

    // While the connection is lost, firing and configuring do nothing, and setters keep working.
    sonar->ping();
    // A valid configuration, so the call is not refused with an exception; it passes without
    // effect because there is no channel to send it on.
    sonar->setNetworkConfiguration(false, "10.0.0.2", "255.0.0.0");
    sonar->setGain(12.0);
    EXPECT_EQ(sonar->getGain(), 12.0);
}

// Destruction waits for a watchdog that is reopening the channel, then closes the channel it opened.
TEST_F(TalvexSonarTest, DestroyingTheSonarWhileTheWatchdogReopensItsChannelWaitsAndCloses)
{
    connect();
    record();
    const auto testThread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool reopening = false;
    sonar->initialParameters.connect([&](const TalvexSonar::OperationParameters&) {
        // beginImaging notifies the same signal from this thread. Ignoring that call leaves the
        // one made while the channel is being reopened.
        if (std::this_thread::get_id() == testThread) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            reopening = true;
        }
        changed.notify_all();
        // Holds the reopening in progress long enough for the test to begin destroying the sonar
        // in the middle of it.
        std::this_thread::sleep_for(300ms);
    });
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(events->waitFor(Kind::NewImage));

    simulated.stopBroadcasting();
    ASSERT_TRUE(events->waitFor(Kind::ConnectionLost));
    simulated.startBroadcasting(BroadcastInterval);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return reopening; }));
    }
    // Confirms that the reopening is still under way, since the reconnection is notified only
    // after the initial parameters.
    EXPECT_EQ(events->count(Kind::Reconnected), 0u);

    const auto start = Clock::now();
    sonar.reset();
    // Up to 300 ms of the subscriber's sleep remain when destruction starts; asking for 100 leaves
    // room for the time this thread needed to wake up.
    EXPECT_GE(Clock::now() - start, 100ms) << "destruction waited for the watchdog";
    // The recorder outlives the sonar, so it can be asked afterwards: the watchdog finished its
    // round, notification included, before destruction completed.
    EXPECT_EQ(events->count(Kind::Reconnected), 1u);
    EXPECT_TRUE(simulated.waitForConnections(2));
    EXPECT_EQ(simulated.getConnectionCount(), 2u);
    EXPECT_TRUE(simulated.waitForDisconnection()) << "the reopened channel is closed";
}

TEST_F(TalvexSonarTest, DestroyingTheSonarWhileItImagesStopsEverything)
{
    connect();
    record();
    sonar->beginImaging(PingControl::Automatic);
    ASSERT_TRUE(events->waitFor(Kind::NewImage, 3));
    ASSERT_TRUE(events->waitFor(Kind::NewInternalTemperature, 2));
    // Counted while the sonar is imaging, so its own thread is included. One less must remain
    // after destruction, while those of the manager and the simulated device go on.
    const std::size_t threadsBefore = countThreads();
    sonar.reset();
    EXPECT_TRUE(threadCountComesTo(threadsBefore - 1)) << countThreads();
    EXPECT_TRUE(simulated.waitForDisconnection());
}

} // namespace
