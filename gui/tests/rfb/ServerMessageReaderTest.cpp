/*
 * Drives a ServerMessageReader with hand-built server streams and checks its events, the bytes it
 * takes and the picture it draws. One helper offers a stream in pieces and gathers the answered
 * events, another reads a single pixel back out of the framebuffer. The tests cover a long mixed
 * stream cut at many sizes, streams that must be refused at an exact byte, and successive sessions
 * on one reader, where the picture of an earlier session has to survive until a new screen is
 * accepted.
 */
#include "gui/Rfb/ServerMessageReader.h"

#include "gui/testing/RfbMessages.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using CorvaneNerith::GUI::Rfb::ServerMessageReader;
namespace Messages = CorvaneNerith::GUI::Testing::Rfb;

namespace {

// Only the events that the widget answers to the server or to its user.
constexpr unsigned answeredEvents = ServerMessageReader::Initialised | ServerMessageReader::UpdateFinished
    | ServerMessageReader::RectangleRejected | ServerMessageReader::Refused;

// What a feeding run produced: one entry for each callback that carried an answered event, with
// the other bits masked off, and the total of bytes the reader accepted.
struct Outcome
{
    std::vector<unsigned> events;
    std::size_t taken = 0;
};

// Feeds the stream in pieces of the given size (0: at once), the way bytes trickle out of a socket.
Outcome feedInPieces(ServerMessageReader& reader, const QByteArray& stream, int pieceSize)
{
    Outcome outcome;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.constData());
    const auto size = static_cast<std::size_t>(stream.size());
    const std::size_t piece = pieceSize == 0 ? size : static_cast<std::size_t>(pieceSize);
    for (std::size_t offset = 0; offset < size; offset += piece) {
        const std::size_t offered = std::min(piece, size - offset);
        const std::size_t took = reader.feed(bytes + offset, offered, [&](unsigned events) {
            if ((events & answeredEvents) != 0) {
                outcome.events.push_back(events & answeredEvents);
            }
        });
        outcome.taken += took;
        // Taking less than was offered means that the reader has stopped. Going on would hand it
        // bytes from beyond a gap, and the total would no longer mark where it stopped.
        if (took < offered) {
            break;
        }
    }
    return outcome;
}

