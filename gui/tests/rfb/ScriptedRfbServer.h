#pragma once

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

namespace Rfb {

QByteArray bigEndian16(std::uint16_t value);
QByteArray bigEndian32(std::uint32_t value);

struct PixelFormat
{
    std::uint8_t bitsPerPixel = 32;
    std::uint8_t depth = 24;
    std::uint16_t redMax = 255;
    std::uint16_t greenMax = 255;
    std::uint16_t blueMax = 255;
    std::uint8_t redShift = 16;
    std::uint8_t greenShift = 8;
    std::uint8_t blueShift = 0;
};

const PixelFormat rgb32 {};
const PixelFormat rgb565 {16, 16, 31, 63, 31, 11, 5, 0};

QByteArray serverInit(
    std::uint16_t width, std::uint16_t height, const PixelFormat& format = rgb32, const std::string& name = "scripted");
QByteArray updateHeader(std::uint16_t rectangleCount);
QByteArray rectangleHeader(
    std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, std::uint32_t encoding = 0);
// A Raw rectangle whose pixels all have one value, in the server's little-endian byte order.
QByteArray rawRectangle(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
    std::uint32_t pixel, int bytesPerPixel = 4);
QByteArray updateRequest(bool incremental, std::uint16_t width, std::uint16_t height);
QByteArray keyEvent(bool down, std::uint32_t keysym);
QByteArray pointerEvent(std::uint8_t mask, std::uint16_t x, std::uint16_t y);

} // namespace Rfb
