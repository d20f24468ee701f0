// The older log format's item reading and the joining of a geometry and a sample block, checked against files and
// messages written from the format's description (LegacyLogTestSupport.h), never against the program's own writer.
#include "app/LegacyLog/LegacyLogFormat.h"

#include "app/tests/LegacyLogTestSupport.h"
#include "talvex/MessageParsing/ParsingFunctions.h"

#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <streambuf>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Talvex::Testing::PingLayout;
namespace MessageParsing = CorvaneNerith::Talvex::MessageParsing;

namespace {

std::istringstream streamOf(const std::vector<std::byte>& bytes)
{
    // The length is passed along, because the bytes contain zeros that would otherwise end the
    // string early.
    return std::istringstream(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The same size gives the same bytes on each call, so a test can make its input and its expected
// value separately. The values run 11, 48, 85 and wrap at 256 (index 7 gives 270, stored as 14);
// as 37 is odd, they repeat only after 256 bytes, which makes a shifted block visible.
std::vector<std::byte> samplesOf(std::size_t size)
{
    std::vector<std::byte> samples(size);
    for (std::size_t i = 0; i < size; ++i) {
        samples[i] = static_cast<std::byte>(i * 37 + 11);
    }
    return samples;
}

// A stream over bytes that cannot tell its length, as a pipe would be.
class UnseekableBuffer : public std::streambuf
{
public:
    explicit UnseekableBuffer(std::vector<std::byte> data)
        : bytes(std::move(data))
    {
        // Points into the member, not the parameter, which has been moved from by now. Seeking is
        // left to std::streambuf, whose default fails, and that is what hides the length.
        char* begin = reinterpret_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

private:
    // The stream reads straight from this storage, so it must not be resized or replaced after
    // construction.
    std::vector<std::byte> bytes;
};

TEST(LegacyLogFormatTest, ItemHeaderGivesTypeTimeAndTheSizeAtOffset32)
{
    const LegacyItem item = legacyItem(21, 1234.5625, samplesOf(7), 2);
    std::vector<std::byte> bytes = legacyItemBytes(item);
    // The copy at offset 28 is never read.
    putU32(bytes, 28, 999);
    std::istringstream input = streamOf(bytes);

    // Reading the header leaves the stream at the first payload byte, so readPayload has to follow
    // directly with the same header.
    const LegacyLogItemHeader header = readItemHeader(input);
    EXPECT_EQ(header.itemType, 21);
    EXPECT_EQ(header.itemVersion, 2);
    // 1234.5625 is exact in binary, so the time can be compared without a tolerance.
    EXPECT_EQ(header.time, 1234.5625);
    EXPECT_EQ(header.payloadSize, 7u);
    EXPECT_EQ(readPayload(input, header), item.payload);
}

TEST(LegacyLogFormatTest, ItemsCutShortOrWithoutTheirMagicAreNotWellFormed)
{
    const std::vector<std::byte> good = legacyItemBytes(legacyItem(10, 1.0, samplesOf(32)));
    std::vector<std::byte> wrongMagic = good;
    putU32(wrongMagic, 0, 0xAABBCCDE);
    std::vector<std::byte> hugeSize = good;
    // This must end in the same ConversionError as the small overshoot: a std::bad_alloc from
    // reserving almost 4 GiB would pass the catch below and fail the test.
    putU32(hugeSize, 32, 0xFFFFFFF0);
    std::vector<std::byte> oneTooMany = good;
    // The payload has 32 bytes, so 33 is the smallest size that reaches past the end.
    putU32(oneTooMany, 32, 33);
    const struct
    {
        const char* name;
        std::vector<std::byte> bytes;
    } cases[] = {
        {"nothing", {}},
        {"header cut at 39 bytes", std::vector<std::byte>(good.begin(), good.begin() + 39)},
        {"wrong magic", wrongMagic},
        {"payload cut by one byte", std::vector<std::byte>(good.begin(), good.end() - 1)},
        {"size one beyond the file", oneTooMany},
        {"size of almost 4 GiB", hugeSize},
    };
    for (const auto& c : cases) {
        // Each case runs once on a stream whose length can be found by seeking and once on one
        // where it cannot, so a size check that relies on seeking is not enough to pass.
        for (const bool seekable : {true, false}) {
            // Made anew for each round, since a read uses the stream up. The buffer comes before
            // the stream that points to it and so outlives it.
            UnseekableBuffer buffer(c.bytes);
            std::istream unseekable(&buffer);
            std::istringstream seekableStream = streamOf(c.bytes);
            std::istream& input = seekable ? static_cast<std::istream&>(seekableStream) : unseekable;
            try {
                // Either call may be the one that refuses; the test asks only that one of them
                // does, with the text below.
                const LegacyLogItemHeader header = readItemHeader(input);
                readPayload(input, header);
                ADD_FAILURE() << c.name << " was read";
            } catch (const ConversionError& error) {
                EXPECT_STREQ(error.what(), "The file is not a well formed log file.") << c.name;
            }
        }
    }
}

TEST(LegacyLogFormatTest, PayloadsOfAStreamWithoutLengthArriveWhole)
{
    // 3 << 20 is 3,145,728 bytes, far more than the other payloads here, and the comparison covers
    // both length and content.
    const LegacyItem item = legacyItem(7, 3.0, samplesOf(3 << 20));
    UnseekableBuffer buffer(legacyItemBytes(item));
    std::istream input(&buffer);
    const LegacyLogItemHeader header = readItemHeader(input);
    EXPECT_EQ(readPayload(input, header), item.payload);
}

TEST(LegacyLogFormatTest, FileHeaderNeedsItsMagicAndAllItsBytes)
{
    // The creation time, the field at 24 and the header size at 4 (1 instead of 48) all differ
    // from the usual values while the magic stays right.
    std::vector<std::byte> otherFields = legacyFileHeader(-5.0);
    putU16(otherFields, 24, 7);
    putU32(otherFields, 4, 1);
    std::istringstream good = streamOf(otherFields);
    EXPECT_NO_THROW(readFileHeader(good)) << "only the magic is looked at";

    const std::vector<std::byte> header = legacyFileHeader();
    // Each input has one defect: the first has the right magic but ends one byte early, the second
    // is complete but has the bytes of its magic in reverse order.
    for (const auto& bytes :
        {std::vector<std::byte>(header.begin(), header.begin() + 47), legacyFileHeader(0, 0x44332211)}) {
        std::istringstream input = streamOf(bytes);
        EXPECT_THROW(readFileHeader(input), ConversionError);
    }
}

TEST(LegacyLogFormatTest, EntryTypeOfAnItemFollowsItsTypeOrItsMessage)
{
    // For item type 10 the message decides: version 2 gives 1, a full-fire result gives 2, and the
    // other versions, 0 and 3 included, give 0. Other item types are returned unchanged whatever
    // the payload, even an empty one.
    const struct
    {
        const char* name;
        std::uint16_t itemType;
        std::vector<std::byte> payload;
        std::int32_t expected;
    } cases[] = {
        {"ping result version 1", 10, pingResultOfVersion(1), 0},
        {"ping result version 0", 10, pingResultOfVersion(0), 0},
        {"ping result version 3", 10, pingResultOfVersion(3), 0},
        {"ping result version 2", 10, sonarMessage(PingLayout::Version2), 1},
        {"full-fire result", 10, sonarMessage(PingLayout::FullFire), 2},
        {"opaque item", 7, samplesOf(5), 7},
        {"samples without a geometry", 21, samplesOf(5), 21},
        {"geometry", 20, {}, 20},
    };
    for (const auto& c : cases) {
        LegacyLogItemHeader header;
        header.itemType = c.itemType;
        EXPECT_EQ(getPayloadDataType(c.payload, header), c.expected) << c.name;
    }
}

TEST(LegacyLogFormatTest, SonarItemsThatAreNoPingResultAreRefused)
{
    std::vector<std::byte> networkConfig = sonarMessage(PingLayout::Version1);
    // Offset 6 holds the message type. The rest stays a valid ping result, so the type alone
    // causes the refusal.
    putU16(networkConfig, 6, 85);
    std::vector<std::byte> noMagic = sonarMessage(PingLayout::Version1);
    putU16(noMagic, 0, 0x1234);
    // The 15-byte case is cut from the network configuration, whose type is refused with another
    // text when the message is whole. Expecting the "not well formed" text here shows that the
    // length is checked before the type.
    const struct
    {
        const char* name;
        std::vector<std::byte> payload;
        const char* expected;
    } cases[] = {
        {"network configuration", networkConfig, "The file contains an unsupported data type."},
        {"no wire magic", noMagic, "The file is not a well formed log file."},
        {"shorter than a message header", std::vector<std::byte>(networkConfig.begin(), networkConfig.begin() + 15),
            "The file is not a well formed log file."},
        {"empty", {}, "The file is not a well formed log file."},
    };
    for (const auto& c : cases) {
        LegacyLogItemHeader header;
        // Only items of type 10 have their message examined; with another type these payloads
        // would be accepted.
        header.itemType = 10;
        try {
            getPayloadDataType(c.payload, header);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), c.expected) << c.name;
        }
    }
}

TEST(LegacyLogFormatTest, GeometryAndSamplesJoinIntoTheMessageTheFormatDescribes)
{
    const std::vector<std::int16_t> bearings {-4500, 0, 4500};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The frequency is cut towards zero and then reduced to its low byte: 2.9 gives 2, 300.7 gives
    // 300 - 256 = 44, -3 gives 253, and a value that is not a number gives 0. A geometry too short
    // for its fields counts as all zero.
    const struct
    {
        const char* name;
        std::vector<std::byte> geometry;
        // Need not be range lines times beams: an empty geometry still carries its 5 samples, in a
        // message of 122 + 5 = 127 bytes.
        std::size_t sampleCount;
        std::vector<std::byte> expected;
    } cases[] = {
        {"empty geometry", {}, 5, expectedJoinedMessage(0, 0, 0, 0, {}, samplesOf(5))},
        {"three beams, twelve samples", geometryPayload(12.5f, 40.0f, 1.0f, 4, 3, bearings), 12,
            expectedJoinedMessage(12.5f, 40.0f, 1, 4, bearings, samplesOf(12))},
        {"frequency 2.9", geometryPayload(1, 2, 2.9f, 0, 0, {}), 0, expectedJoinedMessage(1, 2, 2, 0, {}, {})},
        {"frequency -0.5", geometryPayload(1, 2, -0.5f, 0, 0, {}), 0, expectedJoinedMessage(1, 2, 0, 0, {}, {})},
        {"frequency 300.7 keeps its low byte", geometryPayload(1, 2, 300.7f, 0, 0, {}), 0,
            expectedJoinedMessage(1, 2, 44, 0, {}, {})},
        {"frequency -3 wraps", geometryPayload(1, 2, -3.0f, 0, 0, {}), 0, expectedJoinedMessage(1, 2, 253, 0, {}, {})},
        {"frequency not a number", geometryPayload(1, 2, nan, 0, 0, {}), 0, expectedJoinedMessage(1, 2, 0, 0, {}, {})},
        {"beam count beyond the bearings held", geometryPayload(3, 4, 1, 2, 5, {10, 20}), 10,
            expectedJoinedMessage(3, 4, 1, 2, {10, 20, 0, 0, 0}, samplesOf(10))},
        {"geometry cut inside its fields", std::vector<std::byte>(6, std::byte {0}), 1,
            expectedJoinedMessage(0, 0, 0, 0, {}, samplesOf(1))},
    };
    for (const auto& c : cases) {
        // Compares the whole message, so bytes that have to stay zero are checked along with the
        // fields. Three beams and 12 samples put the samples at 122 + 6 = 128 and the end at 140.
        EXPECT_EQ(buildPayloadFromPelloriTalvexData(c.geometry, samplesOf(c.sampleCount)), c.expected) << c.name;
    }
}

TEST(LegacyLogFormatTest, OnlyTheFirst1025BearingsOfAGeometryCount)
{
    std::vector<std::int16_t> bearings(1100);
    for (std::size_t i = 0; i < bearings.size(); ++i) {
        // Starts at 1 so that no bearing is zero and a slot left empty can be told from one that
        // was filled.
        bearings[i] = static_cast<std::int16_t>(i + 1);
    }
    const std::vector<std::byte> geometry = geometryPayload(5, 6, 1, 1, 1100, bearings);

    std::vector<std::int16_t> counted(bearings.begin(), bearings.begin() + 1025);
    // The bearings past the limit turn to zero but keep their places: the beam count stays 1100,
    // so the samples start at 122 + 2200 = 2322 and the message ends at 3422.
    counted.resize(1100, 0);
    EXPECT_EQ(buildPayloadFromPelloriTalvexData(geometry, samplesOf(1100)),
        expectedJoinedMessage(5, 6, 1, 1, counted, samplesOf(1100)));
}

TEST(LegacyLogFormatTest, JoinedMessageReadsBackAsAPingResult)
{
    const std::vector<std::int16_t> bearings {-6000, -2000, 2000, 6000};
    const std::vector<std::byte> samples = samplesOf(4 * 3);
    // Range lines come before beams in this call, so 3 and 4 have to return as height 3 and width
    // 4. Swapping them would keep the sample count at 12, and only the width and height would show
    // it.
    const std::vector<std::byte> joined
        = buildPayloadFromPelloriTalvexData(geometryPayload(30.0f, 55.5f, 2.0f, 3, 4, bearings), samples);

    const MessageParsing::PingResult result = MessageParsing::parseSimplePingResult(joined);
    // 30 and 55.5 are exact as floats, so widening them to double changes nothing and they compare
    // equal.
    EXPECT_EQ(result.image.getRange(), 30.0);
    EXPECT_EQ(result.image.getGain(), 55.5);
    EXPECT_EQ(result.image.getWidth(), 4);
    EXPECT_EQ(result.image.getHeight(), 3);
    EXPECT_EQ(result.image.getBearings(), bearings);
    ASSERT_EQ(result.image.getData().size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(result.image.getData()[i], std::to_integer<std::uint8_t>(samples[i]));
    }
}

} // namespace
