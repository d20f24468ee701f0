/*
 * Builds byte strings for both directions of a remote framebuffer session. The two big-endian
 * helpers write the multi-byte protocol fields, and the larger messages are put together from them
 * by concatenation. An update is a header followed by as many rectangles as it announces; the
 * caller keeps that count and the rectangles in step.
 */
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>

// Remote framebuffer protocol messages as a server sends them and as a client should send them, for tests and
// benchmarks that play either side.
namespace CorvaneNerith::GUI::Testing::Rfb {

// The defaults describe 32-bit pixels with eight bits per colour. Field order matters, because
// rgb565 is initialised by position.
struct PixelFormat
{
    std::uint8_t bitsPerPixel = 32;
    std::uint8_t depth = 24;
    std::uint16_t redMax = 255;
    std::uint16_t greenMax = 255;
    std::uint16_t blueMax = 255;
    std::uint8_t redShift = 16;
    std::uint8_t greenShift = 8;
    std::uint8_t blueShift = 0;
};

const PixelFormat rgb32 {};
// Red takes bits 11 to 15, green 5 to 10 and blue 0 to 4; each maximum is the field's largest
// value.
const PixelFormat rgb565 {16, 16, 31, 63, 31, 11, 5, 0};

inline QByteArray bigEndian16(std::uint16_t value)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
    return bytes;
}

// The second cast keeps only the low half: 0x00010203 is sent as 00 01, then 02 03.
inline QByteArray bigEndian32(std::uint32_t value)
{
    return bigEndian16(static_cast<std::uint16_t>(value >> 16)) + bigEndian16(static_cast<std::uint16_t>(value));
}

// The result is 24 bytes plus the name: 4 for the size, 16 for the pixel format and 4 for the
// name's length. The default name gives 32.
inline QByteArray serverInit(
    std::uint16_t width, std::uint16_t height, const PixelFormat& format = rgb32, const std::string& name = "scripted")
{
    QByteArray bytes = bigEndian16(width) + bigEndian16(height);
    bytes.append(static_cast<char>(format.bitsPerPixel));
    bytes.append(static_cast<char>(format.depth));
    bytes.append('\0'); // little-endian
    bytes.append('\1'); // true colour
    bytes += bigEndian16(format.redMax) + bigEndian16(format.greenMax) + bigEndian16(format.blueMax);
    bytes.append(static_cast<char>(format.redShift));
    bytes.append(static_cast<char>(format.greenShift));
    bytes.append(static_cast<char>(format.blueShift));
    // Padding that fills the pixel format up to its 16 bytes.
    bytes.append(3, '\0');
    bytes += bigEndian32(static_cast<std::uint32_t>(name.size()));
    bytes.append(name.data(), static_cast<int>(name.size()));
    return bytes;
}

inline QByteArray updateHeader(std::uint16_t rectangleCount)
{
    return QByteArray(2, '\0') + bigEndian16(rectangleCount);
}

// Twelve bytes; the default encoding 0 is Raw, so the pixels must follow directly.
inline QByteArray rectangleHeader(
    std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, std::uint32_t encoding = 0)
{
    return bigEndian16(x) + bigEndian16(y) + bigEndian16(width) + bigEndian16(height) + bigEndian32(encoding);
}

// A Raw rectangle whose pixels all have one value, in the server's little-endian byte order.
inline QByteArray rawRectangle(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
    std::uint32_t pixel, int bytesPerPixel = 4)
{
    // Lowest byte first: 0x00112233 becomes 33 22 11 00. With two bytes per pixel only the low 16
    // bits are sent.
    QByteArray one;
    for (int i = 0; i < bytesPerPixel; ++i) {
        one.append(static_cast<char>((pixel >> (8 * i)) & 0xFF));
    }
    return rectangleHeader(x, y, width, height) + one.repeated(int {width} * height);
}

// The requested area starts at the origin, hence the two zero coordinates.
inline QByteArray updateRequest(bool incremental, std::uint16_t width, std::uint16_t height)
{
    QByteArray bytes;
    bytes.append('\3');
    bytes.append(incremental ? '\1' : '\0');
    return bytes + bigEndian16(0) + bigEndian16(0) + bigEndian16(width) + bigEndian16(height);
}

// The two zero bytes before the keysym are padding.
inline QByteArray keyEvent(bool down, std::uint32_t keysym)
{
    QByteArray bytes;
    bytes.append('\4');
    bytes.append(down ? '\1' : '\0');
    return bytes + bigEndian16(0) + bigEndian32(keysym);
}

inline QByteArray pointerEvent(std::uint8_t mask, std::uint16_t x, std::uint16_t y)
{
    QByteArray bytes;
    bytes.append('\5');
    bytes.append(static_cast<char>(mask));
    return bytes + bigEndian16(x) + bigEndian16(y);
}

} // namespace CorvaneNerith::GUI::Testing::Rfb
