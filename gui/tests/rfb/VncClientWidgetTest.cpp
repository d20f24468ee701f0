/*
 * Plays a scripted RFB server against the VNC client widget and checks both directions of the
 * stream. A fixture takes the widget through the handshake and keeps its first update request;
 * tests then send hand-built messages, wait in the Qt event loop for the framebufferUpdated signal
 * and compare a grab of the widget with expected pixels. Input tests go the other way, feeding key
 * and pointer events to the widget and comparing the bytes the server receives. Those bytes are
 * read strictly in order, so one expected message has to be consumed before the next comparison
 * means anything.
 */
#include "gui/Widgets/Displays/VncClientWidget.h"

#include "gui/Rfb/DES.h"
#include "gui/testing/KeyEvents.h"
#include "gui/testing/PointerEvents.h"
#include "gui/tests/rfb/ScriptedRfbServer.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using CorvaneNerith::GUI::Testing::sendKey;
using CorvaneNerith::GUI::Testing::sendPointerAt;
using CorvaneNerith::GUI::Widgets::Displays::VncClientWidget;

namespace {

// A widget connected through the scripted server without authentication.
struct ConnectedWidget
{
    // With acceptable false the client is expected to refuse the ServerInit, so no update request is awaited.
    explicit ConnectedWidget(const QByteArray& serverInit, QSize widgetSize = {}, bool acceptable = true)
    {
        // A default QSize is (-1, -1) and therefore invalid, which leaves the widget at its own
        // size in tests that do not look at pixels or positions.
        if (widgetSize.isValid()) {
            widget.resize(widgetSize);
        }
        widget.connectToServer({"127.0.0.1", server.getPort(), {}});
        server.acceptWithoutAuthentication();
        if (acceptable) {
            firstRequest = server.initialise(serverInit);
        } else {
            // This byte is ClientInit, which RFB puts before ServerInit. With it consumed, a later
            // receive shows whether the client sent anything more.
            server.receive(1);
            server.send(serverInit);
        }
    }

