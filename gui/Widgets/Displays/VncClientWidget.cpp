#include "gui/Widgets/Displays/VncClientWidget.h"

#include "gui/Widgets/Displays/RfbStream.h"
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

constexpr std::uint8_t noMessage = 255;
constexpr std::uint8_t framebufferUpdateMessage = 0;
constexpr std::uint8_t setColourMapEntriesMessage = 1;
constexpr std::uint8_t bellMessage = 2;
constexpr std::uint8_t serverCutTextMessage = 3;
constexpr std::uint32_t rawEncoding = 0;

constexpr int updateIntervalMs = 2000;
constexpr int receiveBufferSize = 0x500000;
constexpr qint64 serverInitLength = 24;
// Longer desktop names are read to their end but only this much is kept.
constexpr std::size_t maximumNameLength = 4096;
// 8192 x 8192 pixels are 256 MiB at 32 bits per pixel; a larger screen is refused rather than allocated.
constexpr std::uint64_t maximumFramebufferPixels = 8192ULL * 8192ULL;
// Cut text is skipped unread; a longer announcement is taken for a broken stream.
constexpr std::uint64_t maximumCutTextLength = 16ULL * 1024 * 1024;

struct FramebufferRectangle
{
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t encoding = 0;
};

using RfbStream::readBigEndian16;
using RfbStream::readBigEndian32;

void appendBigEndian16(QByteArray& message, std::uint16_t value)
{
    message.append(static_cast<char>(value >> 8));
    message.append(static_cast<char>(value & 0xFF));
}

void appendBigEndian32(QByteArray& message, std::uint32_t value)
{
    appendBigEndian16(message, static_cast<std::uint16_t>(value >> 16));
    appendBigEndian16(message, static_cast<std::uint16_t>(value & 0xFFFF));
}

// X Window System keysym for a Qt key code, 0 when there is none (a made-up keysym would press some unrelated
// key on the server).
std::uint32_t translateRfbKey(int key, bool shifted)
{
    const auto code = static_cast<std::uint32_t>(key);
    // Latin-1 keysyms equal the character codes; Qt reports letters in capitals.
    const bool asciiLetter = code >= 0x41 && code <= 0x5A;
    const bool latin1Letter = code >= 0xC0 && code <= 0xDE && code != 0xD7;
    if (asciiLetter || latin1Letter) {
        return shifted ? code : code + 0x20;
    }
    if ((code >= 0x20 && code <= 0x40) || (code >= 0x5B && code <= 0x60) || (code >= 0x7B && code <= 0x7E)
        || (code >= 0xA0 && code <= 0xFF)) {
        return code;
    }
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
    if (widgetExtent <= 0 || framebufferExtent == 0) {
        return 0;
    }
    const float scaled
        = static_cast<float>(position) / static_cast<float>(widgetExtent) * static_cast<float>(framebufferExtent);
    const float clamped = std::clamp(std::trunc(scaled), 0.0F, static_cast<float>(framebufferExtent - 1));
    return static_cast<std::uint16_t>(clamped);
}

} // namespace

class VncClientWidget::VncClientWidgetPrivate : public QObject
{
public:
    struct ConnectionConfig
    {
        std::uint16_t framebufferWidth = 0;
        std::uint16_t framebufferHeight = 0;
        std::uint8_t bitsPerPixel = 0;
        std::uint8_t bytesPerPixel = 0;
        std::uint8_t depth = 0;
        bool bigEndian = false;
        bool trueColour = false;
        std::uint16_t redMax = 0;
        std::uint16_t greenMax = 0;
        std::uint16_t blueMax = 0;
        std::uint8_t redShift = 0;
        std::uint8_t greenShift = 0;
        std::uint8_t blueShift = 0;
        std::string name;
    };

    explicit VncClientWidgetPrivate(VncClientWidget* widget);
    ~VncClientWidgetPrivate() override;

