// Remote framebuffer client: handling Raw updates and repainting, each against a baseline in the same program.
#include "gui/Rfb/DeviceReading.h"
#include "gui/Rfb/ServerMessageReader.h"
#include "gui/Widgets/Displays/VncClientWidget.h"
#include "gui/bench/BenchSupport.h"
#include "gui/testing/RfbMessages.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

using CorvaneNerith::GUI::Bench::runEventsUntil;
using CorvaneNerith::GUI::Widgets::Displays::VncClientWidget;
namespace Rfb = CorvaneNerith::GUI::Testing::Rfb;

namespace {

constexpr int screenWidth = 1024;
constexpr int screenHeight = 600;
constexpr int pixelBytes = screenWidth * screenHeight * 4;

// An update of one Raw rectangle whose every byte is the fill.
QByteArray rawUpdate(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height, char fill)
{
    return Rfb::updateHeader(1) + Rfb::rectangleHeader(x, y, width, height) + QByteArray(width * height * 4, fill);
}

// A loopback peer that accepts one connection, writes what it is given and drops whatever the client sends.
class LoopbackPeer
{
public:
    LoopbackPeer() { server.listen(QHostAddress::LocalHost, 0); }

    std::uint16_t getPort() const { return server.serverPort(); }

    QTcpSocket* accept()
    {
        if (!peer && runEventsUntil([this] { return server.hasPendingConnections(); })) {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] { received += peer->readAll(); });
        }
        return peer;
    }

    QByteArray take(int count)
    {
        runEventsUntil([&] { return received.size() >= count; });
        const QByteArray head = received.left(count);
        received.remove(0, head.size());
        return head;
    }

    void write(const QByteArray& bytes) { accept()->write(bytes); }

private:
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    QByteArray received;
};

// A widget connected without authentication to a 1024 x 600, 32-bit peer, automatic updates off.
struct ConnectedWidget
{
    ConnectedWidget()
    {
        QObject::connect(&widget, &VncClientWidget::framebufferUpdated, [this] { ++updates; });
        widget.connectToServer({"127.0.0.1", peer.getPort(), {}});
        peer.write("RFB 003.008\n");
        peer.take(12);
        peer.write(QByteArray("\x01\x01", 2));
        peer.take(1);
        peer.write(QByteArray(4, '\0'));
        peer.take(1);
        peer.write(Rfb::serverInit(screenWidth, screenHeight, Rfb::rgb32, ""));
        peer.take(10);
        widget.stopFrameBufferUpdate();
    }

    bool sendAndWait(const QByteArray& update)
    {
        const int before = updates;
        peer.write(update);
        return runEventsUntil([&] { return updates > before; });
    }

    LoopbackPeer peer;
    VncClientWidget widget;
    int updates = 0;
};

// The widget's own handling of a whole-screen Raw update, as it runs on readyRead: the bytes waiting in the socket's
// buffer go window by window into the reader (the same code the widget runs), the pixels straight into the
// framebuffer. A buffer in memory stands for the socket's, so the socket itself (the kernel, Qt's reading from it, the
// event loop) is left out; the time is this thread's processor time. Goal: at most 3 times the memcpy of the pixels.
void BM_VncClientWidgetRawUpdate_1024x600x4(benchmark::State& state)
{
    using Reader = CorvaneNerith::GUI::Rfb::ServerMessageReader;
    Reader reader;
    reader.start();
    const QByteArray init = Rfb::serverInit(screenWidth, screenHeight, Rfb::rgb32, "");
    reader.feed(reinterpret_cast<const std::uint8_t*>(init.constData()), static_cast<std::size_t>(init.size()),
        [](unsigned) {});
    if (!reader.isInitialised()) {
        state.SkipWithError("the screen was not accepted");
        return;
    }
    QByteArray update = rawUpdate(0, 0, screenWidth, screenHeight, '\x5A');
    QBuffer socketBuffer(&update);
    socketBuffer.open(QIODevice::ReadOnly);
    int updates = 0;
    for (auto _ : state) {
        socketBuffer.seek(0);
        CorvaneNerith::GUI::Rfb::readFromDevice(socketBuffer, reader, [&](unsigned events) {
            if ((events & Reader::UpdateFinished) != 0) {
                ++updates;
            }
        });
    }
    if (updates != state.iterations()) {
        state.SkipWithError("an update was not finished");
    }
    benchmark::DoNotOptimize(reader.getFramebuffer().pixels.data());
    state.SetBytesProcessed(state.iterations() * pixelBytes);
}
BENCHMARK(BM_VncClientWidgetRawUpdate_1024x600x4)->Unit(benchmark::kMicrosecond);

void BM_VncClientWidgetRawUpdate_1024x600x4_Baseline(benchmark::State& state)
{
    std::vector<char> source(pixelBytes, '\x5A');
    std::vector<char> target(pixelBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), pixelBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixelBytes);
}
BENCHMARK(BM_VncClientWidgetRawUpdate_1024x600x4_Baseline)->Unit(benchmark::kMicrosecond);

// A repaint with nothing new: the picture scaled at the last change is drawn again.
void BM_VncClientWidgetRepaint_1024x600To800x480(benchmark::State& state)
{
    ConnectedWidget connection;
    connection.widget.resize(800, 480);
    connection.sendAndWait(rawUpdate(0, 0, screenWidth, screenHeight, '\x33'));
    QImage target(800, 480, QImage::Format_RGB32);
    connection.widget.render(&target);
    for (auto _ : state) {
        connection.widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_VncClientWidgetRepaint_1024x600To800x480)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A repaint after an update (a single changed pixel), which has to scale the picture again.
void BM_VncClientWidgetRepaint_1024x600To800x480_Baseline(benchmark::State& state)
{
    ConnectedWidget connection;
    connection.widget.resize(800, 480);
    connection.sendAndWait(rawUpdate(0, 0, screenWidth, screenHeight, '\x33'));
    QImage target(800, 480, QImage::Format_RGB32);
    char fill = 0;
    for (auto _ : state) {
        state.PauseTiming();
        connection.sendAndWait(rawUpdate(5, 5, 1, 1, ++fill));
        state.ResumeTiming();
        connection.widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_VncClientWidgetRepaint_1024x600To800x480_Baseline)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
