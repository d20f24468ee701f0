/*
 * Carries a remote framebuffer session over one TCP socket and shows its picture in a widget. The
 * handshake handler uses the socket first; once it reports success, the reader takes over, turns
 * incoming bytes into pixels and reports events. Those events drive the first picture request, the
 * next request after an update, repaints and the closing of a refused connection. Mouse and key
 * events go the other way, as small messages that are dropped until the server's initialisation
 * has arrived. The flag for that, initialised, also gates update requests, and
 * disconnectFromServer clears it.
 */
#include "gui/Widgets/Displays/VncClientWidget.h"

#include "gui/Rfb/ClientMessages.h"
#include "gui/Rfb/DeviceReading.h"
#include "gui/Rfb/ServerMessageReader.h"
#include "gui/Widgets/Displays/VncHandshakeHandler.h"

#include <QDebug>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iostream>

namespace CorvaneNerith::GUI::Widgets::Displays {

namespace {

// While automatic updates are on, handleEvents restarts this wait whenever update data arrives.
constexpr int updateIntervalMs = 2000;
// 5 MiB, requested from the operating system, which may grant a different amount.
constexpr int receiveBufferSize = 0x500000;

// X Window System keysym for a Qt key code, 0 when there is none (a made-up keysym would press some unrelated
// key on the server).
std::uint32_t translateRfbKey(int key, bool shifted)
{
    const auto code = static_cast<std::uint32_t>(key);
    // Latin-1 keysyms equal the character codes; Qt reports letters in capitals.
    const bool asciiLetter = code >= 0x41 && code <= 0x5A;
    // 0xD7 is the multiplication sign, which has no small form; it falls through to the next range
    // and is sent unchanged.
    const bool latin1Letter = code >= 0xC0 && code <= 0xDE && code != 0xD7;
    if (asciiLetter || latin1Letter) {
        // Capital and small letters lie 0x20 apart: A is 0x41 and goes out unshifted as 0x61.
        return shifted ? code : code + 0x20;
    }
    // Digits and signs ignore the shift flag, because Qt already reports the shifted character: an
    // exclamation mark arrives as 0x21, not as the digit 1.
    if ((code >= 0x20 && code <= 0x40) || (code >= 0x5B && code <= 0x60) || (code >= 0x7B && code <= 0x7E)
        || (code >= 0xA0 && code <= 0xFF)) {
        return code;
    }
    // Both numberings run without gaps, so the offset carries over: F3 is two past F1 and gives
    // 0xFFC0.
    if (code >= Qt::Key_F1 && code <= Qt::Key_F35) {
        return 0xFFBE + (code - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Escape:
        return 0xFF1B;
    case Qt::Key_Tab:
        return 0xFF09;
    case Qt::Key_Backspace:
        return 0xFF08;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0xFF0D;
    case Qt::Key_Insert:
        return 0xFF63;
    case Qt::Key_Delete:
        return 0xFFFF;
    case Qt::Key_Pause:
        return 0xFF13;
    case Qt::Key_Print:
        return 0xFF61;
    case Qt::Key_SysReq:
        return 0xFF15;
    case Qt::Key_Clear:
        return 0xFF0B;
    case Qt::Key_Home:
        return 0xFF50;
    case Qt::Key_End:
        return 0xFF57;
    case Qt::Key_Left:
        return 0xFF51;
    case Qt::Key_Up:
        return 0xFF52;
    case Qt::Key_Right:
        return 0xFF53;
    case Qt::Key_Down:
        return 0xFF54;
    case Qt::Key_PageUp:
        return 0xFF55;
    case Qt::Key_PageDown:
        return 0xFF56;
    // Qt's key code does not tell the left modifier key from the right, so Shift, Control, Meta
    // and Alt go out as the right-hand keysym on press and release alike.
    case Qt::Key_Shift:
        return 0xFFE2;
    case Qt::Key_Control:
        return 0xFFE4;
    case Qt::Key_Meta:
        return 0xFFE8;
    case Qt::Key_Alt:
        return 0xFFEA;
    case Qt::Key_CapsLock:
        return 0xFFE5;
    case Qt::Key_NumLock:
        return 0xFF7F;
    case Qt::Key_ScrollLock:
        return 0xFF14;
    case Qt::Key_Super_L:
        return 0xFFEB;
    case Qt::Key_Super_R:
        return 0xFFEC;
    case Qt::Key_Help:
        return 0xFF6A;
    case Qt::Key_Mode_switch:
        return 0xFF7E;
    default:
        return 0;
    }
}

// The protocol's button bits, which differ in order from Qt's: left is 1, middle 2, right 4, so
// left and right together give 5. Other buttons set no bit.
std::uint8_t buttonMask(Qt::MouseButtons buttons)
{
    std::uint8_t mask = 0;
    if (buttons & Qt::LeftButton) {
        mask |= 1;
    }
    if (buttons & Qt::MiddleButton) {
        mask |= 2;
    }
    if (buttons & Qt::RightButton) {
        mask |= 4;
    }
    return mask;
}

// Widget coordinate to framebuffer coordinate; positions outside the widget (a drag that left it) land on the
// nearest edge.
std::uint16_t scaleToFramebuffer(int position, int widgetExtent, std::uint16_t framebufferExtent)
{
    // Besides the division by zero, this keeps std::clamp from getting an upper bound of -1, below
    // its lower bound, which is undefined.
    if (widgetExtent <= 0 || framebufferExtent == 0) {
        return 0;
    }
    const float scaled
        = static_cast<float>(position) / static_cast<float>(widgetExtent) * static_cast<float>(framebufferExtent);
    // In a widget 800 wide showing 1920 pixels, position 400 gives 960; position 800 gives 1920
    // and is clamped to 1919, the last valid column, and -5 gives 0.
    const float clamped = std::clamp(std::trunc(scaled), 0.0F, static_cast<float>(framebufferExtent - 1));
    return static_cast<std::uint16_t>(clamped);
}

} // namespace

// A QObject so that it can be the context of the signal connections, which then end with it.
class VncClientWidget::VncClientWidgetPrivate : public QObject
{
public:
    using ConnectionConfig = Rfb::ConnectionConfig;

