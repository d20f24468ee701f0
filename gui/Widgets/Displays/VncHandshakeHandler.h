#pragma once

#include "gui/GuiExport.h"
#include "gui/Rfb/HandshakeReader.h"
#include "gui/Widgets/Displays/VncClientWidget.h"

#include <QMetaObject>
#include <QObject>
#include <string>

class QTcpSocket;

namespace CorvaneNerith::GUI::Widgets::Displays {

// Runs the opening of an RFB 3.8 session on a socket it does not own: protocol versions, the choice of security
// type (None preferred over VNC authentication), the challenge answer and the security result with the server's
// reason on failure. It reads only the opening's bytes; what the server sends after it stays in the socket.
//
// The remote framebuffer widget owns one; it is exported only so that tests can drive it on their own socket.
class CN_GUI_EXPORT VncHandshakeHandler : public QObject
{
    Q_OBJECT

public:
    explicit VncHandshakeHandler(QTcpSocket* socket, QObject* parent = nullptr);
    ~VncHandshakeHandler() override;

    // Drops whatever an earlier attempt was waiting for, then connects the socket and starts from the protocol
    // version.
    void connectToServer(const VncClientWidget::ServerConfig& config);
    // Drops the attempt and wipes the password, e.g. when the connection is closed half-way.
    void abort();
    // True while a password is held (between connectToServer and the answer to the challenge).
    bool isHoldingPassword() const;

signals:
    void connected();
    void failed(std::string reason);

private slots:
    void handleServerBytes();

private:
    void stopWaiting();

    QTcpSocket* socket;
    Rfb::HandshakeReader reader;
    QMetaObject::Connection waiting;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
