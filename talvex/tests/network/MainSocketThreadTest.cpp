#include "talvex/MainSocketThread.h"

#include "talvex/ConnectionError.h"
#include "talvex/MessageBuilding/BuildingFunctions.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/testing/SimulatedSonar.h"
#include "talvex/tests/network/NetworkTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace CorvaneNerith::Talvex;
using Testing::SimulatedSonar;
using namespace std::chrono_literals;

namespace {

using NetworkTestSupport::Bytes;
using NetworkTestSupport::Clock;
using NetworkTestSupport::countThreads;
using NetworkTestSupport::eventually;
using NetworkTestSupport::FireType;
using NetworkTestSupport::NetworkConfigType;
using NetworkTestSupport::threadCountComesTo;

Bytes concatenate(const Bytes& first, const Bytes& second)
{
    Bytes all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

// What the channel handed to its subscribers, by notification, in order of arrival.
class Delivered
{
public:
    enum Kind
    {
        PingV1,
        PingV2,
        NetworkConfig,
        Type128,
    };

    struct Message
    {
        Kind kind;
        Bytes bytes;
    };

    explicit Delivered(MainSocketThread& channel)
    {
        connections = {
            channel.newSimplePingResult.connect([this](const Bytes& bytes) { add(PingV1, bytes); }),
            channel.newSimplePingResultV2.connect([this](const Bytes& bytes) { add(PingV2, bytes); }),
            channel.newNetworkConfigMessage.connect([this](const Bytes& bytes) { add(NetworkConfig, bytes); }),
            channel.newType128Message.connect([this](const Bytes& bytes) { add(Type128, bytes); }),
        };
    }

    ~Delivered()
    {
        for (const auto& connection : connections) {
            connection.disconnect();
        }
    }

    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, timeout, [&] { return messages.size() >= count; });
    }

    bool waitFor(Kind kind, std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, timeout, [&] { return countLocked(kind) >= count; });
    }

    std::size_t count(Kind kind)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return countLocked(kind);
    }

    std::vector<Message> get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }

private:
    std::size_t countLocked(Kind kind) const
    {
        return static_cast<std::size_t>(std::count_if(
            messages.begin(), messages.end(), [kind](const Message& message) { return message.kind == kind; }));
    }

    void add(Kind kind, const Bytes& bytes)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back({kind, bytes});
        }
        arrived.notify_all();
    }

    std::vector<CorvaneNerith::Connection> connections;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Message> messages;
};

class MainSocketThreadTest : public ::testing::Test
{
protected:
    MainSocketThreadTest()
    {
        device.ip = sonar.getIdentity().address;
        device.serialNumber = sonar.getIdentity().serialNumber;
    }

    std::unique_ptr<MainSocketThread> connect()
    {
        auto channel = std::make_unique<MainSocketThread>(device, &parameters);
        EXPECT_TRUE(sonar.waitForConnections(1));
        return channel;
    }

    // Returns what was delivered before it, once everything the sonar has sent so far has been delivered and
    // whatever the channel sent on its account has reached the sonar: a marker sent now is delivered after all of
    // it, and a request queued after that arrives after anything the channel queued before.
    std::vector<Delivered::Message> settle(MainSocketThread& channel, Delivered& delivered)
    {
        const Bytes marker = sonar.makeMessage(128, static_cast<std::uint16_t>(0x5E00 + markers++), 0);
        const std::size_t requestsBefore = sonar.getReceivedMessages(NetworkConfigType).size();
        EXPECT_TRUE(sonar.send(marker));
        std::optional<std::vector<Delivered::Message>> beforeMarker;
        EXPECT_TRUE(eventually([&] {
            auto messages = delivered.get();
            const auto marked = std::find_if(messages.begin(), messages.end(),
                [&](const Delivered::Message& message) { return message.bytes == marker; });
            if (marked == messages.end()) {
                return false;
            }
            messages.erase(marked, messages.end());
            beforeMarker = std::move(messages);
            return true;
        }));
        channel.requestNetworkConfig();
        EXPECT_TRUE(sonar.waitForMessages(requestsBefore + 1, NetworkConfigType));
        return beforeMarker.value_or(std::vector<Delivered::Message>());
    }