    bool waitForUpdates(int count)
    {
        // The count runs from the fixture's construction, not from this call, so a test expecting
        // a second update has to ask for 2. Waiting also runs the event loop, which the widget
        // needs to read its socket.
        return QTest::qWaitFor([&] { return updates.count() >= count; }, 5000);
    }
    QImage picture() { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    ScriptedRfbServer server;
    VncClientWidget widget;
    // The spies are members, initialised before the constructor body runs, so signals emitted
    // during the handshake are already counted.
    QSignalSpy connections {&widget, &VncClientWidget::connected};
    QSignalSpy updates {&widget, &VncClientWidget::framebufferUpdated};
    QByteArray firstRequest;
};

// Qt widens 5-6-5 pixels by repeating their high bits.
QRgb widened565(std::uint16_t pixel)
{
    // Example: 0x07EB splits into red 0, green 63 and blue 11, which widen to 0, 255 and 90 (11 <<
    // 3 is 88, and 11 >> 2 adds 2).
    const int r = (pixel >> 11) & 0x1F;
    const int g = (pixel >> 5) & 0x3F;
    const int b = pixel & 0x1F;
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

} // namespace

TEST(VncClientWidget, InitialisationAsksForTheWholeScreen)
{
    struct Case
    {
        const char* name;
        std::uint16_t width;
        std::uint16_t height;
        Rfb::PixelFormat format;
        std::string desktopName;
    };
    // The 8-bit format lists bits, depth, three maxima and three shifts: red and green have 3 bits
    // at shifts 0 and 3, blue has 2 bits at shift 6. The 10000-character name has to be read to
    // its end although not all of it is kept, or its tail would be taken for server messages.
    const Case cases[] = {
        {"32 bits, empty name", 640, 480, Rfb::rgb32, ""},
        {"16 bits", 1023, 600, Rfb::rgb565, "desk"},
        {"8 bits", 320, 200, {8, 8, 7, 7, 3, 0, 3, 6}, "desk"},
        {"name longer than kept", 16, 16, Rfb::rgb32, std::string(10000, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectedWidget fixture(Rfb::serverInit(c.width, c.height, c.format, c.desktopName));
        EXPECT_EQ(fixture.firstRequest, Rfb::updateRequest(false, c.width, c.height));
        EXPECT_EQ(fixture.connections.count(), 1);
        EXPECT_TRUE(fixture.widget.isConnectedToServer());
        // The stream is in step after the name: an empty update finishes at once and is answered incrementally.
        fixture.server.send(Rfb::updateHeader(0));
        EXPECT_EQ(fixture.server.receive(10), Rfb::updateRequest(true, c.width, c.height));
        EXPECT_TRUE(fixture.waitForUpdates(1));
    }
}

// A refusal means dropping the connection without the connected signal and without an update
// request. The sizes cover both ends: a width of 0, and 65535 x 65535, which at 4 bytes per pixel
// would need about 17 GB.
TEST(VncClientWidget, ServerInitThatCannotBeShownIsRefused)
{
    struct Case
    {
        const char* name;
        QByteArray serverInit;
    };
    const Case cases[] = {
        {"24 bits per pixel", Rfb::serverInit(64, 64, {24, 24, 255, 255, 255, 16, 8, 0})},
        {"64 bits per pixel", Rfb::serverInit(64, 64, {64, 24, 255, 255, 255, 16, 8, 0})},
        {"0 bits per pixel", Rfb::serverInit(64, 64, {0, 0, 0, 0, 0, 0, 0, 0})},
        {"empty screen", Rfb::serverInit(0, 600)},
        {"huge screen", Rfb::serverInit(65535, 65535)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectedWidget fixture(c.serverInit, {}, false);
        EXPECT_TRUE(fixture.server.waitForClientGone());
        // The fixture has already taken the ClientInit byte, so an empty result shows that nothing
        // followed it.
        EXPECT_EQ(fixture.server.receive(1, 0), QByteArray());
        EXPECT_EQ(fixture.connections.count(), 0);
        EXPECT_FALSE(fixture.widget.isConnectedToServer());
    }
}

// Rows on the wire are packed, while QImage aligns its rows to 4 bytes: 37 pixels at 16 bits are
// 74 bytes against a stride of 76, and 1023 pixels are 2046 against 2048. Copying the block in one
// go would shift each row a little further, which the per-pixel pattern reveals.
TEST(VncClientWidget, RawPixelsLandAtTheirPlaceWithTheImageStride)
{
    struct Case
    {
        const char* name;
        Rfb::PixelFormat format;
        std::uint16_t width;
        std::uint16_t height;
    };
    // Odd widths at 16 bits make rows shorter than the image's 32-bit aligned stride.
    const Case cases[] = {
        {"32 bits", Rfb::rgb32, 37, 21},
        {"16 bits, odd width", Rfb::rgb565, 37, 21},
        {"16 bits, 1023 wide", Rfb::rgb565, 1023, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bytesPerPixel = c.format.bitsPerPixel / 8;
        ConnectedWidget fixture(Rfb::serverInit(c.width, c.height, c.format), QSize(c.width, c.height));

        // A full screen where every pixel differs from its neighbours, then a small rectangle inside it.
        QByteArray pixels;
        // The value depends on both coordinates, so a slip by one column or row changes it. The
        // same function supplies the expected colours further down.
        auto patternPixel = [&](int x, int y) -> std::uint32_t {
            return bytesPerPixel == 2 ? static_cast<std::uint32_t>((x * 2027 + y * 31) & 0xFFFF)
                                      : static_cast<std::uint32_t>((x * 0x10203 + y * 0x30201) & 0xFFFFFF);
        };
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t p = patternPixel(x, y);
                for (int i = 0; i < bytesPerPixel; ++i) {
                    // Pixels go out low byte first: 2027, or 0x07EB, is sent as EB 07.
                    pixels.append(static_cast<char>((p >> (8 * i)) & 0xFF));
                }
            }
        }
        const std::uint32_t marker = bytesPerPixel == 2 ? 0xF800 : 0xFF0000;
        // Both rectangles belong to one update and are applied in order, so the small one must
        // overwrite the pattern at columns 3 to 7 and rows 4 to 5 and touch nothing else.
        fixture.server.send(Rfb::updateHeader(2) + Rfb::rectangleHeader(0, 0, c.width, c.height) + pixels
            + Rfb::rawRectangle(3, 4, 5, 2, marker, bytesPerPixel));
        ASSERT_TRUE(fixture.waitForUpdates(1));

        const QImage picture = fixture.picture();
        ASSERT_EQ(picture.size(), QSize(c.width, c.height));
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inMarker = x >= 3 && x < 8 && y >= 4 && y < 6;
                const std::uint32_t p = inMarker ? marker : patternPixel(x, y);
                const QRgb expected = bytesPerPixel == 2 ? widened565(static_cast<std::uint16_t>(p)) : (0xFF000000 | p);
                // Mismatches are all counted but just the first three are printed, since one
                // slipped row could otherwise produce thousands of messages.
                if (picture.pixel(x, y) != expected && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << picture.pixel(x, y)
                                  << " instead of " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The update is 816 bytes: 4 for its header, 12 for the rectangle header and 800 for 20 x 10
// pixels. However it is cut up, it has to raise framebufferUpdated exactly once.
TEST(VncClientWidget, RectangleArrivingInManyPiecesIsDrawnOnceComplete)
{
    ConnectedWidget fixture(Rfb::serverInit(40, 30), QSize(40, 30));
    fixture.server.sendInPieces(Rfb::updateHeader(1) + Rfb::rawRectangle(10, 5, 20, 10, 0x00FF00), 97);
    ASSERT_TRUE(fixture.waitForUpdates(1));
    EXPECT_EQ(fixture.updates.count(), 1);
    const QImage picture = fixture.picture();
    // The rectangle covers columns 10 to 29 and rows 5 to 14. Two of its corners must be green,
    // while columns 30 and 9, just outside, stay black.
    EXPECT_EQ(picture.pixel(10, 5), qRgb(0, 255, 0));
    EXPECT_EQ(picture.pixel(29, 14), qRgb(0, 255, 0));
    EXPECT_EQ(picture.pixel(30, 14), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(9, 5), qRgb(0, 0, 0));
}

// Whatever comes in, the client either stays in step with the stream (the update behind it is drawn) or closes
// the connection; it never guesses.
TEST(VncClientWidget, ServerMessagesOtherThanRawUpdates)
{
    enum Outcome
    {
        // The message was consumed to its exact length, so the green update behind it is parsed
        // and shown.
        NextUpdateDrawn,
        ClientCloses,
        // The announced length is still being awaited, so the connection stays open until the
        // server ends it.
        WaitsUntilServerCloses,
    };
    // A probe sent behind each message. Pixel (1, 1), the last of this 2 x 2 block, turns green
    // only if parsing resumed at the right byte.
    const QByteArray greenUpdate = Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 2, 2, 0x00FF00);
    struct Case
    {
        const char* name;
        QByteArray message;
        Outcome outcome;
        bool rectangleRejected;
    };
    // A colour map entry is 6 bytes, so 3 entries bring 18. The cut text is filled with 0x03,
    // itself the cut text type, so a client that stops short misreads the rest. A rectangle at
    // column 60 with width 10 ends at 70, beyond 64, yet its 120 bytes of pixels still have to be
    // consumed. Encoding 5 is not one the client handles, so it cannot tell where that rectangle
    // ends.
    const Case cases[] = {
        {"bell", QByteArray("\x02", 1), NextUpdateDrawn, false},
        {"colour map entries", QByteArray("\x01\x00\x00\x05\x00\x03", 6) + QByteArray(18, '\x7F'), NextUpdateDrawn,
            false},
        {"empty colour map", QByteArray("\x01\x00\x00\x00\x00\x00", 6), NextUpdateDrawn, false},
        {"cut text", QByteArray("\x03\x00\x00\x00", 4) + Rfb::bigEndian32(20) + QByteArray(20, '\x03'), NextUpdateDrawn,
            false},
        {"cut text over the limit", QByteArray("\x03\x00\x00\x00", 4) + Rfb::bigEndian32(0xFFFFFFFF), ClientCloses,
            false},
        {"out of bounds rectangle, then one inside",
            Rfb::updateHeader(2) + Rfb::rawRectangle(60, 0, 10, 3, 0xFF0000) + Rfb::rawRectangle(3, 3, 1, 1, 0x0000FF),
            NextUpdateDrawn, true},
        {"rectangle wider than the screen", Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 65, 1, 0xFF0000),
            NextUpdateDrawn, true},
        {"unknown message type", QByteArray("\x4D\x00\x00\x00", 4), ClientCloses, false},
        {"unknown encoding", Rfb::updateHeader(1) + Rfb::rectangleHeader(0, 0, 4, 4, 5) + QByteArray(64, '\0'),
            ClientCloses, true},
        // Its 17 GB of pixels never come; the update behind it is taken for part of them.
        {"huge rectangle far outside", Rfb::updateHeader(1) + Rfb::rectangleHeader(65535, 65535, 65535, 65535),
            WaitsUntilServerCloses, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectedWidget fixture(Rfb::serverInit(64, 48), QSize(64, 48));
        // googletest allows one stderr capture at a time, so this one has to be ended by
        // GetCapturedStderr before the next case starts.
        testing::internal::CaptureStderr();
        fixture.server.sendInPieces(c.message, 7);
        fixture.server.send(greenUpdate);
        switch (c.outcome) {
        case NextUpdateDrawn:
            // Some of the messages are updates themselves and may raise the signal first, so the
            // wait is for the green pixel and not just for a count.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return fixture.updates.count() >= 1 && fixture.picture().pixel(1, 1) == qRgb(0, 255, 0); },
                5000));
            EXPECT_TRUE(fixture.widget.isConnectedToServer());
            break;
        case ClientCloses:
            EXPECT_TRUE(fixture.server.waitForClientGone());
            EXPECT_EQ(fixture.picture().pixel(1, 1), qRgb(0, 0, 0));
            break;
        case WaitsUntilServerCloses:
            fixture.server.close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.widget.isConnectedToServer(); }, 5000));
            EXPECT_EQ(fixture.picture().pixel(1, 1), qRgb(0, 0, 0));
            break;
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.find("FB update rejected due to corrupt data") != std::string::npos, c.rectangleRejected);
    }
}

namespace {

// A key the tests send last, so that whatever came before it (or nothing) shows in the bytes received.
constexpr int sentinelKey = Qt::Key_F12;
// 0xFFC9 is the keysym of F12. A press without a release makes a sentinel of 8 bytes.
const QByteArray sentinel = Rfb::keyEvent(true, 0xFFC9);

} // namespace

// A translatable key must yield press, release and sentinel, 24 bytes in all. For a key that must
// stay silent just 8 bytes are read, and they equal the sentinel only if nothing was sent before
// it.
TEST(VncClientWidget, KeysBecomeKeysymsAndUntranslatableKeysSendNothing)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t keysym; // 0: nothing may be sent
    };
    // Qt reports letters by their upper-case code, so without a modifier the lower-case keysym is
    // expected: 0x41 becomes 0x61 and 0xC9 becomes 0xE9. The multiplication sign 0xD7 lies among
    // the upper-case Latin-1 letters but has no lower case, and 0xDF is lower case already, so
    // both stay as they are. F35 is 34 above F1: 0xFFBE + 0x22 = 0xFFE0.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x61}, {Qt::Key_A, Qt::ControlModifier, 0x41}, {Qt::Key_Z, Qt::ShiftModifier, 0x5A},
        {Qt::Key_Comma, Qt::NoModifier, 0x2C}, {Qt::Key_Less, Qt::ShiftModifier, 0x3C},
        {Qt::Key_1, Qt::NoModifier, 0x31}, {Qt::Key_BracketLeft, Qt::NoModifier, 0x5B},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, 0x7E}, {Qt::Key_macron, Qt::NoModifier, 0xAF},
        {Qt::Key_Eacute, Qt::NoModifier, 0xE9}, {Qt::Key_Eacute, Qt::ShiftModifier, 0xC9},
        {Qt::Key_multiply, Qt::NoModifier, 0xD7}, {Qt::Key_ssharp, Qt::NoModifier, 0xDF},
        {Qt::Key_Escape, Qt::NoModifier, 0xFF1B}, {Qt::Key_Enter, Qt::KeypadModifier, 0xFF0D},
        {Qt::Key_Delete, Qt::NoModifier, 0xFFFF}, {Qt::Key_Down, Qt::NoModifier, 0xFF54},
        {Qt::Key_Shift, Qt::ShiftModifier, 0xFFE2}, {Qt::Key_Alt, Qt::AltModifier, 0xFFEA},
        {Qt::Key_F1, Qt::NoModifier, 0xFFBE}, {Qt::Key_F35, Qt::NoModifier, 0xFFE0},
        {Qt::Key_Mode_switch, Qt::NoModifier, 0xFF7E}, {Qt::Key_Menu, Qt::NoModifier, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0}, {Qt::Key_VolumeUp, Qt::NoModifier, 0},
        {0x61, Qt::NoModifier, 0}, // not a Qt key code
    };
    ConnectedWidget fixture(Rfb::serverInit(64, 48));
    // The comparison is byte for byte, so automatic update requests are switched off before the
    // first key.
    fixture.widget.stopFrameBufferUpdate();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key));
        sendKey(fixture.widget, QEvent::KeyPress, c.key, c.modifiers);
        sendKey(fixture.widget, QEvent::KeyRelease, c.key, c.modifiers);
        sendKey(fixture.widget, QEvent::KeyPress, sentinelKey);
        const QByteArray expected
            = c.keysym ? Rfb::keyEvent(true, c.keysym) + Rfb::keyEvent(false, c.keysym) + sentinel : sentinel;
        EXPECT_EQ(fixture.server.receive(expected.size()).toHex(), expected.toHex());
    }
}

