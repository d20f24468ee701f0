#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class QIODevice;

// Reading what a remote framebuffer server sends: its big-endian numbers and its texts with a length in front.
namespace CorvaneNerith::GUI::Widgets::Displays::RfbStream {

std::uint16_t readBigEndian16(const unsigned char* bytes);
std::uint32_t readBigEndian32(const unsigned char* bytes);

// Reads what the device holds of a text of which bytesLeft bytes are still to come, keeping no more than limit bytes
// of it in text; true once the whole text has arrived. The text is read as it comes, so that a long one needs no
// buffer of its announced size.
bool readCappedText(QIODevice& device, std::uint64_t& bytesLeft, std::string& text, std::size_t limit);

} // namespace CorvaneNerith::GUI::Widgets::Displays::RfbStream