    std::size_t firesReceived() const { return sonar.getReceivedMessages(FireType).size(); }

    SimulatedSonar sonar;
    DeviceInfo device;
    OperationParameters parameters;
    int markers = 0;
};

TEST_F(MainSocketThreadTest, ConnectsWithoutWaitingForTheTimeOut)
{
    const auto start = Clock::now();
    MainSocketThread channel(device, &parameters);
    EXPECT_LT(Clock::now() - start, 1500ms);
    EXPECT_TRUE(sonar.waitForConnections(1));
    EXPECT_TRUE(channel.isRunning());
}

// An attempt that gets no answer (a sonar that has hung, a pulled cable): ConnectionError after about 2.1 s and no
// thread left behind, although the attempt itself would go on for the operating system's minutes of retries.
TEST(MainSocketThreadUnreachable, AnUnansweredAttemptThrowsAfterTheTimeLimitAndLeavesNoThread)
{
    SimulatedSonar sonar(SimulatedSonar::Identity(), SimulatedSonar::Listening::DropConnectionAttempts);
    DeviceInfo device;
    device.ip = "127.0.0.1";
    OperationParameters parameters;
    const std::size_t threadsBefore = countThreads();

    const auto start = Clock::now();
    try {
        MainSocketThread channel(device, &parameters);
        FAIL() << "connected to " << device.ip;
    } catch (const ConnectionError& error) {
        EXPECT_STREQ(error.what(), "Could not connect to sonar.");
    }
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 2050ms);
    EXPECT_LT(elapsed, 4s);
    EXPECT_TRUE(threadCountComesTo(threadsBefore)) << countThreads();
}

// An attempt that fails (refused: nothing listens there; or an address that does not parse) throws as soon as it has
// failed, not after the time limit: each ends while an unanswered attempt started before it is still waiting.
TEST(MainSocketThreadUnreachable, AFailedAttemptThrowsAtOnceAndLeavesNoThread)
{
    SimulatedSonar::Identity hungIdentity;
    hungIdentity.address = "127.0.0.2";
    SimulatedSonar hung(hungIdentity, SimulatedSonar::Listening::DropConnectionAttempts);
    const std::size_t threadsBefore = countThreads();
    std::atomic<bool> unansweredStarted {false};
    auto unanswered = std::async(std::launch::async, [&] {
        DeviceInfo device;
        device.ip = hungIdentity.address;
        OperationParameters parameters;
        unansweredStarted = true;
        try {
            MainSocketThread channel(device, &parameters);
        } catch (const ConnectionError&) {
            return;
        }
        ADD_FAILURE() << "connected to a sonar that drops connection attempts";
    });
    ASSERT_TRUE(eventually([&] { return unansweredStarted.load(); }));

    const struct
    {
        const char* name;
        std::string address;
    } cases[] = {
        {"nothing listening", "127.0.0.33"},
        {"address does not parse", "no ip"},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.name);
        DeviceInfo device;
        device.ip = failing.address;
        OperationParameters parameters;
        try {
            MainSocketThread channel(device, &parameters);
            ADD_FAILURE() << "connected to " << device.ip;
        } catch (const ConnectionError& error) {
            EXPECT_STREQ(error.what(), "Could not connect to sonar.");
        }
        EXPECT_EQ(unanswered.wait_for(0s), std::future_status::timeout) << "it waited for the time limit";
    }
    unanswered.get();
    EXPECT_TRUE(threadCountComesTo(threadsBefore)) << countThreads();
}

