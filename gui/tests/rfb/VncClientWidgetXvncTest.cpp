// The widgets against TigerVNC's Xvnc, a standard RFB 3.8 server, started per test on a free display and port.
#include "gui/Widgets/Displays/PelloriVncClientWidget.h"
#include "gui/Widgets/Displays/VncClientWidget.h"
#include "gui/Widgets/Displays/VncHandshakeHandler.h"
#include "gui/testing/KeyEvents.h"
#include "gui/testing/PointerEvents.h"
#include "gui/tests/rfb/RealVncServers.h"

#include <QImage>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using CorvaneNerith::GUI::Testing::clickAt;
using CorvaneNerith::GUI::Testing::sendKey;
using CorvaneNerith::GUI::Testing::sendPointerAt;
using CorvaneNerith::GUI::Widgets::Displays::PelloriVncClientWidget;
using CorvaneNerith::GUI::Widgets::Displays::VncClientWidget;
using CorvaneNerith::GUI::Widgets::Displays::VncHandshakeHandler;

namespace {

constexpr int timeoutMs = 15000;

// Returns false on timeout. The spy is local and created before the connection starts, so it
// counts this attempt alone.
bool connectWidget(VncClientWidget& widget, const XvncServer& server, const std::string& password = {})
{
    QSignalSpy connections(&widget, &VncClientWidget::connected);
    widget.connectToServer({"127.0.0.1", server.getPort(), password});
    return QTest::qWaitFor([&] { return connections.count() == 1; }, timeoutMs);
}

// The position is read back from the X server, so it changes some time after the widget sends its
// event and has to be polled.
bool waitForPointer(XDisplayProbe& probe, QPoint expected)
{
    return QTest::qWaitFor([&] { return probe.getPointerPosition() == expected; }, timeoutMs);
}

// Gathers key presses over several polls, since one take may bring just some of them. On a timeout
// it records a failure but still returns what came, so the caller's comparison shows the
// difference. A press beyond the count is kept if it arrives in the same take.
std::vector<unsigned long> waitForKeyPresses(XDisplayProbe& probe, std::size_t count)
{
    std::vector<unsigned long> keys;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (unsigned long key : probe.takeKeyPresses()) {
                keys.push_back(key);
            }
            return keys.size() >= count;
        },
        timeoutMs))
        << "only " << keys.size() << " of " << count << " key presses reached the server";
    return keys;
}

} // namespace