    void setSocketOptions();
    void handleConnected();
    void handleInitialisation();
    void onServerMessage();
    bool handleFramebufferUpdate();
    bool readRectangleData();
    void finishFramebufferUpdate();
    bool skipSetColourMapEntries();
    bool skipServerCutText();
    bool skipAnnouncedBytes();
    void sendFramebufferUpdateRequest(bool incremental);
    void sendKeyEvent(std::uint32_t keysym, bool down);
    void sendPointerEvent(std::uint8_t mask, const QPointF& position);
    bool isForwardingInput() const { return initialised && inputForwarding; }
    void forwardPointer(const QMouseEvent& event);
    void forwardKey(const QKeyEvent& event, bool down);
    void refuse(const char* why);
    void resetParser();

    VncClientWidget* q;
    QTcpSocket socket;
    // Declared after the socket, which it uses, so that it goes first.
    VncHandshakeHandler handshake;
    QMetaObject::Connection handshakeConnection;
    QMetaObject::Connection readConnection;

    std::uint8_t messageType = noMessage;
    QImage framebuffer;
    ConnectionConfig connectionConfig;
    bool automaticUpdates = true;
    bool inputForwarding = true;
    QTimer updateTimer;

    std::uint16_t rectangleCount = 0;
    bool infoRead = false;
    FramebufferRectangle currentRectangle;
    // Pixel bytes of the current rectangle: how many it has, how many have arrived, and whether they are dropped
    // because the rectangle does not fit the screen.
    std::uint64_t rectangleSize = 0;
    std::uint64_t rectangleBytesRead = 0;
    bool rectangleOutOfBounds = false;
    bool pixelsChanged = false;

    // Messages other than updates: their fixed header has been read and this many bytes remain to be dropped.
    bool messageHeaderRead = false;
    std::uint64_t bytesToSkip = 0;

    bool serverInitHeaderRead = false;
    std::uint64_t nameBytesLeft = 0;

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
    connect(&updateTimer, &QTimer::timeout, this, [this] { sendFramebufferUpdateRequest(true); });
    // Options set before the connection exists are not kept by every Qt version; set them again once it does.
    connect(&socket, &QTcpSocket::connected, this, [this] { setSocketOptions(); });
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
    socket.setSocketOption(QAbstractSocket::LowDelayOption, true);
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBufferSize);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, true);
}

void VncClientWidget::VncClientWidgetPrivate::handleConnected()
{
    disconnect(handshakeConnection);
    readConnection = connect(&socket, &QTcpSocket::readyRead, this, [this] { handleInitialisation(); });
    // Non-zero: share the desktop with other clients.
    socket.putChar(0x31);
    if (socket.bytesAvailable() > 0) {
        handleInitialisation();
    }
}

void VncClientWidget::VncClientWidgetPrivate::handleInitialisation()
{
    if (!serverInitHeaderRead) {
        if (socket.bytesAvailable() < serverInitLength) {
            return;
        }
        unsigned char bytes[serverInitLength];
        socket.read(reinterpret_cast<char*>(bytes), serverInitLength);
        ConnectionConfig config;
        config.framebufferWidth = readBigEndian16(bytes);
        config.framebufferHeight = readBigEndian16(bytes + 2);
        config.bitsPerPixel = bytes[4];
        config.bytesPerPixel = static_cast<std::uint8_t>(config.bitsPerPixel / 8);
        config.depth = bytes[5];
        config.bigEndian = bytes[6] != 0;
        config.trueColour = bytes[7] != 0;
        config.redMax = readBigEndian16(bytes + 8);
        config.greenMax = readBigEndian16(bytes + 10);
        config.blueMax = readBigEndian16(bytes + 12);
        config.redShift = bytes[14];
        config.greenShift = bytes[15];
        config.blueShift = bytes[16];
        nameBytesLeft = readBigEndian32(bytes + 20);

        if (config.bitsPerPixel != 8 && config.bitsPerPixel != 16 && config.bitsPerPixel != 32) {
            refuse("the server's pixels are neither 8, 16 nor 32 bits");
            return;
        }
        const std::uint64_t pixels = std::uint64_t {config.framebufferWidth} * config.framebufferHeight;
        if (pixels == 0 || pixels > maximumFramebufferPixels) {
            refuse("the server's screen size is empty or too large");
            return;
        }
        connectionConfig = config;
        serverInitHeaderRead = true;
    }
    if (!RfbStream::readCappedText(socket, nameBytesLeft, connectionConfig.name, maximumNameLength)) {
        return;
    }
    disconnect(readConnection);

    const QImage::Format format = connectionConfig.bytesPerPixel == 2 ? QImage::Format_RGB16 : QImage::Format_RGB32;
    QImage image(connectionConfig.framebufferWidth, connectionConfig.framebufferHeight, format);
    if (image.isNull()) {
        refuse("no memory for the server's screen");
        return;
    }
    image.fill(Qt::black);
    framebuffer = std::move(image);
    scaledFramebufferStale = true;

    readConnection = connect(&socket, &QTcpSocket::readyRead, this, [this] { onServerMessage(); });
    initialised = true;
    q->startFrameBufferUpdate();
    emit q->connected();
    if (initialised && socket.bytesAvailable() > 0) {
        onServerMessage();
    }
}