// Positions are doubled, then clamped: (256, 192) gives (512, 384), (-30, 500) gives (0, 767) and
// (600, 10) gives (1023, 20). The button mask is 1 for left, 2 for middle, 4 for right and 0 after
// the release.
TEST(VncClientWidget, PointerPositionsScaleToTheScreenAndClampAtItsEdges)
{
    struct Step
    {
        QEvent::Type type;
        QPoint position;
        // The button that caused the event, hence NoButton for a move; a drag must still report
        // the held button in its mask.
        Qt::MouseButton button;
        Qt::MouseButtons held; // after the event
        QByteArray expected;
    };
    // A 1024 x 768 screen shown at half size.
    const Step steps[] = {
        {QEvent::MouseButtonPress, {256, 192}, Qt::LeftButton, Qt::LeftButton, Rfb::pointerEvent(1, 512, 384)},
        {QEvent::MouseMove, {-30, 500}, Qt::NoButton, Qt::LeftButton, Rfb::pointerEvent(1, 0, 767)},
        {QEvent::MouseMove, {5000, -1}, Qt::NoButton, Qt::LeftButton, Rfb::pointerEvent(1, 1023, 0)},
        {QEvent::MouseButtonRelease, {600, 10}, Qt::LeftButton, Qt::NoButton, Rfb::pointerEvent(0, 1023, 20)},
        {QEvent::MouseButtonPress, {0, 0}, Qt::RightButton, Qt::RightButton, Rfb::pointerEvent(4, 0, 0)},
        {QEvent::MouseButtonRelease, {0, 0}, Qt::RightButton, Qt::NoButton, Rfb::pointerEvent(0, 0, 0)},
        {QEvent::MouseButtonPress, {511, 383}, Qt::MiddleButton, Qt::MiddleButton, Rfb::pointerEvent(2, 1022, 766)},
        {QEvent::MouseButtonRelease, {511, 383}, Qt::MiddleButton, Qt::NoButton, Rfb::pointerEvent(0, 1022, 766)},
        {QEvent::MouseMove, {100, 101}, Qt::NoButton, Qt::NoButton, Rfb::pointerEvent(0, 200, 202)},
    };
    ConnectedWidget fixture(Rfb::serverInit(1024, 768), QSize(512, 384));
    fixture.widget.stopFrameBufferUpdate();
    for (const Step& step : steps) {
        sendPointerAt(fixture.widget, step.type, step.position, step.button, step.held);
        EXPECT_EQ(fixture.server.receive(6).toHex(), step.expected.toHex());
    }
}