TEST(VncClientWidgetXvnc, ConnectsWithEachSecurityTypeAndLearnsTheScreenSize)
{
    struct Case
    {
        const char* name;
        const char* securityTypes;
        const char* serverPassword;
        std::string clientPassword;
    };
    // In the third case a client without a password has to pick None although VncAuth is listed
    // first. In the fourth the two passwords differ only after the eighth character, and VNC
    // authentication uses no more than the first 8.
    const Case cases[] = {
        {"no authentication", "None", "", ""},
        {"VNC authentication", "VncAuth", "secret12", "secret12"},
        {"both offered, none chosen without a password", "VncAuth,None", "secret12", ""},
        {"only the first 8 characters count", "VncAuth", "longpassword", "longpassXYZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XvncServer server({c.securityTypes, c.serverPassword, {1024, 600}, 24});
        ASSERT_TRUE(server.isRunning()) << server.getLog().toStdString();
        XDisplayProbe probe(server.getDisplay());
        ASSERT_TRUE(probe.isOpen());

        VncClientWidget widget;
        widget.resize(512, 300);
        ASSERT_TRUE(connectWidget(widget, server, c.clientPassword)) << server.getLog().toStdString();
        EXPECT_TRUE(widget.isConnectedToServer());
        // The widget's bottom right pixel is the screen's second last column and row: the size arrived.
        sendPointerAt(widget, QEvent::MouseMove, {511, 299}, Qt::NoButton, Qt::NoButton);
        // 512 x 300 is half of 1024 x 600, so (511, 299) doubles to (1022, 598); a wrong screen
        // size would scale it elsewhere.
        EXPECT_TRUE(waitForPointer(probe, {1022, 598}));
    }
}

TEST(VncClientWidgetXvnc, WrongPasswordsFailWithTheServersReason)
{
    struct Case
    {
        const char* serverPassword;
        std::string clientPassword;
    };
    // The second client password is one character short of the 8 that count, so it yields a
    // different key. The empty one must also end in the server's refusal and not leave the
    // handshake hanging.
    const Case cases[] = {
        {"secret12", "wrong"},
        {"longpassword", "longpas"},
        {"secret12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientPassword);
        XvncServer server({"VncAuth", c.serverPassword, {640, 480}, 24});
        ASSERT_TRUE(server.isRunning()) << server.getLog().toStdString();
        QTcpSocket socket;
        // The handshake handler is used directly because its failed signal carries the reason. It
        // works on the socket declared above it, which therefore outlives it.
        VncHandshakeHandler handler(&socket);
        std::optional<std::string> failure;
        bool succeeded = false;
        QObject::connect(&handler, &VncHandshakeHandler::failed, [&](const std::string& reason) { failure = reason; });
        QObject::connect(&handler, &VncHandshakeHandler::connected, [&] { succeeded = true; });
        handler.connectToServer({"127.0.0.1", server.getPort(), c.clientPassword});
        // Waits for either outcome, so an unexpected success fails at once instead of running into
        // the timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value() || succeeded; }, timeoutMs));
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(failure, std::string("Authentication failure"));
        EXPECT_FALSE(handler.isHoldingPassword());
    }
}

TEST(VncClientWidgetXvnc, ShowsTheRootPatternAtEachDepth)
{
    struct Case
    {
        QSize size;
        int depth;
    };
    const Case cases[] = {
        {{640, 480}, 24},
        {{1023, 600}, 16},
        {{333, 201}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) + "x" + std::to_string(c.depth));
        XvncServer server({"None", {}, c.size, c.depth});
        ASSERT_TRUE(server.isRunning()) << server.getLog().toStdString();
        XDisplayProbe probe(server.getDisplay());
        ASSERT_TRUE(probe.isOpen());
        // Drawn before the widget connects, so even a first full update can contain the pattern.
        probe.drawRootPattern();

        VncClientWidget widget;
        widget.resize(c.size);
        ASSERT_TRUE(connectWidget(widget, server));
        QImage picture;
        // Compares the last grab with the pattern on a grid. A step of 17 looks at 61 x 36 = 2196
        // pixels of a 1023 x 600 screen, cheap enough to repeat while polling; a step of 1 covers
        // all 613800.
        auto matches = [&](int step) {
            for (int y = 0; y < c.size.height(); y += step) {
                for (int x = 0; x < c.size.width(); x += step) {
                    if (picture.pixel(x, y) != XDisplayProbe::patternColour(x, y)) {
                        return false;
                    }
                }
            }
            return true;
        };
        // Updates follow by themselves; wait until one has brought the whole pattern.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
                return matches(17);
            },
            timeoutMs))
            << "no update brought the whole pattern";
        // The full comparison runs once, on the picture the polling left behind. Its size is
        // checked first because the loops take their bounds from the case.
        ASSERT_EQ(picture.size(), c.size);
        EXPECT_TRUE(matches(1));
    }
}

