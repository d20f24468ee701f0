#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Displays/VncClientWidget.h"

#include <QMetaObject>
#include <QObject>
#include <cstdint>
#include <string>

class QTcpSocket;

namespace CorvaneNerith::GUI::Widgets::Displays {

// Runs the opening of an RFB 3.8 session on a socket it does not own: protocol versions, the choice of security
// type (None preferred over VNC authentication), the challenge answer and the security result with the server's
// reason on failure. Exactly one step waits for data at a time, none after success or failure.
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
    // Drops the waiting step and wipes the password, e.g. when the connection is closed half-way.
    void abort();
    // True while a password is held (between connectToServer and the answer to the challenge).
    bool isHoldingPassword() const;

signals:
    void connected();
    void failed(std::string reason);

private slots:
    void handleProtocolVersion();
    void handleSecurityType();
    void handleVNCChallenge();
    void handleSecurityResult();
    void handleReasonString();

private:
    void waitFor(void (VncHandshakeHandler::*step)());
    void stopWaiting();
    void fail(const std::string& reason);
    void wipePassword();

    QTcpSocket* socket;
    std::string password;
    std::uint8_t securityTypeCount = 255;
    // A zero-length reason is legal, so whether the length has arrived cannot be told from its value.
    bool reasonLengthRead = false;
    std::string reason;
    std::uint64_t reasonBytesLeft = 0;
    QMetaObject::Connection waitingStep;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