// The handshake is played by hand because input has to be injected between its steps. Each receive
// must return the next handshake message; a key, pointer or refresh message sent too early would
// show up in its place.
TEST(VncClientWidget, NothingIsForwardedBeforeInitialisationOrWhileForwardingIsOff)
{
    ScriptedRfbServer server;
    VncClientWidget widget;
    widget.resize(100, 100);
    widget.connectToServer({"127.0.0.1", server.getPort(), {}});
    server.send("RFB 003.008\n");
    sendKey(widget, QEvent::KeyPress, Qt::Key_A);
    sendPointerAt(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    widget.tryRefreshScreen();
    EXPECT_EQ(server.receive(12), QByteArray("RFB 003.008\n"));
    server.send(QByteArray("\x01\x01", 2));
    EXPECT_EQ(server.receive(1), QByteArray("\x01"));
    // A security result of 0 means success. The key that follows comes before ServerInit, so the
    // next byte must be ClientInit, here 0x31, which is non-zero and so asks for a shared session.
    server.send(Rfb::bigEndian32(0));
    sendKey(widget, QEvent::KeyPress, Qt::Key_A);
    EXPECT_EQ(server.receive(1), QByteArray("\x31"));
    server.send(Rfb::serverInit(100, 100));
    EXPECT_EQ(server.receive(10), Rfb::updateRequest(false, 100, 100));

    widget.stopFrameBufferUpdate();
    widget.setInputForwarding(false);
    sendKey(widget, QEvent::KeyPress, Qt::Key_A);
    sendPointerAt(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sendPointerAt(widget, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::LeftButton);
    widget.setInputForwarding(true);
    // Being the first bytes received, the sentinel shows that events made while forwarding was off
    // were dropped and not queued for later.
    sendKey(widget, QEvent::KeyPress, sentinelKey);
    EXPECT_EQ(server.receive(8).toHex(), sentinel.toHex());
}

// Requests made by tryRefreshScreen and startFrameBufferUpdate are expected to be full ones, while
// the automatic request after a finished update is incremental. The flag in the request thus tells
// which path sent it.
TEST(VncClientWidget, UpdateRequestsFollowTheAutomaticUpdateSetting)
{
    ConnectedWidget fixture(Rfb::serverInit(32, 16));
    // Automatic: each finished update is followed by an incremental request.
    fixture.server.send(Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 1, 1, 0xFFFFFF));
    EXPECT_EQ(fixture.server.receive(10), Rfb::updateRequest(true, 32, 16));

    fixture.widget.stopFrameBufferUpdate();
    fixture.widget.tryRefreshScreen();
    EXPECT_EQ(fixture.server.receive(10), Rfb::updateRequest(false, 32, 16));
    fixture.server.send(Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 1, 1, 0xFFFFFF));
    // The update must be handled before the next request is made, or a late automatic request
    // could go unnoticed. The count of 2 includes the update from the automatic phase.
    ASSERT_TRUE(fixture.waitForUpdates(2));
    // No incremental request came after the update: the next request is the full one asked for here.
    fixture.widget.tryRefreshScreen();
    EXPECT_EQ(fixture.server.receive(10), Rfb::updateRequest(false, 32, 16));

    fixture.widget.startFrameBufferUpdate();
    EXPECT_EQ(fixture.server.receive(10), Rfb::updateRequest(false, 32, 16));
}