TEST(VncClientWidgetXvnc, PointerAndKeysReachTheServer)
{
    XvncServer server({"None", {}, {1024, 600}, 24});
    ASSERT_TRUE(server.isRunning()) << server.getLog().toStdString();
    XDisplayProbe probe(server.getDisplay());
    ASSERT_TRUE(probe.isOpen());
    // Has to come before the first key is sent, or presses could pass unseen.
    probe.watchKeys();

    VncClientWidget widget;
    widget.resize(512, 300);
    ASSERT_TRUE(connectWidget(widget, server));

    sendPointerAt(widget, QEvent::MouseButtonPress, {256, 150}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(waitForPointer(probe, {512, 300}));
    // Dragged out of the widget: the pointer stops at the screen's edge.
    sendPointerAt(widget, QEvent::MouseMove, {-40, 900}, Qt::NoButton, Qt::LeftButton);
    // -40 clamps to 0, and 900 doubles to 1800 and clamps to 599, the last row.
    EXPECT_TRUE(waitForPointer(probe, {0, 599}));
    sendPointerAt(widget, QEvent::MouseButtonRelease, {-40, 900}, Qt::LeftButton, Qt::NoButton);
    // Back over the root window, which gets the keys (focus follows the pointer on a bare server).
    sendPointerAt(widget, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::NoButton);
    // The keys below go to the window under the pointer, so the pointer must have arrived before
    // they are sent.
    EXPECT_TRUE(waitForPointer(probe, {200, 200}));

    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        unsigned long keysym;
    };
    const Key keys[] = {
        {Qt::Key_A, Qt::NoModifier, 0x61},
        {Qt::Key_A, Qt::ShiftModifier, 0x41},
        {Qt::Key_Comma, Qt::NoModifier, 0x2C},
        {Qt::Key_Less, Qt::ShiftModifier, 0x3C},
        {Qt::Key_Menu, Qt::NoModifier, 0},
        {Qt::Key_F1, Qt::NoModifier, 0xFFBE},
        {Qt::Key_Return, Qt::NoModifier, 0xFF0D},
        {Qt::Key_Eacute, Qt::NoModifier, 0xE9},
        {Qt::Key_9, Qt::NoModifier, 0x39},
    };
    // Releases are not listed because the probe reports presses. The Menu key adds no entry
    // either, so a keysym sent for it would appear between the others and break the comparison.
    std::vector<unsigned long> expected;
    for (const Key& key : keys) {
        sendKey(widget, QEvent::KeyPress, key.key, key.modifiers);
        sendKey(widget, QEvent::KeyRelease, key.key, key.modifiers);
        if (key.keysym) {
            expected.push_back(key.keysym);
        }
    }
    EXPECT_EQ(waitForKeyPresses(probe, expected.size()), expected);
}

TEST(PelloriVncClientWidgetXvnc, ConsoleButtonsArriveAsFunctionKeys)
{
    XvncServer server({"None", {}, {1024, 600}, 24});
    ASSERT_TRUE(server.isRunning()) << server.getLog().toStdString();
    XDisplayProbe probe(server.getDisplay());
    ASSERT_TRUE(probe.isOpen());
    probe.watchKeys();

    PelloriVncClientWidget widget;
    widget.resize(512, 300);
    ASSERT_TRUE(connectWidget(widget, server));
    // No pointer event has been sent yet, so this is the position the clicks must leave unchanged.
    const QPoint pointerBefore = probe.getPointerPosition();

    // F1 at (180, 140), nothing in the middle band, F8 at (1000, 590), then F10 without the mouse.
    const QPoint clicks[] = {{90, 70}, {256, 150}, {500, 295}};
    for (QPoint position : clicks) {
        clickAt(widget, position);
    }
    widget.pressConsoleButton(PelloriVncClientWidget::F10);
    // F1 is 0xFFBE, and F8 and F10 lie 7 and 9 above it: 0xFFC5 and 0xFFC7. The click in the
    // middle band must add nothing to this list.
    const std::vector<unsigned long> expected {0xFFBE, 0xFFC5, 0xFFC7};
    // Waiting for F10 also prepares the pointer check: messages on one connection arrive in order,
    // so a pointer event from an earlier click would have reached the server before it.
    EXPECT_EQ(waitForKeyPresses(probe, expected.size()), expected);
    // Clicks on the console are keys only; the pointer did not move.
    EXPECT_EQ(probe.getPointerPosition(), pointerBefore);
}
