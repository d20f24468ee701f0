/*
 * Converts between big-endian wire numbers and host integers by shifting, so the host's own byte
 * order does not matter, and counts a text's pieces down against its announced length.
 */
#include "gui/Rfb/RfbStream.h"

#include <algorithm>
#include <utility>

namespace CorvaneNerith::GUI::Rfb {

std::uint16_t readBigEndian16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

std::uint32_t readBigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t {bytes[0]} << 24) | (std::uint32_t {bytes[1]} << 16) | (std::uint32_t {bytes[2]} << 8)
        | bytes[3];
}

void writeBigEndian16(std::uint8_t* bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
}

void writeBigEndian32(std::uint8_t* bytes, std::uint32_t value)
{
    writeBigEndian16(bytes, static_cast<std::uint16_t>(value >> 16));
    writeBigEndian16(bytes + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

CappedText::CappedText(std::size_t limit)
    : limit(limit)
{
}

void CappedText::start(std::uint64_t length)
{
    bytesLeft = length;
    text.clear();
}

void CappedText::append(const std::uint8_t* bytes, std::size_t count)
{
    const std::size_t used = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytesLeft));
    bytesLeft -= used;
    // Bytes over the limit still count as read: with a limit of 4096 and 5000 announced, the first
    // 4096 are kept and bytesLeft still reaches 0, so isComplete holds.
    const std::size_t room = limit > text.size() ? limit - text.size() : 0;
    text.append(reinterpret_cast<const char*>(bytes), std::min(room, used));
}

std::string CappedText::take()
{
    // Leaves the member empty, so the text is handed out once.
    return std::exchange(text, {});
}

} // namespace CorvaneNerith::GUI::Rfb