TEST(VncClientWidget, DisconnectKeepsThePictureAndAllowsANewConnection)
{
    ConnectedWidget fixture(Rfb::serverInit(8, 8), QSize(8, 8));
    fixture.server.send(Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 8, 8, 0x0000FF));
    ASSERT_TRUE(fixture.waitForUpdates(1));
    fixture.widget.disconnectFromServer();
    EXPECT_TRUE(fixture.server.waitForClientGone());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.widget.isConnectedToServer(); }, 5000));
    EXPECT_EQ(fixture.picture().pixel(4, 4), qRgb(0, 0, 255));

    ScriptedRfbServer second;
    fixture.widget.connectToServer({"127.0.0.1", second.getPort(), {}});
    second.acceptWithoutAuthentication();
    EXPECT_EQ(second.initialise(Rfb::serverInit(8, 8)), Rfb::updateRequest(false, 8, 8));
    // The spies outlive the first session, so the counts are totals: 2 connections here and 2
    // updates below.
    EXPECT_EQ(fixture.connections.count(), 2);
    second.send(Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 8, 8, 0xFF0000));
    ASSERT_TRUE(fixture.waitForUpdates(2));
    EXPECT_EQ(fixture.picture().pixel(4, 4), qRgb(255, 0, 0));
}

// Each stream is 1040 bytes, 16 of headers and 16 x 16 x 4 of pixels, and is cut inside the pixels
// at 500 or 300. If the widgets shared parser state, the interleaved parts would mix colours or
// lose their place.
TEST(VncClientWidget, TwoWidgetsParseTheirStreamsIndependently)
{
    ConnectedWidget first(Rfb::serverInit(16, 16), QSize(16, 16));
    ConnectedWidget second(Rfb::serverInit(16, 16), QSize(16, 16));
    const QByteArray red = Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 16, 16, 0xFF0000);
    const QByteArray green = Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 16, 16, 0x00FF00);
    first.server.send(red.left(500));
    second.server.send(green.left(300));
    first.server.send(red.mid(500));
    second.server.send(green.mid(300));
    ASSERT_TRUE(first.waitForUpdates(1));
    ASSERT_TRUE(second.waitForUpdates(1));
    EXPECT_EQ(first.picture().pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(second.picture().pixel(15, 15), qRgb(0, 255, 0));
}

