#pragma once

#include "gui/GuiExport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// The byte level of the remote framebuffer protocol: its numbers are big-endian, and its readers take the server's
// bytes in windows they hand out, so that pixels can go straight from the socket into the picture.
namespace CorvaneNerith::GUI::Rfb {

// Where a reader wants the server's next bytes: at most size of them, written from data on. A size of 0 means it
// takes nothing now (it is finished, stopped or has refused the stream).
struct ReceiveWindow
{
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

CN_GUI_EXPORT std::uint16_t readBigEndian16(const std::uint8_t* bytes);
CN_GUI_EXPORT std::uint32_t readBigEndian32(const std::uint8_t* bytes);
CN_GUI_EXPORT void writeBigEndian16(std::uint8_t* bytes, std::uint16_t value);
CN_GUI_EXPORT void writeBigEndian32(std::uint8_t* bytes, std::uint32_t value);

// Moves bytes into a reader window by window: read(destination, most) copies up to most bytes there and says how
// many (0: none for now). After each window afterEach gets what the reader's received returned, if it returns
// anything. Ends when read gives nothing or the reader takes nothing more; returns how many bytes went in.
template <typename Reader, typename Read, typename AfterEach>
std::size_t pumpInto(Reader& reader, Read&& read, AfterEach&& afterEach)
{
    std::size_t taken = 0;
    for (;;) {
        const ReceiveWindow window = reader.getReceiveWindow();
        if (window.size == 0) {
            return taken;
        }
        const std::size_t count = read(window.data, window.size);
        if (count == 0) {
            return taken;
        }
        taken += count;
        if constexpr (std::is_void_v<decltype(reader.received(count))>) {
            reader.received(count);
            afterEach();
        } else {
            afterEach(reader.received(count));
        }
    }
}

// The same from bytes in memory.
template <typename Reader, typename AfterEach>
std::size_t feedReader(Reader& reader, const std::uint8_t* bytes, std::size_t size, AfterEach&& afterEach)
{
    std::size_t offset = 0;
    const auto read = [&](std::uint8_t* destination, std::size_t most) {
        const std::size_t count = most < size - offset ? most : size - offset;
        std::memcpy(destination, bytes + offset, count);
        offset += count;
        return count;
    };
    return pumpInto(reader, read, afterEach);
}

// A text of announced length that arrives in pieces: all of it is read, only the first limit bytes are kept, so a
// long announcement needs no buffer of its size.
class CN_GUI_EXPORT CappedText
{
public:
    explicit CappedText(std::size_t limit);

    void start(std::uint64_t length);
    bool isComplete() const { return bytesLeft == 0; }
    std::uint64_t getBytesLeft() const { return bytesLeft; }
    // The next piece of the text; count may be anything up to what is left.
    void append(const std::uint8_t* bytes, std::size_t count);
    std::string take();

private:
    std::size_t limit;
    std::uint64_t bytesLeft = 0;
    std::string text;
};

} // namespace CorvaneNerith::GUI::Rfb
