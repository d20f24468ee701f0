// Remote framebuffer client: handling Raw updates and repainting, each against a baseline in the same program.
#include "gui/Widgets/Displays/VncClientWidget.h"
#include "gui/bench/BenchSupport.h"
#include "gui/testing/RfbMessages.h"

#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <chrono>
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

// Streams whole-screen Raw updates through the widget. The same bytes also go through a bare socket that only
// drops them; its time (the kernel, Qt's own buffering, the event loop) is taken off, so what remains is the
// widget's handling: parsing and copying the pixels into its image.
void BM_VncClientWidgetRawUpdate_1024x600x4(benchmark::State& state)
{
    ConnectedWidget connection;
    LoopbackPeer plainPeer;
    QTcpSocket plainClient;
    qint64 plainReceived = 0;
    QObject::connect(
        &plainClient, &QTcpSocket::readyRead, [&] { plainReceived += plainClient.skip(plainClient.bytesAvailable()); });
    plainClient.connectToHost(QHostAddress::LocalHost, plainPeer.getPort());
    plainPeer.accept();

    const QByteArray update = rawUpdate(0, 0, screenWidth, screenHeight, '\x5A');
    double widgetSeconds = 0;
    double socketSeconds = 0;
    for (auto _ : state) {
        const qint64 target = plainReceived + update.size();
        const auto t0 = std::chrono::steady_clock::now();
        plainPeer.write(update);
        runEventsUntil([&] { return plainReceived >= target; });
        const auto t1 = std::chrono::steady_clock::now();
        if (!connection.sendAndWait(update)) {
            state.SkipWithError("no update arrived");
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        const double socket = std::chrono::duration<double>(t1 - t0).count();
        const double widget = std::chrono::duration<double>(t2 - t1).count();
        socketSeconds += socket;
        widgetSeconds += widget;
        state.SetIterationTime(std::max(widget - socket, 1e-9));
    }
    state.counters["with_socket_ms"]
        = benchmark::Counter(widgetSeconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["socket_only_ms"]
        = benchmark::Counter(socketSeconds * 1e3 / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(state.iterations() * pixelBytes);
}
BENCHMARK(BM_VncClientWidgetRawUpdate_1024x600x4)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_VncClientWidgetRawUpdate_1024x600x4_Baseline)->UseRealTime()->Unit(benchmark::kMicrosecond);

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
