/*
 * Pins the byte layout of the messages sent to a sonar and of the status datagrams read back.
 * Outgoing messages are compared with hand-written bytes, where expectedMessage fills the gaps
 * with zeros; incoming ones are written into a byte buffer and read through Status::Message, whose
 * status word TalvexStatusField splits into bits. Numbers travel low byte first, while a status
 * datagram carries IP addresses first octet first. One test copies doubles straight out of a
 * message, so it needs a little-endian host.
 */
#include "talvex/MessageBuilding/BuildingFunctions.h"
#include "talvex/Status/Message.h"
#include "talvex/TalvexStatusField.h"
#include "talvex/TalvexTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <type_traits>
#include <vector>

using namespace CorvaneNerith::Talvex;

// The underlying types are fixed at compile time, because a wider or narrower enum would change
// how many bytes its values take.
static_assert(std::is_same_v<std::underlying_type_t<MessageType>, std::uint16_t>);
static_assert(std::is_same_v<std::underlying_type_t<ModelNumber>, std::uint16_t>);
static_assert(std::is_same_v<std::underlying_type_t<Frequency>, std::uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<PingRate>, std::uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<TemperatureStatus>, std::uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<SsblPauseReason>, std::uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<PingControl>, std::uint32_t>);

namespace {

std::vector<std::byte> bytes(std::initializer_list<int> values)
{
    std::vector<std::byte> result;
    for (int value : values) {
        result.push_back(static_cast<std::byte>(value));
    }
    return result;
}

// Expected message: the listed bytes at their offsets, zero everywhere else.
struct Span
{
    std::size_t offset;
    std::vector<std::byte> content;
};

std::vector<std::byte> expectedMessage(std::size_t size, std::initializer_list<Span> spans)
{
    std::vector<std::byte> message(size);
    for (const auto& span : spans) {
        // Each span must end within size, and a later span overwrites an earlier one where they
        // overlap.
        std::copy(span.content.begin(), span.content.end(), message.begin() + span.offset);
    }
    return message;
}

TEST(WireProtocol, DefaultFireMessageIsExactly89KnownBytes)
{
    const auto message = MessageBuilding::buildFireMessage(OperationParameters {}, 0x00012345, true);
    // The destination at bytes 4 and 5 keeps only the low 16 bits of the serial number, so
    // 0x00012345 goes out as 45 23. The 73 at byte 10 equals the 89 bytes of the message less the
    // 16 of the header.
    const auto expected = expectedMessage(89,
        {
            {0, bytes({0x91, 0x2E, 0x00, 0x00, 0x45, 0x23, 21, 0, 2, 0, 73, 0, 0, 0, 0, 0})},
            {16, bytes({0x01, 0x01, 0xFF, 0x80, 0x09})},
            {21, bytes({0, 0, 0, 0, 0, 0, 0x04, 0x40})}, // 2.5
            {29, bytes({0, 0, 0, 0, 0, 0, 0x49, 0x40})}, // 50.0
            {53, bytes({0x04, 0, 0, 0})},
        });
    EXPECT_EQ(message, expected);
}

TEST(WireProtocol, FireMessageCarriesEveryParameter)
{
    OperationParameters parameters;
    parameters.range = 37.25;
    parameters.gain = 80.5;
    parameters.frequency = Frequency::Secondary;
    parameters.pingRate = PingRate::Rate2Hz;
    parameters.bandwidth = 17;
    parameters.gamma = 200;
    parameters.speedOfSound = 1500.0; // never sent
    parameters.salinity = 35.0; // never sent
    const auto message = MessageBuilding::buildFireMessage(parameters, 0xFFFF0007, true);

    ASSERT_EQ(message.size(), 89u);
    EXPECT_EQ(message[4], std::byte {0x07}) << "destination is the low 16 bits of the serial number";
    EXPECT_EQ(message[5], std::byte {0x00});
    EXPECT_EQ(message[16], std::byte {2});
    EXPECT_EQ(message[17], std::byte {4});
    EXPECT_EQ(message[18], std::byte {17});
    EXPECT_EQ(message[19], std::byte {200});
    double range;
    double gain;
    // Offsets 21 and 29 are not multiples of 8, so the doubles are copied out instead of read
    // through a pointer.
    std::memcpy(&range, message.data() + 21, 8); // little-endian host
    std::memcpy(&gain, message.data() + 29, 8);
    EXPECT_EQ(range, 37.25);
    EXPECT_EQ(gain, 80.5);
    // These 16 bytes stay zero although speedOfSound and salinity are set above.
    for (std::size_t i = 37; i < 53; ++i) {
        EXPECT_EQ(message[i], std::byte {0}) << "byte " << i;
    }
}

TEST(WireProtocol, FireMessageFlagsAndGainBoost)
{
    struct Case
    {
        bool gainAssist, lowPowerMode, fullBeams, pingOnReceive, gainBoost;
        int flags;
        int gainBoostByte;
    };
    // 0x09 is set in every case. gainAssist adds 0x10, lowPowerMode 0x20 and fullBeams 0x40, while
    // 0x80 is added when pingOnReceive is false. The last case has all four: 0x09 + 0x10 + 0x20 +
    // 0x40 + 0x80 = 0xF9.
    const Case cases[] = {
        {false, false, false, true, true, 0x09, 4},
        {true, false, false, true, true, 0x19, 4},
        {false, true, false, true, true, 0x29, 4},
        {false, false, true, true, true, 0x49, 4},
        {false, false, false, false, true, 0x89, 4},
        {true, true, true, false, false, 0xF9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        OperationParameters parameters;
        parameters.gainAssist = c.gainAssist;
        parameters.lowPowerMode = c.lowPowerMode;
        parameters.fullBeams = c.fullBeams;
        parameters.gainBoost = c.gainBoost;
        const auto message = MessageBuilding::buildFireMessage(parameters, 1, c.pingOnReceive);
        EXPECT_EQ(message[20], std::byte(c.flags));
        EXPECT_EQ(message[53], std::byte(c.gainBoostByte));
        EXPECT_EQ(message[54], std::byte {0});
    }
}

TEST(WireProtocol, NetworkConfigurationRequestAndChange)
{
    // 0x39 0x30 is 12345 (0x3039) low byte first, and 12 is the 28 bytes of the message less this
    // 16-byte header.
    const auto header = bytes({0x91, 0x2E, 0, 0, 0x39, 0x30, 85, 0, 0, 0, 12, 0, 0, 0, 0, 0});

    EXPECT_EQ(MessageBuilding::buildNetworkConfigRequest(12345), expectedMessage(28, {{0, header}}));

    // 192.168.1.10 / 255.255.255.0 as numbers with the first octet most significant.
    EXPECT_EQ(MessageBuilding::buildNetworkConfigChange(12345, false, 0xC0A8010A, 0xFFFFFF00),
        expectedMessage(28,
            {{0, header}, {16, bytes({0x0A, 0x01, 0xA8, 0xC0})}, {20, bytes({0x00, 0xFF, 0xFF, 0xFF})},
                {24, bytes({0, 0, 0, 0})}}));

    // With DHCP on and both addresses 0, only the 1 at byte 24 tells this message from the plain
    // request.
    const auto dhcp = MessageBuilding::buildNetworkConfigChange(12345, true, 0, 0);
    EXPECT_EQ(dhcp, expectedMessage(28, {{0, header}, {24, bytes({1, 0, 0, 0})}}));
}

TEST(WireProtocol, StatusDatagramFieldsAtTheirOffsets)
{
    std::vector<std::byte> datagram(142);
    const auto put = [&](std::size_t offset, std::initializer_list<int> values) {
        for (int value : values) {
            datagram[offset++] = static_cast<std::byte>(value);
        }
    };
    put(0, {0x91, 0x2E});
    put(16, {0x39, 0x30, 0x01, 0x00}); // serial 0x13039
    put(22, {0x08, 0x04}); // model 1032
    put(24, {0x31, 0xC0, 0x01, 0xC0}); // status word 0xC001C031
    put(44, {0xD2, 0x04}); // firmware 1234
    put(52, {0xC0, 0xA8, 0x01, 0x0A}); // 192.168.1.10, first octet first
    put(56, {0xFF, 0xFF, 0xFF, 0x00}); // 255.255.255.0
    put(60, {0x01, 0x00, 0x00, 0x00}); // not available
    put(70, {0, 0, 0, 0, 0, 0, 0x44, 0x40}); // 40.0 degrees Celsius
    put(110, {0, 0, 0, 0, 0, 0, 0x2E, 0x40}); // 15.0 degrees Celsius
    put(134, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}); // 1.5 bar

    const auto message = Status::Message::fromDatagram(datagram.data(), datagram.size());
    EXPECT_TRUE(message.hasMagic());
    EXPECT_EQ(message.getSerialNumber(), 0x13039u);
    EXPECT_EQ(message.getModelNumber(), ModelNumber {1032});
    EXPECT_EQ(message.getStatusWord(), 0xC001C031u);
    EXPECT_EQ(message.getFirmwareVersion(), 1234);
    // The octets C0 A8 01 0A are read as a low-byte-first number, so the first octet ends up least
    // significant. buildNetworkConfigChange takes the opposite order, 0xC0A8010A for the same
    // address, so one value cannot be passed on as the other.
    EXPECT_EQ(message.getAddress(), 0x0A01A8C0u);
    EXPECT_EQ(message.getSubnetMask(), 0x00FFFFFFu);
    EXPECT_FALSE(message.isAvailable());
    EXPECT_EQ(message.getInternalTemperatureCelsius(), 40.0);
    EXPECT_EQ(message.getWaterTemperatureCelsius(), 15.0);
    EXPECT_EQ(message.getPressureBar(), 1.5);

    // Availability is inverted on the wire: the 1 put here earlier meant not available, 0 means
    // available.
    put(60, {0, 0, 0, 0});
    EXPECT_TRUE(Status::Message::fromDatagram(datagram.data(), datagram.size()).isAvailable());
    put(0, {0x2E, 0x91});
    EXPECT_FALSE(Status::Message::fromDatagram(datagram.data(), datagram.size()).hasMagic());
}

// Only a serial number and a subnet mask tell a sonar's status from other bytes behind the magic.
TEST(WireProtocol, StatusDatagramDescribesASonarOnlyWithASerialNumberAndAMask)
{
    const struct
    {
        const char* name;
        std::uint32_t serialNumber;
        std::initializer_list<int> mask; // first octet first, as on the wire
        // Number of bytes handed to fromDatagram. With 56 the datagram ends just before the mask,
        // which is then filled with zeros and fails like mask 0.0.0.0.
        std::size_t length;
        // True needs a serial number other than 0 and a mask that is one unbroken run of set bits
        // from the top of the first octet, /1 to /32.
        bool describesASonar;
    } cases[] = {
        {"a sonar's status", 12345, {255, 255, 255, 0}, 142, true},
        {"a /8 mask", 12345, {255, 0, 0, 0}, 142, true},
        {"a /32 mask", 12345, {255, 255, 255, 255}, 142, true},
        {"a /1 mask", 12345, {128, 0, 0, 0}, 142, true},
        {"the highest serial number", 0xFFFFFFFFu, {255, 255, 240, 0}, 142, true},
        {"serial number 0", 0, {255, 255, 255, 0}, 142, false},
        {"mask 0.0.0.0", 12345, {0, 0, 0, 0}, 142, false},
        {"a mask with a gap", 12345, {255, 0, 255, 0}, 142, false},
        {"a mask read last octet first", 12345, {0, 255, 255, 255}, 142, false},
        {"a mask with a stray bit", 12345, {255, 255, 255, 1}, 142, false},
        {"too short to hold the mask", 12345, {255, 255, 255, 0}, 56, false},
    };
    for (const auto& c : cases) {
        std::vector<std::byte> datagram(142);
        datagram[0] = std::byte {0x91};
        datagram[1] = std::byte {0x2E};
        for (int i = 0; i < 4; ++i) {
            // Writes the serial number low byte first; 12345 gives 39 30 00 00.
            datagram[16 + i] = static_cast<std::byte>(c.serialNumber >> (8 * i));
        }
        std::copy_n(bytes(c.mask).begin(), 4, datagram.begin() + 56);
        const auto message = Status::Message::fromDatagram(datagram.data(), c.length);
        EXPECT_EQ(message.describesASonar(), c.describesASonar) << c.name;
    }

    // Random bytes behind the magic, as anyone on the network may send them.
    std::uint32_t state = 2463534242u;
    int passed = 0;
    for (int datagram = 0; datagram < 10000; ++datagram) {
        Status::Message message;
        for (std::byte& byte : message.bytes) {
            // An xorshift generator: the fixed seed gives the same bytes on every run, and it must
            // not be 0, since a state of 0 would stay 0. The low 8 bits of each state become one
            // byte.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<std::byte>(state);
        }
        message.bytes[0] = std::byte {0x91};
        message.bytes[1] = std::byte {0x2E};
        passed += message.describesASonar() ? 1 : 0;
    }
    // Only 32 of the 2^32 possible masks are an unbroken run from the top, so 10000 random
    // datagrams would pass about 0.00007 times on average.
    EXPECT_EQ(passed, 0);
}

TEST(WireProtocol, ShortDatagramIsZeroFilledAndLongOneIsCut)
{
    std::vector<std::byte> datagram(200, std::byte {0xAB});
    datagram[0] = std::byte {0x91};
    datagram[1] = std::byte {0x2E};

    // Only 100 bytes are announced, so bytes 100 to 141 must be zero; the 0xAB that follows in the
    // source makes a read too far visible.
    const auto shortMessage = Status::Message::fromDatagram(datagram.data(), 100);
    EXPECT_TRUE(shortMessage.hasMagic());
    for (std::size_t i = 2; i < 142; ++i) {
        EXPECT_EQ(shortMessage.bytes[i], i < 100 ? std::byte {0xAB} : std::byte {0}) << "byte " << i;
    }
    const auto longMessage = Status::Message::fromDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(longMessage.bytes[141], std::byte {0xAB});
    const auto empty = Status::Message::fromDatagram(nullptr, 0);
    EXPECT_FALSE(empty.hasMagic());

    Status::Message copy = longMessage;
    copy.bytes[5] = std::byte {0};
    EXPECT_EQ(longMessage.bytes[5], std::byte {0xAB}) << "a status message copies whole";
}

TEST(WireProtocol, StatusWordBitFieldsDecodeIndependently)
{
    struct Case
    {
        std::uint32_t word;
        int masterStatus;
        std::uint32_t pauseReason;
        std::uint32_t temperatureStatus;
        bool transmitFailed, pressureSensor, ahrs;
    };
    // Bits 0 to 2 hold the master status and bits 3 to 5 the pause reason: 0x31 is 110 001 in
    // binary, giving reason 6 and status 1. Bits 14 and 15 hold the temperature status, bit 16 the
    // failed transmit circuit, bit 30 the pressure sensor and bit 31 the AHRS.
    const Case cases[] = {
        {0x00000001, 1, 0, 0, false, false, false},
        {0x00000031, 1, 6, 0, false, false, false},
        {0x0000003F, 7, 7, 0, false, false, false},
        {0x0000C000, 0, 0, 3, false, false, false},
        {0x00004000, 0, 0, 1, false, false, false},
        {0x00008000, 0, 0, 2, false, false, false},
        {0x00010000, 0, 0, 0, true, false, false},
        {0x40000000, 0, 0, 0, false, true, false},
        {0x80000000, 0, 0, 0, false, false, true},
        {0xC0000000, 0, 0, 0, false, true, true},
        // Every bit that belongs to no field set: each getter still reads only its own bits.
        {0x3FFE3FC0, 0, 0, 0, false, false, false},
        {0xFFFFFFFF, 7, 7, 3, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const TalvexStatusField field(c.word);
        EXPECT_EQ(field.getMasterStatus(), c.masterStatus);
        EXPECT_EQ(static_cast<std::uint32_t>(field.getPauseReason()), c.pauseReason);
        EXPECT_EQ(static_cast<std::uint32_t>(field.getTemperatureStatus()), c.temperatureStatus);
        EXPECT_EQ(field.transmitCircuitHasFailed(), c.transmitFailed);
        EXPECT_EQ(field.isPressureSensorEquipped(), c.pressureSensor);
        EXPECT_EQ(field.isAhrsEquipped(), c.ahrs);
    }
    // The table above compares bare numbers; these two tie a name to its value, 6 to Brownout and
    // 3 to Overheated.
    EXPECT_EQ(TalvexStatusField(0x31).getPauseReason(), SsblPauseReason::Brownout);
    EXPECT_EQ(TalvexStatusField(0xC000).getTemperatureStatus(), TemperatureStatus::Overheated);
}

} // namespace
