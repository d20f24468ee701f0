/*
 * Feeds a Rfb::HandshakeReader from a socket: each readyRead hands over the bytes, sends the reply
 * the reader has ready, and then looks at its outcome. A pending outcome keeps listening, the
 * other two end the attempt with one signal. The readyRead connection kept in waiting lasts as
 * long as the attempt, and stopWaiting drops it.
 */
#include "gui/Widgets/Displays/VncHandshakeHandler.h"

#include "gui/Rfb/DeviceReading.h"

#include <QTcpSocket>

namespace CorvaneNerith::GUI::Widgets::Displays {

VncHandshakeHandler::VncHandshakeHandler(QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , socket(socket)
{
}

VncHandshakeHandler::~VncHandshakeHandler() = default;

void VncHandshakeHandler::connectToServer(const VncClientWidget::ServerConfig& config)
{
    stopWaiting();
    reader.start(config.password);
    // Made after stopWaiting, since a second connection would run the handler twice per arrival,
    // and before connectToHost, so that no arrival is missed.
    waiting = connect(socket, &QTcpSocket::readyRead, this, &VncHandshakeHandler::handleServerBytes);
    socket->connectToHost(
        QString::fromStdString(config.host), config.port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void VncHandshakeHandler::abort()
{
    stopWaiting();
    reader.abort();
}

bool VncHandshakeHandler::isHoldingPassword() const
{
    return reader.isHoldingPassword();
}

void VncHandshakeHandler::handleServerBytes()
{
    // Only as much as the current step still needs is read, so nothing of what follows the handshake is taken.
    Rfb::readFromDevice(*socket, reader, [this] {
        const std::string reply = reader.takeReply();
        if (!reply.empty()) {
            socket->write(reply.data(), static_cast<qint64>(reply.size()));
        }
    });
    switch (reader.getOutcome()) {
    case Rfb::HandshakeReader::Outcome::Pending:
        return;
    case Rfb::HandshakeReader::Outcome::Succeeded:
        // Dropped before the signal: a slot may call connectToServer again, and dropping
        // afterwards would cut the new attempt's connection.
        stopWaiting();
        emit connected();
        return;
    case Rfb::HandshakeReader::Outcome::Failed:
        stopWaiting();
        emit failed(reader.getFailureReason());
        return;
    }
}

void VncHandshakeHandler::stopWaiting()
{
    disconnect(waiting);
    waiting = {};
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