TEST_F(MainSocketThreadTest, FireMessageCarriesTheParametersAndTheSerialNumber)
{
    parameters.range = 7.5;
    parameters.gain = 33.0;
    parameters.frequency = Frequency::Secondary;
    parameters.pingRate = PingRate::Rate40Hz;
    parameters.gainBoost = false;
    parameters.fullBeams = true;
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    auto channel = connect();

    channel->ping();
    channel->setPingOnReceive(false);
    channel->ping();
    ASSERT_TRUE(sonar.waitForMessages(2, FireType));
    const auto fires = sonar.getReceivedMessages(FireType);
    for (const auto& fire : fires) {
        EXPECT_EQ(fire.bytes.size(), 89u);
        EXPECT_EQ(fire.version, 2);
        EXPECT_EQ(fire.destinationId, static_cast<std::uint16_t>(device.serialNumber));
        const auto request = fire.getFireRequest();
        EXPECT_EQ(request.range, 7.5);
        EXPECT_EQ(request.gain, 33.0);
        EXPECT_EQ(request.frequency, 2);
        EXPECT_EQ(request.pingRate, 2);
        EXPECT_EQ(request.gainBoost, 0u);
    }
    EXPECT_EQ(fires[0].getFireRequest().flags, 0x49); // fired again after every ping result
    EXPECT_EQ(fires[1].getFireRequest().flags, 0xC9); // fired by the owner only
}

TEST_F(MainSocketThreadTest, ReadsTheParametersThroughTheOwnersSource)
{
    std::atomic<int> reads {0};
    MainSocketThread channel(device, [&] {
        ++reads;
        OperationParameters current;
        current.range = 42.0;
        return current;
    });
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    channel.ping();
    ASSERT_TRUE(sonar.waitForMessages(1, FireType));
    EXPECT_EQ(sonar.getReceivedMessages(FireType)[0].getFireRequest().range, 42.0);
    EXPECT_EQ(reads.load(), 1);
}

TEST_F(MainSocketThreadTest, AnswersEveryPingResultWithTheNextFireMessage)
{
    sonar.setPingResultVersion(2);
    auto channel = connect();
    Delivered delivered(*channel);
    parameters.range = 3.5;
    channel->ping();

    ASSERT_TRUE(delivered.waitFor(5));
    channel->setPingOnReceive(false);
    const auto messages = delivered.get();
    for (std::uint32_t ping = 0; ping < 5; ++ping) {
        SCOPED_TRACE(ping);
        ASSERT_EQ(messages[ping].kind, Delivered::PingV2);
        const auto result = MessageParsing::parseSimplePingResultV2(messages[ping].bytes);
        EXPECT_EQ(result.image.getRange(), 3.5);
        const auto& samples = result.image.getData();
        const std::size_t beams = result.image.getWidth();
        ASSERT_EQ(beams, 64u);
        for (std::size_t line : {0, 17, 49}) {
            for (std::size_t beam : {0, 1, 63}) {
                EXPECT_EQ(samples.at(line * beams + beam), SimulatedSonar::getSample(ping, beam, line));
            }
        }
    }
}

struct DispatchCase
{
    const char* name;
    std::uint16_t type;
    std::uint16_t version;
    std::optional<Delivered::Kind> delivered;
    bool answeredWithFire;
};

void PrintTo(const DispatchCase& dispatch, std::ostream* out)
{
    *out << dispatch.name;
}

class MainSocketThreadDispatch : public MainSocketThreadTest, public ::testing::WithParamInterface<DispatchCase>
{
};

