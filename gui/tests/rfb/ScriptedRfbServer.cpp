#include "gui/tests/rfb/ScriptedRfbServer.h"

#include <QCoreApplication>
#include <QTest>

ScriptedRfbServer::ScriptedRfbServer()
{
    server.listen(QHostAddress::LocalHost, 0);
}

std::uint16_t ScriptedRfbServer::getPort() const
{
    return server.serverPort();
}

bool ScriptedRfbServer::waitForClient(int timeoutMs)
{
    if (!client && QTest::qWaitFor([this] { return server.hasPendingConnections(); }, timeoutMs)) {
        client.reset(server.nextPendingConnection());
        client->setParent(nullptr);
        QObject::connect(client.get(), &QTcpSocket::readyRead, [this] { received += client->readAll(); });
    }
    return client != nullptr;
}

void ScriptedRfbServer::send(const QByteArray& bytes)
{
    if (waitForClient()) {
        client->write(bytes);
        client->flush();
    }
}

void ScriptedRfbServer::sendInPieces(const QByteArray& bytes, int pieceSize)
{
    for (int offset = 0; offset < bytes.size(); offset += pieceSize) {
        send(bytes.mid(offset, pieceSize));
        client->waitForBytesWritten(1000);
        QTest::qWait(2);
    }
}

QByteArray ScriptedRfbServer::receive(int count, int timeoutMs)
{
    if (!waitForClient(timeoutMs)) {
        return {};
    }
    QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs);
    const QByteArray head = received.left(count);
    received.remove(0, head.size());
    return head;
}

bool ScriptedRfbServer::waitForClientGone(int timeoutMs)
{
    return waitForClient(timeoutMs)
        && QTest::qWaitFor([this] { return client->state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

void ScriptedRfbServer::close()
{
    if (client) {
        client->disconnectFromHost();
    }
}

void ScriptedRfbServer::acceptWithoutAuthentication()
{
    send("RFB 003.008\n");
    receive(12);
    send(QByteArray("\x01\x01", 2));
    receive(1);
    send(Rfb::bigEndian32(0));
}

QByteArray ScriptedRfbServer::initialise(const QByteArray& serverInit)
{
    receive(1);
    send(serverInit);
    return receive(10);
}

namespace Rfb {

QByteArray bigEndian16(std::uint16_t value)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
    return bytes;
}

QByteArray bigEndian32(std::uint32_t value)
{
    return bigEndian16(static_cast<std::uint16_t>(value >> 16)) + bigEndian16(static_cast<std::uint16_t>(value));
}

QByteArray serverInit(std::uint16_t width, std::uint16_t height, const PixelFormat& format, const std::string& name)
{
    QByteArray bytes = bigEndian16(width) + bigEndian16(height);
    bytes.append(static_cast<char>(format.bitsPerPixel));
    bytes.append(static_cast<char>(format.depth));
    bytes.append('\0'); // little-endian
    bytes.append('\1'); // true colour
    bytes += bigEndian16(format.redMax) + bigEndian16(format.greenMax) + bigEndian16(format.blueMax);
    bytes.append(static_cast<char>(format.redShift));
    bytes.append(static_cast<char>(format.greenShift));
    bytes.append(static_cast<char>(format.blueShift));
    bytes.append(3, '\0');
    bytes += bigEndian32(static_cast<std::uint32_t>(name.size()));
    bytes.append(name.data(), static_cast<int>(name.size()));
    return bytes;
}

QByteArray updateHeader(std::uint16_t rectangleCount)
{
    return QByteArray(2, '\0') + bigEndian16(rectangleCount);
}

QByteArray rectangleHeader(
    std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, std::uint32_t encoding)
{
    return bigEndian16(x) + bigEndian16(y) + bigEndian16(width) + bigEndian16(height) + bigEndian32(encoding);
}

QByteArray rawRectangle(
    std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, std::uint32_t pixel, int bytesPerPixel)
{
    QByteArray one;
    for (int i = 0; i < bytesPerPixel; ++i) {
        one.append(static_cast<char>((pixel >> (8 * i)) & 0xFF));
    }
    return rectangleHeader(x, y, width, height) + one.repeated(int {width} * height);
}

QByteArray updateRequest(bool incremental, std::uint16_t width, std::uint16_t height)
{
    QByteArray bytes;
    bytes.append('\3');
    bytes.append(incremental ? '\1' : '\0');
    return bytes + bigEndian16(0) + bigEndian16(0) + bigEndian16(width) + bigEndian16(height);
}

QByteArray keyEvent(bool down, std::uint32_t keysym)
{
    QByteArray bytes;
    bytes.append('\4');
    bytes.append(down ? '\1' : '\0');
    return bytes + bigEndian16(0) + bigEndian32(keysym);
}

QByteArray pointerEvent(std::uint8_t mask, std::uint16_t x, std::uint16_t y)
{
    QByteArray bytes;
    bytes.append('\5');
    bytes.append(static_cast<char>(mask));
    return bytes + bigEndian16(x) + bigEndian16(y);
}

} // namespace Rfb
