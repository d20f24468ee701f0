// The operator closes the main window the way a window manager does while a box that opening a file raised is up,
// then closes the box too: the window closes as well (and with it the program ends), and the file stays as it was.
#include "app/Controller/MainController.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/ModalAnswer.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/testing/EventLoopWait.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QSignalSpy>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::Testing::TemporaryFolder;

namespace {

// The window manager's close: a WM_PROTOCOLS message carrying WM_DELETE_WINDOW.
struct CloseAtoms
{
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

CloseAtoms internCloseAtoms(xcb_connection_t* connection)
{
    auto intern = [connection](const char* name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    return {intern("WM_PROTOCOLS"), intern("WM_DELETE_WINDOW")};
}

// Sends the windows, in this order, the window manager's close through one connection of its own, so that the
// program's connection reads them in the same order; the atoms it sent.
CloseAtoms sendWindowManagerCloses(const std::vector<WId>& windows)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    CloseAtoms atoms;
    if (xcb_connection_has_error(connection) == 0) {
        atoms = internCloseAtoms(connection);
        for (const WId window : windows) {
            xcb_client_message_event_t message {};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = static_cast<xcb_window_t>(window);
            message.type = atoms.protocols;
            message.data.data32[0] = atoms.deleteWindow;
            message.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(
                connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        }
        // A round trip: the server may drop what a connection sent just before it closed.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    return atoms;
}

// On the box of that title: closes the main window, then the box, as the window manager does. Once the box's close
// has come (after the main window's), the box is also closed from here, so that the test does not rest on how a box
// takes the window manager's close.
class CloseBoth : public ModalAnswer, public QAbstractNativeEventFilter
{
public:
    CloseBoth(QWidget& mainWindow, QString title)
        : mainWindow(mainWindow)
        , title(std::move(title))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~CloseBoth() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t" || box == nullptr
            || (static_cast<const xcb_generic_event_t*>(message)->response_type & ~0x80) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->window == box->winId() && client->type == atoms.protocols
            && client->data.data32[0] == atoms.deleteWindow) {
            QMetaObject::invokeMethod(box.data(), &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }

protected:
    bool answer(QWidget& modal) override
    {
        if (modal.windowTitle() != title) {
            return false;
        }
        if (box == nullptr) {
            box = &modal;
            atoms = sendWindowManagerCloses({mainWindow.winId(), modal.winId()});
        }
        return true;
    }

private:
    QWidget& mainWindow;
    QString title;
    QPointer<QWidget> box;
    CloseAtoms atoms;
};

struct AskedCase
{
    std::string name;
    Bytes content;
    QString boxTitle;
};

Bytes olderFormatHeader()
{
    Bytes bytes(48);
    bytes[0] = std::byte {0x44};
    bytes[1] = std::byte {0x33};
    bytes[2] = std::byte {0x22};
    bytes[3] = std::byte {0x11};
    return bytes;
}

Bytes textBytes()
{
    const std::string text = "depth,temperature\n12.5,8.1\n";
    Bytes bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

class CloseWhileAskedTest : public ::testing::TestWithParam<AskedCase>
{
protected:
    RunningProgram program;
    TemporaryFolder folder;
};

TEST_P(CloseWhileAskedTest, TheWindowClosedWhileTheOpeningAsksClosesOnceTheBoxIsClosed)
{
    const AskedCase& asked = GetParam();
    const std::string path = folder.pathOf("argument.talvex");
    writeFileBytes(path, asked.content);
    LumoraWindow& window = program.getWindow();
    QSignalSpy opened(&program.getController(), &MainController::logFileOpened);

    CloseBoth closer(window, asked.boxTitle);
    program.getApplication().openLogFile(path);

    ASSERT_TRUE(closer.isAnswered());
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); })) << "the window stayed open";
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(readFileBytes(path), asked.content);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CloseWhileAskedTest,
    ::testing::Values(AskedCase {"older format", olderFormatHeader(), QStringLiteral("Legacy Log File")},
        AskedCase {"text", textBytes(), QStringLiteral("Not a log file")}),
    CaseName());

} // namespace