void VncClientWidget::VncClientWidgetPrivate::onServerMessage()
{
    // Several messages may wait in the socket; readyRead does not come again for those already there.
    while (initialised) {
        if (messageType == noMessage) {
            char type = 0;
            if (!socket.getChar(&type)) {
                return;
            }
            messageType = static_cast<std::uint8_t>(type);
        }
        bool complete = false;
        switch (messageType) {
        case framebufferUpdateMessage:
            if (automaticUpdates) {
                updateTimer.start();
            }
            complete = handleFramebufferUpdate();
            break;
        case setColourMapEntriesMessage:
            complete = skipSetColourMapEntries();
            break;
        case bellMessage:
            complete = true;
            break;
        case serverCutTextMessage:
            complete = skipServerCutText();
            break;
        default:
            refuse("unknown server message type");
            return;
        }
        if (!complete) {
            return;
        }
        messageType = noMessage;
    }
}

bool VncClientWidget::VncClientWidgetPrivate::handleFramebufferUpdate()
{
    if (rectangleCount == 0) {
        if (socket.bytesAvailable() < 3) {
            return false;
        }
        unsigned char header[3];
        socket.read(reinterpret_cast<char*>(header), 3);
        rectangleCount = readBigEndian16(header + 1);
        pixelsChanged = false;
        if (rectangleCount == 0) {
            finishFramebufferUpdate();
            return true;
        }
    }
    while (rectangleCount > 0) {
        if (!infoRead) {
            if (socket.bytesAvailable() < 12) {
                return false;
            }
            unsigned char header[12];
            socket.read(reinterpret_cast<char*>(header), 12);
            currentRectangle.x = readBigEndian16(header);
            currentRectangle.y = readBigEndian16(header + 2);
            currentRectangle.width = readBigEndian16(header + 4);
            currentRectangle.height = readBigEndian16(header + 6);
            currentRectangle.encoding = readBigEndian32(header + 8);
            infoRead = true;
            if (currentRectangle.encoding != rawEncoding) {
                // Without knowing the encoding the rectangle's length is unknown, so the stream cannot go on.
                std::cerr << "FB update rejected due to corrupt data" << std::endl;
                refuse("a rectangle in an encoding that was not asked for");
                return false;
            }
            const std::uint64_t right = std::uint64_t {currentRectangle.x} + currentRectangle.width;
            const std::uint64_t bottom = std::uint64_t {currentRectangle.y} + currentRectangle.height;
            rectangleOutOfBounds
                = right > connectionConfig.framebufferWidth || bottom > connectionConfig.framebufferHeight;
            rectangleSize
                = std::uint64_t {currentRectangle.width} * currentRectangle.height * connectionConfig.bytesPerPixel;
            rectangleBytesRead = 0;
            if (rectangleOutOfBounds) {
                // Its pixels are skipped by their exact number, so the rest of the update still lines up.
                std::cerr << "FB update rejected due to corrupt data" << std::endl;
                bytesToSkip = rectangleSize;
            }
        }
        if (!(rectangleOutOfBounds ? skipAnnouncedBytes() : readRectangleData())) {
            return false;
        }
        infoRead = false;
        --rectangleCount;
    }
    finishFramebufferUpdate();
    return true;
}

