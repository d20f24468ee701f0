// The widget against x11vnc, a second standard RFB 3.8 server, serving a file of known pixels as its screen.
#include "gui/Widgets/Displays/VncClientWidget.h"
#include "gui/tests/rfb/RealVncServers.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using CorvaneNerith::GUI::Widgets::Displays::VncClientWidget;

TEST(VncClientWidgetX11vnc, ShowsTheServedPixelsExactly)
{
    struct Case
    {
        const char* name;
        QSize size;
        int bitsPerPixel;
        const char* password;
    };
    // 101 pixels at 16 bits are 202 bytes a row against an image stride of 204, so padding
    // mistakes become visible. The second size keeps the colour ramps below within a byte: 63 x 4
    // is 252 and 8 x 28 is 224.
    const Case cases[] = {
        {"16 bits, odd width", {101, 7}, 16, ""},
        {"32 bits, VNC authentication", {64, 9}, 32, "pass1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray pixels;
        QImage expected(c.size, QImage::Format_RGB32);
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                if (c.bitsPerPixel == 16) {
                    const auto value = static_cast<std::uint16_t>((x * 2027 + y * 31) & 0xFFFF);
                    pixels.append(static_cast<char>(value & 0xFF));
                    pixels.append(static_cast<char>(value >> 8));
                    // Qt itself widens the 5-6-5 value through a one-pixel image, so the expected
                    // colour follows the conversion of a 16-bit QImage and needs no formula here.
                    expected.setPixel(
                        x, y, QImage(reinterpret_cast<const uchar*>(&value), 1, 1, QImage::Format_RGB16).pixel(0, 0));
                } else {
                    const QRgb value = qRgb(x * 4, y * 28, (x * y) & 0xFF);
                    pixels.append(static_cast<char>(qBlue(value)));
                    pixels.append(static_cast<char>(qGreen(value)));
                    pixels.append(static_cast<char>(qRed(value)));
                    // The fourth byte pads the pixel to 32 bits and carries no colour.
                    pixels.append('\0');
                    expected.setPixel(x, y, value);
                }
            }
        }
        X11vncRawServer server(c.size, c.bitsPerPixel, pixels, c.password);
        ASSERT_TRUE(server.isRunning()) << server.getLog().toStdString();

        VncClientWidget widget;
        widget.resize(c.size);
        // Both spies have to exist before connectToServer, or early signals could be missed.
        QSignalSpy connections(&widget, &VncClientWidget::connected);
        QSignalSpy updates(&widget, &VncClientWidget::framebufferUpdated);
        widget.connectToServer({"127.0.0.1", server.getPort(), c.password});
        ASSERT_TRUE(QTest::qWaitFor([&] { return updates.count() >= 1; }, 15000)) << server.getLog().toStdString();
        EXPECT_EQ(connections.count(), 1);
        QImage picture;
        // A first update need not carry the whole screen, so the grab is repeated until it
        // matches. EXPECT instead of ASSERT lets the test go on after a timeout and report which
        // pixels differ.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
                return picture == expected;
            },
            15000))
            << "the widget never showed the served pixels";
        // Stops here if the sizes differ, since the loops below index both images by the same
        // coordinates.
        ASSERT_EQ(picture.size(), expected.size());
        int wrong = 0;
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                if (picture.pixel(x, y) != expected.pixel(x, y) && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << picture.pixel(x, y)
                                  << " instead of " << expected.pixel(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