    explicit VncClientWidgetPrivate(VncClientWidget* widget);
    ~VncClientWidgetPrivate() override;

    void setSocketOptions();
    void handleConnected();
    void onServerMessage();
    void handleEvents(unsigned events);
    void handleInitialisation();
    void finishFramebufferUpdate();
    void sendFramebufferUpdateRequest(bool incremental);
    void send(const std::uint8_t* message, std::size_t size);
    // Pointer positions need the framebuffer's size, which is known only after the initialisation.
    bool isForwardingInput() const { return initialised && inputForwarding; }
    void forwardPointer(const QMouseEvent& event);
    void forwardKey(const QKeyEvent& event, bool down);
    void stopReading();

    const ConnectionConfig& getConnectionConfig() const { return reader.getConnectionConfig(); }

    VncClientWidget* q;
    QTcpSocket socket;
    // Declared after the socket, which it uses, so that it goes first.
    VncHandshakeHandler handshake;
    // Made anew for each attempt and cut once the handshake succeeds, so handleConnected runs once
    // per connection.
    QMetaObject::Connection handshakeConnection;
    // Exists only after the handshake, so that the reader does not consume bytes meant for the
    // handshake handler.
    QMetaObject::Connection readConnection;

    // Reads the initialisation and the server messages; the pixels land in its framebuffer, which the image below
    // shows without a copy.
    Rfb::ServerMessageReader reader;
    // Declared after the reader whose memory it points into, so it is destroyed first.
    QImage framebuffer;
    bool automaticUpdates = true;
    bool inputForwarding = true;
    QTimer updateTimer;
    bool initialised = false;

    // The picture scaled to the widget; rebuilt only after new pixels or a new size.
    QPixmap scaledFramebuffer;
    bool scaledFramebufferStale = true;
};

VncClientWidget::VncClientWidgetPrivate::VncClientWidgetPrivate(VncClientWidget* widget)
    : q(widget)
    , handshake(&socket)
{
    setSocketOptions();
    updateTimer.setInterval(updateIntervalMs);
    updateTimer.setSingleShot(false);
    // An incremental request may stay unanswered while the remote screen is unchanged; the timer
    // repeats it.
    connect(&updateTimer, &QTimer::timeout, this, [this] { sendFramebufferUpdateRequest(true); });
    // Options set before the connection exists are not kept by every Qt version; set them again once it does.
    connect(&socket, &QTcpSocket::connected, this, [this] { setSocketOptions(); });
    // A close by the server also arrives here, as an error, so this is where timer, reader and
    // connections are reset then.
    connect(&socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        qDebug() << "VncClientWidget: socket error" << error << socket.errorString();
        q->disconnectFromServer();
    });
    connect(&handshake, &VncHandshakeHandler::failed, this, [](const std::string& reason) {
        qDebug() << "VncClientWidget: handshake failed:" << QString::fromStdString(reason);
    });
}

VncClientWidget::VncClientWidgetPrivate::~VncClientWidgetPrivate()
{
    // The socket's own destruction must not call back into a half-destroyed widget.
    socket.disconnect();
}

void VncClientWidget::VncClientWidgetPrivate::setSocketOptions()
{
    // Key and pointer messages are a few bytes long; without this the system may hold them back to
    // merge them with later ones.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, true);
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBufferSize);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, true);
}