bool VncClientWidget::VncClientWidgetPrivate::readRectangleData()
{
    const std::uint64_t rowLength = std::uint64_t {currentRectangle.width} * connectionConfig.bytesPerPixel;
    if (rectangleBytesRead >= rectangleSize) {
        return true;
    }
    // Rows go straight into the image, each at the image's own stride (rows are padded to 32 bits). Rows that fill
    // the stride exactly lie back to back, so they are read as one run.
    uchar* const bits = framebuffer.bits();
    const auto stride = static_cast<std::uint64_t>(framebuffer.bytesPerLine());
    const std::uint64_t left = std::uint64_t {currentRectangle.x} * connectionConfig.bytesPerPixel;
    const std::uint64_t run = left == 0 && rowLength == stride ? rectangleSize : rowLength;
    while (rectangleBytesRead < rectangleSize) {
        const qint64 available = socket.bytesAvailable();
        if (available <= 0) {
            return false;
        }
        const std::uint64_t row = rectangleBytesRead / rowLength;
        const std::uint64_t column = rectangleBytesRead % rowLength;
        const std::uint64_t wanted = std::min<std::uint64_t>(run - (rectangleBytesRead % run), available);
        uchar* target = bits + (currentRectangle.y + row) * stride + left + column;
        const qint64 got = socket.read(reinterpret_cast<char*>(target), static_cast<qint64>(wanted));
        if (got <= 0) {
            return false;
        }
        rectangleBytesRead += static_cast<std::uint64_t>(got);
        pixelsChanged = true;
    }
    return true;
}

void VncClientWidget::VncClientWidgetPrivate::finishFramebufferUpdate()
{
    messageType = noMessage;
    rectangleCount = 0;
    infoRead = false;
    if (pixelsChanged) {
        scaledFramebufferStale = true;
    }
    if (automaticUpdates) {
        sendFramebufferUpdateRequest(true);
    }
    q->update();
    emit q->framebufferUpdated();
}

bool VncClientWidget::VncClientWidgetPrivate::skipSetColourMapEntries()
{
    if (!messageHeaderRead) {
        // Padding, first colour, number of colours; then 6 bytes per colour.
        if (socket.bytesAvailable() < 5) {
            return false;
        }
        unsigned char header[5];
        socket.read(reinterpret_cast<char*>(header), 5);
        bytesToSkip = std::uint64_t {readBigEndian16(header + 3)} * 6;
        messageHeaderRead = true;
    }
    if (!skipAnnouncedBytes()) {
        return false;
    }
    messageHeaderRead = false;
    return true;
}

bool VncClientWidget::VncClientWidgetPrivate::skipServerCutText()
{
    if (!messageHeaderRead) {
        // Three bytes of padding, then the text's length.
        if (socket.bytesAvailable() < 7) {
            return false;
        }
        unsigned char header[7];
        socket.read(reinterpret_cast<char*>(header), 7);
        bytesToSkip = readBigEndian32(header + 3);
        if (bytesToSkip > maximumCutTextLength) {
            refuse("server cut text longer than the limit");
            return false;
        }
        messageHeaderRead = true;
    }
    if (!skipAnnouncedBytes()) {
        return false;
    }
    messageHeaderRead = false;
    return true;
}

bool VncClientWidget::VncClientWidgetPrivate::skipAnnouncedBytes()
{
    while (bytesToSkip > 0) {
        const qint64 available = socket.bytesAvailable();
        if (available <= 0) {
            return false;
        }
        const qint64 skipped = socket.skip(static_cast<qint64>(std::min<std::uint64_t>(bytesToSkip, available)));
        if (skipped <= 0) {
            return false;
        }
        bytesToSkip -= static_cast<std::uint64_t>(skipped);
    }
    return true;
}

void VncClientWidget::VncClientWidgetPrivate::sendFramebufferUpdateRequest(bool incremental)
{
    if (!initialised) {
        return;
    }
    QByteArray message;
    message.reserve(10);
    message.append(static_cast<char>(3));
    message.append(static_cast<char>(incremental ? 1 : 0));
    appendBigEndian16(message, 0);
    appendBigEndian16(message, 0);
    appendBigEndian16(message, connectionConfig.framebufferWidth);
    appendBigEndian16(message, connectionConfig.framebufferHeight);
    socket.write(message);
}

