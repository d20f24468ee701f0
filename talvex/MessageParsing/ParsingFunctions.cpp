/*
 * Decodes whole messages from a sonar into header values, images, readings and network settings,
 * throwing BadlyFormedMessageError when a check fails. The header readers test size and magic
 * first. The three image parsers share one routine and differ in the layout they pass to it. They
 * and the network parser check lengths but not magic, type or version, so the caller picks the
 * parser from the header beforehand. Bearings and samples are copied out of the message.
 */
#include "talvex/MessageParsing/ParsingFunctions.h"

#include "core/Units/Bar.h"
#include "core/Units/Celsius.h"
#include "talvex/LittleEndian.h"
#include "talvex/MessageParsing/PingResultExtent.h"
#include "talvex/WireLayout.h"

#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CorvaneNerith::Talvex::MessageParsing {

namespace {

using namespace LittleEndian;

// The size test runs first, so the magic is not read past the end of a short vector. The returned
// pointer leads into the message and lasts only as long as its storage. The announced payload size
// is not compared with the real one.
const std::byte* checkedHeader(const std::vector<std::byte>& message)
{
    if (message.size() < WireLayout::Header::Size
        || readU16(message.data() + WireLayout::Header::MagicOffset) != WireLayout::Magic) {
        throw BadlyFormedMessageError();
    }
    return message.data();
}

// From a fixed part that the caller has checked is there.
EnvironmentalConditions readConditions(const std::byte* bytes, const PingLayout& layout)
{
    // Built on the first call and shared by later ones. Pressure and temperature are converted to
    // SI units, while salinity is passed on as received.
    static const DataProcessing::Units::Pressure::Bar bar;
    static const DataProcessing::Units::Temperature::Celsius celsius;
    EnvironmentalConditions conditions;
    conditions.pressure = bar.toSI(readF64(bytes + layout.pressure));
    conditions.temperature = celsius.toSI(readF64(bytes + layout.temperature));
    conditions.salinity = readF64(bytes + layout.salinity);
    return conditions;
}

// From a version-2 fixed part that the caller has checked is there.
DataProcessing::Orientation::Attitude readAttitude(const std::byte* bytes)
{
    DataProcessing::Orientation::Attitude attitude;
    attitude.pitch = static_cast<float>(readF64(bytes + WireLayout::PingResultV2::Pitch));
    attitude.roll = static_cast<float>(readF64(bytes + WireLayout::PingResultV2::Roll));
    return attitude;
}

// The order of the checks matters: the fixed part must be there before the extent is read from it,
// the bearings before they are loaded, and the image before it is copied.
PingResult parsePingResult(const std::vector<std::byte>& message, const PingLayout& layout)
{
    const std::size_t size = message.size();
    if (size < layout.fixedSize) {
        throw BadlyFormedMessageError();
    }
    const std::byte* bytes = message.data();

    const PingResultExtent extent = readPingResultExtent(bytes, layout);
    const std::uint16_t beams = extent.beams;
    const std::uint16_t rangeLines = extent.rangeLines;
    // Consumers draw beams x range lines samples and divide by the beam span: an image without either is unusable.
    if (beams == 0 || rangeLines == 0) {
        throw BadlyFormedMessageError();
    }
    if (extent.getBearingsEnd() > size) {
        throw BadlyFormedMessageError();
    }

    // Both numbers come from the device: compare by subtraction so that no sum can wrap.
    const std::size_t imageOffset = extent.imageOffset;
    const std::size_t imageSize = extent.imageSize;
    // The left test keeps size - imageOffset from wrapping below zero. With 1000 bytes and an
    // offset of 900, an image of up to 100 bytes passes.
    if (imageOffset > size || imageSize > size - imageOffset) {
        throw BadlyFormedMessageError();
    }
    const bool fourBit = extent.fourBitSamples;
    const std::uint64_t sampleCount = fourBit ? 2 * std::uint64_t {imageSize} : std::uint64_t {imageSize};
    // The 64-bit operand matters: two 16-bit counts would multiply as int, which 65535 x 65535
    // overflows. Surplus samples are accepted, as packing needs: 3 beams x 3 range lines take 5
    // bytes, which hold 10 samples.
    if (sampleCount < std::uint64_t {beams} * rangeLines) {
        throw BadlyFormedMessageError();
    }

    std::vector<std::int16_t> bearings(beams);
    for (std::size_t beam = 0; beam < beams; ++beam) {
        // Bearings are signed 16-bit values right behind the fixed part, so 256 beams take 512
        // bytes.
        bearings[beam] = readI16(bytes + layout.fixedSize + 2 * beam);
    }
    // The fan spans the first to the last bearing: where they meet (one beam, or a spoilt list) it has no width and
    // nothing can be drawn.
    if (bearings.front() == bearings.back()) {
        throw BadlyFormedMessageError();
    }
    // The display works in single precision: a range that is no number there draws "nanm" labels and no fan.
    const double range = readF64(bytes + layout.range);
    // The cast is the point of the test: 1e39 is finite as a double but not as a float. The image
    // still receives the double.
    if (!std::isfinite(static_cast<float>(range))) {
        throw BadlyFormedMessageError();
    }

    const std::byte* image = bytes + imageOffset;
    std::vector<std::uint8_t> samples;
    if (fourBit) {
        // The vector must have its full size first, because the widening writes two bytes per
        // packed byte without a bounds check.
        samples.resize(static_cast<std::size_t>(sampleCount));
        widenFourBitSamples(image, imageSize, samples.data());
    } else {
        const auto* first = reinterpret_cast<const std::uint8_t*>(image);
        samples.assign(first, first + imageSize);
    }

    return PingResult {TalvexImage(beams, rangeLines, range, readF64(bytes + layout.gain),
                           readF64(bytes + layout.frequency), std::move(bearings), std::move(samples)),
        readConditions(bytes, layout)};
}

} // namespace

