#include "talvex/MessageFramer.h"

#include "talvex/testing/PingResultWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using CorvaneNerith::Talvex::MessageFramer;
namespace Testing = CorvaneNerith::Talvex::Testing;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::byte>;
using Clock = MessageFramer::Clock;

// A message of a type without a length rule, with a recognisable payload: header, then `payloadSize` bytes.
Bytes makeMessage(std::uint16_t type, std::uint32_t payloadSize, std::uint8_t fill)
{
    Bytes message(16 + payloadSize, std::byte {fill});
    std::fill(message.begin(), message.begin() + 16, std::byte {0});
    Testing::putU16(message, 0, 0x2E91);
    Testing::putU16(message, 6, type);
    Testing::putU16(message, 8, 1);
    Testing::putU32(message, 10, payloadSize);
    return message;
}

Bytes makePing(
    std::uint16_t beams, std::uint16_t rangeLines, Testing::PingLayout layout = Testing::PingLayout::Version1)
{
    return Testing::writePingResult(layout, Testing::makePingContent(layout, beams, rangeLines));
}

Bytes makeNetworkConfig()
{
    return makeMessage(85, 12, 0x22);
}

Bytes concatenate(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to)
{
    return Bytes(bytes.begin() + from, bytes.begin() + to);
}

// Messages as short texts (type, version, size and a checksum), so that a failure shows which message went wrong.
std::vector<std::string> describe(const std::vector<Bytes>& messages)
{
    std::vector<std::string> texts;
    for (const auto& message : messages) {
        std::uint32_t sum = 0;
        for (const std::byte b : message) {
            sum = sum * 31 + std::to_integer<std::uint8_t>(b);
        }
        const auto field = [&](std::size_t offset) {
            return message.size() >= offset + 2 ? std::to_string(Testing::getBytes(message, offset, 2)) : "?";
        };
        texts.push_back("type " + field(6) + " v" + field(8) + ", " + std::to_string(message.size()) + " bytes, #"
            + std::to_string(sum));
    }
    return texts;
}

std::vector<Bytes> drain(MessageFramer& framer)
{
    std::vector<Bytes> messages;
    while (const Bytes* message = framer.next()) {
        messages.push_back(*message);
    }
    return messages;
}

void feed(MessageFramer& framer, const Bytes& bytes, Clock::time_point at = Clock::time_point())
{
    framer.append(bytes.data(), bytes.size(), at);
}

TEST(MessageFramer, CutsBackToBackMessagesOneAtATimeInOrder)
{
    const Bytes first = makePing(10, 30);
    const Bytes second = makeNetworkConfig();
    const Bytes third = makeMessage(128, 0, 0x33);
    MessageFramer framer;
    feed(framer, concatenate({first, second, third}));

    const auto messages = drain(framer);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], first);
    EXPECT_EQ(messages[1], second);
    EXPECT_EQ(messages[2], third);
    EXPECT_EQ(framer.getBufferedSize(), 0u);
}

// Every way the stream can be cut into two reads yields the same two messages, each exactly once.
TEST(MessageFramer, AnyCutBetweenTwoReadsYieldsTheSameMessages)
{
    const Bytes first = makePing(3, 5);
    const Bytes second = makeNetworkConfig();
    const Bytes all = concatenate({first, second});
    for (std::size_t cut = 0; cut <= all.size(); ++cut) {
        SCOPED_TRACE(cut);
        MessageFramer framer;
        feed(framer, slice(all, 0, cut));
        auto messages = drain(framer);
        feed(framer, slice(all, cut, all.size()));
        const auto rest = drain(framer);
        messages.insert(messages.end(), rest.begin(), rest.end());
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], first);
        EXPECT_EQ(messages[1], second);
    }
}

// The bulk of a large message is read straight into the vector that hands it out: it is never copied.
TEST(MessageFramer, LargeMessageArrivingInSmallReadsComesOutOnceWholeWhereItWasRead)
{
    const Bytes big = makePing(1000, 3000);
    MessageFramer framer;
    std::vector<std::pair<const std::byte*, std::size_t>> reads; // where each read went, and at which offset
    for (std::size_t offset = 0; offset < big.size();) {
        EXPECT_EQ(framer.next(), nullptr);
        const MessageFramer::Region region = framer.prepare();
        const std::size_t size = std::min({std::size_t {1000}, region.size, big.size() - offset});
        std::copy(big.begin() + offset, big.begin() + offset + size, region.data);
        framer.commit(size);
        reads.emplace_back(region.data, offset);
        offset += size;
    }
    const Bytes* message = framer.next();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(*message, big);
    EXPECT_EQ(framer.next(), nullptr);
    const auto& [lastRead, lastOffset] = reads.back();
    EXPECT_EQ(lastRead, message->data() + lastOffset);
}