void VncClientWidget::VncClientWidgetPrivate::handleConnected()
{
    disconnect(handshakeConnection);
    // The reader must be ready before the server can answer the byte sent below, since its reply
    // is the initialisation.
    reader.start();
    readConnection = connect(&socket, &QTcpSocket::readyRead, this, [this] { onServerMessage(); });
    // Non-zero: share the desktop with other clients.
    const std::uint8_t clientInit = Rfb::clientInitShared;
    send(&clientInit, 1);
    onServerMessage();
}

void VncClientWidget::VncClientWidgetPrivate::onServerMessage()
{
    // Several messages may wait in the socket; readyRead does not come again for those already there. Events may
    // disconnect, which stops the reader and so this loop.
    Rfb::readFromDevice(socket, reader, [this](unsigned events) { handleEvents(events); });
}

// One call may carry several events, and their order matters: the initialisation comes first
// because it sets up the image, and a refusal returns before UpdateFinished could request another
// update on a closed connection.
void VncClientWidget::VncClientWidgetPrivate::handleEvents(unsigned events)
{
    using Reader = Rfb::ServerMessageReader;
    if ((events & Reader::Initialised) != 0) {
        handleInitialisation();
    }
    if ((events & Reader::UpdateData) != 0 && automaticUpdates) {
        // Starting a running timer begins its interval again, so a long update that keeps
        // delivering data triggers no extra request.
        updateTimer.start();
    }
    if ((events & Reader::PixelsChanged) != 0) {
        scaledFramebufferStale = true;
    }
    if ((events & Reader::RectangleRejected) != 0) {
        std::cerr << "FB update rejected due to corrupt data" << std::endl;
    }
    if ((events & Reader::Refused) != 0) {
        qDebug() << "VncClientWidget: closing the connection:" << QString::fromStdString(reader.getRefusal());
        q->disconnectFromServer();
        return;
    }
    if ((events & Reader::UpdateFinished) != 0) {
        finishFramebufferUpdate();
    }
}

void VncClientWidget::VncClientWidgetPrivate::handleInitialisation()
{
    const Rfb::Framebuffer& pixels = reader.getFramebuffer();
    // QImage does not copy this memory, so the reader's buffer must neither move nor be freed
    // while the image can be painted. Each initialisation builds the image anew. Two-byte pixels
    // are read as 5-6-5, others as 32-bit.
    framebuffer = QImage(pixels.pixels.data(), pixels.width, pixels.height, static_cast<qsizetype>(pixels.bytesPerLine),
        pixels.cellBytes == 2 ? QImage::Format_RGB16 : QImage::Format_RGB32);
    scaledFramebufferStale = true;
    // Must be set before startFrameBufferUpdate, whose full request would otherwise be dropped.
    initialised = true;
    q->startFrameBufferUpdate();
    // Emitted last, so a slot that calls stopFrameBufferUpdate is not overruled by the start
    // above.
    emit q->connected();
}

void VncClientWidget::VncClientWidgetPrivate::finishFramebufferUpdate()
{
    // The server sends pixels only when asked, so the finished update asks for the next one; this
    // keeps the stream going at the pace the client can take.
    if (automaticUpdates) {
        sendFramebufferUpdateRequest(true);
    }
    q->update();
    emit q->framebufferUpdated();
}

// Covers the whole framebuffer: incremental asks for changes only, otherwise for every pixel.
// Before the initialisation the size is unknown, so the request is dropped, not queued.
void VncClientWidget::VncClientWidgetPrivate::sendFramebufferUpdateRequest(bool incremental)
{
    if (!initialised) {
        return;
    }
    const ConnectionConfig& config = getConnectionConfig();
    const auto message
        = Rfb::makeFramebufferUpdateRequest(incremental, config.framebufferWidth, config.framebufferHeight);
    send(message.data(), message.size());
}

void VncClientWidget::VncClientWidgetPrivate::send(const std::uint8_t* message, std::size_t size)
{
    // The socket copies the bytes into its own buffer, so callers may pass local arrays.
    socket.write(reinterpret_cast<const char*>(message), static_cast<qint64>(size));
}

// The buttons held after the event go with it: a release sends those still held (usually none), and a move keeps
// drags on the remote screen drags.
void VncClientWidget::VncClientWidgetPrivate::forwardPointer(const QMouseEvent& event)
{
    if (!isForwardingInput()) {
        return;
    }
    const ConnectionConfig& config = getConnectionConfig();
    // Position and widget size are both in logical pixels, so the screen's scale factor cancels
    // out.
    const QPoint pixel = event.localPos().toPoint();
    const auto message = Rfb::makePointerEvent(buttonMask(event.buttons()),
        scaleToFramebuffer(pixel.x(), q->width(), config.framebufferWidth),
        scaleToFramebuffer(pixel.y(), q->height(), config.framebufferHeight));
    send(message.data(), message.size());
}

