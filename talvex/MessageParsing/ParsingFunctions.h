#pragma once

#include "talvex/MessageParsing/BadlyFormedMessageError.h"
#include "talvex/MessageParsing/MessageHeader.h"
#include "talvex/MessageParsing/NetworkConfiguration.h"
#include "talvex/MessageParsing/PingResult.h"
#include "talvex/TalvexExport.h"
#include "talvex/TalvexTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Readers of main-channel messages, live or stored. Each takes the bytes of exactly one message, header first, keeps
// no state and may run on any thread. Every read is bounds-checked: bytes too short for what they claim throw
// BadlyFormedMessageError, and no allocation exceeds what the bytes hold (a 4-bit image doubles).
namespace CorvaneNerith::Talvex::MessageParsing {

// Header fields. These throw when the bytes are shorter than the header or do not start with the magic 0x2E91.
CN_TALVEX_EXPORT MessageHeader readMessageHeader(const std::vector<std::byte>& message);
CN_TALVEX_EXPORT MessageType getMessageType(const std::vector<std::byte>& message);
CN_TALVEX_EXPORT std::uint16_t getMessageVersion(const std::vector<std::byte>& message);
// The header's source id, which a stored ping result carries as the sonar's serial number.
CN_TALVEX_EXPORT std::uint16_t getSerialNumber(const std::vector<std::byte>& message);
CN_TALVEX_EXPORT ModelNumber getModelNumber(const std::vector<std::byte>& message);

// Which ping-result layout a header version selects: 2 for version 2, 1 for every other version.
constexpr int getPingResultLayoutVersion(std::uint16_t messageVersion)
{
    return messageVersion == 2 ? 2 : 1;
}

// Ping-result parsers. The caller picks the parser from the header; the parsers themselves look at neither the
// magic, the type nor the version. They throw when the bytes are shorter than the fixed part or the bearings, when
// the image bytes end beyond the message, when the image has no beams or no range lines, or when it holds fewer than
// beams x range lines samples; and when the ping cannot be drawn: its first and last bearings are the same (a fan of
// no width, as every image of one beam is), or its range is not a finite number in single precision (NaN, an
// infinity, or beyond the float range). Extra samples are kept; gain and frequency pass as reported. Pressure and temperature arrive in pascal and kelvin; the
// salinity and the attitude pass through as reported.
CN_TALVEX_EXPORT PingResult parseSimplePingResult(const std::vector<std::byte>& message);
CN_TALVEX_EXPORT PingResultV2 parseSimplePingResultV2(const std::vector<std::byte>& message);
CN_TALVEX_EXPORT PingResult parseFullFireResult(const std::vector<std::byte>& message);

// The readings of a ping result (type 35) without its image, for a reader that has the image already: the layout
// follows the header's version as for the live parsers (2 the version-2 layout with its attitude, any other the
// version-1 layout). Throws when the bytes do not start with a header or are shorter than the layout's fixed part.
CN_TALVEX_EXPORT PingReadings readPingReadings(const std::vector<std::byte>& message);

// A network-configuration message (request, change or reply); throws when it is shorter than 28 bytes. Any non-zero
// address mode means DHCP. The magic is not tested.
CN_TALVEX_EXPORT NetworkConfiguration parseNetworkConfiguration(const std::vector<std::byte>& message);

// Unpacks `count` bytes of 4-bit samples into 2 x `count` 8-bit samples: each byte yields its low nibble first, and
// every sample lands in the high half of its byte (0x21 becomes 0x10, 0x20).
CN_TALVEX_EXPORT void widenFourBitSamples(const std::byte* packed, std::size_t count, std::uint8_t* widened);

} // namespace CorvaneNerith::Talvex::MessageParsing