void VncClientWidget::VncClientWidgetPrivate::sendKeyEvent(std::uint32_t keysym, bool down)
{
    QByteArray message;
    message.reserve(8);
    message.append(static_cast<char>(4));
    message.append(static_cast<char>(down ? 1 : 0));
    appendBigEndian16(message, 0);
    appendBigEndian32(message, keysym);
    socket.write(message);
}

void VncClientWidget::VncClientWidgetPrivate::sendPointerEvent(std::uint8_t mask, const QPointF& position)
{
    const QPoint pixel = position.toPoint();
    QByteArray message;
    message.reserve(6);
    message.append(static_cast<char>(5));
    message.append(static_cast<char>(mask));
    appendBigEndian16(message, scaleToFramebuffer(pixel.x(), q->width(), connectionConfig.framebufferWidth));
    appendBigEndian16(message, scaleToFramebuffer(pixel.y(), q->height(), connectionConfig.framebufferHeight));
    socket.write(message);
}

// The buttons held after the event go with it: a release sends those still held (usually none), and a move keeps
// drags on the remote screen drags.
void VncClientWidget::VncClientWidgetPrivate::forwardPointer(const QMouseEvent& event)
{
    if (isForwardingInput()) {
        sendPointerEvent(buttonMask(event.buttons()), event.localPos());
    }
}

void VncClientWidget::VncClientWidgetPrivate::forwardKey(const QKeyEvent& event, bool down)
{
    if (!isForwardingInput()) {
        return;
    }
    const std::uint32_t keysym = translateRfbKey(event.key(), event.modifiers() != Qt::NoModifier);
    if (keysym != 0) {
        sendKeyEvent(keysym, down);
    }
}

void VncClientWidget::VncClientWidgetPrivate::refuse(const char* why)
{
    qDebug() << "VncClientWidget: closing the connection:" << why;
    q->disconnectFromServer();
}

void VncClientWidget::VncClientWidgetPrivate::resetParser()
{
    messageType = noMessage;
    rectangleCount = 0;
    infoRead = false;
    rectangleSize = 0;
    rectangleBytesRead = 0;
    rectangleOutOfBounds = false;
    messageHeaderRead = false;
    bytesToSkip = 0;
    serverInitHeaderRead = false;
    nameBytesLeft = 0;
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
    disconnectFromServer();
}

void VncClientWidget::connectToServer(const ServerConfig& config)
{
    if (d->socket.state() != QAbstractSocket::UnconnectedState) {
        return;
    }
    d->resetParser();
    QObject::disconnect(d->handshakeConnection);
    d->handshakeConnection
        = QObject::connect(&d->handshake, &VncHandshakeHandler::connected, d.get(), [this] { d->handleConnected(); });
    d->handshake.connectToServer(config);
}

void VncClientWidget::disconnectFromServer()
{
    stopFrameBufferUpdate();
    const QAbstractSocket::SocketState state = d->socket.state();
    if (state == QAbstractSocket::ConnectedState) {
        d->socket.disconnectFromHost();
    } else if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState) {
        // Otherwise the connection would come up later with nothing left to talk to it.
        d->socket.abort();
    }
    QObject::disconnect(d->readConnection);
    QObject::disconnect(d->handshakeConnection);
    d->handshake.abort();
    d->resetParser();
}

bool VncClientWidget::isConnectedToServer() const
{
    return d->socket.state() == QAbstractSocket::ConnectedState;
}

void VncClientWidget::startFrameBufferUpdate()
{
    d->automaticUpdates = true;
    d->sendFramebufferUpdateRequest(false);
    d->updateTimer.start();
}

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
    setFocus(Qt::OtherFocusReason);
    d->forwardPointer(*event);
}

void VncClientWidget::mouseReleaseEvent(QMouseEvent* event)
{
    d->forwardPointer(*event);
}

void VncClientWidget::mouseMoveEvent(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    d->forwardPointer(*event);
}

void VncClientWidget::keyPressEvent(QKeyEvent* event)
{
    d->forwardKey(*event, true);
}

void VncClientWidget::keyReleaseEvent(QKeyEvent* event)
{
    d->forwardKey(*event, false);
}

void VncClientWidget::paintEvent(QPaintEvent*)
{
    if (d->framebuffer.isNull()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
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
