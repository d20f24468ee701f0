/*
 * Decodes big-endian numbers byte by byte, independent of the host's byte order, and drains
 * length-prefixed texts across several calls.
 */
#include "gui/Widgets/Displays/RfbStream.h"

#include <QIODevice>
#include <algorithm>

namespace CorvaneNerith::GUI::Widgets::Displays::RfbStream {

std::uint16_t readBigEndian16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would reach
// the sign bit.
std::uint32_t readBigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t {bytes[0]} << 24) | (std::uint32_t {bytes[1]} << 16) | (std::uint32_t {bytes[2]} << 8)
        | bytes[3];
}

bool readCappedText(QIODevice& device, std::uint64_t& bytesLeft, std::string& text, std::size_t limit)
{
    while (bytesLeft > 0 && device.bytesAvailable() > 0) {
        char chunk[4096];
        const qint64 got = device.read(chunk, static_cast<qint64>(std::min<std::uint64_t>(bytesLeft, sizeof chunk)));
        if (got <= 0) {
            break;
        }
        bytesLeft -= static_cast<std::uint64_t>(got);
        // Bytes past the limit are still read but dropped, so the stream stays at the text's end:
        // limit 10 and 25 bytes keeps 10.
        const std::size_t room = limit > text.size() ? limit - text.size() : 0;
        text.append(chunk, std::min(room, static_cast<std::size_t>(got)));
    }
    return bytesLeft == 0;
}

} // namespace CorvaneNerith::GUI::Widgets::Displays::RfbStream
