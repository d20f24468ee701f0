/*
 * Encodes and decodes the older format's headers field by field at fixed offsets, and turns item
 * payloads into what a log entry needs. Reading follows the file's order: the file header once,
 * then for each item its header and the payload size that header announced. Each read leaves the
 * stream just after the bytes it took, and that position is the only state shared between calls. A
 * short read or a wrong magic ends in ConversionError. With the payload in memory,
 * getPayloadDataType picks its entry type, or buildPayloadFromPelloriTalvexData joins two payloads
 * into one message.
 */
#include "app/LegacyLog/LegacyLogFormat.h"

#include "talvex/LittleEndian.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/WireLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

namespace {

using namespace Talvex::LittleEndian;
namespace WireLayout = Talvex::WireLayout;

// A type-20 payload counts up to here: range, gain, frequency code, range lines, beam count and 1025 bearings.
constexpr std::size_t geometryWindow = 16 + 2 * 1025;

// The joined message: the version-1 ping-result fields it fills.
namespace Joined {
// Byte offsets from the start of the message, packed without alignment: the eight-byte range at 21
// ends where the gain begins at 29. From 106 on the fields adjoin, and the message size at 118
// ends at 122, where the bearings start.
constexpr std::size_t Frequency = 16;
constexpr std::size_t Range = 21;
constexpr std::size_t Gain = 29;
constexpr std::size_t RangeLines = 106;
constexpr std::size_t Beams = 108;
constexpr std::size_t ImageOffset = 110;
constexpr std::size_t ImageSize = 114;
constexpr std::size_t MessageSize = 118;
constexpr std::size_t Bearings = 122;
// The type it has always carried: the fire message's, which no parser looks at.
constexpr std::uint16_t MessageType = 21;
} // namespace Joined

// Reads exactly size bytes into target; false when the input ends first.
bool readExactly(std::istream& input, std::byte* target, std::size_t size)
{
    std::size_t done = 0;
    constexpr auto largestRead = static_cast<std::size_t>(std::numeric_limits<std::streamsize>::max());
    // A size of 0 skips the loop and succeeds without touching the stream or target, so an empty
    // payload at the very end of the file is accepted.
    while (done < size) {
        const std::size_t step = std::min(size - done, largestRead);
        input.read(reinterpret_cast<char*>(target + done), static_cast<std::streamsize>(step));
        const auto got = static_cast<std::size_t>(input.gcount());
        done += got;
        if (got != step) {
            return false;
        }
    }
    return true;
}

// The bytes from the read position to the end, when the stream can tell; the position is kept.
std::optional<std::uint64_t> bytesLeftIn(std::istream& input)
{
    const std::istream::pos_type here = input.tellg();
    if (here == std::istream::pos_type(-1)) {
        return std::nullopt;
    }
    input.seekg(0, std::ios::end);
    const std::istream::pos_type end = input.tellg();
    // A failed seek leaves the stream in a failed state, in which seekg would not go back to the
    // old position, so the state is cleared first.
    input.clear();
    input.seekg(here);
    if (end == std::istream::pos_type(-1) || end < here || !input) {
        // Cleared again so that the caller can still read the payload in steps.
        input.clear();
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(end - here);
}

// The float's integer part (toward zero), its low 8 bits; 0 for what has no integer part.
std::uint8_t lowByteOfIntegerPart(float value)
{
    const double whole = std::trunc(static_cast<double>(value));
    if (!std::isfinite(whole)) {
        return 0;
    }
    // Converting a double outside 0 to 255 straight to a byte would be undefined, so it is reduced
    // first: 300.7 gives 300, then 44; -1.5 gives -1, then 255.
    double low = std::fmod(whole, 256.0);
    if (low < 0) {
        low += 256.0;
    }
    return static_cast<std::uint8_t>(low);
}

float readF32(const std::byte* at)
{
    const std::uint32_t bits = readU32(at);
    float value;
    // Copying the bits avoids the alignment and aliasing trouble of reading a float through a cast
    // pointer.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

LegacyFileHeaderBytes encodeFileHeader(double creationTimeSeconds)
{
    // Starting from zeros fills the reserved fields and the two bytes after the six letters of the
    // name.
    LegacyFileHeaderBytes bytes {};
    writeU32(bytes.data(), legacyFileMagic);
    writeU32(bytes.data() + 4, legacyFileHeaderSize);
    std::memcpy(bytes.data() + 8, "Talvex", 6);
    writeU16(bytes.data() + 24, 1);
    writeF64(bytes.data() + 40, creationTimeSeconds);
    return bytes;
}

void readFileHeader(std::istream& input)
{
    LegacyFileHeaderBytes bytes;
    // The magic is tested only after a full read, because the array is not initialised.
    if (!readExactly(input, bytes.data(), bytes.size()) || readU32(bytes.data()) != legacyFileMagic) {
        throw ConversionError(ConversionError::notWellFormed);
    }
}

LegacyItemHeaderBytes encodeItemHeader(const LegacyLogItemHeader& header)
{
    LegacyItemHeaderBytes bytes {};
    writeU32(bytes.data(), header.magic);
    writeU32(bytes.data() + 4, header.headerSize);
    writeU16(bytes.data() + 8, header.itemType);
    writeU16(bytes.data() + 10, header.itemVersion);
    writeF64(bytes.data() + 16, header.time);
    writeU32(bytes.data() + 28, header.payloadSizeCopy);
    writeU32(bytes.data() + 32, header.payloadSize);
    return bytes;
}

LegacyLogItemHeader readItemHeader(std::istream& input)
{
    LegacyItemHeaderBytes bytes;
    if (!readExactly(input, bytes.data(), bytes.size()) || readU32(bytes.data()) != legacyItemMagic) {
        throw ConversionError(ConversionError::notWellFormed);
    }
    // The header size is recorded but moves nothing: the payload is taken to begin right after
    // these 40 bytes, whatever that field says.
    LegacyLogItemHeader header;
    header.magic = readU32(bytes.data());
    header.headerSize = readU32(bytes.data() + 4);
    header.itemType = readU16(bytes.data() + 8);
    header.itemVersion = readU16(bytes.data() + 10);
    header.time = readF64(bytes.data() + 16);
    header.payloadSizeCopy = readU32(bytes.data() + 28);
    header.payloadSize = readU32(bytes.data() + 32);
    return header;
}

std::vector<std::byte> readPayload(std::istream& input, const LegacyLogItemHeader& header)
{
    // Finding the length costs seeks to the end and back for each call; a caller that tracks its
    // position can pass the bytes left instead.
    if (const std::optional<std::uint64_t> left = bytesLeftIn(input)) {
        return readPayload(input, header, *left);
    }
    // Without a length to compare with, the payload grows only as its bytes arrive.
    constexpr std::size_t step = std::size_t {1} << 20;
    std::vector<std::byte> payload;
    while (payload.size() < header.payloadSize) {
        const std::size_t start = payload.size();
        // A payload of 2.5 MiB arrives as 1, 1 and 0.5 MiB. A header that announces far more than
        // the stream holds fails at the first short step, before the vector is resized to the
        // announced size.
        payload.resize(start + std::min<std::size_t>(step, header.payloadSize - start));
        if (!readExactly(input, payload.data() + start, payload.size() - start)) {
            throw ConversionError(ConversionError::notWellFormed);
        }
    }
    return payload;
}

std::vector<std::byte> readPayload(std::istream& input, const LegacyLogItemHeader& header, std::uint64_t bytesLeft)
{
    if (header.payloadSize > bytesLeft) {
        throw ConversionError(ConversionError::notWellFormed);
    }
    std::vector<std::byte> payload(header.payloadSize);
    // Can still fail after the check above, when the stream yields fewer bytes than bytesLeft
    // promised.
    if (!readExactly(input, payload.data(), payload.size())) {
        throw ConversionError(ConversionError::notWellFormed);
    }
    return payload;
}

std::int32_t getPayloadDataType(const std::vector<std::byte>& payload, const LegacyLogItemHeader& header)
{
    if (header.itemType != LegacySonarMessage) {
        return header.itemType;
    }
    // The size test must come first: the magic and the message type are read from these header
    // bytes.
    if (payload.size() < WireLayout::Header::Size || readU16(payload.data()) != WireLayout::Magic) {
        throw ConversionError(ConversionError::notWellFormed);
    }
    switch (Talvex::MessageParsing::getMessageType(payload)) {
    case Talvex::MessageType::FullFireResult:
        return FullFireResultEntry;
    case Talvex::MessageType::PingResult:
        return Talvex::MessageParsing::getMessageVersion(payload) == 2 ? PingResultV2Entry : PingResultV1Entry;
    default:
        throw ConversionError(ConversionError::unsupportedDataType);
    }
}

std::vector<std::byte> buildPayloadFromPelloriTalvexData(
    const std::vector<std::byte>& first, const std::vector<std::byte>& second)
{
    // All fields are read from this zero-filled copy, so none of the fixed offsets below needs a
    // check against the length of the first payload.
    std::array<std::byte, geometryWindow> geometry {};
    std::copy_n(first.begin(), std::min(first.size(), geometry.size()), geometry.begin());

    const std::uint16_t beams = readU16(geometry.data() + 14);
    const std::size_t bearingBytes = 2 * std::size_t {beams};
    // With 256 beams and 1000 sample bytes, the image starts at 122 + 512 = 634 and the message
    // has 1634 bytes.
    const std::size_t imageOffset = Joined::Bearings + bearingBytes;
    const std::size_t size = imageOffset + second.size();

    // Zero-filled, so header and ping fields not written below read as 0.
    std::vector<std::byte> message(size);
    std::byte* out = message.data();
    writeU16(out + WireLayout::Header::MagicOffset, WireLayout::Magic);
    writeU16(out + WireLayout::Header::MessageType, Joined::MessageType);
    writeU8(out + Joined::Frequency, lowByteOfIntegerPart(readF32(geometry.data() + 8)));
    writeF64(out + Joined::Range, static_cast<double>(readF32(geometry.data())));
    writeF64(out + Joined::Gain, static_cast<double>(readF32(geometry.data() + 4)));
    writeU16(out + Joined::RangeLines, readU16(geometry.data() + 12));
    writeU16(out + Joined::Beams, beams);
    // A sample block of 4 GiB or more cannot be described by these fields; they keep their low 32 bits.
    writeU32(out + Joined::ImageOffset, static_cast<std::uint32_t>(imageOffset));
    writeU32(out + Joined::ImageSize, static_cast<std::uint32_t>(second.size()));
    writeU32(out + Joined::MessageSize, static_cast<std::uint32_t>(size));
    // Space is reserved for all beams, but the window holds at most 2050 bearing bytes: 2000 beams
    // reserve 4000 bytes, of which the last 1950 stay zero.
    const std::size_t bearingsInWindow = std::min(bearingBytes, geometry.size() - 16);
    std::copy_n(geometry.begin() + 16, bearingsInWindow, out + Joined::Bearings);
    std::copy(second.begin(), second.end(), out + imageOffset);
    return message;
}

} // namespace CorvaneNerith::TalvexLumora