// A copy whose destination lies 1 to 31 bytes ahead of its source, modulo 4 KB, runs many times slower on some
// processors: messages that start a read never copy out at such a distance, whatever their size.
TEST(MessageFramer, MessagesStartingAReadAreCopiedOutsideTheSlowDistance)
{
    MessageFramer framer;
    for (const Bytes& message : {makeNetworkConfig(), makePing(100, 200), makePing(500, 600), makeNetworkConfig(),
             makePing(100, 200), makePing(700, 500), makePing(100, 200)}) {
        SCOPED_TRACE(message.size());
        const MessageFramer::Region first = framer.prepare();
        std::size_t offset = 0;
        MessageFramer::Region region = first;
        const Bytes* out = nullptr;
        while (!out) {
            const std::size_t size = std::min(region.size, message.size() - offset);
            std::copy(message.begin() + offset, message.begin() + offset + size, region.data);
            framer.commit(size);
            offset += size;
            out = framer.next();
            if (!out) {
                region = framer.prepare();
            }
        }
        ASSERT_EQ(*out, message);
        const auto distance
            = (reinterpret_cast<std::uintptr_t>(out->data()) - reinterpret_cast<std::uintptr_t>(first.data)) % 4096;
        EXPECT_TRUE(distance == 0 || distance > 31) << distance;
    }
}

struct GarbageCase
{
    const char* name;
    Bytes front;
};

void PrintTo(const GarbageCase& garbage, std::ostream* out)
{
    *out << garbage.name;
}

class MessageFramerGarbage : public ::testing::TestWithParam<GarbageCase>
{
};

// Garbage at the front, or a header whose length cannot belong to its type, drops everything received so far, the
// good message behind it too; the next bytes that arrive are framed afresh.
TEST_P(MessageFramerGarbage, DropsEverythingReceivedAndStartsAgain)
{
    const Bytes good = makePing(8, 12);
    MessageFramer framer;
    const Bytes spoilt = concatenate({GetParam().front, good});
    feed(framer, spoilt);

    EXPECT_TRUE(drain(framer).empty());
    EXPECT_EQ(framer.getBufferedSize(), 0u);
    EXPECT_EQ(framer.getDiscardedSize(), spoilt.size());

    feed(framer, good);
    const auto messages = drain(framer);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], good);
}

Bytes headerAnnouncing(std::uint16_t type, std::uint32_t payloadSize)
{
    Bytes header = makeMessage(type, 0, 0);
    Testing::putU32(header, 10, payloadSize);
    return header;
}

// A ping result whose header announces `extra` bytes more (or fewer) than its fixed part says it holds.
Bytes pingWithLengthOffBy(std::int64_t extra, Testing::PingLayout layout = Testing::PingLayout::Version1)
{
    Bytes ping = makePing(16, 20, layout);
    Testing::putU32(ping, 10, static_cast<std::uint32_t>(static_cast<std::int64_t>(ping.size()) - 16 + extra));
    return ping;
}

