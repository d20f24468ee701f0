#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Writes ping results the way a sonar sends them, for tests, benchmarks and fuzz seeds. The offsets are spelled out
// here on purpose, independently of the library's own layout constants, so that a wrong constant in the library
// shows up as a failing test instead of agreeing with itself.
namespace CorvaneNerith::Talvex::Testing {

enum class PingLayout
{
    Version1, // type 35, fixed part 122 bytes
    Version2, // type 35, fixed part 202 bytes
    FullFire, // type 34, fixed part 588 bytes
};

struct PingResultContent
{
    std::uint16_t headerVersion = 1;
    std::uint16_t sourceId = 0x3039;
    std::uint16_t modelNumber = 1032;
    double range = 12.5;
    double gain = 42.0;
    double salinity = 35.0;
    double frequency = 750000.0;
    double temperatureCelsius = 20.0;
    double pressureBar = 1.0;
    double pitch = 0.0; // version 2 only
    double roll = 0.0; // version 2 only
    std::uint8_t sampleSize = 8;
    std::uint16_t beams = 0;
    std::uint16_t rangeLines = 0;
    std::vector<std::int16_t> bearings; // written right after the fixed part
    std::vector<std::uint8_t> image; // written right after the bearings, as sent (packed when 4-bit)
};

// Little-endian fields of `width` bytes at any offset; an offset beyond the message throws std::out_of_range.
inline void putBytes(std::vector<std::byte>& message, std::size_t offset, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        message.at(offset + i) = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
    }
}
inline void putU8(std::vector<std::byte>& m, std::size_t offset, std::uint8_t v)
{
    putBytes(m, offset, v, 1);
}
inline void putU16(std::vector<std::byte>& m, std::size_t offset, std::uint16_t v)
{
    putBytes(m, offset, v, 2);
}
inline void putU32(std::vector<std::byte>& m, std::size_t offset, std::uint32_t v)
{
    putBytes(m, offset, v, 4);
}
inline void putF64(std::vector<std::byte>& m, std::size_t offset, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putBytes(m, offset, bits, 8);
}
inline std::uint64_t getBytes(const std::vector<std::byte>& message, std::size_t offset, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | std::to_integer<std::uint8_t>(message.at(offset + i));
    }
    return value;
}
inline double getF64(const std::vector<std::byte>& message, std::size_t offset)
{
    const std::uint64_t bits = getBytes(message, offset, 8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::size_t fixedPartSize(PingLayout layout)
{
    switch (layout) {
    case PingLayout::Version1:
        return 122;
    case PingLayout::Version2:
        return 202;
    case PingLayout::FullFire:
        return 588;
    }
    return 0;
}

// Where the image offset and image byte count of a layout sit, for tests that spoil them.
inline std::size_t imageOffsetField(PingLayout layout)
{
    return layout == PingLayout::Version1 ? 110 : layout == PingLayout::Version2 ? 190 : 576;
}
inline std::size_t imageSizeField(PingLayout layout)
{
    return imageOffsetField(layout) + 4;
}
inline std::size_t beamsField(PingLayout layout)
{
    return layout == PingLayout::Version1 ? 108 : layout == PingLayout::Version2 ? 172 : 73;
}
inline std::size_t rangeLinesField(PingLayout layout)
{
    return layout == PingLayout::Version1 ? 106 : layout == PingLayout::Version2 ? 170 : 555;
}

inline std::vector<std::byte> writePingResult(PingLayout layout, const PingResultContent& content)
{
    const std::size_t fixedSize = fixedPartSize(layout);
    const std::size_t imageOffset = fixedSize + 2 * content.bearings.size();
    std::vector<std::byte> message(imageOffset + content.image.size());

    putU16(message, 0, 0x2E91);
    putU16(message, 2, content.sourceId);
    putU16(message, 6, layout == PingLayout::FullFire ? 34 : 35);
    putU16(message, 8, content.headerVersion);
    putU32(message, 10, static_cast<std::uint32_t>(message.size() - 16));
    putU16(message, 14, content.modelNumber);

    switch (layout) {
    case PingLayout::Version1:
        putF64(message, 21, content.range);
        putF64(message, 29, content.gain);
        putF64(message, 45, content.salinity);
        putF64(message, 61, content.frequency);
        putF64(message, 69, content.temperatureCelsius);
        putF64(message, 77, content.pressureBar);
        putU8(message, 97, content.sampleSize);
        break;
    case PingLayout::Version2:
        putF64(message, 21, content.range);
        putF64(message, 29, content.gain);
        putF64(message, 45, content.salinity);
        putF64(message, 97, content.frequency);
        putF64(message, 105, content.temperatureCelsius);
        putF64(message, 113, content.pressureBar);
        putF64(message, 129, content.pitch);
        putF64(message, 137, content.roll);
        putU8(message, 161, content.sampleSize);
        break;
    case PingLayout::FullFire:
        putF64(message, 25, content.range);
        putF64(message, 33, content.frequency);
        putF64(message, 49, content.salinity);
        putU8(message, 84, content.sampleSize);
        putF64(message, 166, content.gain);
        putF64(message, 471, content.temperatureCelsius);
        putF64(message, 479, content.pressureBar);
        break;
    }
    putU16(message, beamsField(layout), content.beams);
    putU16(message, rangeLinesField(layout), content.rangeLines);
    putU32(message, imageOffsetField(layout), static_cast<std::uint32_t>(imageOffset));
    putU32(message, imageSizeField(layout), static_cast<std::uint32_t>(content.image.size()));

    for (std::size_t beam = 0; beam < content.bearings.size(); ++beam) {
        putU16(message, fixedSize + 2 * beam, static_cast<std::uint16_t>(content.bearings[beam]));
    }
    if (!content.image.empty()) {
        std::memcpy(message.data() + imageOffset, content.image.data(), content.image.size());
    }
    return message;
}

// A complete ping result of `beams` x `rangeLines` samples with bearings spread over a 130-degree fan and a sample
// pattern that differs from beam to beam. With 4-bit samples the image holds half as many bytes.
inline PingResultContent makePingContent(
    PingLayout layout, std::uint16_t beams, std::uint16_t rangeLines, bool fourBit = false)
{
    PingResultContent content;
    content.headerVersion = layout == PingLayout::Version2 ? 2 : 1;
    content.sampleSize = fourBit ? 4 : 8;
    content.beams = beams;
    content.rangeLines = rangeLines;
    content.bearings.resize(beams);
    for (std::size_t beam = 0; beam < beams; ++beam) {
        content.bearings[beam] = static_cast<std::int16_t>(-6500 + (beams > 1 ? 13000 * beam / (beams - 1) : 0));
    }
    const std::size_t samples = std::size_t {beams} * rangeLines;
    content.image.resize(fourBit ? (samples + 1) / 2 : samples);
    for (std::size_t i = 0; i < content.image.size(); ++i) {
        content.image[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return content;
}

} // namespace CorvaneNerith::Talvex::Testing
