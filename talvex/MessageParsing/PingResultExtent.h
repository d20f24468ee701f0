#pragma once

#include "talvex/LittleEndian.h"
#include "talvex/WireLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Where each ping-result layout keeps the fields that say how large its message is, and what they say. Shared by the
// parsers, the main channel's framing (which checks a header's length against them) and the sonar (which refuses a
// live image that does not match its declared size). Library-internal.
namespace CorvaneNerith::Talvex::MessageParsing {

// Offsets of the fields that every ping-result layout has.
struct PingLayout
{
    std::size_t range;
    std::size_t gain;
    std::size_t salinity;
    std::size_t frequency;
    std::size_t temperature;
    std::size_t pressure;
    std::size_t sampleSize;
    std::size_t rangeLines;
    std::size_t beams;
    std::size_t imageOffset;
    std::size_t imageSize;
    std::size_t fixedSize;
};

template <typename Layout> constexpr PingLayout pingLayout()
{
    return PingLayout {Layout::Range, Layout::Gain, Layout::Salinity, Layout::Frequency, Layout::Temperature,
        Layout::Pressure, Layout::SampleSize, Layout::RangeLines, Layout::Beams, Layout::ImageOffset, Layout::ImageSize,
        Layout::FixedSize};
}

inline constexpr PingLayout VersionOneLayout = pingLayout<WireLayout::PingResultV1>();
inline constexpr PingLayout VersionTwoLayout = pingLayout<WireLayout::PingResultV2>();
inline constexpr PingLayout FullFireLayout = pingLayout<WireLayout::FullFireResult>();

// The layout a ping result's header version selects: version 2 the version-2 layout, any other the version-1 one.
constexpr const PingLayout& pingLayoutForVersion(std::uint16_t messageVersion)
{
    return messageVersion == 2 ? VersionTwoLayout : VersionOneLayout;
}

// What a ping result's fixed part says about its size.
struct PingResultExtent
{
    std::uint16_t beams = 0;
    std::uint16_t rangeLines = 0;
    bool fourBitSamples = false;
    std::uint32_t imageOffset = 0;
    std::uint32_t imageSize = 0;
    std::size_t fixedSize = 0;

    std::uint64_t getBearingsEnd() const { return fixedSize + 2 * std::uint64_t {beams}; }

    // Where the last thing the fixed part describes (bearings or image) ends: the length of the message.
    std::uint64_t getContentEnd() const { return std::max(getBearingsEnd(), std::uint64_t {imageOffset} + imageSize); }

    // Image bytes that beams x range lines samples take. With 4-bit samples an odd count leaves the last nibble of the
    // last byte as padding.
    std::uint64_t getDeclaredImageSize() const
    {
        const std::uint64_t samples = std::uint64_t {beams} * rangeLines;
        return fourBitSamples ? (samples + 1) / 2 : samples;
    }
};

// Reads the extent from the first `layout.fixedSize` bytes of a ping result, which the caller has checked are there.
inline PingResultExtent readPingResultExtent(const std::byte* message, const PingLayout& layout)
{
    using namespace LittleEndian;
    PingResultExtent extent;
    extent.beams = readU16(message + layout.beams);
    extent.rangeLines = readU16(message + layout.rangeLines);
    extent.fourBitSamples = readU8(message + layout.sampleSize) == WireLayout::FourBitSamples;
    extent.imageOffset = readU32(message + layout.imageOffset);
    extent.imageSize = readU32(message + layout.imageSize);
    extent.fixedSize = layout.fixedSize;
    return extent;
}

} // namespace CorvaneNerith::Talvex::MessageParsing
