/*
 * Builds three fixed-size messages that a remote framebuffer client sends, each returned by value
 * as a byte array ready to be written out. Byte 0 is the message type, byte 1 a flag or button
 * mask, and the wider numbers follow in big-endian order.
 */
#include "gui/Rfb/ClientMessages.h"

#include "gui/Rfb/RfbStream.h"

namespace CorvaneNerith::GUI::Rfb {

namespace {

constexpr std::uint8_t framebufferUpdateRequestMessage = 3;
constexpr std::uint8_t keyEventMessage = 4;
constexpr std::uint8_t pointerEventMessage = 5;

} // namespace

std::array<std::uint8_t, 10> makeFramebufferUpdateRequest(bool incremental, std::uint16_t width, std::uint16_t height)
{
    std::array<std::uint8_t, 10> message {framebufferUpdateRequestMessage, static_cast<std::uint8_t>(incremental)};
    // x and y stay 0.
    writeBigEndian16(message.data() + 6, width);
    writeBigEndian16(message.data() + 8, height);
    return message;
}

std::array<std::uint8_t, 8> makeKeyEvent(bool down, std::uint32_t keysym)
{
    // Bytes 2 and 3 stay zero as padding, so the keysym starts at offset 4.
    std::array<std::uint8_t, 8> message {keyEventMessage, static_cast<std::uint8_t>(down)};
    writeBigEndian32(message.data() + 4, keysym);
    return message;
}

std::array<std::uint8_t, 6> makePointerEvent(std::uint8_t buttonMask, std::uint16_t x, std::uint16_t y)
{
    std::array<std::uint8_t, 6> message {pointerEventMessage, buttonMask};
    writeBigEndian16(message.data() + 2, x);
    writeBigEndian16(message.data() + 4, y);
    return message;
}

} // namespace CorvaneNerith::GUI::Rfb
