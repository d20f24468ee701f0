#pragma once

#include "gui/testing/RfbMessages.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <memory>
#include <string>

// One-connection RFB server on loopback that a test drives step by step: it sends what the test scripts and hands
// back what the client sent. Everything runs on the test's thread; each wait runs the event loop, so the client
// under test progresses meanwhile.
class ScriptedRfbServer
{
public:
    ScriptedRfbServer();

    std::uint16_t getPort() const;
    bool waitForClient(int timeoutMs = 5000);
    void send(const QByteArray& bytes);
    // Sends in pieces with the event loop run between them, so the client sees them arrive separately.
    void sendInPieces(const QByteArray& bytes, int pieceSize);
    // The next count bytes the client sent; fewer when the time runs out.
    QByteArray receive(int count, int timeoutMs = 5000);
    bool waitForClientGone(int timeoutMs = 5000);
    void close();

    // The opening without authentication, up to and including the successful security result.
    void acceptWithoutAuthentication();
    // ClientInit is expected, then ServerInit is sent; the first (full) update request is returned.
    QByteArray initialise(const QByteArray& serverInit);

private:
    QTcpServer server;
    std::unique_ptr<QTcpSocket> client;
    QByteArray received;
};

namespace Rfb = CorvaneNerith::GUI::Testing::Rfb;
