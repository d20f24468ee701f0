#include "gui/Widgets/Displays/VncClientWidget.h"

#include "gui/tests/rfb/ScriptedRfbServer.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using CorvaneNerith::GUI::Widgets::Displays::VncClientWidget;

namespace {

// A widget connected through the scripted server without authentication.
struct ConnectedWidget
{
    // With acceptable false the client is expected to refuse the ServerInit, so no update request is awaited.
    explicit ConnectedWidget(const QByteArray& serverInit, QSize widgetSize = {}, bool acceptable = true)
    {
        if (widgetSize.isValid()) {
            widget.resize(widgetSize);
        }
        widget.connectToServer({"127.0.0.1", server.getPort(), {}});
        server.acceptWithoutAuthentication();
        if (acceptable) {
            firstRequest = server.initialise(serverInit);
        } else {
            server.receive(1);
            server.send(serverInit);
        }
    }

    bool waitForUpdates(int count) { return QTest::qWaitFor([&] { return updates.count() >= count; }, 5000); }
    QImage picture() { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    ScriptedRfbServer server;
    VncClientWidget widget;
    QSignalSpy connections{&widget, &VncClientWidget::connected};
    QSignalSpy updates{&widget, &VncClientWidget::framebufferUpdated};
    QByteArray firstRequest;
};

// Qt widens 5-6-5 pixels by repeating their high bits.
QRgb widened565(std::uint16_t pixel)
{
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
        EXPECT_EQ(fixture.server.receive(1, 0), QByteArray());
        EXPECT_EQ(fixture.connections.count(), 0);
        EXPECT_FALSE(fixture.widget.isConnectedToServer());
    }
}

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
        auto patternPixel = [&](int x, int y) -> std::uint32_t {
            return bytesPerPixel == 2 ? static_cast<std::uint32_t>((x * 2027 + y * 31) & 0xFFFF)
                                      : static_cast<std::uint32_t>((x * 0x10203 + y * 0x30201) & 0xFFFFFF);
        };
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t p = patternPixel(x, y);
                for (int i = 0; i < bytesPerPixel; ++i) {
                    pixels.append(static_cast<char>((p >> (8 * i)) & 0xFF));
                }
            }
        }
        const std::uint32_t marker = bytesPerPixel == 2 ? 0xF800 : 0xFF0000;
        fixture.server.send(Rfb::updateHeader(2) + Rfb::rectangleHeader(0, 0, c.width, c.height) + pixels +
                            Rfb::rawRectangle(3, 4, 5, 2, marker, bytesPerPixel));
        ASSERT_TRUE(fixture.waitForUpdates(1));

        const QImage picture = fixture.picture();
        ASSERT_EQ(picture.size(), QSize(c.width, c.height));
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inMarker = x >= 3 && x < 8 && y >= 4 && y < 6;
                const std::uint32_t p = inMarker ? marker : patternPixel(x, y);
                const QRgb expected = bytesPerPixel == 2 ? widened565(static_cast<std::uint16_t>(p)) : (0xFF000000 | p);
                if (picture.pixel(x, y) != expected && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << picture.pixel(x, y)
                                  << " instead of " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(VncClientWidget, RectangleArrivingInManyPiecesIsDrawnOnceComplete)
{
    ConnectedWidget fixture(Rfb::serverInit(40, 30), QSize(40, 30));
    fixture.server.sendInPieces(Rfb::updateHeader(1) + Rfb::rawRectangle(10, 5, 20, 10, 0x00FF00), 97);
    ASSERT_TRUE(fixture.waitForUpdates(1));
    EXPECT_EQ(fixture.updates.count(), 1);
    const QImage picture = fixture.picture();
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
        NextUpdateDrawn,
        ClientCloses,
        WaitsUntilServerCloses,
    };
    const QByteArray greenUpdate = Rfb::updateHeader(1) + Rfb::rawRectangle(0, 0, 2, 2, 0x00FF00);
    struct Case
    {
        const char* name;
        QByteArray message;
        Outcome outcome;
        bool rectangleRejected;
    };
    const Case cases[] = {
        {"bell", QByteArray("\x02", 1), NextUpdateDrawn, false},
        {"colour map entries", QByteArray("\x01\x00\x00\x05\x00\x03", 6) + QByteArray(18, '\x7F'), NextUpdateDrawn,
         false},
        {"empty colour map", QByteArray("\x01\x00\x00\x00\x00\x00", 6), NextUpdateDrawn, false},
        {"cut text", QByteArray("\x03\x00\x00\x00", 4) + Rfb::bigEndian32(20) + QByteArray(20, '\x03'),
         NextUpdateDrawn, false},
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
        testing::internal::CaptureStderr();
        fixture.server.sendInPieces(c.message, 7);
        fixture.server.send(greenUpdate);
        switch (c.outcome) {
        case NextUpdateDrawn:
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