namespace {

// Global because a Qt message handler is a plain function pointer and cannot capture. The test
// clears it before installing the handler.
QStringList debugOutput;

void collectDebugOutput(QtMsgType, const QMessageLogContext&, const QString& message)
{
    debugOutput << message;
}

} // namespace

TEST(VncClientWidget, FailedAuthenticationLeavesNoPasswordBehind)
{
    ScriptedRfbServer server;
    VncClientWidget widget;
    QSignalSpy connections(&widget, &VncClientWidget::connected);
    debugOutput.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectDebugOutput);

    widget.connectToServer({"127.0.0.1", server.getPort(), "hunter22"});
    server.send("RFB 003.008\n");
    server.receive(12);
    server.send(QByteArray("\x01\x02", 2));
    server.receive(1);
    // The challenge is 16 bytes and so is the client's encrypted answer, which the server refuses
    // whatever it contains.
    server.send(QByteArray(16, '\x5A'));
    server.receive(16);
    // Result 1 is a failure, which RFB 3.8 follows with a reason: a 32-bit length, here 22, and
    // that many characters.
    server.send(Rfb::bigEndian32(1) + Rfb::bigEndian32(22) + "Authentication failure");
    server.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !widget.isConnectedToServer(); }, 5000));
    widget.disconnectFromServer();
    // The handler is process-wide, so the previous one is put back before the checks.
    qInstallMessageHandler(previous);

    EXPECT_EQ(connections.count(), 0);
    EXPECT_TRUE(debugOutput.join('\n').contains("Authentication failure"));
    EXPECT_FALSE(debugOutput.join('\n').contains("hunter22"));
    unsigned long schedule[32];
    // A DES key schedule is the key's bits rearranged, so leaving it in memory would keep the
    // password recoverable; its 32 words are expected to be zero once the attempt is over.
    DES::cpkey(schedule);
    EXPECT_TRUE(std::all_of(std::begin(schedule), std::end(schedule), [](unsigned long word) { return word == 0; }));
}