// Rebuilds a pixel value from its bytes, lowest byte first in memory: 40 80 FF 00 reads as
// 0x00FF8040. Rows are found through bytesPerLine, which may include padding, and x and y must lie
// inside the framebuffer.
std::uint32_t pixelAt(const ServerMessageReader& reader, int x, int y)
{
    const auto& framebuffer = reader.getFramebuffer();
    const int bytesPerPixel = reader.getConnectionConfig().bytesPerPixel;
    const std::uint8_t* p = framebuffer.pixels.data() + static_cast<std::size_t>(y) * framebuffer.bytesPerLine
        + static_cast<std::size_t>(x * bytesPerPixel);
    std::uint32_t value = 0;
    for (int i = bytesPerPixel - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

} // namespace

// However the stream is cut into pieces, the reader sees the same messages, answers the same events (one finished
// update per event, so each can be answered) and draws the same picture.
TEST(ServerMessageReader, ReadsTheSameWhateverPiecesTheStreamArrivesIn)
{
    struct Format
    {
        const char* name;
        Messages::PixelFormat format;
        std::uint16_t width;
        int expectedBytesPerLine;
    };
    // Rows of 9 pixels take 9 * 4 = 36 bytes at 32 bits. At 16 bits they take 18, padded to 20.
    // The 8-bit format sends one byte per pixel, yet its rows are expected to be 36 bytes long.
    const Format formats[] = {
        {"32 bits", Messages::rgb32, 9, 36},
        {"16 bits, odd width: rows padded", Messages::rgb565, 9, 20},
        {"8 bits, in 32-bit cells", {8, 8, 7, 7, 3, 0, 3, 6}, 9, 36},
    };
    using R = ServerMessageReader;
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const int bytesPerPixel = f.format.bitsPerPixel / 8;
        // The marker fits the pixel size, and in the wider formats its bytes differ, so a swapped
        // byte order would show.
        const std::uint32_t marker = bytesPerPixel == 1 ? 0xA5 : bytesPerPixel == 2 ? 0xF81F : 0x00FF8040;
        // One stream with the message kinds mixed, on a screen 7 rows high. The second rectangle
        // starts at (5, 5) and would reach column and row 14, so it is rejected, but its pixel
        // data must still be skipped for the third to be found. An update without rectangles and
        // one with an empty rectangle must finish like the others.
        const QByteArray stream = Messages::serverInit(f.width, 7, f.format, "desk") + Messages::updateHeader(3)
            + Messages::rawRectangle(0, 0, f.width, 7, 0x11, bytesPerPixel)
            + Messages::rawRectangle(5, 5, 9, 9, 0x22, bytesPerPixel) // outside: read past
            + Messages::rawRectangle(2, 3, 4, 2, marker, bytesPerPixel) + QByteArray("\x02", 1) // bell
            + QByteArray("\x01\x00\x00\x01\x00\x02", 6) + QByteArray(12, '\x7F') // colour map of 2
            + QByteArray("\x03\x00\x00\x00", 4) + Messages::bigEndian32(3) + "cut" + Messages::updateHeader(0)
            + Messages::updateHeader(1) + Messages::rawRectangle(8, 6, 1, 1, marker, bytesPerPixel)
            + Messages::updateHeader(1) + Messages::rectangleHeader(1, 1, 0, 0); // an empty rectangle
        // One rejection and four finished updates, one for each update header; the bell, the
        // colour map and the cut text add nothing to the list.
        const std::vector<unsigned> expectedEvents = {R::Initialised, R::RectangleRejected, R::UpdateFinished,
            R::UpdateFinished, R::UpdateFinished, R::UpdateFinished};

        // Small pieces split even the shortest fields, while 12 and 13 lie around the length of a
        // rectangle header and 97 spans several messages.
        for (int piece : {0, 1, 2, 3, 5, 12, 13, 97}) {
            SCOPED_TRACE(piece);
            ServerMessageReader reader;
            reader.start();
            const Outcome outcome = feedInPieces(reader, stream, piece);
            EXPECT_EQ(outcome.taken, static_cast<std::size_t>(stream.size()));
            EXPECT_EQ(outcome.events, expectedEvents);
            EXPECT_TRUE(reader.isInitialised());
            EXPECT_EQ(reader.getConnectionConfig().name, "desk");
            EXPECT_EQ(reader.getFramebuffer().bytesPerLine, static_cast<std::size_t>(f.expectedBytesPerLine));
            const std::uint32_t fill = 0x11;
            EXPECT_EQ(pixelAt(reader, 0, 0), fill);
            // The marker covers columns 2 to 5 of rows 3 and 4. These checks take two of its
            // opposite corners and the pixels just outside it, so a drawing shifted by one column
            // would fail.
            EXPECT_EQ(pixelAt(reader, 1, 3), fill);
            EXPECT_EQ(pixelAt(reader, 2, 3), marker);
            EXPECT_EQ(pixelAt(reader, 5, 4), marker);
            EXPECT_EQ(pixelAt(reader, 6, 4), fill);
            EXPECT_EQ(pixelAt(reader, 5, 5), fill) << "the rejected rectangle left no trace";
            // The bottom right pixel of the screen, drawn by the third update.
            EXPECT_EQ(pixelAt(reader, 8, 6), marker);
            // The reader is in step: it waits for the next message's type.
            EXPECT_EQ(reader.getReceiveWindow().size, 1u);
        }
    }
}

