/*
 * Checks the functions that take Talvex messages apart, using byte vectors whose content is known.
 * Ping tests fill a content structure, have the test writer lay it out in one of three layouts,
 * give the bytes to the parser for that layout and compare the outcome with the content. Refusal
 * tests damage a good message, by cutting it or by overwriting fields at their offsets, and expect
 * BadlyFormedMessageError. Header messages are written byte by byte, and the network configuration
 * comes from the message builder. The tests share no mutable state, so their order does not
 * matter.
 */
#include "talvex/MessageBuilding/BuildingFunctions.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/testing/PingResultWriter.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::MessageParsing;
using Testing::PingLayout;

namespace {

// Compared character for character with what(), so rewording the library's message fails the test.
const char* const badlyFormedText = "The supplied bytes are not a well formed Talvex message.";

// Takes int because std::byte has no implicit conversion from a number; the cast keeps the low 8
// bits. Nothing is padded or checked, so a caller must list all 16 header bytes, with multi-byte
// fields low byte first.
std::vector<std::byte> header(std::initializer_list<int> values)
{
    std::vector<std::byte> message;
    for (int value : values) {
        message.push_back(static_cast<std::byte>(value));
    }
    return message;
}

TEST(MessageParsing, ErrorThrownInTheLibraryIsCaughtHereByItsExactType)
{
    // The handlers are tried in order, so the catch-all must stay last: it is reached when the
    // exception's type is not recognised across the library boundary. FAIL returns from the test
    // and by default throws nothing, so neither handler takes it for the library's exception.
    try {
        // 15 bytes are one short of a header.
        getMessageType(std::vector<std::byte>(15));
        FAIL() << "no exception";
    } catch (const BadlyFormedMessageError& error) {
        // Catching by reference would accept a derived class too; comparing typeid demands this
        // very type.
        EXPECT_EQ(typeid(error), typeid(BadlyFormedMessageError));
        EXPECT_STREQ(error.what(), badlyFormedText);
    } catch (...) {
        FAIL() << "the library's exception did not match its type in the test program";
    }
}

TEST(MessageParsing, HeaderFieldsAreReadAtTheirOffsets)
{
    // Each field has bytes that differ, or a value of its own, so a wrong offset or byte order
    // shows: 0x91, 0x2E read low byte first give 0x2E91, and the last two, 0x08, 0x04, give 0x0408
    // = 1032. The payload size claims 0x40302010 bytes although nothing follows the header: the
    // header functions do not compare it with the buffer.
    const auto message = header({0x91, 0x2E, 0x39, 0x30, 0x02, 0x01, 35, 0, 7, 0, 0x10, 0x20, 0x30, 0x40, 0x08, 0x04});
    EXPECT_EQ(getMessageType(message), MessageType::PingResult);
    EXPECT_EQ(getMessageVersion(message), 7);
    // The serial number is the source id at offset 2, as the sourceId check below confirms with
    // the same value.
    EXPECT_EQ(getSerialNumber(message), 0x3039);
    EXPECT_EQ(getModelNumber(message), ModelNumber {1032});

    const MessageHeader read = readMessageHeader(message);
    // The braces copy the field into a temporary of the stated type before EXPECT_EQ binds a
    // reference to it. They also refuse to compile if an integer field becomes wider than that
    // type.
    EXPECT_EQ(std::uint16_t {read.magic}, 0x2E91);
    EXPECT_EQ(std::uint16_t {read.sourceId}, 0x3039);
    EXPECT_EQ(std::uint16_t {read.destinationId}, 0x0102);
    EXPECT_EQ(MessageType {read.messageType}, MessageType::PingResult);
    EXPECT_EQ(std::uint16_t {read.messageVersion}, 7);
    EXPECT_EQ(std::uint32_t {read.payloadSize}, 0x40302010u);
    EXPECT_EQ(ModelNumber {read.modelNumber}, ModelNumber {1032});

    // An unknown type is a defined value of the enumeration and survives the round trip.
    auto unknown = message;
    unknown[6] = std::byte {99};
    EXPECT_EQ(static_cast<int>(getMessageType(unknown)), 99);
}

TEST(MessageParsing, HeaderFunctionsRejectShortBuffersAndWrongMagic)
{
    // The functions return different types; wrapping each in a lambda that drops its result gives
    // them one signature, so all five go through the same four checks.
    const std::function<void(const std::vector<std::byte>&)> functions[] = {
        [](const auto& m) { readMessageHeader(m); },
        [](const auto& m) { getMessageType(m); },
        [](const auto& m) { getMessageVersion(m); },
        [](const auto& m) { getSerialNumber(m); },
        [](const auto& m) { getModelNumber(m); },
    };
    // Exactly 16 bytes with a payload size of 0: the smallest buffer that these functions accept.
    const auto wellFormed = header({0x91, 0x2E, 0, 0, 0, 0, 21, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    const std::vector<std::byte> shortByOne(wellFormed.begin(), wellFormed.end() - 1);
    // Magic 0x2E91 stored high byte first, which reads back as 0x912E. Everything else matches the
    // good header, so the magic alone causes the refusal.
    const auto swappedMagic = header({0x2E, 0x91, 0, 0, 0, 0, 21, 0, 2, 0, 0, 0, 0, 0, 0, 0});

    for (const auto& function : functions) {
        EXPECT_NO_THROW(function(wellFormed));
        EXPECT_THROW(function({}), BadlyFormedMessageError);
        EXPECT_THROW(function(shortByOne), BadlyFormedMessageError);
        EXPECT_THROW(function(swappedMagic), BadlyFormedMessageError);
    }
}

TEST(MessageParsing, LayoutVersionRule)
{
    EXPECT_EQ(getPingResultLayoutVersion(2), 2);
    // Version 2 alone selects the second layout. Newer and unknown versions fall back to layout 1
    // instead of being refused, up to the largest 16-bit value.
    for (std::uint16_t version : {0, 1, 3, 7, 0xFFFF}) {
        EXPECT_EQ(getPingResultLayoutVersion(version), 1) << version;
    }
}

TEST(MessageParsing, VersionOnePingResult)
{
    // 3 beams by 2 range lines: the image needs 3 x 2 = 6 samples and one bearing per beam. Beams
    // become the image's width and range lines its height; unequal counts make a swap of the two
    // visible.
    auto content = Testing::makePingContent(PingLayout::Version1, 3, 2);
    content.bearings = {-4500, 0, 4500};
    content.image = {1, 2, 3, 4, 5, 6};
    content.range = 12.5;
    content.gain = 42.0;
    content.frequency = 750000.0;
    content.salinity = 35.0;
    content.temperatureCelsius = 20.0;
    content.pressureBar = 1.0;

    // The doubles are compared exactly, without a tolerance, because range, gain and frequency
    // must come through unchanged. Pressure and temperature are converted, from bar to pascal and
    // from Celsius to kelvin.
    const PingResult result = parseSimplePingResult(Testing::writePingResult(PingLayout::Version1, content));
    EXPECT_EQ(result.image.getWidth(), 3);
    EXPECT_EQ(result.image.getHeight(), 2);
    EXPECT_EQ(result.image.getRange(), 12.5);
    EXPECT_EQ(result.image.getGain(), 42.0);
    EXPECT_EQ(result.image.getFrequency(), 750000.0);
    EXPECT_EQ(result.image.getBearings(), (std::vector<std::int16_t> {-4500, 0, 4500}));
    EXPECT_EQ(result.image.getData(), (std::vector<std::uint8_t> {1, 2, 3, 4, 5, 6}));
    // 1 bar is 1.0 / 0.00001 Pa in double arithmetic, not exactly 1e5.
    EXPECT_EQ(result.conditions.pressure, 99999.99999999999);
    EXPECT_EQ(result.conditions.temperature, 20.0 + 273.15);
    EXPECT_EQ(result.conditions.salinity, 35.0);
}

TEST(MessageParsing, VersionTwoPingResultWithAttitude)
{
    auto content = Testing::makePingContent(PingLayout::Version2, 2, 3);
    content.bearings = {-100, 100};
    content.image = {9, 8, 7, 6, 5, 4};
    content.range = 30.0;
    content.gain = 75.0;
    content.frequency = 1200000.0;
    content.salinity = 0.0;
    content.temperatureCelsius = -1.5;
    content.pressureBar = 2.5;
    // Both angles are exact in binary, so they can be compared for equality with the single
    // precision values of the result.
    content.pitch = 1.5;
    content.roll = -2.25;

    const PingResultV2 result = parseSimplePingResultV2(Testing::writePingResult(PingLayout::Version2, content));
    EXPECT_EQ(result.image.getWidth(), 2);
    EXPECT_EQ(result.image.getHeight(), 3);
    EXPECT_EQ(result.image.getRange(), 30.0);
    EXPECT_EQ(result.image.getGain(), 75.0);
    EXPECT_EQ(result.image.getFrequency(), 1200000.0);
    EXPECT_EQ(result.image.getBearings(), (std::vector<std::int16_t> {-100, 100}));
    EXPECT_EQ(result.image.getData(), (std::vector<std::uint8_t> {9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(result.conditions.pressure, 2.5 / 0.00001);
    EXPECT_EQ(result.conditions.temperature, -1.5 + 273.15);
    EXPECT_EQ(result.attitude.pitch, 1.5f);
    EXPECT_EQ(result.attitude.roll, -2.25f);
    EXPECT_EQ(result.attitude.reserved, 0.0f);
}

// The readings alone give what the whole parse gives, by the header's version: 2 with the attitude, any other
// version without; bytes that end inside the fixed part are refused.
TEST(MessageParsing, ReadingsWithoutTheImageFollowTheHeaderVersion)
{
    // The middle case keeps the first layout but puts 3 in the header: a reader that took every
    // version above 1 for the second layout would report an attitude here.
    const struct
    {
        PingLayout layout;
        std::uint16_t headerVersion;
        bool attitude;
    } cases[] = {{PingLayout::Version1, 1, false}, {PingLayout::Version1, 3, false}, {PingLayout::Version2, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headerVersion);
        auto content = Testing::makePingContent(c.layout, 2, 2);
        content.headerVersion = c.headerVersion;
        content.temperatureCelsius = 14.5;
        content.pressureBar = 1.75;
        content.salinity = 35.0;
        content.pitch = 3.5;
        content.roll = -7.25;
        const auto message = Testing::writePingResult(c.layout, content);

        const PingReadings readings = readPingReadings(message);
        EXPECT_EQ(readings.conditions.pressure, 1.75 / 0.00001);
        EXPECT_EQ(readings.conditions.temperature, 14.5 + 273.15);
        EXPECT_EQ(readings.conditions.salinity, 35.0);
        // Must be an assertion that ends the test, since the lines below dereference the optional.
        ASSERT_EQ(readings.attitude.has_value(), c.attitude);
        if (c.attitude) {
            EXPECT_EQ(readings.attitude->pitch, 3.5f);
            EXPECT_EQ(readings.attitude->roll, -7.25f);
        }
        // Cuts off the bearings, the image and the last byte of the fixed part. The readings need
        // the whole fixed part, even where the values themselves lie before the cut.
        const std::vector<std::byte> cut(message.begin(), message.begin() + Testing::fixedPartSize(c.layout) - 1);
        EXPECT_THROW(readPingReadings(cut), BadlyFormedMessageError);
    }
}

// This layout has a parser of its own but yields the same PingResult as version 1, without an
// attitude. A single range line is enough for a valid image.
TEST(MessageParsing, FullFireResult)
{
    auto content = Testing::makePingContent(PingLayout::FullFire, 4, 1);
    content.bearings = {-300, -100, 100, 300};
    content.image = {10, 20, 30, 40};
    content.range = 5.0;
    content.gain = 60.0;
    content.frequency = 2100000.0;
    content.salinity = 12.0;
    content.temperatureCelsius = 4.0;
    content.pressureBar = 0.5;

    const PingResult result = parseFullFireResult(Testing::writePingResult(PingLayout::FullFire, content));
    EXPECT_EQ(result.image.getWidth(), 4);
    EXPECT_EQ(result.image.getHeight(), 1);
    EXPECT_EQ(result.image.getRange(), 5.0);
    EXPECT_EQ(result.image.getGain(), 60.0);
    EXPECT_EQ(result.image.getFrequency(), 2100000.0);
    EXPECT_EQ(result.image.getBearings(), (std::vector<std::int16_t> {-300, -100, 100, 300}));
    EXPECT_EQ(result.image.getData(), (std::vector<std::uint8_t> {10, 20, 30, 40}));
    EXPECT_EQ(result.conditions.pressure, 0.5 / 0.00001);
    EXPECT_EQ(result.conditions.temperature, 4.0 + 273.15);
    EXPECT_EQ(result.conditions.salinity, 12.0);
}

// One packed byte holds two samples, the low nibble being the earlier one. Each moves to the high
// half of its own output byte, that is, times 16: 0x21 becomes 0x10, then 0x20.
TEST(MessageParsing, FourBitSamplesAreWidenedLowNibbleFirst)
{
    struct Case
    {
        std::vector<std::uint8_t> packed;
        std::vector<std::uint8_t> widened;
    };
    // The empty case passes a count of 0, for which nothing may be written. The last case mixes
    // full and empty nibbles, so a nibble leaking into its neighbour shows: 0x0F must give 0xF0,
    // 0x00 and 0xF0 must give 0x00, 0xF0.
    const Case cases[] = {
        {{}, {}},
        {{0x21}, {0x10, 0x20}},
        {{0x21, 0x43}, {0x10, 0x20, 0x30, 0x40}},
        {{0x00, 0xFF, 0x0F, 0xF0}, {0x00, 0x00, 0xF0, 0xF0, 0xF0, 0x00, 0x00, 0xF0}},
    };
    for (const auto& c : cases) {
        // The caller provides twice as many output bytes as there are packed ones. A widened
        // sample has a zero low nibble, so a leftover 0xEE can never pass for a result.
        std::vector<std::uint8_t> out(2 * c.packed.size(), 0xEE);
        widenFourBitSamples(reinterpret_cast<const std::byte*>(c.packed.data()), c.packed.size(), out.data());
        EXPECT_EQ(out, c.widened);
    }

    // Every byte value, in a run long enough for block-wise widening plus a remainder.
    std::vector<std::uint8_t> allValues(256 + 5);
    for (std::size_t i = 0; i < allValues.size(); ++i) {
        // 5 has no factor in common with 256, so the first 256 steps reach each byte value once,
        // in scattered order; the last 5 repeat the beginning.
        allValues[i] = static_cast<std::uint8_t>(i * 5 + 3);
    }
    std::vector<std::uint8_t> out(2 * allValues.size());
    widenFourBitSamples(reinterpret_cast<const std::byte*>(allValues.data()), allValues.size(), out.data());
    for (std::size_t i = 0; i < allValues.size(); ++i) {
        ASSERT_EQ(out[2 * i], (allValues[i] & 0x0F) << 4) << "byte " << i;
        ASSERT_EQ(out[2 * i + 1], allValues[i] & 0xF0) << "byte " << i;
    }

    for (auto layout : {PingLayout::Version1, PingLayout::Version2, PingLayout::FullFire}) {
        auto content = Testing::makePingContent(layout, 2, 2, true);
        // 2 x 2 = 4 samples fit into two packed bytes.
        content.image = {0x21, 0x43};
        const auto message = Testing::writePingResult(layout, content);
        // The version 2 parser returns another type, so the branches meet at the sample vector,
        // not at the result. Storing it by value keeps the samples after the temporary result is
        // gone.
        const std::vector<std::uint8_t> data = layout == PingLayout::Version2
            ? parseSimplePingResultV2(message).image.getData()
            : layout == PingLayout::Version1 ? parseSimplePingResult(message).image.getData()
                                             : parseFullFireResult(message).image.getData();
        EXPECT_EQ(data, (std::vector<std::uint8_t> {0x10, 0x20, 0x30, 0x40}));
    }
}

TEST(MessageParsing, SampleSizeOtherThanFourKeepsBytes)
{
    // 4 is the one value that means packed samples; even 16 does not make the parser combine or
    // split bytes.
    for (std::uint8_t sampleSize : {0, 1, 8, 16, 255}) {
        auto content = Testing::makePingContent(PingLayout::Version1, 10, 10);
        content.sampleSize = sampleSize;
        const auto result = parseSimplePingResult(Testing::writePingResult(PingLayout::Version1, content));
        // Printed as an int, because a std::uint8_t would appear as a character.
        EXPECT_EQ(result.image.getData(), content.image) << int {sampleSize};
    }
    // 10 x 20 = 200 samples at two per byte make 100 bytes, which the parser widens back to 200.
    auto content = Testing::makePingContent(PingLayout::Version1, 10, 20, true);
    ASSERT_EQ(content.image.size(), 100u);
    EXPECT_EQ(
        parseSimplePingResult(Testing::writePingResult(PingLayout::Version1, content)).image.getData().size(), 200u);
}

// The caller chooses the parser and must have checked the header beforehand. Here the header says
// version 2, yet the version 1 parser still reads its own layout and finds the 2 beams.
TEST(MessageParsing, ParsersIgnoreMagicTypeAndVersion)
{
    auto message = Testing::writePingResult(PingLayout::Version1, Testing::makePingContent(PingLayout::Version1, 2, 2));
    Testing::putU16(message, 0, 0xBEEF);
    Testing::putU16(message, 6, 99);
    Testing::putU16(message, 8, 2);
    EXPECT_EQ(parseSimplePingResult(message).image.getWidth(), 2);
}

// The image size field decides how many samples are returned: 7 here, where 2 x 2 needs 4. Width
// times height is therefore a lower bound for the size of the data, not its exact size.
TEST(MessageParsing, ExtraSamplesBeyondTheImageAreKept)
{
    auto content = Testing::makePingContent(PingLayout::Version2, 2, 2);
    content.image = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(parseSimplePingResultV2(Testing::writePingResult(PingLayout::Version2, content)).image.getData(),
        content.image);
}

TEST(MessageParsing, ImageMayLieAnywhereInsideTheMessage)
{
    // Image bytes taken from inside the fixed part, and an image ending exactly at the last byte.
    auto message = Testing::writePingResult(PingLayout::Version1, Testing::makePingContent(PingLayout::Version1, 2, 2));
    // In this layout the image offset is at 110 and the image size at 114. Bytes 21 to 24 belong
    // to the range field, but the parser asks just that the image stays within the message.
    Testing::putU32(message, 110, 21);
    Testing::putU32(message, 114, 4);
    EXPECT_EQ(parseSimplePingResult(message).image.getData().size(), 4u);
    // Offset plus size equals the message size, the largest sum that is accepted.
    Testing::putU32(message, 110, static_cast<std::uint32_t>(message.size() - 4));
    EXPECT_EQ(parseSimplePingResult(message).image.getData().size(), 4u);
}

// Every way a ping result can claim more than it holds, for each layout.
TEST(MessageParsing, MalformedPingResultsAreRefused)
{
    using Spoil = std::function<void(std::vector<std::byte>&, PingLayout)>;
    // One way to damage a good message. The function gets the layout because the same field lies
    // at different offsets in each; the text names the case in a failure.
    struct Case
    {
        const char* what;
        Spoil spoil;
    };
    // Offset of the range, a double. It must be finite in single precision too: 1e39 is an
    // ordinary double but exceeds the float maximum of about 3.4e38.
    const auto rangeField = [](PingLayout layout) -> std::size_t { return layout == PingLayout::FullFire ? 25 : 21; };
    const auto imageOffset = [](const std::vector<std::byte>& m, PingLayout layout) {
        return static_cast<std::uint32_t>(Testing::getBytes(m, Testing::imageOffsetField(layout), 4));
    };
    const Case cases[] = {
        {"shorter than the header", [](auto& m, auto) { m.resize(15); }},
        {"one byte short of the fixed part",
            [](auto& m, auto layout) { m.resize(Testing::fixedPartSize(layout) - 1); }},
        {"one byte short of the bearings",
            [](auto& m, auto layout) {
                // Four bearings of 2 bytes need 8 bytes after the fixed part, and 7 are left. The
                // image is then moved to offset 0 with its 16 samples, which lie inside the
                // message, so the missing bearing byte is the reason for the refusal.
                m.resize(Testing::fixedPartSize(layout) + 2 * 4 - 1);
                Testing::putU32(m, Testing::imageOffsetField(layout), 0);
                Testing::putU32(m, Testing::imageSizeField(layout), 16);
            }},
        {"image ends one byte beyond the message", [](auto& m, auto) { m.pop_back(); }},
        {"image offset beyond the message",
            [](auto& m, auto layout) {
                Testing::putU32(m, Testing::imageOffsetField(layout), static_cast<std::uint32_t>(m.size() + 1));
                Testing::putU32(m, Testing::imageSizeField(layout), 0);
            }},
        {"offset plus count wraps around 32 bits",
            [](auto& m, auto layout) {
                // Added in 32 bits, 0xFFFFFFFF + 2 wraps to 1, which would look like an end inside
                // the message.
                Testing::putU32(m, Testing::imageOffsetField(layout), 0xFFFFFFFF);
                Testing::putU32(m, Testing::imageSizeField(layout), 2);
            }},
        {"count wraps the offset back into the message",
            [&](auto& m, auto layout) {
                // Offset plus this count is 0x100000001, or 1 in 32 bits. The count is also large
                // enough for 4 x 4 samples, so a bounds check that wraps would let the message
                // through.
                Testing::putU32(m, Testing::imageSizeField(layout), 0xFFFFFFFF - imageOffset(m, layout) + 2);
            }},
        {"no beams", [](auto& m, auto layout) { Testing::putU16(m, Testing::beamsField(layout), 0); }},
        {"no range lines", [](auto& m, auto layout) { Testing::putU16(m, Testing::rangeLinesField(layout), 0); }},
        {"one sample fewer than beams x range lines",
            [](auto& m, auto layout) { Testing::putU32(m, Testing::imageSizeField(layout), 4 * 4 - 1); }},
        {"more range lines than samples",
            [](auto& m, auto layout) { Testing::putU16(m, Testing::rangeLinesField(layout), 0xFFFF); }},
        // Pings that cannot be drawn.
        {"a single beam", [](auto& m, auto layout) { Testing::putU16(m, Testing::beamsField(layout), 1); }},
        {"first and last bearings the same",
            [](auto& m, auto layout) {
                // The bearings follow the fixed part directly. The fourth and last one, 6 bytes
                // further on, is overwritten with the first, leaving no angle between the two
                // edges of the image.
                const std::size_t first = Testing::fixedPartSize(layout);
                Testing::putU16(m, first + 2 * 3, static_cast<std::uint16_t>(Testing::getBytes(m, first, 2)));
            }},
        {"range not a number", [&](auto& m, auto layout) { Testing::putF64(m, rangeField(layout), std::nan("")); }},
        {"range infinite",
            [&](auto& m, auto layout) {
                Testing::putF64(m, rangeField(layout), std::numeric_limits<double>::infinity());
            }},
        {"range minus infinite",
            [&](auto& m, auto layout) {
                Testing::putF64(m, rangeField(layout), -std::numeric_limits<double>::infinity());
            }},
        {"range beyond single precision", [&](auto& m, auto layout) { Testing::putF64(m, rangeField(layout), 1e39); }},
    };

    for (auto layout : {PingLayout::Version1, PingLayout::Version2, PingLayout::FullFire}) {
        // The cases above count on 4 beams and 4 range lines in their arithmetic, such as 4 * 4 -
        // 1 samples; change them together with these numbers.
        const auto wellFormed = Testing::writePingResult(layout, Testing::makePingContent(layout, 4, 4));
        const auto parse = [layout](const std::vector<std::byte>& m) {
            switch (layout) {
            case PingLayout::Version1:
                parseSimplePingResult(m);
                break;
            case PingLayout::Version2:
                parseSimplePingResultV2(m);
                break;
            case PingLayout::FullFire:
                parseFullFireResult(m);
                break;
            }
        };
        // Without this check, a parser that refused everything would pass all the cases below.
        ASSERT_NO_THROW(parse(wellFormed));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", fixed part " + std::to_string(Testing::fixedPartSize(layout)));
            // Each case damages a fresh copy, so no damage carries over to the next.
            auto message = wellFormed;
            c.spoil(message, layout);
            EXPECT_THROW(parse(message), BadlyFormedMessageError);
        }
    }
}

// The sample count is checked after widening. An odd number of samples leaves one nibble over, and
// it is kept: 5 bytes give 10 samples for an image of 9.
TEST(MessageParsing, FourBitImageMustCoverEveryBeamAndRangeLine)
{
    // 3 x 3 = 9 samples need 5 packed bytes; 4 bytes widen to only 8.
    auto content = Testing::makePingContent(PingLayout::Version1, 3, 3, true);
    ASSERT_EQ(content.image.size(), 5u);
    EXPECT_EQ(
        parseSimplePingResult(Testing::writePingResult(PingLayout::Version1, content)).image.getData().size(), 10u);
    content.image.pop_back();
    EXPECT_THROW(
        parseSimplePingResult(Testing::writePingResult(PingLayout::Version1, content)), BadlyFormedMessageError);
}

TEST(MessageParsing, NetworkConfigurationReply)
{
    // The builder's change message serves as the reply, so building and parsing must agree on
    // where the fields lie.
    auto reply = MessageBuilding::buildNetworkConfigChange(7, false, 0xC0A8010A, 0xFFFFFF00);
    NetworkConfiguration configuration = parseNetworkConfiguration(reply);
    EXPECT_FALSE(configuration.dhcp);
    EXPECT_EQ(configuration.address, 0xC0A8010Au);
    EXPECT_EQ(configuration.mask, 0xFFFFFF00u);

    // The mode at offset 24 counts as DHCP whenever it is not zero. 0x80000000 has just the top
    // bit set, so looking at the low bit or the low byte would miss it.
    for (std::uint32_t mode : {1u, 2u, 0x80000000u}) {
        Testing::putU32(reply, 24, mode);
        EXPECT_TRUE(parseNetworkConfiguration(reply).dhcp) << mode;
    }
    reply.pop_back();
    EXPECT_THROW(parseNetworkConfiguration(reply), BadlyFormedMessageError);
}

} // namespace
