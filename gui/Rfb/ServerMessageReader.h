#pragma once

#include "gui/GuiExport.h"
#include "gui/Rfb/RfbStream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNerith::GUI::Rfb {

// The server's initialisation message: the screen's size, its pixel format and the desktop's name.
struct ConnectionConfig
{
    std::uint16_t framebufferWidth = 0;
    std::uint16_t framebufferHeight = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint8_t bytesPerPixel = 0;
    std::uint8_t depth = 0;
    bool bigEndian = false;
    bool trueColour = false;
    std::uint16_t redMax = 0;
    std::uint16_t greenMax = 0;
    std::uint16_t blueMax = 0;
    std::uint8_t redShift = 0;
    std::uint8_t greenShift = 0;
    std::uint8_t blueShift = 0;
    std::string name;
};

// The remote screen as the server's pixel bytes, unconverted: rows of 2-byte cells for 2-byte pixels and of 4-byte
// cells otherwise, each row padded to 4 bytes. That is the memory of a 16-bit or 32-bit image, so the owner can show
// it without copying. A rectangle's row of bytes lands at its x times the server's pixel size in the row.
struct Framebuffer
{
    int width = 0;
    int height = 0;
    int cellBytes = 4;
    std::size_t bytesPerLine = 0;
    std::vector<std::uint8_t> pixels;
};

// What a remote framebuffer client reads once the handshake is done, fed with the server's bytes as they come: the
// initialisation message, then server messages. Raw rectangles are copied into the framebuffer as they arrive;
// colour maps, bells and cut text are read past. Anything that would leave the stream unreadable (an encoding that
// was not asked for, an unknown message type, an impossible screen) is refused: the reader then takes nothing more.
// A rectangle that does not fit the screen is rejected: its pixels are read past, so the rest of the update lines up.
class CN_GUI_EXPORT ServerMessageReader
{
public:
    // What a piece of bytes brought about, as bits. At most one update finishes per piece, so that every finished
    // update can be answered.
    enum Event : unsigned
    {
        NoEvent = 0,
        Initialised = 1U << 0, // the initialisation message is read; the framebuffer has the announced size
        UpdateData = 1U << 1, // bytes of a framebuffer update were read
        PixelsChanged = 1U << 2,
        UpdateFinished = 1U << 3,
        RectangleRejected = 1U << 4,
        Refused = 1U << 5, // getRefusal says why
    };

    // 8192 x 8192 pixels are 256 MiB at 32 bits per pixel; a larger screen is refused rather than allocated.
    static constexpr std::uint64_t DefaultMaximumPixels = 8192ULL * 8192ULL;

    explicit ServerMessageReader(std::uint64_t maximumPixels = DefaultMaximumPixels);
    ServerMessageReader(const ServerMessageReader&) = delete;
    ServerMessageReader& operator=(const ServerMessageReader&) = delete;

    // Expects an initialisation message next. The framebuffer and configuration of an earlier session stay until
    // the new ones are known.
    void start();
    // Takes nothing more until the next start; the framebuffer and configuration stay.
    void stop();
    bool isInitialised() const { return phase == Phase::Messages; }

    ReceiveWindow getReceiveWindow();
    // count bytes have been written into the last window; returns the events they brought about.
    unsigned received(std::size_t count);
    // Copies bytes in as the windows ask, calling onEvents with the events of each window that raised any; returns
    // how many bytes were taken.
    template <typename OnEvents> std::size_t feed(const std::uint8_t* bytes, std::size_t size, OnEvents&& onEvents)
    {
        return feedReader(*this, bytes, size, [&](unsigned events) {
            if (events != NoEvent) {
                onEvents(events);
            }
        });
    }

    const ConnectionConfig& getConnectionConfig() const { return config; }
    const Framebuffer& getFramebuffer() const { return framebuffer; }
    const std::string& getRefusal() const { return refusal; }

private:
    enum class Phase
    {
        Stopped,
        ServerInit,
        Name,
        Messages,
        Refused,
    };
    // Within Messages: what the bytes of the current window are.
    enum class Part
    {
        MessageType,
        UpdateHeader,
        RectangleHeader,
        RectanglePixels,
        ColourMapHeader,
        CutTextHeader,
        Skipped,
    };

    void expect(Part next, std::size_t size);
    unsigned handleServerInit();
    unsigned handleName();
    unsigned handleItem();
    unsigned handleMessageType();
    unsigned handleRectangleHeader();
    unsigned finishRectangle();
    unsigned finishUpdate();
    unsigned finishMessage();
    unsigned finishSkipping();
    unsigned skip(std::uint64_t count, bool rectangle);
    unsigned refuse(std::string why);
    ReceiveWindow getPixelWindow();

    std::uint64_t maximumPixels;
    Phase phase = Phase::Stopped;
    Part part = Part::MessageType;
    std::array<std::uint8_t, 24> item {};
    std::size_t itemSize = 0;
    std::size_t itemFill = 0;
    std::vector<std::uint8_t> scratch;
    CappedText name;

    ConnectionConfig config;
    Framebuffer framebuffer;
    std::string refusal;

    std::uint8_t messageType = 0;
    std::uint16_t rectanglesLeft = 0;
    struct Rectangle
    {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
    } rectangle;
    // The current rectangle's pixel bytes: how many in all, how many have come.
    std::uint64_t rectangleBytes = 0;
    std::uint64_t rectangleBytesRead = 0;
    // Bytes of a message or of a rejected rectangle read past, and which of the two they belong to.
    std::uint64_t bytesToSkip = 0;
    bool skippingRectangle = false;
    ConnectionConfig pendingConfig;
};

} // namespace CorvaneNerith::GUI::Rfb
