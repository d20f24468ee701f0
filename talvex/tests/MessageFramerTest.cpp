#include "talvex/MainSocketThread_p.h"
#include "talvex/testing/PingResultWriter.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

using CorvaneNerith::Talvex::MessageFramer;

namespace {

using Bytes = std::vector<std::byte>;

// A message with a recognisable payload, in the sonar's own framing: header, then `payloadSize` bytes.
Bytes makeMessage(std::uint16_t type, std::uint32_t payloadSize, std::uint8_t fill)
{
    Bytes message(16 + payloadSize, std::byte {fill});
    const std::uint8_t header[16] = {0x91, 0x2E, 0, 0, 0, 0, static_cast<std::uint8_t>(type), 0, 1, 0,
        static_cast<std::uint8_t>(payloadSize), static_cast<std::uint8_t>(payloadSize >> 8),
        static_cast<std::uint8_t>(payloadSize >> 16), static_cast<std::uint8_t>(payloadSize >> 24), 0, 0};
    for (std::size_t i = 0; i < 16; ++i) {
        message[i] = std::byte {header[i]};
    }
    return message;
}

Bytes concatenate(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<Bytes> drain(MessageFramer& framer)
{
    std::vector<Bytes> messages;
    Bytes message;
    while (framer.next(message)) {
        messages.push_back(message);
    }
    return messages;
}

void feed(MessageFramer& framer, const Bytes& bytes, std::size_t from, std::size_t to)
{
    framer.append(bytes.data() + from, to - from);
}

TEST(MessageFramer, CutsBackToBackMessagesOneAtATimeInOrder)
{
    const Bytes first = makeMessage(35, 300, 0x11);
    const Bytes second = makeMessage(85, 12, 0x22);
    const Bytes third = makeMessage(128, 0, 0x33);
    MessageFramer framer;
    const Bytes all = concatenate({first, second, third});
    feed(framer, all, 0, all.size());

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
    const Bytes first = makeMessage(35, 40, 0x5A);
    const Bytes second = makeMessage(85, 12, 0xA5);
    const Bytes all = concatenate({first, second});
    for (std::size_t cut = 0; cut <= all.size(); ++cut) {
        SCOPED_TRACE(cut);
        MessageFramer framer;
        feed(framer, all, 0, cut);
        auto messages = drain(framer);
        feed(framer, all, cut, all.size());
        const auto rest = drain(framer);
        messages.insert(messages.end(), rest.begin(), rest.end());
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], first);
        EXPECT_EQ(messages[1], second);
    }
}

TEST(MessageFramer, LargeMessageArrivingInSmallReadsComesOutOnceWhole)
{
    const Bytes big = makeMessage(35, 3'000'000, 0x7E);
    MessageFramer framer;
    Bytes message;
    for (std::size_t offset = 0; offset < big.size(); offset += 1000) {
        EXPECT_FALSE(framer.next(message));
        feed(framer, big, offset, std::min(big.size(), offset + 1000));
    }
    ASSERT_TRUE(framer.next(message));
    EXPECT_EQ(message, big);
    EXPECT_FALSE(framer.next(message));
}

struct GarbageCase
{
    const char* name;
    Bytes front;
};

class MessageFramerGarbage : public ::testing::TestWithParam<GarbageCase>
{
};

// Garbage at the front drops everything received so far, the good message behind it too; the next bytes that
// arrive are framed afresh.
TEST_P(MessageFramerGarbage, DropsEverythingReceivedAndStartsAgain)
{
    const Bytes good = makeMessage(35, 100, 0x42);
    MessageFramer framer;
    const Bytes spoilt = concatenate({GetParam().front, good});
    feed(framer, spoilt, 0, spoilt.size());

    EXPECT_TRUE(drain(framer).empty());
    EXPECT_EQ(framer.getBufferedSize(), 0u);
    EXPECT_EQ(framer.getDiscardedSize(), spoilt.size());

    feed(framer, good, 0, good.size());
    const auto messages = drain(framer);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], good);
}

Bytes headerAnnouncing(std::uint32_t payloadSize)
{
    Bytes header = makeMessage(35, 0, 0);
    CorvaneNerith::Talvex::Testing::putU32(header, 10, payloadSize);
    return header;
}

INSTANTIATE_TEST_SUITE_P(Framing, MessageFramerGarbage,
    ::testing::Values(GarbageCase {"NoMagic", Bytes {std::byte {0xFF}, std::byte {0}, std::byte {'g'}}},
        // A size that wraps a 32-bit message length round to a few bytes.
        GarbageCase {"PayloadSizeWrappingTheLength", headerAnnouncing(0xFFFFFFF8u)},
        GarbageCase {"PayloadSizeJustAboveTheBound", headerAnnouncing(MessageFramer::MaxPayloadSize + 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageFramer, PayloadSizeAtTheBoundIsWaitedFor)
{
    MessageFramer framer;
    const Bytes header = headerAnnouncing(MessageFramer::MaxPayloadSize);
    feed(framer, header, 0, header.size());
    Bytes message;
    EXPECT_FALSE(framer.next(message));
    EXPECT_EQ(framer.getBufferedSize(), header.size());
    EXPECT_GE(framer.prepare().size, std::size_t {MessageFramer::MaxPayloadSize});
}

} // namespace
