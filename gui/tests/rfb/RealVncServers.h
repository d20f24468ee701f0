#pragma once

#include <QPoint>
#include <QProcess>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

// Child processes that die with the test program, so that a crashed test leaves no server behind.
class ChildProcess : public QProcess
{
protected:
    void setupChildProcess() override;
};

struct XvncOptions
{
    QString securityTypes = "None";
    QString password; // stored with vncpasswd, which keeps the first 8 characters
    QSize size {1024, 600};
    int depth = 24;
};

// A TigerVNC Xvnc on a free X display, listening for RFB on a free loopback port; stopped when destroyed.
class XvncServer
{
public:
    explicit XvncServer(const XvncOptions& options);
    ~XvncServer();

    bool isRunning() const;
    std::uint16_t getPort() const { return port; }
    QString getDisplay() const { return display; }
    QString getLog();

private:
    bool start(const XvncOptions& options);

    QTemporaryDir folder;
    ChildProcess process;
    std::uint16_t port = 0;
    QString display;
};

// An x11vnc serving a memory-mapped file as its screen (no X display involved), on a free loopback port; the
// pixels are exactly the file's bytes (no cursor drawn into them), in little-endian 5-6-5 at 16 bits or 8-8-8 at 32
// bits.
class X11vncRawServer
{
public:
    X11vncRawServer(QSize size, int bitsPerPixel, const QByteArray& pixels, const QString& password = {});
    ~X11vncRawServer();

    bool isRunning() const;
    std::uint16_t getPort() const { return port; }
    QString getLog();

private:
    bool start(const QStringList& arguments);

    QTemporaryDir folder;
    ChildProcess process;
    std::uint16_t port = 0;
    bool ready = false;
};

// An X client on the server's display: draws the known root pattern and reads back where the pointer is and which
// keys arrived. Xlib stays inside its source file (its macros clash with Qt's names).
class XDisplayProbe
{
public:
    explicit XDisplayProbe(const QString& display);
    ~XDisplayProbe();

    bool isOpen() const;
    // Fills the root window with patternColour, in the server's own pixel format, and waits until it is drawn.
    void drawRootPattern();
    QPoint getPointerPosition();
    // Key presses arriving from now on, as keysyms with the modifiers applied; modifier keys themselves are left
    // out (the server adds Shift presses of its own to type capitals).
    void watchKeys();
    std::vector<unsigned long> takeKeyPresses();

    // Colours exactly representable at 16 bits (5-6-5), so the same pattern serves both depths; they change from
    // one pixel to the next in both directions, so a skewed row shows.
    static QRgb patternColour(int x, int y);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

std::uint16_t findFreeLoopbackPort();
// The password file that vncpasswd makes, written into folder; its path.
QString writeVncPasswordFile(const QTemporaryDir& folder, const QString& password);
void stopProcess(QProcess& process);
