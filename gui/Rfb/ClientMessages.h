#pragma once

#include "gui/GuiExport.h"

#include <array>
#include <cstdint>

// What a remote framebuffer client sends once the handshake is done. The client never asks for another pixel format
// or encoding, so the server keeps its own format and sends Raw rectangles.
namespace CorvaneNerith::GUI::Rfb {

// ClientInit: any non-zero byte lets other clients share the desktop.
constexpr std::uint8_t clientInitShared = 0x31;

// Always for the whole screen.
CN_GUI_EXPORT std::array<std::uint8_t, 10> makeFramebufferUpdateRequest(
    bool incremental, std::uint16_t width, std::uint16_t height);
CN_GUI_EXPORT std::array<std::uint8_t, 8> makeKeyEvent(bool down, std::uint32_t keysym);
// The mask holds the buttons that are down: 1 left, 2 middle, 4 right.
CN_GUI_EXPORT std::array<std::uint8_t, 6> makePointerEvent(std::uint8_t buttonMask, std::uint16_t x, std::uint16_t y);

} // namespace CorvaneNerith::GUI::Rfb
