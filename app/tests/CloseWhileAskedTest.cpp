// The operator closes the main window the way a window manager does while a box that opening a file raised is up,
// then closes the box too: the window closes as well (and with it the program ends), and the file stays as it was.
#include "app/Controller/MainController.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/ModalAnswer.h"
#include "app/testing/SonarLogFiles.h"
#include "core/testing/TemporaryFolder.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Testing::TemporaryFolder;

namespace {

// Sends the windows, in this order, the close a window manager sends (WM_DELETE_WINDOW) through one connection, so
// that the program's connection reads them in the same order.
void sendWindowManagerCloses(const std::vector<WId>& windows)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    auto intern = [connection](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t protocols = intern("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = intern("WM_DELETE_WINDOW");
    for (const WId window : windows) {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window);
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
    xcb_disconnect(connection);
}

// On the box of that title: closes the main window, then the box, as the window manager does. The box is also closed
// from here once its message has come, which is after the main window's: a box that ignored the window manager's close
// would otherwise hold the test.
class CloseBoth : public Testing::ModalAnswer, public QAbstractNativeEventFilter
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
        const auto* generic = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (generic->response_type & ~0x80) == XCB_CLIENT_MESSAGE
            && box != nullptr && static_cast<const xcb_client_message_event_t*>(message)->window == box->winId()) {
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
            sendWindowManagerCloses({mainWindow.winId(), modal.winId()});
        }
        return true;
    }

private:
    QWidget& mainWindow;
    QString title;
    QPointer<QWidget> box;
};

struct AskedCase
{
    std::string name; // the file's and the case's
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
    Testing::RunningProgram program;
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
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(readFileBytes(path), asked.content);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CloseWhileAskedTest,
    ::testing::Values(AskedCase {"older format", olderFormatHeader(), QStringLiteral("Legacy Log File")},
        AskedCase {"text", textBytes(), QStringLiteral("Not a log file")}),
    Testing::CaseName());

} // namespace