INSTANTIATE_TEST_SUITE_P(Framing, MessageFramerGarbage,
    ::testing::Values(GarbageCase {"NoMagic", Bytes {std::byte {0xFF}, std::byte {0}, std::byte {'g'}}},
        // A size that wraps a 32-bit message length round to a few bytes.
        GarbageCase {"PayloadSizeWrappingTheLength", headerAnnouncing(128, 0xFFFFFFF8u)},
        GarbageCase {"PayloadSizeJustAboveTheBound", headerAnnouncing(128, MessageFramer::MaxPayloadSize + 1)},
        GarbageCase {"NetworkConfigurationOfAnotherSize", makeMessage(85, 20, 0x22)},
        GarbageCase {"FireMessageOfAnotherSize", makeMessage(21, 20, 0x22)},
        GarbageCase {"PingResultShorterThanItsFixedPart", makeMessage(35, 50, 0x22)},
        // A length spoilt on the way: the header announces 2 MB more than the ping result holds.
        GarbageCase {"PingResultLongerThanItsContent", pingWithLengthOffBy(2'000'000)},
        GarbageCase {"PingResultV2LongerThanItsContent", pingWithLengthOffBy(1, Testing::PingLayout::Version2)},
        GarbageCase {"PingResultShorterThanItsContent", pingWithLengthOffBy(-1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageFramer, PayloadSizeAtTheBoundIsWaitedFor)
{
    MessageFramer framer;
    feed(framer, headerAnnouncing(128, MessageFramer::MaxPayloadSize));
    EXPECT_EQ(framer.next(), nullptr);
    EXPECT_EQ(framer.getBufferedSize(), 16u);
    EXPECT_GE(framer.prepare().size, std::size_t {MessageFramer::MaxPayloadSize});
}

// A ping result whose fixed part has not arrived yet cannot be judged: it is waited for.
TEST(MessageFramer, PingResultIsJudgedOnceItsFixedPartHasArrived)
{
    const Bytes ping = pingWithLengthOffBy(2'000'000, Testing::PingLayout::Version2);
    MessageFramer framer;
    feed(framer, slice(ping, 0, 201));
    EXPECT_EQ(framer.next(), nullptr);
    EXPECT_EQ(framer.getBufferedSize(), 201u);
    feed(framer, slice(ping, 201, 202));
    EXPECT_EQ(framer.next(), nullptr);
    EXPECT_EQ(framer.getBufferedSize(), 0u);
    EXPECT_EQ(framer.getDiscardedSize(), 202u);
}

// A message whose bytes stop coming. Pieces arrive at the given times (the stale limit is 1 s); a newer header among
// bytes that arrive after the limit ends the stalled message, bytes within the limit are the message's own. An empty
// piece stands for the channel firing again for want of an answer: the waiting message counts as stale at once.
struct StallCase
{
    const char* name;
    std::vector<std::pair<Bytes, std::chrono::milliseconds>> pieces;
    std::vector<Bytes> delivered;
};

void PrintTo(const StallCase& stall, std::ostream* out)
{
    *out << stall.name;
}

class MessageFramerStall : public ::testing::TestWithParam<StallCase>
{
};

TEST_P(MessageFramerStall, NewerHeaderAfterTheStaleLimitEndsAStalledMessage)
{
    MessageFramer framer;
    framer.setStaleLimit(1s);
    const Clock::time_point start {};
    std::vector<Bytes> delivered;
    std::size_t received = 0;
    for (const auto& [bytes, at] : GetParam().pieces) {
        if (bytes.empty()) {
            framer.markStale();
            continue;
        }
        feed(framer, bytes, start + at);
        received += bytes.size();
        const auto messages = drain(framer);
        delivered.insert(delivered.end(), messages.begin(), messages.end());
    }
    EXPECT_EQ(describe(delivered), describe(GetParam().delivered));
    std::size_t deliveredSize = 0;
    for (const auto& message : delivered) {
        deliveredSize += message.size();
    }
    EXPECT_EQ(framer.getDiscardedSize() + framer.getBufferedSize() + deliveredSize, received);
}

const Bytes SmallPing = makePing(20, 30);
const Bytes NextPing = makePing(20, 30, Testing::PingLayout::Version2);
const Bytes LargePing = makePing(400, 500); // larger than a read: received in its own vector

INSTANTIATE_TEST_SUITE_P(Framing, MessageFramerStall,
    ::testing::Values(StallCase {"TruncatedThenTheNextAfterTheLimit",
                          {{slice(SmallPing, 0, SmallPing.size() - 7), 0ms}, {NextPing, 1500ms}}, {NextPing}},
        StallCase {"TruncatedLargeThenTheNextAfterTheLimit",
            {{slice(LargePing, 0, 100'000), 0ms}, {slice(LargePing, 100'000, 150'000), 10ms}, {NextPing, 1500ms}},
            {NextPing}},
        StallCase {"NewerHeaderSplitAcrossReads",
            {{slice(SmallPing, 0, 300), 0ms}, {slice(NextPing, 0, 10), 1500ms},
                {slice(NextPing, 10, NextPing.size()), 1510ms}},
            {NextPing}},
        StallCase {
            "PartHeaderThenTheNextAfterTheLimit", {{slice(SmallPing, 0, 10), 0ms}, {NextPing, 2000ms}}, {NextPing}},
        StallCase {"TheNextBehindTheRestOfALateRead",
            {{slice(SmallPing, 0, 300), 0ms}, {concatenate({Bytes(40, std::byte {7}), NextPing}), 1500ms}}, {NextPing}},
        // Fired again: the answer ends the truncated message although the limit has not passed since its header.
        StallCase {"TruncatedThenTheAnswerToTheNextFire",
            {{slice(SmallPing, 0, SmallPing.size() - 7), 20ms}, {Bytes {}, 1000ms}, {NextPing, 1010ms}}, {NextPing}},
        StallCase {"LargeTruncatedThenTheAnswerToTheNextFire",
            {{slice(LargePing, 0, 100'000), 20ms}, {Bytes {}, 1000ms}, {NextPing, 1010ms}}, {NextPing}},
        StallCase {"SlowMessageGoingOnAfterTheNextFire",
            {{slice(LargePing, 0, 100'000), 20ms}, {Bytes {}, 1000ms},
                {slice(LargePing, 100'000, LargePing.size()), 1010ms}, {NextPing, 1020ms}},
            {LargePing, NextPing}},
        // Within the limit the bytes are the message's own: a message that arrives slowly is not cut.
        StallCase {"SlowMessageWithinTheLimit",
            {{slice(SmallPing, 0, 300), 0ms}, {slice(SmallPing, 300, SmallPing.size()), 900ms}, {NextPing, 950ms}},
            {SmallPing, NextPing}},
        StallCase {"SlowMessageWithoutANewerHeader",
            {{slice(LargePing, 0, 100'000), 0ms}, {slice(LargePing, 100'000, LargePing.size()), 5000ms}}, {LargePing}},
        StallCase {"WholeMessageEndingInALateRead",
            {{slice(SmallPing, 0, 300), 0ms},
                {concatenate({slice(SmallPing, 300, SmallPing.size()), NextPing}), 3000ms}},
            {SmallPing, NextPing}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