TEST_P(MainSocketThreadDispatch, HandsEachMessageToTheNotificationOfItsType)
{
    const DispatchCase& expected = GetParam();
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    auto channel = connect();
    Delivered delivered(*channel);

    // Of the size the wire gives its type, where it gives one: any other size is a framing error, which drops
    // whatever came with it (the marker of settle too, when both arrive in one read).
    const std::uint32_t payloadSize = expected.type == 85 ? 12 : expected.type == 21 ? 73 : 20;
    const Bytes message = expected.type == 35 ? sonar.makePingResult(0, expected.version)
                                              : sonar.makeMessage(expected.type, expected.version, payloadSize);
    ASSERT_TRUE(sonar.send(message));
    const auto messages = settle(*channel, delivered);
    ASSERT_EQ(messages.size(), expected.delivered ? 1u : 0u);
    if (expected.delivered) {
        EXPECT_EQ(messages[0].kind, *expected.delivered);
        EXPECT_EQ(messages[0].bytes, message);
    }
    EXPECT_EQ(firesReceived(), expected.answeredWithFire ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Types, MainSocketThreadDispatch,
    ::testing::Values(DispatchCase {"PingResultV1", 35, 1, Delivered::PingV1, true},
        DispatchCase {"PingResultV2", 35, 2, Delivered::PingV2, true},
        // Any version but 2 has the version-1 layout.
        DispatchCase {"PingResultV7", 35, 7, Delivered::PingV1, true},
        DispatchCase {"NetworkConfiguration", 85, 0, Delivered::NetworkConfig, false},
        DispatchCase {"Type128", 128, 3, Delivered::Type128, false},
        DispatchCase {"UnknownType99", 99, 1, std::nullopt, false},
        DispatchCase {"FireEchoedBack", 21, 2, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSocketThreadTest, NoFireMessageFollowsAPingResultWhenPingOnReceiveIsOff)
{
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    auto channel = connect();
    Delivered delivered(*channel);
    channel->setPingOnReceive(false);
    EXPECT_FALSE(channel->pingOnReceiveIsEnabled());

    ASSERT_TRUE(sonar.send(sonar.makePingResult(0, 1)));
    const auto messages = settle(*channel, delivered);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, Delivered::PingV1);
    EXPECT_EQ(firesReceived(), 0u);
}

TEST_F(MainSocketThreadTest, TwoPingResultsInOneReadAreDeliveredInOrderEachWithItsFireMessage)
{
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    auto channel = connect();
    Delivered delivered(*channel);

    ASSERT_TRUE(sonar.send(concatenate(sonar.makePingResult(0, 1, 1.0), sonar.makePingResult(1, 2, 2.0))));
    const auto messages = settle(*channel, delivered);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, Delivered::PingV1);
    EXPECT_EQ(MessageParsing::parseSimplePingResult(messages[0].bytes).image.getRange(), 1.0);
    EXPECT_EQ(messages[1].kind, Delivered::PingV2);
    EXPECT_EQ(MessageParsing::parseSimplePingResultV2(messages[1].bytes).image.getRange(), 2.0);
    EXPECT_EQ(firesReceived(), 2u);
}

TEST_F(MainSocketThreadTest, PingResultSplitAcrossThreeReadsIsDeliveredOnceWhenItsLastByteArrives)
{
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    auto channel = connect();
    Delivered delivered(*channel);
    const Bytes result = sonar.makePingResult(0, 1);
    const std::size_t third = result.size() / 3;

    ASSERT_TRUE(sonar.send(Bytes(result.begin(), result.begin() + 10))); // not even the whole header
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(sonar.send(Bytes(result.begin() + 10, result.begin() + 2 * third)));
    EXPECT_FALSE(delivered.waitFor(1, 100ms));
    ASSERT_TRUE(sonar.send(Bytes(result.begin() + 2 * third, result.end())));
    const auto messages = settle(*channel, delivered);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].bytes, result);
    EXPECT_EQ(firesReceived(), 1u);
}

TEST_F(MainSocketThreadTest, LargePingResultsArriveWhole)
{
    sonar.setImageSize(1024, 3000); // 3 MB of samples
    auto channel = connect();
    Delivered delivered(*channel);
    channel->ping();
    ASSERT_TRUE(delivered.waitFor(3, 20s));
    channel->setPingOnReceive(false);
    const auto messages = delivered.get();
    for (std::uint32_t ping = 0; ping < 3; ++ping) {
        const auto image = MessageParsing::parseSimplePingResult(messages[ping].bytes).image;
        ASSERT_EQ(image.getData().size(), 1024u * 3000u);
        EXPECT_EQ(image.getData()[2999 * 1024 + 1023], SimulatedSonar::getSample(ping, 1023, 2999));
    }
}

