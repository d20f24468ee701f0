/*
 * Runs real VNC servers as child processes and looks at an X display from the client side, so that
 * tests can compare both ends. Starting a server means picking a free port, launching the program
 * and reading its standard output until it reports that it is ready; a failed attempt is repeated
 * with a new port, up to five times. The constructors report no failure, so isRunning or isOpen
 * has to be asked before the object is used. Password and screen files live in the server object's
 * temporary folder and last as long as it does.
 */
#include "gui/tests/rfb/RealVncServers.h"

#include <QFile>
#include <QTcpServer>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>

// Runs in the child between fork and exec. The death signal set here stays in force across the
// exec, so it applies to the server program itself.
void ChildProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Listening on port 0 makes the system choose a port. The probe closes when the function returns,
// which frees the port for the server but also leaves it open to others until the server binds it.
std::uint16_t findFreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

XvncServer::XvncServer(const XvncOptions& options)
{
    // Another program may take the port between the probe and the server's start: try a few.
    for (int attempt = 0; attempt < 5 && !start(options); ++attempt) { }
}

// Asks politely first, so the server can clean up after itself, and kills it if it has not ended
// within 5 seconds. Does nothing for a process that is not running, so it can be called before a
// first start.
void stopProcess(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

QString writeVncPasswordFile(const QTemporaryDir& folder, const QString& password)
{
    QProcess vncpasswd;
    vncpasswd.start("vncpasswd", {"-f"});
    vncpasswd.write(password.toUtf8() + "\n");
    // vncpasswd reads from its standard input; closing the channel marks the end of the input.
    vncpasswd.closeWriteChannel();
    vncpasswd.waitForFinished(10000);
    const QString path = folder.filePath("passwd");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The file is flushed and closed when it goes out of scope, so its content is on disk before
    // the caller passes the path to a server.
    file.write(vncpasswd.readAllStandardOutput());
    return path;
}

XvncServer::~XvncServer()
{
    stopProcess(process);
}

bool XvncServer::start(const XvncOptions& options)
{
    // A previous attempt may still be running without having reported a display, and a QProcess
    // cannot be started again until it has ended.
    stopProcess(process);
    port = findFreeLoopbackPort();
    QStringList arguments {"-displayfd", "1", "-rfbport", QString::number(port), "-interface", "127.0.0.1", "-nolisten",
        "tcp", "-UseBlacklist=0", "-SecurityTypes", options.securityTypes, "-geometry",
        QString("%1x%2").arg(options.size.width()).arg(options.size.height()), "-depth",
        QString::number(options.depth)};
    if (!options.password.isEmpty()) {
        arguments << "-PasswordFile" << writeVncPasswordFile(folder, options.password);
    }
    process.start("Xvnc", arguments);
    // The display number comes once the server, its RFB listener included, is ready.
    QByteArray number;
    // The number may arrive in parts, so reading goes on until its newline. A wait that fails,
    // after 15 seconds without output or because the server exited, ends the loop and the attempt.
    while (!number.contains('\n') && process.waitForReadyRead(15000)) {
        number += process.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        return false;
    }
    // The output "7\n" becomes the display name ":7".
    display = ":" + QString::fromLatin1(number.trimmed());
    return true;
}

bool XvncServer::isRunning() const
{
    // The display name is set only by a successful start, so a process that runs but never
    // reported a display does not count.
    return process.state() == QProcess::Running && !display.isEmpty();
}

QString XvncServer::getLog()
{
    // Reading empties the buffer: a second call returns just what was logged since the first.
    return QString::fromLocal8Bit(process.readAllStandardError());
}

X11vncRawServer::X11vncRawServer(QSize size, int bitsPerPixel, const QByteArray& pixels, const QString& password)
{
    const QString screenFile = folder.filePath("screen");
    QFile file(screenFile);
    file.open(QIODevice::WriteOnly);
    file.write(pixels);
    file.close();
    // The masks tell x11vnc where red, green and blue lie in a pixel. For 1024 x 600 at 16 bits
    // the argument ends in "@1024x600x16:f800/07e0/001f".
    const QString masks = bitsPerPixel == 16 ? ":f800/07e0/001f" : ":ff0000/00ff00/0000ff";
    QStringList arguments {"-rawfb",
        QString("map:%1@%2x%3x%4%5").arg(screenFile).arg(size.width()).arg(size.height()).arg(bitsPerPixel).arg(masks),
        "-localhost", "-forever", "-shared", "-nocursor"};
    if (password.isEmpty()) {
        arguments << "-nopw";
    } else {
        arguments << "-rfbauth" << writeVncPasswordFile(folder, password);
    }
    for (int attempt = 0; attempt < 5 && !start(arguments); ++attempt) { }
}

X11vncRawServer::~X11vncRawServer()
{
    stopProcess(process);
}

bool X11vncRawServer::start(const QStringList& arguments)
{
    stopProcess(process);
    port = findFreeLoopbackPort();
    process.start("x11vnc", QStringList(arguments) << "-rfbport" << QString::number(port));
    // It announces its port once it listens.
    QByteArray output;
    while (!output.contains("PORT=") && process.waitForReadyRead(15000)) {
        output += process.readAllStandardOutput();
    }
    // The announced port must be the requested one, because getPort returns that number; a server
    // that settled on another port counts as a failed attempt.
    ready = output.contains("PORT=" + QByteArray::number(port));
    return ready;
}

bool X11vncRawServer::isRunning() const
{
    return ready && process.state() == QProcess::Running;
}

QString X11vncRawServer::getLog()
{
    return QString::fromLocal8Bit(process.readAllStandardError());
}

struct XDisplayProbe::Connection
{
    // Stays null when the display cannot be opened. The drawing, pointer and key methods use it
    // unchecked, so isOpen must be true before they are called.
    Display* display = nullptr;
};

XDisplayProbe::XDisplayProbe(const QString& display)
    : connection(std::make_unique<Connection>())
{
    connection->display = XOpenDisplay(display.toLocal8Bit().constData());
}

XDisplayProbe::~XDisplayProbe()
{
    if (connection->display) {
        XCloseDisplay(connection->display);
    }
}

bool XDisplayProbe::isOpen() const
{
    return connection->display != nullptr;
}

// Computes 5, 6 and 5 bit components, then widens them to 8 bits by repeating their top bits
// below, so that 31 becomes 255. At (10, 4) they are 2, 21 and 14, which gives the colour (16, 85,
// 115).
QRgb XDisplayProbe::patternColour(int x, int y)
{
    const int r = (x * 3 + y) & 0x1F;
    const int g = (y * 5 + x / 7) & 0x3F;
    const int b = (x ^ y) & 0x1F;
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

namespace {

// Packs a colour into the visual's pixel layout by finding the position and width of each mask.
// With red mask 0xF800 the shift is 11 and the width 5, so red 16 becomes 16 >> 3 = 2 and then
// 0x1000. A mask must be non-zero, or the search for its lowest bit would not end, and at most 8
// bits wide.
unsigned long toPixel(QRgb colour, const Visual* visual)
{
    auto place = [](int component, unsigned long mask) {
        int shift = 0;
        while (!((mask >> shift) & 1UL)) {
            ++shift;
        }
        int bits = 0;
        while ((mask >> (shift + bits)) & 1UL) {
            ++bits;
        }
        return (static_cast<unsigned long>(component) >> (8 - bits)) << shift;
    };
    return place(qRed(colour), visual->red_mask) | place(qGreen(colour), visual->green_mask)
        | place(qBlue(colour), visual->blue_mask);
}

} // namespace

void XDisplayProbe::drawRootPattern()
{
    Display* display = connection->display;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);

    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    // The row length is known only once XCreateImage has worked out the padding. The buffer comes
    // from malloc because XDestroyImage releases it with free.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            XPutPixel(image, x, y, toPixel(patternColour(x, y), visual));
        }
    }
    const Pixmap pixmap = XCreatePixmap(
        display, root, static_cast<unsigned>(width), static_cast<unsigned>(height), static_cast<unsigned>(depth));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // As the window's background, the pattern is repainted by the X server whenever the root is
    // exposed; XClearWindow paints it straight away.
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    // The client can drop its pixmap here, since the server keeps the content for as long as the
    // window uses it as background.
    XFreePixmap(display, pixmap);
    XDestroyImage(image);
    XSync(display, False);
}

QPoint XDisplayProbe::getPointerPosition()
{
    Display* display = connection->display;
    Window rootReturn = 0;
    Window child = 0;
    int rootX = -1;
    int rootY = -1;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    return {rootX, rootY};
}

void XDisplayProbe::watchKeys()
{
    XSelectInput(connection->display, DefaultRootWindow(connection->display), KeyPressMask);
    // Waits until the server has handled the selection, so that a key sent right after this call
    // is not missed.
    XSync(connection->display, False);
}

std::vector<unsigned long> XDisplayProbe::takeKeyPresses()
{
    Display* display = connection->display;
    std::vector<unsigned long> keysyms;
    // XPending does not block: the loop ends when nothing more has arrived, and a key still under
    // way turns up in a later call.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) {
            // The server maps keysyms missing from its keyboard on the fly.
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == KeyPress) {
            KeySym keysym = NoSymbol;
            char text[8];
            // Looks the key up with the event's modifier state, so Shift with the A key gives the
            // keysym of the capital.
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            if (!IsModifierKey(keysym)) {
                keysyms.push_back(keysym);
            }
        }
    }
    return keysyms;
}
