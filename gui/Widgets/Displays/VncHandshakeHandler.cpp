#include "gui/Widgets/Displays/VncHandshakeHandler.h"

#include "core/Algorithms.h"
#include "gui/DES.h"
#include "gui/Widgets/Displays/RfbStream.h"

#include <QTcpSocket>
#include <algorithm>
#include <array>
#include <cstring>
#include <string.h>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Displays {

namespace {

constexpr std::uint8_t securityNone = 1;
constexpr std::uint8_t securityVncAuthentication = 2;
// Longer reasons are read to their end but only this much is kept.
constexpr std::size_t maximumReasonLength = 4096;

} // namespace

VncHandshakeHandler::VncHandshakeHandler(QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , socket(socket)
{
}

VncHandshakeHandler::~VncHandshakeHandler()
{
    wipePassword();
}

void VncHandshakeHandler::connectToServer(const VncClientWidget::ServerConfig& config)
{
    stopWaiting();
    wipePassword();
    password = config.password;
    securityTypeCount = 255;
    reasonLengthRead = false;
    reason.clear();
    reasonBytesLeft = 0;
    waitFor(&VncHandshakeHandler::handleProtocolVersion);
    socket->connectToHost(
        QString::fromStdString(config.host), config.port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void VncHandshakeHandler::abort()
{
    stopWaiting();
    wipePassword();
    DES::clearkey();
}

bool VncHandshakeHandler::isHoldingPassword() const
{
    return !password.empty();
}

void VncHandshakeHandler::handleProtocolVersion()
{
    constexpr qint64 versionLength = 12;
    if (socket->bytesAvailable() < versionLength) {
        return;
    }
    stopWaiting();
    const QByteArray version = socket->read(versionLength);
    const QByteArray minorText = version.mid(8, 3);
    const bool decimal = std::all_of(minorText.begin(), minorText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!decimal) {
        fail("Invalid protocol version.");
        return;
    }
    if (minorText.toInt() < 8) {
        fail("Protocol version too low.");
        return;
    }
    waitFor(&VncHandshakeHandler::handleSecurityType);
    socket->write("RFB 003.008\n", versionLength);
}

void VncHandshakeHandler::handleSecurityType()
{
    if (securityTypeCount == 255) {
        if (socket->bytesAvailable() < 1) {
            return;
        }
        char count = 0;
        socket->getChar(&count);
        securityTypeCount = static_cast<std::uint8_t>(count);
        if (securityTypeCount == 0) {
            stopWaiting();
            waitFor(&VncHandshakeHandler::handleReasonString);
            handleReasonString();
            return;
        }
    }
    if (socket->bytesAvailable() < securityTypeCount) {
        return;
    }
    stopWaiting();
    const QByteArray offered = socket->read(securityTypeCount);
    const std::vector<std::uint8_t> types(offered.begin(), offered.end());
    if (Algorithms::contains(types, securityNone)) {
        // The password is never needed on this connection.
        wipePassword();
        waitFor(&VncHandshakeHandler::handleSecurityResult);
        socket->putChar(static_cast<char>(securityNone));
    } else if (Algorithms::contains(types, securityVncAuthentication)) {
        waitFor(&VncHandshakeHandler::handleVNCChallenge);
        socket->putChar(static_cast<char>(securityVncAuthentication));
    } else {
        fail("No supported security types");
    }
}

void VncHandshakeHandler::handleVNCChallenge()
{
    constexpr qint64 challengeLength = 16;
    if (socket->bytesAvailable() < challengeLength) {
        return;
    }
    stopWaiting();
    std::array<unsigned char, challengeLength> challenge {};
    socket->read(reinterpret_cast<char*>(challenge.data()), challengeLength);

    // Only the first 8 password characters count; shorter passwords are padded with zero bytes.
    std::array<unsigned char, 8> key {};
    std::memcpy(key.data(), password.data(), std::min(password.size(), key.size()));
    std::array<unsigned char, challengeLength> response {};
    DES::deskey(key.data(), DES::encrypt);
    DES::des(challenge.data(), response.data());
    DES::des(challenge.data() + 8, response.data() + 8);
    explicit_bzero(key.data(), key.size());

    waitFor(&VncHandshakeHandler::handleSecurityResult);
    socket->write(reinterpret_cast<const char*>(response.data()), challengeLength);
    DES::clearkey();
    wipePassword();
}

void VncHandshakeHandler::handleSecurityResult()
{
    if (socket->bytesAvailable() < 4) {
        return;
    }
    stopWaiting();
    unsigned char bytes[4];
    socket->read(reinterpret_cast<char*>(bytes), 4);
    if (RfbStream::readBigEndian32(bytes) != 0) {
        waitFor(&VncHandshakeHandler::handleReasonString);
        handleReasonString();
        return;
    }
    wipePassword();
    emit connected();
}

void VncHandshakeHandler::handleReasonString()
{
    if (!reasonLengthRead) {
        if (socket->bytesAvailable() < 4) {
            return;
        }
        unsigned char bytes[4];
        socket->read(reinterpret_cast<char*>(bytes), 4);
        reasonBytesLeft = RfbStream::readBigEndian32(bytes);
        reasonLengthRead = true;
        reason.clear();
    }
    if (!RfbStream::readCappedText(*socket, reasonBytesLeft, reason, maximumReasonLength)) {
        return;
    }
    stopWaiting();
    fail(reason);
}

void VncHandshakeHandler::waitFor(void (VncHandshakeHandler::*step)())
{
    stopWaiting();
    waitingStep = connect(socket, &QTcpSocket::readyRead, this, step);
}

void VncHandshakeHandler::stopWaiting()
{
    disconnect(waitingStep);
    waitingStep = {};
}

void VncHandshakeHandler::fail(const std::string& failureReason)
{
    stopWaiting();
    wipePassword();
    DES::clearkey();
    emit failed(failureReason);
}

void VncHandshakeHandler::wipePassword()
{
    explicit_bzero(password.data(), password.size());
    password.clear();
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