struct LostAnswerCase
{
    const char* name;
    SimulatedSonar::Misbehaviour misbehaviour;
    std::uint32_t firstDeliveredPing; // the sonar numbers the ping results it sends
};

void PrintTo(const LostAnswerCase& lostAnswer, std::ostream* out)
{
    *out << lostAnswer.name;
}

class MainSocketThreadLostAnswer : public MainSocketThreadTest, public ::testing::WithParamInterface<LostAnswerCase>
{
};

// A ping result lost on the way (garbage in front of it drops it with everything received, a corrupt header or a
// length that cannot belong to a ping result the same, or the sonar missed the fire message) would stop automatic
// imaging for ever: the channel fires again after a second without an answer. A truncated ping result is not
// completed with the next one's bytes, and a spoilt length does not hold the stream: the next ping result comes
// whole within about the re-fire interval.
TEST_P(MainSocketThreadLostAnswer, AutomaticImagingResumesAfterALostPingResult)
{
    sonar.setMisbehaviour(GetParam().misbehaviour, 1);
    auto channel = connect();
    Delivered delivered(*channel);

    const auto start = Clock::now();
    channel->ping();
    ASSERT_TRUE(delivered.waitFor(1));
    const auto waited = Clock::now() - start;
    channel->setPingOnReceive(false);

    // The whole of one ping result: its first and its last sample (64 beams x 50 range lines).
    const auto image = MessageParsing::parseSimplePingResult(delivered.get()[0].bytes).image;
    ASSERT_EQ(image.getData().size(), 64u * 50u);
    EXPECT_EQ(image.getData().front(), SimulatedSonar::getSample(GetParam().firstDeliveredPing, 0, 0));
    EXPECT_EQ(image.getData().back(), SimulatedSonar::getSample(GetParam().firstDeliveredPing, 63, 49));
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 4s);
}

INSTANTIATE_TEST_SUITE_P(Answers, MainSocketThreadLostAnswer,
    ::testing::Values(LostAnswerCase {"GarbageBeforeMessage", SimulatedSonar::Misbehaviour::GarbageBeforeMessage, 1},
        LostAnswerCase {"HugePayloadHeader", SimulatedSonar::Misbehaviour::HugePayloadHeader, 1},
        LostAnswerCase {"SpoiltLength", SimulatedSonar::Misbehaviour::SpoiltLength, 1},
        LostAnswerCase {"TruncatedMessage", SimulatedSonar::Misbehaviour::TruncatedMessage, 1},
        LostAnswerCase {"FireMessageMissed", SimulatedSonar::Misbehaviour::Silence, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSocketThreadTest, PingResultInManyPiecesIsDeliveredWhole)
{
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::SplitMessage, 1);
    sonar.setSplitting(25, 1ms);
    auto channel = connect();
    Delivered delivered(*channel);
    channel->setPingOnReceive(false);
    channel->ping();
    ASSERT_TRUE(delivered.waitFor(1));
    const auto messages = settle(*channel, delivered);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, Delivered::PingV1);
    EXPECT_NO_THROW(MessageParsing::parseSimplePingResult(messages[0].bytes));
}

TEST_F(MainSocketThreadTest, ManualImagingIsNotFiredAgainWhenAnAnswerIsLost)
{
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    auto channel = connect();
    channel->setPingOnReceive(false);
    channel->ping();
    ASSERT_TRUE(sonar.waitForMessages(1, FireType));
    EXPECT_FALSE(sonar.waitForMessages(2, FireType, 1500ms));
}