MessageHeader readMessageHeader(const std::vector<std::byte>& message)
{
    const std::byte* bytes = checkedHeader(message);
    MessageHeader header;
    header.magic = readU16(bytes + WireLayout::Header::MagicOffset);
    header.sourceId = readU16(bytes + WireLayout::Header::SourceId);
    header.destinationId = readU16(bytes + WireLayout::Header::DestinationId);
    // A number without a named enumerator is kept as it is, not refused.
    header.messageType = MessageType {readU16(bytes + WireLayout::Header::MessageType)};
    header.messageVersion = readU16(bytes + WireLayout::Header::MessageVersion);
    header.payloadSize = readU32(bytes + WireLayout::Header::PayloadSize);
    header.modelNumber = ModelNumber {readU16(bytes + WireLayout::Header::ModelNumber)};
    return header;
}

MessageType getMessageType(const std::vector<std::byte>& message)
{
    return MessageType {readU16(checkedHeader(message) + WireLayout::Header::MessageType)};
}

std::uint16_t getMessageVersion(const std::vector<std::byte>& message)
{
    return readU16(checkedHeader(message) + WireLayout::Header::MessageVersion);
}

std::uint16_t getSerialNumber(const std::vector<std::byte>& message)
{
    // This holds 16 bits only, so compare it with the low half of a full serial number.
    return readU16(checkedHeader(message) + WireLayout::Header::SourceId);
}

ModelNumber getModelNumber(const std::vector<std::byte>& message)
{
    return ModelNumber {readU16(checkedHeader(message) + WireLayout::Header::ModelNumber)};
}

PingResult parseSimplePingResult(const std::vector<std::byte>& message)
{
    return parsePingResult(message, VersionOneLayout);
}

PingResultV2 parseSimplePingResultV2(const std::vector<std::byte>& message)
{
    // This call must come first: it checks that the fixed part is there, and readAttitude relies
    // on that.
    PingResult result = parsePingResult(message, VersionTwoLayout);
    return PingResultV2 {std::move(result.image), result.conditions, readAttitude(message.data())};
}

PingResult parseFullFireResult(const std::vector<std::byte>& message)
{
    return parsePingResult(message, FullFireLayout);
}

// Needs only the header and the fixed part, so it can succeed on a message whose bearings or image
// the full parsers refuse.
PingReadings readPingReadings(const std::vector<std::byte>& message)
{
    const std::uint16_t version = readU16(checkedHeader(message) + WireLayout::Header::MessageVersion);
    const PingLayout& layout = pingLayoutForVersion(version);
    if (message.size() < layout.fixedSize) {
        throw BadlyFormedMessageError();
    }
    PingReadings readings;
    readings.conditions = readConditions(message.data(), layout);
    // Compares addresses, not contents, so pingLayoutForVersion has to return a reference to
    // VersionTwoLayout itself. For other layouts the attitude keeps its initial value.
    if (&layout == &VersionTwoLayout) {
        readings.attitude = readAttitude(message.data());
    }
    return readings;
}

NetworkConfiguration parseNetworkConfiguration(const std::vector<std::byte>& message)
{
    if (message.size() < WireLayout::NetworkConfig::Size) {
        throw BadlyFormedMessageError();
    }
    const std::byte* bytes = message.data();
    NetworkConfiguration configuration;
    configuration.address = readU32(bytes + WireLayout::NetworkConfig::Address);
    configuration.mask = readU32(bytes + WireLayout::NetworkConfig::Mask);
    // Any non-zero mode counts as DHCP, though buildNetworkConfigChange sends 1.
    configuration.dhcp = readU32(bytes + WireLayout::NetworkConfig::AddressMode) != 0;
    return configuration;
}

// Each packed byte becomes two samples with the nibble in the upper four bits: 0xA3 gives 0x30,
// then 0xA0. The output needs room for 2 * count bytes and must not overlap the input, which would
// be overwritten before it is read.
void widenFourBitSamples(const std::byte* packed, std::size_t count, std::uint8_t* widened)
{
    const auto* in = reinterpret_cast<const std::uint8_t*>(packed);
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen packed bytes at a time: the low nibbles shifted up and the high nibbles masked, then interleaved so
    // that each byte's low-nibble sample comes first.
    const __m128i highNibbles = _mm_set1_epi8(static_cast<char>(0xF0));
    // Runs on full blocks only: a count of 35 takes two passes here and leaves 3 bytes to the loop
    // below.
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The shift works on 16-bit lanes, so bits of the lower byte spill into the upper one and
        // the mask must clear them: bytes A3 B7 form 0xB7A3, shift to 0x7A30 and mask to 0x7030,
        // which is bytes 30 70.
        const __m128i lowSamples = _mm_and_si128(_mm_slli_epi16(bytes, 4), highNibbles);
        const __m128i highSamples = _mm_and_si128(bytes, highNibbles);
        // The low unpack widens the first eight input bytes and the high unpack the last eight, so
        // 16 bytes in make 32 out. Neither pointer needs alignment.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(widened + 2 * i), _mm_unpacklo_epi8(lowSamples, highSamples));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(widened + 2 * i + 16), _mm_unpackhi_epi8(lowSamples, highSamples));
    }
#endif
    // Continues where the vector loop stopped, or does all the work without SSE2, with the same
    // result.
    for (; i < count; ++i) {
        const std::uint8_t b = in[i];
        widened[2 * i] = static_cast<std::uint8_t>(b << 4);
        widened[2 * i + 1] = static_cast<std::uint8_t>(b & 0xF0);
    }
}

} // namespace CorvaneNerith::Talvex::MessageParsing
