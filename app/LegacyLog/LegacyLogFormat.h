#pragma once

#include "app/LegacyLog/ConversionError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

// The older, flat log format (version 1), which the program converts into log files and writes when it exports.
//
// Everything is little-endian and packed. A file is a 48-byte file header followed by items up to the end of the
// file; an item is a 40-byte item header and the payload it announces:
//
//   file header  0 u32 magic 0x11223344 · 4 u32 header size 48 · 8 "Talvex\0\0" · 16 u64 0 · 24 u16 version 1 ·
//                26 14 zero bytes · 40 f64 creation time in seconds since the Unix epoch
//   item header  0 u32 magic 0xAABBCCDD · 4 u32 header size 40 · 8 u16 item type · 10 u16 item version · 12 u32 0 ·
//                16 f64 time in seconds since the Unix epoch · 24 u32 0 · 28 u32 payload size (a copy, never read) ·
//                32 u32 payload size · 36 u32 0
//
// Readers look only at the two magics, the item type, the time and the payload size at offset 32. Item type 10
// carries one whole sonar message; a type-20 item (image geometry) and the type-21 item after it (image samples)
// together make one ping result; any other type is opaque bytes.
//
// Free functions without state; every read is checked against what the file holds, so a damaged or foreign file is
// refused with "The file is not a well formed log file." and never makes the reader allocate more than the file's
// size.
namespace CorvaneNerith::TalvexLumora {

constexpr std::uint32_t legacyFileMagic = 0x11223344;
constexpr std::uint32_t legacyItemMagic = 0xAABBCCDD;
constexpr std::size_t legacyFileHeaderSize = 48;
constexpr std::size_t legacyItemHeaderSize = 40;

// The item types the program gives a meaning to.
enum LegacyItemType : std::uint16_t
{
    LegacySonarMessage = 10,
    LegacyImageGeometry = 20,
    LegacyImageSamples = 21,
};

// The log entry types a converted item becomes (the sonar's entry types; other item types keep their number).
enum LegacyEntryType : std::int32_t
{
    PingResultV1Entry = 0,
    PingResultV2Entry = 1,
    FullFireResultEntry = 2,
};

struct LegacyLogItemHeader
{
    std::uint32_t magic = legacyItemMagic;
    std::uint32_t headerSize = legacyItemHeaderSize;
    std::uint16_t itemType = 0;
    std::uint16_t itemVersion = 0;
    double time = 0.0;
    // The copy at offset 28; written, never read.
    std::uint32_t payloadSizeCopy = 0;
    // The size at offset 32, the one readers use.
    std::uint32_t payloadSize = 0;
};

using LegacyFileHeaderBytes = std::array<std::byte, legacyFileHeaderSize>;
using LegacyItemHeaderBytes = std::array<std::byte, legacyItemHeaderSize>;

// The file header as written: version 1, the given creation time in seconds.
LegacyFileHeaderBytes encodeFileHeader(double creationTimeSeconds);
// Reads the 48-byte file header and checks its magic; ConversionError "The file is not a well formed log file." when
// the input ends first or the magic is wrong. The other fields are not looked at.
void readFileHeader(std::istream& input);

LegacyItemHeaderBytes encodeItemHeader(const LegacyLogItemHeader& header);
// Reads 40 bytes; ConversionError "The file is not a well formed log file." when the input ends during the read or
// the magic is wrong.
LegacyLogItemHeader readItemHeader(std::istream& input);

// Reads exactly the header's payload size. ConversionError "The file is not a well formed log file." when fewer bytes
// are left, which is found out before anything is allocated: from bytesLeft, or in the first form from the stream's
// own length (a stream that cannot tell its length is read in bounded steps instead).
std::vector<std::byte> readPayload(std::istream& input, const LegacyLogItemHeader& header);
std::vector<std::byte> readPayload(std::istream& input, const LegacyLogItemHeader& header, std::uint64_t bytesLeft);

// The log entry type of an item: the item type itself, except for type 10, whose message decides: a full-fire result
// gives 2, a ping result 1 for message version 2 and 0 for any other version. ConversionError "The file contains an
// unsupported data type." for another message type, "The file is not a well formed log file." for a type-10 payload
// that is not a sonar message at all (shorter than its 16-byte header, or without the wire magic).
std::int32_t getPayloadDataType(const std::vector<std::byte>& payload, const LegacyLogItemHeader& header);

// Joins the payload of a type-20 item (range, gain, frequency code, range lines, beam count N and N bearings) and of
// the type-21 item after it (the samples, S bytes) into one version-1 ping result of 122 + 2N + S bytes that the
// ping-result parser reads. Only the first 2066 bytes of the first payload count, and whatever lies beyond its end
// reads as zero: a short or empty geometry gives zeros, and bearings that a large beam count asks for beyond what
// the payload holds are zero. Never throws for any bytes.
std::vector<std::byte> buildPayloadFromPelloriTalvexData(
    const std::vector<std::byte>& first, const std::vector<std::byte>& second);

} // namespace CorvaneNerith::TalvexLumora