// Messages queued from two threads while the channel's thread queues its own fire messages reach the sonar whole
// and in each thread's order: the sonar frames every one of them.
TEST_F(MainSocketThreadTest, MessagesQueuedFromSeveralThreadsAreSentWholeNeverInterleaved)
{
    constexpr int PerThread = 100;
    auto channel = connect();
    channel->ping(); // the sonar answers every fire message: the channel's thread keeps queueing its own

    std::thread fireQueuer([&] {
        OperationParameters queued;
        for (int i = 0; i < PerThread; ++i) {
            queued.range = 1000.0 + i;
            channel->appendToWriteBuffer(MessageBuilding::buildFireMessage(queued, device.serialNumber, true));
        }
    });
    std::thread configQueuer([&] {
        for (int i = 0; i < PerThread; ++i) {
            const auto change = MessageBuilding::buildNetworkConfigChange(device.serialNumber, false, 1000 + i, 0);
            channel->appendToWriteBuffer(change.data(), change.size());
        }
    });
    fireQueuer.join();
    configQueuer.join();
    ASSERT_TRUE(sonar.waitForMessages(PerThread, NetworkConfigType, 10s));
    channel->setPingOnReceive(false);

    const auto received = sonar.getReceivedMessages();
    double nextRange = 1000.0;
    std::uint32_t nextAddress = 1000;
    for (const auto& message : received) {
        if (message.type == FireType) {
            ASSERT_EQ(message.bytes.size(), 89u);
            const double range = message.getFireRequest().range;
            if (range >= 1000.0) {
                EXPECT_EQ(range, nextRange);
                nextRange = range + 1.0;
            }
        } else {
            ASSERT_EQ(message.type, NetworkConfigType);
            ASSERT_EQ(message.bytes.size(), 28u);
            EXPECT_EQ(message.getNetworkSettings().address, nextAddress);
            ++nextAddress;
        }
    }
    EXPECT_EQ(nextAddress, 1000u + PerThread);
    EXPECT_TRUE(eventually([&] {
        const auto fires = sonar.getReceivedMessages(FireType);
        int queued = 0;
        for (const auto& fire : fires) {
            queued += fire.getFireRequest().range >= 1000.0;
        }
        return queued == PerThread;
    }));
}

// A sonar that stops reading fills the socket buffers and the channel's sending waits; threads that queue more
// must not wait with it.
TEST_F(MainSocketThreadTest, QueueingNeverWaitsForASonarThatStoppedReading)
{
    constexpr std::size_t Messages = 48;
    auto channel = connect();
    sonar.setReading(false);
    const Bytes large = sonar.makeMessage(128, 0, 512 * 1024);

    // The sonar reads nothing until queueing has returned: queueing that waited for it would never return. Queued on
    // a thread of its own, so that the test fails instead of hanging then (a busy machine may take seconds to copy).
    auto queueing = std::async(std::launch::async, [&] {
        for (std::size_t i = 0; i < Messages; ++i) {
            channel->appendToWriteBuffer(large); // 24 MB in all, far beyond what the socket buffers hold
        }
        channel->requestNetworkConfig();
    });
    const bool returned = queueing.wait_for(60s) == std::future_status::ready;
    sonar.setReading(true);
    queueing.get();
    ASSERT_TRUE(returned) << "queueing waited for the sonar to read";

    ASSERT_TRUE(sonar.waitForMessages(Messages + 1, std::nullopt, 20s));
    const auto received = sonar.getReceivedMessages();
    EXPECT_EQ(received.back().type, NetworkConfigType);
    for (std::size_t i = 0; i < Messages; ++i) {
        EXPECT_EQ(received[i].bytes, large);
    }
    EXPECT_TRUE(channel->isRunning());
}

