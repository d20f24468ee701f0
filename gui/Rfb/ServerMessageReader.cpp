/*
 * Turns the server's byte stream into a framebuffer and event bits through a state machine. The
 * caller asks getReceiveWindow where to write, then reports the count to received, which advances
 * phase and, once messages flow, part. Fixed-size headers gather in item, names and skipped bytes
 * pass through scratch, and pixels land in the framebuffer itself. Each completed piece runs a
 * handler that sets up the next one, so window and state must not be used out of step. A refusal
 * ends the reading until start is called again.
 */
#include "gui/Rfb/ServerMessageReader.h"

#include <algorithm>
#include <new>
#include <utility>

namespace CorvaneNerith::GUI::Rfb {

namespace {

constexpr std::uint8_t framebufferUpdateMessage = 0;
constexpr std::uint8_t setColourMapEntriesMessage = 1;
constexpr std::uint8_t bellMessage = 2;
constexpr std::uint8_t serverCutTextMessage = 3;
constexpr std::uint32_t rawEncoding = 0;

// The longest item, it fills the 24-byte item array exactly; anything longer would need a larger
// array.
constexpr std::size_t serverInitLength = 24;
// The message header lengths leave out the type byte, which is read beforehand as an item of its
// own.
constexpr std::size_t updateHeaderLength = 3;
constexpr std::size_t rectangleHeaderLength = 12;
constexpr std::size_t colourMapHeaderLength = 5;
constexpr std::size_t cutTextHeaderLength = 7;
// Longer desktop names are read to their end but only this much is kept.
constexpr std::size_t maximumNameLength = 4096;
// Cut text is read past; a longer announcement is taken for a broken stream.
constexpr std::uint64_t maximumCutTextLength = 16ULL * 1024 * 1024;
// Bytes that are read past (and long names) go through this buffer a piece at a time.
constexpr std::size_t scratchSize = 64 * 1024;

} // namespace

ServerMessageReader::ServerMessageReader(std::uint64_t maximumPixels)
    : maximumPixels(maximumPixels)
    , scratch(scratchSize)
    , name(maximumNameLength)
{
}

void ServerMessageReader::start()
{
    // Neither part nor messageType needs resetting: part is not consulted before handleName sets
    // it, and messageType is written before it is next consulted.
    phase = Phase::ServerInit;
    itemSize = serverInitLength;
    itemFill = 0;
    refusal.clear();
    rectanglesLeft = 0;
    bytesToSkip = 0;
}

void ServerMessageReader::stop()
{
    phase = Phase::Stopped;
}

ReceiveWindow ServerMessageReader::getReceiveWindow()
{
    switch (phase) {
    case Phase::Stopped:
    case Phase::Refused:
        return {};
    case Phase::Name:
        return {scratch.data(), static_cast<std::size_t>(std::min<std::uint64_t>(name.getBytesLeft(), scratch.size()))};
    case Phase::ServerInit:
        break;
    case Phase::Messages:
        if (part == Part::RectanglePixels) {
            return getPixelWindow();
        }
        if (part == Part::Skipped) {
            return {scratch.data(), static_cast<std::size_t>(std::min<std::uint64_t>(bytesToSkip, scratch.size()))};
        }
        break;
    }
    // A header may come in several pieces; the window is the part of item still unfilled. With 5
    // of 12 bytes in, it starts at index 5 and is 7 long.
    return {item.data() + itemFill, itemSize - itemFill};
}

// Rows go straight into the framebuffer, each at its own stride. Rows that fill the stride exactly lie back to back,
// so a whole-width rectangle is one window.
ReceiveWindow ServerMessageReader::getPixelWindow()
{
    const std::uint64_t bytesPerPixel = config.bytesPerPixel;
    const std::uint64_t rowLength = std::uint64_t {rectangle.width} * bytesPerPixel;
    const std::uint64_t stride = framebuffer.bytesPerLine;
    const std::uint64_t left = std::uint64_t {rectangle.x} * bytesPerPixel;
    // On an 800-pixel-wide screen with 4-byte pixels the stride is 3200. A rectangle 800 wide and
    // 10 high is one run of 32000 bytes; one 100 wide at x 50 has runs of 400 bytes, each starting
    // 200 bytes into its row. One-byte pixels sit in rows sized for 4-byte cells, so they go row
    // by row.
    const std::uint64_t run = left == 0 && rowLength == stride ? rectangleBytes : rowLength;
    // rowLength is not 0 here, because handleRectangleHeader enters RectanglePixels only for a
    // rectangle that has bytes.
    const std::uint64_t row = rectangleBytesRead / rowLength;
    const std::uint64_t column = rectangleBytesRead % rowLength;
    const std::uint64_t offset = (rectangle.y + row) * stride + left + column;
    // The window ends with the run, so a partly received row is continued at its column and never
    // spills into the pixels beside the rectangle.
    return {framebuffer.pixels.data() + offset, static_cast<std::size_t>(run - rectangleBytesRead % run)};
}

unsigned ServerMessageReader::received(std::size_t count)
{
    if (count == 0) {
        return NoEvent;
    }
    switch (phase) {
    case Phase::Stopped:
    case Phase::Refused:
        return NoEvent;
    case Phase::ServerInit:
        itemFill = std::min(itemSize, itemFill + count);
        return itemFill == itemSize ? handleServerInit() : NoEvent;
    case Phase::Name:
        name.append(scratch.data(), count);
        return name.isComplete() ? handleName() : NoEvent;
    case Phase::Messages:
        break;
    }

    // While a type byte is awaited, messageType still holds the previous message's type, so that
    // part is left out; handleMessageType raises UpdateData for the byte itself.
    unsigned events = part != Part::MessageType && messageType == framebufferUpdateMessage ? UpdateData : NoEvent;
    switch (part) {
    case Part::RectanglePixels:
        rectangleBytesRead = std::min(rectangleBytes, rectangleBytesRead + count);
        events |= PixelsChanged;
        // finishRectangle may already move on to the next header or message, so the events for
        // these bytes are worked out before it runs.
        return rectangleBytesRead == rectangleBytes ? events | finishRectangle() : events;
    case Part::Skipped:
        bytesToSkip -= std::min<std::uint64_t>(bytesToSkip, count);
        return bytesToSkip == 0 ? events | finishSkipping() : events;
    default:
        itemFill = std::min(itemSize, itemFill + count);
        return itemFill == itemSize ? events | handleItem() : events;
    }
}

void ServerMessageReader::expect(Part next, std::size_t size)
{
    part = next;
    itemSize = size;
    itemFill = 0;
}

unsigned ServerMessageReader::handleServerInit()
{
    ConnectionConfig c;
    c.framebufferWidth = readBigEndian16(item.data());
    c.framebufferHeight = readBigEndian16(item.data() + 2);
    c.bitsPerPixel = item[4];
    c.bytesPerPixel = static_cast<std::uint8_t>(c.bitsPerPixel / 8);
    c.depth = item[5];
    c.bigEndian = item[6] != 0;
    c.trueColour = item[7] != 0;
    c.redMax = readBigEndian16(item.data() + 8);
    c.greenMax = readBigEndian16(item.data() + 10);
    c.blueMax = readBigEndian16(item.data() + 12);
    c.redShift = item[14];
    c.greenShift = item[15];
    c.blueShift = item[16];
    if (c.bitsPerPixel != 8 && c.bitsPerPixel != 16 && c.bitsPerPixel != 32) {
        return refuse("the server's pixels are neither 8, 16 nor 32 bits");
    }
    // Multiplied in 64 bits, since 65535 x 65535 would overflow a signed 32-bit int.
    const std::uint64_t pixels = std::uint64_t {c.framebufferWidth} * c.framebufferHeight;
    if (pixels == 0 || pixels > maximumPixels) {
        return refuse("the server's screen size is empty or too large");
    }
    // Held apart until the name is in and the memory is allocated, so config and framebuffer
    // change together and keep describing the same session.
    pendingConfig = std::move(c);
    name.start(readBigEndian32(item.data() + 20));
    phase = Phase::Name;
    // An empty name must be finished here: its window would have size 0, which pumpInto takes as
    // the end of reading, and received ignores a count of 0.
    return name.isComplete() ? handleName() : NoEvent;
}

unsigned ServerMessageReader::handleName()
{
    pendingConfig.name = name.take();
    Framebuffer fresh;
    fresh.width = pendingConfig.framebufferWidth;
    fresh.height = pendingConfig.framebufferHeight;
    fresh.cellBytes = pendingConfig.bytesPerPixel == 2 ? 2 : 4;
    // Rounds the row up to a multiple of 4: three 2-byte cells are 6 bytes, 6 + 3 = 9, and
    // clearing the low two bits gives 8.
    fresh.bytesPerLine
        = (static_cast<std::size_t>(fresh.width) * static_cast<std::size_t>(fresh.cellBytes) + 3) & ~std::size_t {3};
    // Allocation happens in fresh, so running out of memory leaves the earlier framebuffer and
    // configuration untouched.
    try {
        fresh.pixels.assign(fresh.bytesPerLine * static_cast<std::size_t>(fresh.height), 0);
    } catch (const std::bad_alloc&) {
        return refuse("no memory for the server's screen");
    }
    framebuffer = std::move(fresh);
    config = std::move(pendingConfig);
    phase = Phase::Messages;
    expect(Part::MessageType, 1);
    return Initialised;
}

unsigned ServerMessageReader::handleItem()
{
    switch (part) {
    case Part::MessageType:
        return handleMessageType();
    case Part::UpdateHeader:
        // A padding byte, then the number of rectangles.
        rectanglesLeft = readBigEndian16(item.data() + 1);
        // An update without rectangles ends here; finishRectangle would count 0 down to 65535 and
        // wait for headers that never come.
        if (rectanglesLeft == 0) {
            return finishUpdate();
        }
        expect(Part::RectangleHeader, rectangleHeaderLength);
        return NoEvent;
    case Part::RectangleHeader:
        return handleRectangleHeader();
    // At most 65535 x 6 = 393210 bytes, so this needs no limit of its own.
    case Part::ColourMapHeader:
        // Padding, first colour, number of colours; then 6 bytes per colour.
        return skip(std::uint64_t {readBigEndian16(item.data() + 3)} * 6, false);
    case Part::CutTextHeader: {
        // Three bytes of padding, then the text's length.
        const std::uint32_t length = readBigEndian32(item.data() + 3);
        if (length > maximumCutTextLength) {
            return refuse("server cut text longer than the limit");
        }
        return skip(length, false);
    }
    case Part::RectanglePixels:
    case Part::Skipped:
        break;
    }
    return NoEvent;
}

unsigned ServerMessageReader::handleMessageType()
{
    messageType = item[0];
    switch (messageType) {
    case framebufferUpdateMessage:
        expect(Part::UpdateHeader, updateHeaderLength);
        return UpdateData;
    case setColourMapEntriesMessage:
        expect(Part::ColourMapHeader, colourMapHeaderLength);
        return NoEvent;
    case bellMessage:
        return finishMessage();
    case serverCutTextMessage:
        expect(Part::CutTextHeader, cutTextHeaderLength);
        return NoEvent;
    default:
        // Its length is unknown, so nothing after it can be read.
        return refuse("unknown server message type");
    }
}

unsigned ServerMessageReader::handleRectangleHeader()
{
    rectangle.x = readBigEndian16(item.data());
    rectangle.y = readBigEndian16(item.data() + 2);
    rectangle.width = readBigEndian16(item.data() + 4);
    rectangle.height = readBigEndian16(item.data() + 6);
    if (readBigEndian32(item.data() + 8) != rawEncoding) {
        // Without knowing the encoding the rectangle's length is unknown, so the stream cannot go on.
        return RectangleRejected | refuse("a rectangle in an encoding that was not asked for");
    }
    // Worked out before the bounds check because a rejected rectangle is skipped by this same
    // number.
    rectangleBytes = std::uint64_t {rectangle.width} * rectangle.height * config.bytesPerPixel;
    rectangleBytesRead = 0;
    const std::uint64_t right = std::uint64_t {rectangle.x} + rectangle.width;
    const std::uint64_t bottom = std::uint64_t {rectangle.y} + rectangle.height;
    // Touching the edge is allowed: x 700 with width 100 fits a screen 800 wide. This check is
    // what keeps the offsets of getPixelWindow inside the framebuffer.
    if (right > config.framebufferWidth || bottom > config.framebufferHeight) {
        // Its pixels are read past by their exact number, so the rest of the update still lines up.
        return RectangleRejected | skip(rectangleBytes, true);
    }
    // A rectangle of no width or height has no pixel bytes to wait for, and getPixelWindow would
    // divide by a row length of 0.
    if (rectangleBytes == 0) {
        return finishRectangle();
    }
    // Pixels bypass item, so expect is not needed; finishRectangle calls it, directly or through
    // finishUpdate, before item is used again.
    part = Part::RectanglePixels;
    return NoEvent;
}

unsigned ServerMessageReader::finishRectangle()
{
    // Rejected rectangles are counted down here too, once skipped, so they take their place among
    // the announced number.
    if (--rectanglesLeft == 0) {
        return finishUpdate();
    }
    expect(Part::RectangleHeader, rectangleHeaderLength);
    return NoEvent;
}

unsigned ServerMessageReader::finishUpdate()
{
    return finishMessage() | UpdateFinished;
}

unsigned ServerMessageReader::finishMessage()
{
    expect(Part::MessageType, 1);
    return NoEvent;
}

unsigned ServerMessageReader::skip(std::uint64_t count, bool rectangle)
{
    skippingRectangle = rectangle;
    bytesToSkip = count;
    // As with an empty name, a skip of 0 bytes has to finish at once, or the reader would stall on
    // an empty window.
    if (count == 0) {
        return finishSkipping();
    }
    part = Part::Skipped;
    return NoEvent;
}

unsigned ServerMessageReader::finishSkipping()
{
    // After a rejected rectangle the update goes on; after a colour map or cut text the next
    // message type follows.
    return skippingRectangle ? finishRectangle() : finishMessage();
}

unsigned ServerMessageReader::refuse(std::string why)
{
    phase = Phase::Refused;
    refusal = std::move(why);
    return Refused;
}

} // namespace CorvaneNerith::GUI::Rfb
