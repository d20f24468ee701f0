/*
 * Plays the server's side of an RFB connection over a real socket, one step at a time. Sending and
 * receiving first make sure that a client is connected; whatever it sends collects in one buffer,
 * from which receive cuts the front. The opening helpers must run in protocol order, since they
 * consume the client's replies and leave the buffer at the next message.
 */
#include "gui/tests/rfb/ScriptedRfbServer.h"

#include <QCoreApplication>
#include <QTest>
#include <utility>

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
        // The socket is created as a child of the QTcpServer; detaching it leaves the unique_ptr
        // as its single owner.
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
    if (!QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs)) {
        // The time ran out: what did arrive, which the caller compares with what it expected (or with nothing, when
        // it checks that the client stays silent).
        return std::exchange(received, QByteArray());
    }
    // Bytes beyond count stay in the buffer for the next call.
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
    // The client's version line, 12 bytes, is read and dropped unchecked, as is its one-byte
    // choice of security type below.
    receive(12);
    send(QByteArray("\x01\x01", 2));
    receive(1);
    send(Rfb::bigEndian32(0));
}

QByteArray ScriptedRfbServer::initialise(const QByteArray& serverInit)
{
    // ClientInit is one byte; the update request returned at the end takes 10.
    receive(1);
    send(serverInit);
    return receive(10);
}