void VncClientWidget::VncClientWidgetPrivate::forwardKey(const QKeyEvent& event, bool down)
{
    if (!isForwardingInput()) {
        return;
    }
    const std::uint32_t keysym = translateRfbKey(event.key(), event.modifiers() != Qt::NoModifier);
    // A key without a keysym sends nothing, neither on press nor on release.
    if (keysym != 0) {
        const auto message = Rfb::makeKeyEvent(down, keysym);
        send(message.data(), message.size());
    }
}

// Leaves the image alone, which is why paintEvent can still show the last picture after a
// disconnect.
void VncClientWidget::VncClientWidgetPrivate::stopReading()
{
    reader.stop();
    initialised = false;
}

VncClientWidget::VncClientWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<VncClientWidgetPrivate>(this))
{
    // The remote pointer follows the mouse also while no button is held.
    setMouseTracking(true);
}

VncClientWidget::~VncClientWidget()
{
    // Done while the private object is still whole, since the steps use its socket, timer,
    // handshake and reader.
    disconnectFromServer();
}

void VncClientWidget::connectToServer(const ServerConfig& config)
{
    // A socket that is still closing counts as in use too, so a call made at that moment has no
    // effect.
    if (d->socket.state() != QAbstractSocket::UnconnectedState) {
        return;
    }
    d->stopReading();
    // A leftover connection from an earlier attempt would make handleConnected run twice.
    QObject::disconnect(d->handshakeConnection);
    d->handshakeConnection
        = QObject::connect(&d->handshake, &VncHandshakeHandler::connected, d.get(), [this] { d->handleConnected(); });
    d->handshake.connectToServer(config);
}

// May run again from the socket's error handler; repeating the steps does no harm. It also turns
// automatic updates off, and the next initialisation turns them back on.
void VncClientWidget::disconnectFromServer()
{
    stopFrameBufferUpdate();
    const QAbstractSocket::SocketState state = d->socket.state();
    if (state == QAbstractSocket::ConnectedState) {
        // Closes gracefully: data already written is still sent first.
        d->socket.disconnectFromHost();
    } else if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState) {
        // Otherwise the connection would come up later with nothing left to talk to it.
        d->socket.abort();
    }
    QObject::disconnect(d->readConnection);
    QObject::disconnect(d->handshakeConnection);
    d->handshake.abort();
    d->stopReading();
}

bool VncClientWidget::isConnectedToServer() const
{
    return d->socket.state() == QAbstractSocket::ConnectedState;
}

// Called before the initialisation, the request is dropped and the timer's ticks send nothing;
// handleInitialisation calls this again when requests can go out.
void VncClientWidget::startFrameBufferUpdate()
{
    d->automaticUpdates = true;
    d->sendFramebufferUpdateRequest(false);
    d->updateTimer.start();
}

// An update already requested is still received and painted, but no further request follows it.
void VncClientWidget::stopFrameBufferUpdate()
{
    d->automaticUpdates = false;
    d->updateTimer.stop();
}

void VncClientWidget::tryRefreshScreen()
{
    d->sendFramebufferUpdateRequest(false);
}

void VncClientWidget::setInputForwarding(bool enabled)
{
    d->inputForwarding = enabled;
}

void VncClientWidget::mousePressEvent(QMouseEvent* event)
{
    // Key events reach only the focused widget. Qt's default double-click handler calls this
    // method too, so the second press of a double click is also forwarded.
    setFocus(Qt::OtherFocusReason);
    d->forwardPointer(*event);
}

void VncClientWidget::mouseReleaseEvent(QMouseEvent* event)
{
    d->forwardPointer(*event);
}

void VncClientWidget::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, passing over the widget is enough to take the keyboard focus.
    setFocus(Qt::OtherFocusReason);
    d->forwardPointer(*event);
}

void VncClientWidget::keyPressEvent(QKeyEvent* event)
{
    // The base class is not called, so the event stays accepted and does not travel on to the
    // parent widget.
    d->forwardKey(*event, true);
}

void VncClientWidget::keyReleaseEvent(QKeyEvent* event)
{
    d->forwardKey(*event, false);
}

void VncClientWidget::paintEvent(QPaintEvent*)
{
    // Null until the first initialisation.
    if (d->framebuffer.isNull()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Scaled in device pixels for a sharp picture: a 400 by 300 widget at ratio 2 gets an 800 by
    // 600 pixmap. The pixmap's size stays in device pixels, so the comparison below holds.
    const QSize target = size() * ratio;
    if (d->scaledFramebufferStale || d->scaledFramebuffer.size() != target) {
        d->scaledFramebuffer
            = QPixmap::fromImage(d->framebuffer.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        d->scaledFramebuffer.setDevicePixelRatio(ratio);
        d->scaledFramebufferStale = false;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, d->scaledFramebuffer);
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