TEST_F(MainSocketThreadTest, NetworkConfigurationChangeAndRequestReachTheSonar)
{
    auto channel = connect();
    Delivered delivered(*channel);

    channel->updateNetworkConfig(0, 0xC0A8010A, 0xFFFFFF00);
    ASSERT_TRUE(delivered.waitFor(1));
    channel->requestNetworkConfig();
    ASSERT_TRUE(delivered.waitFor(2));

    const auto sent = sonar.getReceivedMessages(NetworkConfigType);
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<std::uint8_t> changePayload
        = {0x0A, 0x01, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    for (std::size_t i = 0; i < changePayload.size(); ++i) {
        EXPECT_EQ(std::to_integer<std::uint8_t>(sent[0].bytes.at(16 + i)), changePayload[i]) << i;
        EXPECT_EQ(std::to_integer<std::uint8_t>(sent[1].bytes.at(16 + i)), 0) << i;
    }
    for (const auto& reply : delivered.get()) {
        EXPECT_EQ(reply.kind, Delivered::NetworkConfig);
        const auto configuration = MessageParsing::parseNetworkConfiguration(reply.bytes);
        EXPECT_EQ(configuration.address, 0xC0A8010Au);
        EXPECT_EQ(configuration.mask, 0xFFFFFF00u);
        EXPECT_FALSE(configuration.dhcp);
    }
}

TEST_F(MainSocketThreadTest, SubscriberThatThrowsLosesOnlyItsMessage)
{
    sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    auto channel = connect();
    std::atomic<int> calls {0};
    const auto throwing = channel->newSimplePingResult.connect([&](const Bytes&) {
        ++calls;
        throw std::runtime_error("subscriber failure");
    });
    Delivered delivered(*channel);

    ASSERT_TRUE(sonar.send(sonar.makePingResult(0, 1)));
    ASSERT_TRUE(sonar.send(sonar.makePingResult(1, 1)));
    ASSERT_TRUE(sonar.waitForMessages(2, FireType));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_TRUE(channel->isRunning());
}

struct EndCase
{
    const char* name;
    SimulatedSonar::Misbehaviour misbehaviour;
};

void PrintTo(const EndCase& ending, std::ostream* out)
{
    *out << ending.name;
}

class MainSocketThreadEnd : public MainSocketThreadTest, public ::testing::WithParamInterface<EndCase>
{
};

// The sonar ending the connection while a fire message is due ends the channel; its owner sees it through
// isRunning, and whatever is queued afterwards goes nowhere.
TEST_P(MainSocketThreadEnd, ChannelStopsRunningWhenTheSonarEndsTheConnection)
{
    sonar.setMisbehaviour(GetParam().misbehaviour);
    auto channel = connect();
    channel->ping();
    EXPECT_TRUE(sonar.waitForDisconnection());
    EXPECT_TRUE(eventually([&] { return !channel->isRunning(); }));
    channel->ping();
    channel->requestNetworkConfig();
    EXPECT_EQ(sonar.getConnectionCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sonar, MainSocketThreadEnd,
    ::testing::Values(EndCase {"OrderlyClose", SimulatedSonar::Misbehaviour::CloseConnection},
        EndCase {"Reset", SimulatedSonar::Misbehaviour::ResetConnection}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSocketThreadTest, DestroyingTheChannelClosesTheConnectionAndEndsItsThread)
{
    const std::size_t threadsBefore = countThreads();
    auto channel = connect();
    channel->ping(); // imaging at full speed while it goes
    ASSERT_TRUE(sonar.waitForMessages(10, FireType));
    channel.reset();
    EXPECT_TRUE(sonar.waitForDisconnection());
    EXPECT_TRUE(threadCountComesTo(threadsBefore)) << countThreads();
}

// An idle connection waits for the socket or the queue instead of polling: it uses next to no processor time.
// (The bound is loose on purpose; the benchmark measures the real figure.)
TEST_F(MainSocketThreadTest, IdleChannelDoesNotSpin)
{
    auto channel = connect();
    const auto cpuTime = [] {
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    };
    const auto before = cpuTime();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(cpuTime() - before, 100ms);
    EXPECT_TRUE(channel->isRunning());
}

} // namespace
