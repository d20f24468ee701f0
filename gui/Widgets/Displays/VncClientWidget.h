#pragma once

#include "gui/GuiExport.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

namespace CorvaneNerith::GUI::Widgets::Displays {

// Shows the screen of a remote framebuffer (RFB 3.8) server scaled to the widget and forwards keys and pointer to
// it. It authenticates with no security or with VNC authentication, asks for Raw updates only and keeps the
// server's own pixel format, so colours are right for 32-bit little-endian 8-8-8 and 16-bit little-endian 5-6-5
// servers.
//
// VNC authentication is weak (a DES challenge keyed with at most 8 password characters) and the session itself is
// not encrypted: use this widget only on a trusted network or through a tunnel. The password is kept only until
// the challenge is answered.
class CN_GUI_EXPORT VncClientWidget : public QWidget
{
    Q_OBJECT

public:
    struct ServerConfig
    {
        std::string host;
        std::uint16_t port = 5900;
        // Used only when the server offers no connection without authentication.
        std::string password;
    };

    explicit VncClientWidget(QWidget* parent = nullptr);
    ~VncClientWidget() override;

    VncClientWidget(const VncClientWidget&) = delete;
    VncClientWidget& operator=(const VncClientWidget&) = delete;

    // Starts a connection attempt; does nothing while a connection exists or is being made.
    void connectToServer(const ServerConfig& config);
    // Ends the connection; the last picture stays shown.
    void disconnectFromServer();
    // True while the TCP connection is up, from before the handshake on.
    bool isConnectedToServer() const;

    // Automatic updates: a full update request now, then incremental ones after each update and whenever 2 s pass
    // without update data.
    void startFrameBufferUpdate();
    void stopFrameBufferUpdate();
    // Asks once for the whole screen.
    void tryRefreshScreen();
    void setInputForwarding(bool enabled);

signals:
    // The server's initialisation has arrived: the screen is known and updates and input flow.
    void connected();
    // An update message has been handled and a repaint is scheduled.
    void framebufferUpdated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class VncClientWidgetPrivate;
    std::unique_ptr<VncClientWidgetPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