// What would leave the stream unreadable is refused: nothing after the offending part is taken.
TEST(ServerMessageReader, RefusesWhatItCannotReadOnAndTakesNothingMore)
{
    // An empty name leaves just the 24 fixed bytes of the initialisation, after which the next
    // message begins.
    const QByteArray init = Messages::serverInit(8, 8, Messages::rgb32, "");
    struct Case
    {
        const char* name;
        QByteArray stream;
        int expectedTaken;
        std::string expectedRefusal;
        bool rectangleRejected;
    };
    // The expected counts end at the field that decides. The first three stop after the 24 fixed
    // bytes, before the name. An unknown type costs 1 byte, an unwanted encoding 4 of update
    // header plus 12 of rectangle header, and cut text 4 plus its 4-byte length, before any of the
    // text.
    const Case cases[] = {
        {"24 bits per pixel", Messages::serverInit(8, 8, {24, 24, 255, 255, 255, 16, 8, 0}), 24,
            "the server's pixels are neither 8, 16 nor 32 bits", false},
        {"empty screen", Messages::serverInit(0, 8), 24, "the server's screen size is empty or too large", false},
        {"screen above the limit", Messages::serverInit(65, 64), 24, "the server's screen size is empty or too large",
            false},
        {"unknown message type", init + QByteArray("\x4D\x00", 2), init.size() + 1, "unknown server message type",
            false},
        {"encoding not asked for", init + Messages::updateHeader(1) + Messages::rectangleHeader(0, 0, 1, 1, 16),
            init.size() + 16, "a rectangle in an encoding that was not asked for", true},
        {"cut text over the limit", init + QByteArray("\x03\x00\x00\x00", 4) + Messages::bigEndian32(0x01000001),
            init.size() + 8, "server cut text longer than the limit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is 4096 pixels, which the 65 x 64 screen exceeds with 4160 while the 8 x 8
        // ones stay far below.
        ServerMessageReader reader(64 * 64);
        reader.start();
        // Bytes that follow the offending part, starting with a well-formed update, so that a
        // reader that carried on would have something to take.
        const QByteArray stream = c.stream + Messages::updateHeader(0) + QByteArray(100, '\0');
        const Outcome outcome = feedInPieces(reader, stream, 0);
        EXPECT_EQ(outcome.taken, static_cast<std::size_t>(c.expectedTaken));
        ASSERT_FALSE(outcome.events.empty());
        // The refusal has to be the last answered event. For the unwanted encoding, the same
        // callback must also report the rejected rectangle.
        EXPECT_NE(outcome.events.back() & ServerMessageReader::Refused, 0u);
        EXPECT_EQ((outcome.events.back() & ServerMessageReader::RectangleRejected) != 0, c.rectangleRejected);
        EXPECT_EQ(reader.getRefusal(), c.expectedRefusal);
        EXPECT_EQ(reader.getReceiveWindow().size, 0u);
    }
}

// A new session keeps showing the last picture until its own screen is known; a refused one never replaces it.
TEST(ServerMessageReader, KeepsTheLastPictureUntilANewScreenIsKnown)
{
    ServerMessageReader reader(64 * 64);
    reader.start();
    feedInPieces(reader,
        Messages::serverInit(4, 2) + Messages::updateHeader(1) + Messages::rawRectangle(0, 0, 4, 2, 0x123456), 0);
    // The last pixel of the 4 x 2 picture, which serves below as the sign that the old picture is
    // still there.
    ASSERT_EQ(pixelAt(reader, 3, 1), 0x123456u);

    reader.stop();
    EXPECT_FALSE(reader.isInitialised());
    EXPECT_EQ(reader.getReceiveWindow().size, 0u);
    reader.start();
    const QByteArray next = Messages::serverInit(6, 3, Messages::rgb32, "second");
    // All but the last byte of the name: the new size has been sent, but the initialisation is
    // incomplete, so both picture and name must still be the old ones.
    feedInPieces(reader, next.left(next.size() - 1), 0);
    EXPECT_EQ(reader.getFramebuffer().width, 4);
    EXPECT_EQ(pixelAt(reader, 3, 1), 0x123456u);
    EXPECT_EQ(reader.getConnectionConfig().name, "scripted");

    reader.start();
    // 65 x 65 is 4225 pixels, above the limit of 4096, so this session is refused and the old
    // picture stays.
    feedInPieces(reader, Messages::serverInit(65, 65), 0);
    EXPECT_EQ(reader.getFramebuffer().width, 4);
    EXPECT_EQ(pixelAt(reader, 3, 1), 0x123456u);

    // Starting again after a refusal needs no stop in between, and it discards what the refused
    // session had read.
    reader.start();
    const Outcome outcome = feedInPieces(reader, next, 0);
    EXPECT_EQ(outcome.events, std::vector<unsigned> {ServerMessageReader::Initialised});
    EXPECT_EQ(reader.getFramebuffer().width, 6);
    EXPECT_EQ(reader.getConnectionConfig().name, "second");
    // The new screen starts out zeroed: no update has been sent yet, and nothing of the old
    // picture may shine through.
    EXPECT_EQ(pixelAt(reader, 3, 1), 0u);
}
