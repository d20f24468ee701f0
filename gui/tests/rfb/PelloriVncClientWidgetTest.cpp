#include "gui/Widgets/Displays/PelloriVncClientWidget.h"

#include "gui/testing/PointerEvents.h"
#include "gui/tests/rfb/ScriptedRfbServer.h"

#include <gtest/gtest.h>

using CorvaneNerith::GUI::Testing::clickAt;
using CorvaneNerith::GUI::Widgets::Displays::PelloriVncClientWidget;

namespace {

QByteArray keyClick(std::uint32_t keysym)
{
    return Rfb::keyEvent(true, keysym) + Rfb::keyEvent(false, keysym);
}

// Sent after each action, so that an action that sent nothing shows as the marker alone.
const QByteArray marker = keyClick(0xFFC9);

struct ConsoleFixture
{
    ConsoleFixture()
    {
        widget.resize(512, 300);
        widget.connectToServer({"127.0.0.1", server.getPort(), {}});
        server.acceptWithoutAuthentication();
        server.initialise(Rfb::serverInit(1024, 600));
        widget.stopFrameBufferUpdate();
    }

    ScriptedRfbServer server;
    PelloriVncClientWidget widget;
};

} // namespace

TEST(PelloriVncClientWidget, ClicksOnTheSoftButtonsPressTheirFunctionKeys)
{
    struct Case
    {
        QPoint position; // in the 512 x 300 widget; console coordinates are twice these
        std::uint32_t keysym; // 0: no button there
    };
    const Case cases[] = {
        {{90, 70}, 0xFFBE}, // (180, 140): F1
        {{500, 295}, 0xFFC5}, // (1000, 590): F8
        {{0, 0}, 0xFFC7}, // F10, top left corner
        {{179, 57}, 0xFFC7}, // (358, 114): F10, bottom right corner
        {{332, 0}, 0xFFC6}, // (664, 0): F9
        {{511, 237}, 0xFFC3}, // (1022, 474): F6
        {{200, 100}, 0}, // (400, 200): band between the columns
        {{90, 59}, 0}, // (180, 118): strip between two rows
        {{400, 298}, 0}, // (800, 596): below the last row
    };
    ConsoleFixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position.x()) + "," + std::to_string(c.position.y()));
        clickAt(fixture.widget, c.position);
        fixture.widget.pressConsoleButton(static_cast<PelloriVncClientWidget::ConsoleButton>(Qt::Key_F12));
        // No pointer event goes with the click, only the key.
        const QByteArray expected = (c.keysym ? keyClick(c.keysym) : QByteArray()) + marker;
        EXPECT_EQ(fixture.server.receive(expected.size()).toHex(), expected.toHex());
    }
}

TEST(PelloriVncClientWidget, PressConsoleButtonSendsPressAndRelease)
{
    ConsoleFixture fixture;
    fixture.widget.pressConsoleButton(PelloriVncClientWidget::F5);
    EXPECT_EQ(fixture.server.receive(16).toHex(), keyClick(0xFFC2).toHex());
}

TEST(PelloriVncClientWidget, NothingIsSentWithoutForwardingOrBeforeInitialisation)
{
    ConsoleFixture fixture;
    fixture.widget.setInputForwarding(false);
    clickAt(fixture.widget, {90, 70});
    fixture.widget.pressConsoleButton(PelloriVncClientWidget::F2);
    fixture.widget.setInputForwarding(true);
    fixture.widget.pressConsoleButton(static_cast<PelloriVncClientWidget::ConsoleButton>(Qt::Key_F12));
    EXPECT_EQ(fixture.server.receive(16).toHex(), marker.toHex());

    ScriptedRfbServer server;
    PelloriVncClientWidget widget;
    widget.resize(512, 300);
    widget.connectToServer({"127.0.0.1", server.getPort(), {}});
    server.send("RFB 003.008\n");
    EXPECT_EQ(server.receive(12), QByteArray("RFB 003.008\n"));
    // Connected, but the handshake is still going on.
    clickAt(widget, {90, 70});
    server.send(QByteArray("\x01\x01", 2));
    EXPECT_EQ(server.receive(1), QByteArray("\x01"));
}
