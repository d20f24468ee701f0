/*
 * Builds numbers from single bytes with shifts and takes them apart the same way. Each wider
 * unsigned type is handled as two halves of the next smaller one, low half first, while signed and
 * floating-point values travel as the unsigned integer of their size.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads and writes of little-endian wire fields at any (also odd) byte position, independent of the host's byte
// order. The caller has checked that the field lies inside the buffer.
namespace CorvaneNerith::Talvex::LittleEndian {

inline std::uint8_t readU8(const std::byte* at)
{
    return std::to_integer<std::uint8_t>(at[0]);
}

inline std::uint16_t readU16(const std::byte* at)
{
    // The bytes 0x34 0x12 give 0x34 | 0x1200 = 0x1234.
    return static_cast<std::uint16_t>(readU8(at) | (readU8(at + 1) << 8));
}

inline std::uint32_t readU32(const std::byte* at)
{
    // The upper half is widened before the shift; as a promoted int, 0x8000 or more would overflow
    // its sign bit.
    return static_cast<std::uint32_t>(readU16(at)) | (static_cast<std::uint32_t>(readU16(at + 2)) << 16);
}

inline std::uint64_t readU64(const std::byte* at)
{
    return static_cast<std::uint64_t>(readU32(at)) | (static_cast<std::uint64_t>(readU32(at + 4)) << 32);
}

inline std::int16_t readI16(const std::byte* at)
{
    // Reinterprets the top bit as the sign: 0xFFFE becomes -2.
    return static_cast<std::int16_t>(readU16(at));
}

inline double readF64(const std::byte* at)
{
    const std::uint64_t bits = readU64(at);
    double value;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void writeU8(std::byte* at, std::uint8_t value)
{
    at[0] = static_cast<std::byte>(value);
}

inline void writeU16(std::byte* at, std::uint16_t value)
{
    // The cast keeps the low byte, so 0x1234 is stored as 0x34, then 0x12.
    writeU8(at, static_cast<std::uint8_t>(value));
    writeU8(at + 1, static_cast<std::uint8_t>(value >> 8));
}

inline void writeU32(std::byte* at, std::uint32_t value)
{
    writeU16(at, static_cast<std::uint16_t>(value));
    writeU16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

inline void writeU64(std::byte* at, std::uint64_t value)
{
    writeU32(at, static_cast<std::uint32_t>(value));
    writeU32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

inline void writeI16(std::byte* at, std::int16_t value)
{
    writeU16(at, static_cast<std::uint16_t>(value));
}

inline void writeF64(std::byte* at, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU64(at, bits);
}

} // namespace CorvaneNerith::Talvex::LittleEndian
