#pragma once

#include "app/testing/SonarLogFiles.h"
#include "talvex/testing/PingResultWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Files of the older log format for tests, written straight from the format's description (48-byte file header with
// the magic 0x11223344, 40-byte item headers with the magic 0xAABBCCDD, little-endian) without any of the program's
// own code, so that a mistake in the program's reader or writer cannot agree with itself.
namespace CorvaneNerith::TalvexLumora::Testing {

using Talvex::Testing::getBytes;
using Talvex::Testing::getF64;
using Talvex::Testing::putF64;
using Talvex::Testing::putU16;
using Talvex::Testing::putU32;

struct LegacyItem
{
    std::uint16_t type = 10;
    double time = 0.0;
    std::vector<std::byte> payload;
    std::uint16_t version = 0;
    // The size at offset 32, when it is to differ from the payload's.
    std::optional<std::uint32_t> declaredSize;
    std::uint32_t magic = 0xAABBCCDD;
};

inline LegacyItem legacyItem(std::uint16_t type, double time, std::vector<std::byte> payload, std::uint16_t version = 0)
{
    LegacyItem item;
    item.type = type;
    item.time = time;
    item.payload = std::move(payload);
    item.version = version;
    return item;
}

inline std::vector<std::byte> legacyFileHeader(double creationTime = 1.7e9, std::uint32_t magic = 0x11223344)
{
    std::vector<std::byte> bytes(48);
    putU32(bytes, 0, magic);
    putU32(bytes, 4, 48);
    std::memcpy(bytes.data() + 8, "Talvex", 6);
    putU16(bytes, 24, 1);
    putF64(bytes, 40, creationTime);
    return bytes;
}

inline std::vector<std::byte> legacyItemBytes(const LegacyItem& item)
{
    std::vector<std::byte> bytes(40);
    const auto size = static_cast<std::uint32_t>(item.payload.size());
    putU32(bytes, 0, item.magic);
    putU32(bytes, 4, 40);
    putU16(bytes, 8, item.type);
    putU16(bytes, 10, item.version);
    putF64(bytes, 16, item.time);
    putU32(bytes, 28, size);
    putU32(bytes, 32, item.declaredSize.value_or(size));
    bytes.insert(bytes.end(), item.payload.begin(), item.payload.end());
    return bytes;
}

inline std::vector<std::byte> legacyFile(const std::vector<LegacyItem>& items)
{
    std::vector<std::byte> bytes = legacyFileHeader();
    for (const LegacyItem& item : items) {
        const std::vector<std::byte> itemBytes = legacyItemBytes(item);
        bytes.insert(bytes.end(), itemBytes.begin(), itemBytes.end());
    }
    return bytes;
}

// The payload of a type-20 item: range, gain and the frequency number as floats, range lines, beam count, bearings.
inline std::vector<std::byte> geometryPayload(float range, float gain, float frequency, std::uint16_t rangeLines,
    std::uint16_t beams, const std::vector<std::int16_t>& bearings)
{
    std::vector<std::byte> bytes(16 + 2 * bearings.size());
    std::uint32_t bits;
    std::memcpy(&bits, &range, 4);
    putU32(bytes, 0, bits);
    std::memcpy(&bits, &gain, 4);
    putU32(bytes, 4, bits);
    std::memcpy(&bits, &frequency, 4);
    putU32(bytes, 8, bits);
    putU16(bytes, 12, rangeLines);
    putU16(bytes, 14, beams);
    for (std::size_t i = 0; i < bearings.size(); ++i) {
        putU16(bytes, 16 + 2 * i, static_cast<std::uint16_t>(bearings[i]));
    }
    return bytes;
}

// The joined message the format describes for a type-20 geometry of these values and a block of samples: 122 + 2N
// + S bytes, zero but for the magic, type 21, the frequency byte, range, gain, counts, offsets, bearings, samples.
inline std::vector<std::byte> expectedJoinedMessage(float range, float gain, std::uint8_t frequencyByte,
    std::uint16_t rangeLines, const std::vector<std::int16_t>& bearings, const std::vector<std::byte>& samples)
{
    const std::size_t imageOffset = 122 + 2 * bearings.size();
    std::vector<std::byte> message(imageOffset + samples.size());
    putU16(message, 0, 0x2E91);
    putU16(message, 6, 21);
    message[16] = static_cast<std::byte>(frequencyByte);
    putF64(message, 21, range);
    putF64(message, 29, gain);
    putU16(message, 106, rangeLines);
    putU16(message, 108, static_cast<std::uint16_t>(bearings.size()));
    putU32(message, 110, static_cast<std::uint32_t>(imageOffset));
    putU32(message, 114, static_cast<std::uint32_t>(samples.size()));
    putU32(message, 118, static_cast<std::uint32_t>(message.size()));
    for (std::size_t i = 0; i < bearings.size(); ++i) {
        putU16(message, 122 + 2 * i, static_cast<std::uint16_t>(bearings[i]));
    }
    std::memcpy(message.data() + imageOffset, samples.data(), samples.size());
    return message;
}

// A small sonar message of each kind, with a serial and model number of its own.
inline std::vector<std::byte> sonarMessage(
    Talvex::Testing::PingLayout layout, std::uint16_t serialNumber = 0x3039, std::uint16_t modelNumber = 1032)
{
    Talvex::Testing::PingResultContent content = Talvex::Testing::makePingContent(layout, 4, 3);
    content.sourceId = serialNumber;
    content.modelNumber = modelNumber;
    return Talvex::Testing::writePingResult(layout, content);
}

// A ping-result message with its header's version field set.
inline std::vector<std::byte> pingResultOfVersion(std::uint16_t version)
{
    std::vector<std::byte> message = sonarMessage(Talvex::Testing::PingLayout::Version1);
    putU16(message, 8, version);
    return message;
}

} // namespace CorvaneNerith::TalvexLumora::Testing
